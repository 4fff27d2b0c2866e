#pragma once
// Moving a window without title bar by dragging its surface, with the snap of
// its edges to the screen's edges and to the taskbar.

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSet>

#include <functional>
#include <optional>

class QWidget;

namespace kestravo::widgets {

// The screen as the snap sees it: the whole screen and the part of it that the
// taskbar leaves free (Qt's available geometry).
struct TScreenArea {
  QRect Screen;
  QRect Available;
};

// Corrects a proposed top-left position of a window of the given size:
// 1. taskbar: an edge of the window that would lie less than `distance` from the
//    facing edge of the taskbar is put on it;
// 2. screen: a position less than `distance` from a screen edge is put on the
//    edge, so the window never leaves the screen (when the window is larger than
//    the screen, its left and top edges win).
QPoint SnapWindowPosition(const TScreenArea& area, const QSize& window, QPoint proposed, int distance = 10);

// Moves `window` while the primary button is held on one of the watched
// widgets. A press and release without movement stays an ordinary click.
class TMagnetic : public QObject {
  Q_OBJECT
 public:
  explicit TMagnetic(QWidget& window, int snapDistance = 10);

  // The widget (the window itself, a label, a picture) moves the window.
  void Watch(QWidget& widget);

  // Tests replace the screen; an empty function restores the real one.
  static void SetScreenAreaForTesting(std::function<TScreenArea()> area);
  static TScreenArea CurrentScreenArea(const QWidget& window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& window_;
  QSet<const QObject*> watched_;
  int snapDistance_;
  std::optional<QPoint> grab_;  // pointer position relative to the window's corner
  QPoint pressPos_;
  bool moved_ = false;
};

}  // namespace kestravo::widgets
