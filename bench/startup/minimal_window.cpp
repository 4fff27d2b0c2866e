// The reference of the start-up benchmark: a plain Qt window of the main
// window's size, nothing in it; ends at once when it has painted or is mapped
// (as bench_startup's window child does).

#include "bench/startup/EndAtMoment.h"

#include <QApplication>
#include <QWidget>

#include <cstring>

int main(int argc, char** argv) {
  const bool atPaint = !(argc > 1 && std::strcmp(argv[1], "mapped") == 0);
  QApplication application(argc, argv);
  QWidget window;
  window.setFixedSize(804, 596);
  TEndAtMoment end(window, atPaint);
  application.installEventFilter(&end);
  window.show();
  return application.exec();
}
