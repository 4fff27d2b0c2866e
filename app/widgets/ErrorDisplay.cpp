/*
 * Turns exceptions that escape Qt event handlers into a modal error box. TApplication::notify
 * catches what a handler throws and calls HandleCurrentException, which sorts it by type, converts
 * its text to a QString and hands it to ShowErrorMessage; an EAbort ends there with no box.
 */
#include "app/widgets/ErrorDisplay.h"

#include "app/widgets/Application.h"
#include "app/widgets/Dialogs.h"
#include "toolkit/CodePage.h"
#include "toolkit/Exception.h"

#include <QMessageBox>
#include <QShowEvent>

namespace kestravo::app {

namespace {

class TErrorBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    CentreOnMainWindow(*this);
  }
};

QString FromAnsi(const std::string& ansi) {
  const std::u16string text = toolkit::AnsiToUtf16(ansi);
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void ShowErrorMessage(const QString& message) {
  TErrorBox box(MainWindow());
  box.setWindowTitle(QString::fromUtf8(kApplicationTitle));
  box.setIcon(QMessageBox::Critical);
  // A message holding "<b>" or "&" is shown as written instead of being read as rich text.
  box.setTextFormat(Qt::PlainText);
  box.setText(message);
  box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
  NotifyModalShownForTesting(box);
  box.exec();
}

void HandleCurrentException() {
  try {
    // Rethrows the exception being handled, so call this only from inside a catch block: with none
    // active, a bare throw terminates the program.
    throw;
  } catch (const toolkit::EAbort&) {
    // The silent abort.
  } catch (const toolkit::Exception& e) {
    // Our own messages are ANSI bytes.
    ShowErrorMessage(FromAnsi(e.Message()));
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
    // Reports the event as handled, so the event loop carries on after the box is closed.
    return true;
  }
}

}  // namespace kestravo::app
