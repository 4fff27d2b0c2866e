/*
 * Picks the path of an HTML help file and shows that file in one reusable browser window. The
 * viewer creates the window on the first request, keeps it when the user closes it, and drops it
 * in CloseAll or its destructor. Each request checks the disk again, so the window shows either
 * the file or a notice naming the path.
 */
#include "widgets/HelpViewer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace kestravo::widgets {

THelpWindow::THelpWindow(const QString& fileName)
    : QWidget(nullptr, Qt::Window), fileName_(fileName), browser_(new QTextBrowser(this)) {
  setWindowTitle(QStringLiteral("Aide de KESTRAVO"));
  setObjectName(QStringLiteral("HelpWindow"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  browser_->setOpenExternalLinks(true);
  // An open help window does not keep the application running once its other windows are closed.
  setAttribute(Qt::WA_QuitOnClose, false);
  // The viewer's unique_ptr owns this parentless window, so Qt must not delete it on close; Escape
  // only hides it until the next request.
  setAttribute(Qt::WA_DeleteOnClose, false);
  resize(760, 620);
  browser_->setAccessibleName(QStringLiteral("Aide de KESTRAVO"));
  // Escape closes the window.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void THelpWindow::ShowContents() {
  const QFileInfo info(fileName_);
  found_ = info.isFile() && info.isReadable();
  if (!found_) {
    // The path is escaped because an & or < in a folder name would be read as markup here.
    browser_->setHtml(QStringLiteral("<h2>Aide introuvable</h2><p>Le fichier d'aide <b>%1</b> est introuvable.</p>"
                                     "<p>Il doit se trouver dans le dossier du programme.</p>")
                          .arg(fileName_.toHtmlEscaped()));
    return;
  }
  browser_->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
  // A window shown again starts at the top, wherever the reader had got to.
  browser_->verticalScrollBar()->setValue(0);
}

THelpViewer::THelpViewer(QString fileName) : fileName_(std::move(fileName)) {}

THelpViewer::~THelpViewer() { CloseAll(); }

QString THelpViewer::DefaultHelpFile() { return HelpFileFor(QCoreApplication::applicationDirPath()); }

QString THelpViewer::HelpFileFor(const QString& programFolder) {
  const QDir folder(programFolder);
  const QString beside = folder.filePath(QStringLiteral("Kestravo.html"));
  if (QFileInfo::exists(beside)) return beside;
  // Relative to the program, so that an installed tree works wherever it is unpacked.
  const QString installed =
      QDir::cleanPath(folder.filePath(QStringLiteral(KESTRAVO_DATA_FROM_PROGRAM "/Kestravo.html")));
  if (QFileInfo::exists(installed)) return installed;
  // With no file in either place, this path is the one that ShowContents names in its notice.
  return beside;
}

void THelpViewer::ShowContents() { ShowContext(0); }

void THelpViewer::ShowContext(int) {
  if (!window_) window_ = std::make_unique<THelpWindow>(fileName_);
  window_->ShowContents();
  window_->show();
  window_->raise();
  window_->activateWindow();
}

void THelpViewer::CloseAll() {
  if (window_) window_->close();
  window_.reset();
}

}  // namespace kestravo::widgets
