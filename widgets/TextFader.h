#pragma once
// A text area that shows its lines one at a time and cross-fades from each to
// the next, in an endless cycle that starts at creation and goes on whether or
// not the area is shown. Each line is centred both ways and word-wrapped, drawn
// transparently over what lies behind.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <QElapsedTimer>

#include <cstdint>
#include <functional>
#include <memory>

namespace kestravo::widgets {

// What drives a fader: a time in milliseconds that only goes forward, and
// `tick` run once at `time` or as soon after it as the clock can; a new
// request replaces the pending one.
class TFaderClock {
 public:
  virtual ~TFaderClock() = default;
  virtual int64_t Now() const = 0;
  virtual void ScheduleAt(int64_t time, std::function<void()> tick) = 0;
};

// The clock of the program: a monotonic clock and a precise single-shot
// timer on the user-interface thread.
class TTimerFaderClock : public TFaderClock {
 public:
  TTimerFaderClock();
  int64_t Now() const override;
  void ScheduleAt(int64_t time, std::function<void()> tick) override;

 private:
  QElapsedTimer elapsed_;
  QTimer timer_;
  std::function<void()> tick_;
};

class TTextFader : public QWidget {
  Q_OBJECT
 public:
  // Every kStepMs the new line's share rises by kStepPercent until it is whole
  // (kSteps steps); it then stays kRestMs before the next line comes in. The
  // steps are timed from the start of their cycle, so that a late tick
  // delays no later one.
  static constexpr int kStepMs = 30;
  static constexpr int kStepPercent = 4;
  static constexpr int kSteps = 100 / kStepPercent;
  static constexpr int kRestMs = 1250;
  static constexpr int kCycleMs = kSteps * kStepMs + kRestMs;

  // Starts the cycle: the first line fades in from an empty text. Without a
  // clock the fader runs on a timer of its own.
  TTextFader(QWidget* parent, const QStringList& lines, const QRect& bounds, const QFont& font, const QColor& color,
             std::unique_ptr<TFaderClock> clock = nullptr);

  const QStringList& Lines() const { return lines_; }
  // The line coming in (or shown, once whole) and the one going out; -1 stands
  // for the empty text before the first line.
  int Current() const { return current_; }
  int Previous() const { return previous_; }
  // The share of the current line in the blend, in percent.
  int Share() const { return share_; }
  // The text of a line index, empty for -1.
  QString LineText(int index) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Step();

  QStringList lines_;
  std::unique_ptr<TFaderClock> clock_;
  int64_t cycleStart_ = 0;
  int previous_ = -1;
  int current_ = 0;
  int share_ = 0;
};

}  // namespace kestravo::widgets
