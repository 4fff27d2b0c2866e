// The main window rendered to PNG files in the build folder, to be looked at.

#include "AppTestSupport.h"

#include <QDir>

#include <cstdlib>

namespace kestravo::app::apptest {
namespace {

QString OutputPath(const QString& name) {
  const char* build = std::getenv("KESTRAVO_BUILD_DIR");
  QDir dir(build ? QString::fromLocal8Bit(build) : QDir::currentPath());
  dir.mkpath(QStringLiteral("screenshots"));
  return dir.filePath(QStringLiteral("screenshots/") + name);
}

using Render = TMainWindowFixture;

TEST_F(Render, FreshStartAndScoreNine) {
  const QImage fresh = form->grab().toImage();
  ASSERT_EQ(fresh.size(), QSize(804, 596));
  ASSERT_TRUE(fresh.save(OutputPath(QStringLiteral("mainwindow-fresh.png"))));
  EXPECT_EQ(form->EDITCHADS->text(), QStringLiteral("1"));

  for (TFlatRadioButton* yes : {form->FlatRadioButton1, form->FlatRadioButton3, form->FlatRadioButton7,
                                form->FlatRadioButton9, form->RadioButton3, form->RadioButton5})
    ClickAnswer(yes);
  ASSERT_EQ(form->EDITCHADS->text(), QStringLiteral("9"));
  const QImage nine = form->grab().toImage();
  ASSERT_TRUE(nine.save(OutputPath(QStringLiteral("mainwindow-score9.png"))));
  // The chart changed; the rest of the window did not.
  EXPECT_NE(nine.copy(412, 8, 373, 369), fresh.copy(412, 8, 373, 369));
  EXPECT_EQ(nine.copy(0, 456, 804, 140), fresh.copy(0, 456, 804, 140));
}

TEST_F(Render, QuitQuestionAndHelpWindow) {
  QImage question;
  {
    TModalAnswerer answers([&question](QWidget& modal) {
      question = modal.grab().toImage();
      ClickButton(modal, QStringLiteral("&Non"));
    });
    form->PopupMenu1Popup();
  }
  ASSERT_FALSE(question.isNull());
  ASSERT_TRUE(question.save(OutputPath(QStringLiteral("quit-question.png"))));
  THelpViewer help(QString::fromLocal8Bit(std::getenv("KESTRAVO_SOURCE_DIR")) + QStringLiteral("/app/help/Kestravo.html"));
  help.ShowContents();
  ASSERT_TRUE(help.Window()->grab().toImage().save(OutputPath(QStringLiteral("help-contents.png"))));
}

}  // namespace
}  // namespace kestravo::app::apptest
