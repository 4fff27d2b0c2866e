// The reference of the start-up benchmark: a plain Qt window of the main
// window's size, nothing in it; ends at once when it has painted or is mapped
// (as bench_startup's window child does).

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <unistd.h>
#include <cstring>

namespace {

// Ends the process at the first paint of the window (after its flush) or at
// its first exposure, without tearing anything down.
class TEnd : public QObject {
 public:
  TEnd(QWidget& window, bool atPaint) : window_(window), atPaint_(atPaint) {}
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

}  // namespace

int main(int argc, char** argv) {
  const bool atPaint = !(argc > 1 && std::strcmp(argv[1], "mapped") == 0);
  QApplication application(argc, argv);
  QWidget window;
  window.setFixedSize(804, 596);
  TEnd end(window, atPaint);
  application.installEventFilter(&end);
  window.show();
  return application.exec();
}
