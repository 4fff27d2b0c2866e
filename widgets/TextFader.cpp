#include "widgets/TextFader.h"

#include "widgets/FlatControls.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace kestravo::widgets {

TTimerFaderClock::TTimerFaderClock() {
  elapsed_.start();
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    // The tick schedules the next one: take it out first.
    std::function<void()> tick = std::move(tick_);
    tick_ = nullptr;
    if (tick) tick();
  });
}

int64_t TTimerFaderClock::Now() const { return elapsed_.elapsed(); }

void TTimerFaderClock::ScheduleAt(int64_t time, std::function<void()> tick) {
  tick_ = std::move(tick);
  timer_.start(static_cast<int>(std::max<int64_t>(0, time - Now())));
}

TTextFader::TTextFader(QWidget* parent, const QStringList& lines, const QRect& bounds, const QFont& font,
                       const QColor& color, std::unique_ptr<TFaderClock> clock)
    : QWidget(parent), lines_(lines), clock_(clock ? std::move(clock) : std::make_unique<TTimerFaderClock>()) {
  SetTextLook(*this, bounds, font, color);
  cycleStart_ = clock_->Now();
  if (!lines_.isEmpty()) clock_->ScheduleAt(cycleStart_ + kStepMs, [this] { Step(); });
}

QString TTextFader::LineText(int index) const { return index < 0 ? QString() : lines_.value(index); }

void TTextFader::Step() {
  // Where the cycle stands is read from the clock, not counted in ticks: a
  // tick that comes late is not added to the ones after it.
  int64_t elapsed = clock_->Now() - cycleStart_;
  while (elapsed >= kCycleMs) {
    previous_ = current_;
    current_ = (current_ + 1) % static_cast<int>(lines_.size());
    cycleStart_ += kCycleMs;
    elapsed -= kCycleMs;
  }
  const int64_t steps = std::min<int64_t>(kSteps, elapsed / kStepMs);
  share_ = static_cast<int>(steps) * kStepPercent;
  update();
  const int64_t next = steps < kSteps ? (steps + 1) * kStepMs : kCycleMs;
  clock_->ScheduleAt(cycleStart_ + next, [this] { Step(); });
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
