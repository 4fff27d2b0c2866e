/*
 * Turns the exception in flight into an error box, choosing the text by its type. GuardedCall and
 * TApplication::notify both end in HandleCurrentException, so handlers called directly and those
 * reached through Qt's dispatch report alike.
 */
#include "widgets/ErrorDisplay.h"

#include "toolkit/Exception.h"
#include "widgets/AnsiText.h"
#include "widgets/Application.h"
#include "widgets/Dialogs.h"

#include <new>

namespace kestravo::widgets {

void ShowErrorMessage(const QString& message) {
  CenteredMessageDlg(QString::fromUtf8(kApplicationTitle), message, mtError, {mbOK});
}

void HandleCurrentException() {
  try {
    // Rethrows to recover the type; with no exception being handled this would terminate the
    // program.
    throw;
  } catch (const toolkit::EAbort&) {
    // The silent abort.
  } catch (const toolkit::Exception& e) {
    // Our own messages are ANSI bytes, unless they carry more.
    ShowErrorMessage(MessageText(e));
  } catch (const std::bad_alloc&) {
    ShowErrorMessage(QString::fromUtf8(kOutOfMemoryMessage));
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromLocal8Bit(e.what()));
  } catch (...) {
    ShowErrorMessage(QStringLiteral("Erreur inconnue"));
  }
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    HandleCurrentException();
    // Reports the event as handled, so the event loop carries on.
    return true;
  }
}

}  // namespace kestravo::widgets
