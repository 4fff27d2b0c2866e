#pragma once
// The moment a start-up case ends: the first paint of the window, once it has
// been flushed, or its first exposure. Shared by bench_startup's window child
// and the minimal window, so that both end at the same moment. Ends the
// process without tearing anything down. Qt alone: the minimal window links
// nothing of the program.

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <unistd.h>

class TEndAtMoment : public QObject {
 public:
  TEndAtMoment(QWidget& window, bool atPaint) : window_(window), atPaint_(atPaint) {}
  bool eventFilter(QObject* object, QEvent* event) override {
    if (atPaint_ && object == &window_ && event->type() == QEvent::Paint) QTimer::singleShot(0, [] { ::_exit(0); });
    if (!atPaint_ && event->type() == QEvent::Expose && object == window_.windowHandle() &&
        window_.windowHandle()->isExposed())
      ::_exit(0);
    return false;
  }

 private:
  QWidget& window_;
  bool atPaint_;
};
