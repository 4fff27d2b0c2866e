/*
 * Builds the message boxes and runs other windows modally, both placed over the main window. Two
 * function-local statics carry the shared state: a guarded pointer to the main window and the test
 * hook. A message box gets its buttons from one table, which also maps the clicked button back to
 * its result. A window that is not a QDialog gets a local event loop that ends when the window
 * hides. The hook is queued just before a loop starts, so it fires from inside that loop.
 */
#include "widgets/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

namespace kestravo::widgets {

namespace {

// The QPointer turns null by itself when the window is destroyed, so later dialogs fall back to
// the screen.
QPointer<QWidget>& MainWindowPointer() {
  static QPointer<QWidget> window;
  return window;
}

TModalHook& ModalHook() {
  static TModalHook hook;
  return hook;
}

// Tries the visible main window, then the primary screen without its task bar. The empty rectangle
// at the end tells CentreOnMainWindow to leave the window where it is.
QRect CentreRect() {
  if (QWidget* main = MainWindow(); main && main->isVisible()) return main->frameGeometry();
  if (QScreen* screen = QGuiApplication::primaryScreen()) return screen->availableGeometry();
  return {};
}

// Places itself once its final size is known: QMessageBox sizes itself while it
// is being shown. The access letters answer without Alt as well, as in the
// toolkit's dialogs.
class TCentredMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    CentreOnMainWindow(*this);
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->modifiers() == Qt::NoModifier && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z) {
      // mnemonic() gives "&Oui" as Alt+O, so a bare O is turned into Alt+O before comparing. A
      // text without "&", such as "OK", gives an empty sequence and matches no letter.
      const QKeySequence pressed(QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(event->key())));
      for (QAbstractButton* button : buttons())
        if (QKeySequence::mnemonic(button->text()) == pressed) {
          button->animateClick();
          return;
        }
    }
    QMessageBox::keyPressEvent(event);
  }
};

QString Caption(TMsgDlgType type) {
  switch (type) {
    case mtWarning: return QStringLiteral("Avertissement");
    case mtError: return QStringLiteral("Erreur");
    case mtInformation: return QStringLiteral("Information");
    case mtConfirmation: return QStringLiteral("Confirmation");
    case mtCustom: break;
  }
  return QApplication::applicationDisplayName();
}

QMessageBox::Icon Icon(TMsgDlgType type) {
  switch (type) {
    case mtWarning: return QMessageBox::Warning;
    case mtError: return QMessageBox::Critical;
    case mtInformation: return QMessageBox::Information;
    case mtConfirmation: return QMessageBox::Question;
    case mtCustom: break;
  }
  return QMessageBox::NoIcon;
}

// Ties a button of the set to its text (UTF-8), its Qt role and the result returned for it.
struct TButtonEntry {
  TMsgDlgBtn Button;
  const char* Text;
  QMessageBox::ButtonRole Role;
  TModalResult Result;
};

// The toolkit's French button texts, in the order the dialog shows them.
constexpr TButtonEntry kButtons[] = {
    {mbYes, "&Oui", QMessageBox::YesRole, mrYes},
    {mbNo, "&Non", QMessageBox::NoRole, mrNo},
    {mbOK, "OK", QMessageBox::AcceptRole, mrOk},
    {mbCancel, "Annuler", QMessageBox::RejectRole, mrCancel},
    {mbAbort, "&Abandonner", QMessageBox::RejectRole, mrAbort},
    {mbRetry, "&Réessayer", QMessageBox::AcceptRole, mrRetry},
    {mbIgnore, "&Ignorer", QMessageBox::AcceptRole, mrIgnore},
};

}  // namespace

void SetMainWindow(QWidget* window) { MainWindowPointer() = window; }

QWidget* MainWindow() { return MainWindowPointer().data(); }

void CentreOnMainWindow(QWidget& window) {
  const QRect around = CentreRect();
  if (around.isEmpty()) return;
  const QSize size = window.frameGeometry().size();
  // Half the difference goes to each side: a window 300 wide over one that starts at 100 and is
  // 800 wide lands at 100 + 250 = 350.
  window.move(around.left() + (around.width() - size.width()) / 2,
              around.top() + (around.height() - size.height()) / 2);
}

