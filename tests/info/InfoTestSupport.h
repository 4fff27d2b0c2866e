#pragma once
// Helpers of the information windows' tests: a clock the test moves by hand,
// the output folder of the screenshots and measures of painted ink.

#include "tests/support/Files.h"
#include "widgets/TextFader.h"

#include <QDir>
#include <QFontInfo>
#include <QImage>
#include <QRect>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>

namespace kestravo::info::infotest {

// The fader's clock in the test's hand: Advance runs the ticks that fall due,
// each at its own time, as the program's timer would, or later by what
// SetLateness gives for the n-th tick (counted from 0), as a busy timer does.
class TManualClock : public widgets::TFaderClock {
 public:
  int64_t Now() const override { return now_; }
  void ScheduleAt(int64_t time, std::function<void()> tick) override {
    due_ = std::max(time, now_) + (lateness_ ? lateness_(ticks_) : 0);
    tick_ = std::move(tick);
  }
  void Advance(int64_t ms) {
    const int64_t end = now_ + ms;
    while (tick_ && due_ <= end) {
      now_ = due_;
      std::function<void()> tick = std::move(tick_);
      tick_ = nullptr;
      ++ticks_;
      tick();
    }
    now_ = end;
  }
  void AdvanceTo(int64_t time) { Advance(time - now_); }
  void SetLateness(std::function<int64_t(int64_t tick)> lateness) { lateness_ = std::move(lateness); }
  int64_t Ticks() const { return ticks_; }

 private:
  int64_t now_ = 0;
  int64_t due_ = 0;
  int64_t ticks_ = 0;
  std::function<void()> tick_;
  std::function<int64_t(int64_t)> lateness_;
};

inline QString OutputPath(const QString& name) {
  return QString::fromStdString(testsupport::OutputFolder("test-output/info")) + QLatin1Char('/') + name;
}

// True where the pixel differs from the background by more than a faint edge.
inline bool Inked(QRgb pixel, QRgb background) {
  return std::abs(qRed(pixel) - qRed(background)) + std::abs(qGreen(pixel) - qGreen(background)) +
             std::abs(qBlue(pixel) - qBlue(background)) >
         60;
}

// The box around the ink of an area of the image; empty without ink.
inline QRect InkBox(const QImage& image, const QRect& area, QRgb background) {
  QRect box;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (Inked(image.pixel(x, y), background)) box |= QRect(x, y, 1, 1);
  return box;
}

// Whether "Arial" is drawn with Arial's widths here (Arial or its
// metric-compatible Liberation Sans): the boxes of the windows assume them.
inline bool ArialMetrics() {
  const QString family = QFontInfo(QFont(QStringLiteral("Arial"))).family();
  return family == QLatin1String("Arial") || family == QLatin1String("Liberation Sans") ||
         family == QLatin1String("Arimo");
}

}  // namespace kestravo::info::infotest
