#pragma once
// The error display: an exception that leaves a handler is shown in a message
// box titled with the application title, and the program goes on. EAbort ends
// a handler without any message.

#include <QApplication>

#include <exception>
#include <utility>

namespace kestravo::widgets {

// What the error display says when memory runs out.
inline constexpr char kOutOfMemoryMessage[] = "Mémoire insuffisante : l'opération est abandonnée.";

// Shows the message of the exception being handled (call inside a catch block).
void HandleCurrentException();

// Shows a message in the error box ("KESTRAVO 3.2", error icon, "OK").
void ShowErrorMessage(const QString& message);

// Runs a handler; whatever it throws is shown instead of being passed on.
template <class F>
void GuardedCall(F&& handler) noexcept {
  try {
    std::forward<F>(handler)();
  } catch (...) {
    HandleCurrentException();
  }
}

// The application object of the program: exceptions that escape an event
// handler of Qt's own dispatch end up in the error display as well.
class TApplication : public QApplication {
 public:
  TApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace kestravo::widgets
