#pragma once
// The help viewer: help windows of the program showing the HTML help file that
// lies beside the program or, once installed, in the program's data folder.

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QTextBrowser;

namespace kestravo::widgets {

// One help window: a browser over the help file, with its own frame.
class THelpWindow : public QWidget {
  Q_OBJECT
 public:
  explicit THelpWindow(const QString& fileName);
  // Shows the file from its top, where its table of contents is; a missing
  // file is reported in the window itself.
  void ShowContents();
  QTextBrowser& Browser() const { return *browser_; }
  bool FileFound() const { return found_; }

 private:
  QString fileName_;
  QTextBrowser* browser_;
  bool found_ = false;
};

class THelpViewer {
 public:
  // `fileName` is the help file; by default the running program's (HelpFileFor).
  explicit THelpViewer(QString fileName = DefaultHelpFile());
  ~THelpViewer();
  THelpViewer(const THelpViewer&) = delete;
  THelpViewer& operator=(const THelpViewer&) = delete;

  static QString DefaultHelpFile();
  // The help file of a program in programFolder: "Kestravo.html" beside it
  // (the build tree), else in the data folder an installation puts beside its
  // bin folder (share/kestravo). When neither exists, the one beside it.
  static QString HelpFileFor(const QString& programFolder);
  const QString& FileName() const { return fileName_; }

  // The table of contents.
  void ShowContents();
  // The topic of a help context: the table of contents, as no control has a topic of its own.
  void ShowContext(int context);
  // Closes every help window opened through this viewer.
  void CloseAll();

  THelpWindow* Window() const { return window_.get(); }

 private:
  QString fileName_;
  std::unique_ptr<THelpWindow> window_;
};

}  // namespace kestravo::widgets
