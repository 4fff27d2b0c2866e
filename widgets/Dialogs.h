#pragma once
// Message dialogs and modal windows, centred on the main window.

#include <QString>

#include <cstdint>
#include <functional>

class QWidget;

namespace kestravo::widgets {

enum TMsgDlgType : uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn : uint8_t { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore };

// A set of buttons: one bit per TMsgDlgBtn.
class TMsgDlgButtons {
 public:
  constexpr TMsgDlgButtons() = default;
  constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) {
    for (TMsgDlgBtn b : buttons) bits_ |= static_cast<uint8_t>(1u << b);
  }
  constexpr bool Contains(TMsgDlgBtn b) const { return (bits_ >> b) & 1u; }
  constexpr bool Empty() const { return bits_ == 0; }

 private:
  uint8_t bits_ = 0;
};

enum TModalResult : uint8_t { mrNone, mrOk, mrCancel, mrAbort, mrRetry, mrIgnore, mrYes, mrNo };

// The window dialogs are centred on: the application's main window once one is
// set, otherwise the active window.
void SetMainWindow(QWidget* window);
QWidget* MainWindow();

// The toolkit's standard dialog: caption from the type ("Confirmation" for the
// question), its icon, the buttons in French with their access keys ("&Oui",
// "&Non"), centred on the main window, shown modally. Closing the dialog
// otherwise than by a button gives mrCancel when there is a cancel button and
// mrNo or mrNone otherwise.
TModalResult CenteredMessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons);
// The same dialog under a caption of the caller's (the error box's application title).
TModalResult CenteredMessageDlg(const QString& caption, const QString& text, TMsgDlgType type, TMsgDlgButtons buttons);

// Centres a window on the main window (or on the screen when there is none).
void CentreOnMainWindow(QWidget& window);

// Shows a window of our own modally, centred on the main window; returns when it
// is hidden again. The window is neither destroyed nor re-created.
void ShowModalCentred(QWidget& window);

// Tests answer modal windows through this hook: it runs with every modal window
// opened through this file or the error display, once the window is shown and
// its modal loop runs. An empty function removes it.
using TModalHook = std::function<void(QWidget& modal)>;
void SetModalHookForTesting(TModalHook hook);
// Called by the code that opens a modal window, right before its loop starts.
void NotifyModalShownForTesting(QWidget& modal);

}  // namespace kestravo::widgets
