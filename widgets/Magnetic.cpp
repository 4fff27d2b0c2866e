#include "widgets/Magnetic.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

#include <cstdlib>

namespace kestravo::widgets {

namespace {

std::function<TScreenArea()>& ScreenAreaOverride() {
  static std::function<TScreenArea()> area;
  return area;
}

// One axis of the taskbar snap: the window spans [start, start + size), the
// taskbar [barStart, barEnd).
int SnapToBar(int start, int size, int barStart, int barEnd, int distance) {
  if (barEnd <= barStart) return start;
  if (std::abs(start - barEnd) < distance) return barEnd;
  if (std::abs(start + size - barStart) < distance) return barStart - size;
  return start;
}

int SnapToScreen(int start, int size, int screenStart, int screenSize, int distance) {
  const int offset = start - screenStart;
  int corrected = offset;
  if (offset > screenSize - size - distance) corrected = screenSize - size;
  if (corrected < distance) corrected = 0;
  return screenStart + corrected;
}

}  // namespace

QPoint SnapWindowPosition(const TScreenArea& area, const QSize& window, QPoint proposed, int distance) {
  const QRect& s = area.Screen;
  const QRect& a = area.Available.isValid() ? area.Available : area.Screen;
  int x = proposed.x();
  int y = proposed.y();
  // The taskbar is the strip of the screen outside the available area.
  if (a.top() > s.top()) y = SnapToBar(y, window.height(), s.top(), a.top(), distance);
  if (a.bottom() < s.bottom()) y = SnapToBar(y, window.height(), a.bottom() + 1, s.bottom() + 1, distance);
  if (a.left() > s.left()) x = SnapToBar(x, window.width(), s.left(), a.left(), distance);
  if (a.right() < s.right()) x = SnapToBar(x, window.width(), a.right() + 1, s.right() + 1, distance);
  x = SnapToScreen(x, window.width(), s.left(), s.width(), distance);
  y = SnapToScreen(y, window.height(), s.top(), s.height(), distance);
  return {x, y};
}

TMagnetic::TMagnetic(QWidget& window, int snapDistance)
    : QObject(&window), window_(window), snapDistance_(snapDistance) {}

void TMagnetic::Watch(QWidget& widget) {
  watched_.insert(&widget);
  widget.installEventFilter(this);
  connect(&widget, &QObject::destroyed, this, [this](QObject* gone) { watched_.remove(gone); });
}

void TMagnetic::SetScreenAreaForTesting(std::function<TScreenArea()> area) { ScreenAreaOverride() = std::move(area); }

TScreenArea TMagnetic::CurrentScreenArea(const QWidget& window) {
  if (ScreenAreaOverride()) return ScreenAreaOverride()();
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return {};
  return {screen->geometry(), screen->availableGeometry()};
}

bool TMagnetic::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) break;
      const QPoint global = mouse->globalPosition().toPoint();
      // A press that other controls ignored reaches the window as well: only
      // the background and the watched controls move it.
      const QWidget* hit = window_.childAt(window_.mapFromGlobal(global));
      if (hit && !watched_.contains(hit)) {
        grab_.reset();
        break;
      }
      grab_ = global - window_.frameGeometry().topLeft();
      pressPos_ = global;
      moved_ = false;
      break;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (!grab_ || !(mouse->buttons() & Qt::LeftButton)) break;
      const QPoint global = mouse->globalPosition().toPoint();
      if (!moved_ && (global - pressPos_).manhattanLength() == 0) break;
      const QPoint target = SnapWindowPosition(CurrentScreenArea(window_), window_.frameGeometry().size(),
                                               global - *grab_, snapDistance_);
      if (target != window_.frameGeometry().topLeft()) window_.move(target);
      moved_ = true;
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton || !grab_) break;
      grab_.reset();
      // A drag is no click: the picture buttons do not run their command.
      if (moved_) {
        moved_ = false;
        return true;
      }
      break;
    }
    default: break;
  }
  return false;
}

}  // namespace kestravo::widgets
