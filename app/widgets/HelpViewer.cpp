/*
 * Shows the HTML help in a window of its own. THelpViewer creates the THelpWindow at the first
 * request and reuses it until CloseAll destroys it. Each request checks the help file again, then
 * loads it, at an anchor if one is given, or shows a notice that it was not found.
 */
#include "app/widgets/HelpViewer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace kestravo::app {

THelpWindow::THelpWindow(const QString& fileName)
    : QWidget(nullptr, Qt::Window), fileName_(fileName), browser_(new QTextBrowser(this)) {
  setWindowTitle(QStringLiteral("Aide de KESTRAVO"));
  setObjectName(QStringLiteral("HelpWindow"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  browser_->setOpenExternalLinks(true);
  // An open help window does not keep the program running once the other windows are closed.
  setAttribute(Qt::WA_QuitOnClose, false);
  // THelpViewer owns the window through window_; if Qt deleted it on close, that pointer would
  // dangle.
  setAttribute(Qt::WA_DeleteOnClose, false);
  resize(760, 620);
}

void THelpWindow::ShowTopic(const QString& anchor) {
  const QFileInfo info(fileName_);
  found_ = info.isFile() && info.isReadable();
  if (!found_) {
    browser_->setHtml(
        QStringLiteral("<h2>Aide introuvable</h2><p>Le fichier d'aide <b>%1</b> est introuvable.</p>"
                       "<p>Il doit se trouver dans le dossier du programme.</p>")
            .arg(fileName_.toHtmlEscaped()));
    return;
  }
  QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
  if (!anchor.isEmpty()) url.setFragment(anchor);
  browser_->setSource(url);
  if (anchor.isEmpty()) browser_->scrollToAnchor(QString());
}

THelpViewer::THelpViewer(QString fileName) : fileName_(std::move(fileName)) {}

THelpViewer::~THelpViewer() { CloseAll(); }

QString THelpViewer::DefaultHelpFile() {
  return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Kestravo.html"));
}

void THelpViewer::ShowContents() { ShowContext(0); }

void THelpViewer::ShowContext(int context) {
  if (!window_) window_ = std::make_unique<THelpWindow>(fileName_);
  // No control has a context of its own: every context opens the contents.
  window_->ShowTopic(context == 0 ? QStringLiteral("sommaire") : QString());
  window_->show();
  window_->raise();
  window_->activateWindow();
}

void THelpViewer::CloseAll() {
  if (window_) window_->close();
  window_.reset();
}

}  // namespace kestravo::app
