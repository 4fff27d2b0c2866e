#pragma once
// The results window: the score's table and the treatment it suggests.

#include <QWidget>

class QContextMenuEvent;

namespace kestravo::app {

class TFormuleForm : public QWidget {
  Q_OBJECT
 public:
  explicit TFormuleForm(QWidget* parent = nullptr);

  // A right click anywhere closes the window.
  void PopupMenu1Popup();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
};

}  // namespace kestravo::app
