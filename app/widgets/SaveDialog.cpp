#include "app/widgets/SaveDialog.h"

#include "app/widgets/Dialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QShowEvent>

namespace kestravo::app {

TSaveDialog::TSaveDialog(QWidget* parent) : QFileDialog(parent) {
  setOption(QFileDialog::DontUseNativeDialog, true);
  setAcceptMode(QFileDialog::AcceptSave);
  setFileMode(QFileDialog::AnyFile);
  // No places bar.
  setSidebarUrls({});
  if (QWidget* sidebar = findChild<QWidget*>(QStringLiteral("sidebar"))) sidebar->hide();
  // Names are compared without regard to case: "*.pdf" finds "RAPPORT.PDF" too.
  setFilter(filter() & ~QDir::CaseSensitive);
}

void TSaveDialog::SetFilter(const QString& description, const QString& pattern) {
  // Qt takes the patterns from between the parentheses of the entry; the
  // description's own parentheses only say what it shows.
  const QString entry = description.contains(QLatin1Char('(')) ? description
                                                               : description + QStringLiteral(" (") + pattern +
                                                                     QLatin1Char(')');
  setNameFilter(entry);
  // Qt trims the entry it shows; the description keeps its own blanks.
  if (auto* types = findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) types->setItemText(0, entry);
}

void TSaveDialog::SetFileName(const QString& name) {
  selectFile(name);
  if (auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) edit->setText(name);
}

bool TSaveDialog::Execute() {
  fileName_.clear();
  setWindowModality(Qt::ApplicationModal);
  NotifyModalShownForTesting(*this);
  if (exec() != QDialog::Accepted) return false;
  const QStringList files = selectedFiles();
  if (files.isEmpty()) return false;
  fileName_ = files.front();
  return true;
}

void TSaveDialog::showEvent(QShowEvent* event) {
  QFileDialog::showEvent(event);
  if (!event->spontaneous() && OnShow) OnShow(*this);
}

}  // namespace kestravo::app
