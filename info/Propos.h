#pragma once
// The about window.

#include <QWidget>

class QContextMenuEvent;

namespace kestravo::app {

class TProposForm : public QWidget {
  Q_OBJECT
 public:
  explicit TProposForm(QWidget* parent = nullptr);

  // A right click anywhere closes the window.
  void PopupMenu1Popup();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
};

}  // namespace kestravo::app