TModalResult CenteredMessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) {
  return CenteredMessageDlg(Caption(type), text, type, buttons);
}

TModalResult CenteredMessageDlg(const QString& caption, const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) {
  TCentredMessageBox box(MainWindow());
  box.setWindowTitle(caption);
  box.setIcon(Icon(type));
  box.setText(text);
  // Keeps Qt from reading a message that contains "<" as rich text.
  box.setTextFormat(Qt::PlainText);
  // At least one button must exist, because results.front() is read below.
  if (buttons.Empty()) buttons = {mbOK};

  std::vector<std::pair<QAbstractButton*, TModalResult>> results;
  QAbstractButton* escapeButton = nullptr;
  for (const TButtonEntry& entry : kButtons) {
    if (!buttons.Contains(entry.Button)) continue;
    QPushButton* button = box.addButton(QString::fromUtf8(entry.Text), entry.Role);
    results.emplace_back(button, entry.Result);
    // "Annuler" wins over "Non": with Yes, No and Cancel, the No row is passed over because the
    // set also holds Cancel.
    if (entry.Button == mbCancel || (entry.Button == mbNo && !buttons.Contains(mbCancel))) escapeButton = button;
  }
  // The default is the first button in table order, not in the caller's order: "Oui" for Yes and
  // No.
  box.setDefaultButton(static_cast<QPushButton*>(results.front().first));
  // Escape (and the window's close button) answer like "Annuler", or "Non".
  if (escapeButton) box.setEscapeButton(escapeButton);

  NotifyModalShownForTesting(box);
  box.exec();

  // The buttons are custom ones, so the answer is found by comparing pointers rather than from
  // exec()'s return value.
  QAbstractButton* clicked = box.clickedButton();
  for (const auto& [button, result] : results)
    if (button == clicked) return result;
  // Reached only when the box closed without a button from the list being reported.
  if (buttons.Contains(mbCancel)) return mrCancel;
  return buttons.Contains(mbNo) ? mrNo : mrNone;
}

void ShowModalCentred(QWidget& window) {
  // Must precede the showing: Qt applies a changed modality only when the window is next shown.
  window.setWindowModality(Qt::ApplicationModal);
  CentreOnMainWindow(window);
  if (auto* dialog = qobject_cast<QDialog*>(&window)) {
    NotifyModalShownForTesting(window);
    dialog->exec();
    return;
  }
  // A plain window: run a local loop until it is hidden.
  QEventLoop loop;
  struct THideWatcher : QObject {
    QEventLoop& Loop;
    explicit THideWatcher(QEventLoop& loop) : Loop(loop) {}
    bool eventFilter(QObject*, QEvent* event) override {
      // Only watches: returning false lets the window handle the event as usual.
      if (event->type() == QEvent::Hide) Loop.quit();
      return false;
    }
  } watcher(loop);
  window.installEventFilter(&watcher);
  window.show();
  // Centred a second time because the frame's size may be known only once the window is on screen.
  CentreOnMainWindow(window);
  window.raise();
  window.activateWindow();
  NotifyModalShownForTesting(window);
  // If the window was already hidden again while being shown, the quit came before the loop, and
  // exec() would wait for a hide that has passed.
  if (window.isVisible()) loop.exec();
  window.removeEventFilter(&watcher);
  window.setWindowModality(Qt::NonModal);
}

void SetModalHookForTesting(TModalHook hook) { ModalHook() = std::move(hook); }

void NotifyModalShownForTesting(QWidget& modal) {
  if (!ModalHook()) return;
  // Queued: the hook runs inside the modal loop, with the window shown.
  QPointer<QWidget> target(&modal);
  QTimer::singleShot(0, &modal, [target] {
    // Both are tested again when the timer fires, since the window may be gone or the hook removed
    // by then.
    if (target && ModalHook()) ModalHook()(*target);
  });
}

}  // namespace kestravo::widgets
