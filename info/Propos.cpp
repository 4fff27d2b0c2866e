#include "info/Propos.h"

#include <QContextMenuEvent>

namespace kestravo::app {

TProposForm::TProposForm(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("ProposForm"));
  setWindowTitle(QStringLiteral(" A propos"));
  setFixedSize(401, 236);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(140, 132, 104));
  setPalette(palette);
  setAutoFillBackground(true);
}

void TProposForm::PopupMenu1Popup() { hide(); }

void TProposForm::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  PopupMenu1Popup();
}

}  // namespace kestravo::app
