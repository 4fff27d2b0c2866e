#include "widgets/TextFader.h"

#include <QImage>
#include <QPainter>

namespace kestravo::widgets {

TTimerFaderClock::TTimerFaderClock() {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    // The tick schedules the next one: take it out first.
    std::function<void()> tick = std::move(tick_);
    tick_ = nullptr;
    if (tick) tick();
  });
}

void TTimerFaderClock::Schedule(int ms, std::function<void()> tick) {
  tick_ = std::move(tick);
  timer_.start(ms);
}

TTextFader::TTextFader(QWidget* parent, const QStringList& lines, const QRect& bounds, const QFont& font,
                       const QColor& color, std::unique_ptr<TFaderClock> clock)
    : QWidget(parent), lines_(lines), clock_(clock ? std::move(clock) : std::make_unique<TTimerFaderClock>()) {
  setAttribute(Qt::WA_TranslucentBackground);
  setGeometry(bounds);
  setFont(font);
  QPalette palette = this->palette();
  palette.setColor(QPalette::WindowText, color);
  setPalette(palette);
  if (!lines_.isEmpty()) clock_->Schedule(kStepMs, [this] { Step(); });
}

QString TTextFader::LineText(int index) const { return index < 0 ? QString() : lines_.value(index); }

void TTextFader::Step() {
  if (share_ < 100) {
    share_ += kStepPercent;
    update();
    clock_->Schedule(share_ < 100 ? kStepMs : kRestMs, [this] { Step(); });
    return;
  }
  // The rest is over: the next line starts coming in, at no share yet.
  previous_ = current_;
  current_ = (current_ + 1) % static_cast<int>(lines_.size());
  share_ = 0;
  clock_->Schedule(kStepMs, [this] { Step(); });
}

void TTextFader::paintEvent(QPaintEvent*) {
  // The two lines are added into a layer of their own, weighted by their
  // shares, so that where their letters overlap the blend stays a true
  // cross-fade; the layer then goes over whatever lies behind.
  const qreal ratio = devicePixelRatioF();
  QImage layer(size() * ratio, QImage::Format_ARGB32_Premultiplied);
  layer.setDevicePixelRatio(ratio);
  layer.fill(Qt::transparent);
  {
    QPainter painter(&layer);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const int flags = Qt::AlignCenter | Qt::TextWordWrap;
    painter.setOpacity((100 - share_) / 100.0);
    painter.drawText(rect(), flags, LineText(previous_));
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    painter.setOpacity(share_ / 100.0);
    painter.drawText(rect(), flags, LineText(current_));
  }
  QPainter(this).drawImage(QPoint(0, 0), layer);
}

}  // namespace kestravo::widgets
