#include "info/formules.h"

#include <QContextMenuEvent>

namespace kestravo::app {

TFormuleForm::TFormuleForm(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("FormuleForm"));
  setWindowTitle(QStringLiteral("FormuleForm"));
  setFixedSize(722, 503);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(140, 132, 104));
  setPalette(palette);
  setAutoFillBackground(true);
}

void TFormuleForm::PopupMenu1Popup() { hide(); }

void TFormuleForm::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  PopupMenu1Popup();
}

}  // namespace kestravo::app
