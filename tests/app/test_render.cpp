// The main window rendered to PNG files in the build folder, to be looked at.

#include "AppTestSupport.h"
#include "tests/support/Files.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace kestravo::app::apptest {
namespace {

// Draws the main window, the quit question and the help window into images with grab(), saves them
// as PNG files in the folder OutputPath gives, and checks chosen parts of the same images by their
// pixels. Each picture is saved before its parts are compared, so it is there to look at when a
// comparison fails. The first test sets two states of the fixture's form against each other; the
// second measures drawn text, through InkIn or by the heading's own colour.
QString OutputPath(const QString& name) {
  return QString::fromStdString(testsupport::OutputFolder("screenshots")) + QLatin1Char('/') + name;
}

using Render = TMainWindowFixture;

TEST_F(Render, FreshStartAndScoreNine) {
  const QImage fresh = form->grab().toImage();
  ASSERT_EQ(fresh.size(), QSize(804, 596));
  ASSERT_TRUE(fresh.save(OutputPath(QStringLiteral("mainwindow-fresh.png"))));
  EXPECT_EQ(form->EDITCHADS->text(), QStringLiteral("1"));

  // These six answers bring the score from 1 to 9. The score is asserted before the second grab,
  // since a picture of any other score would make the comparison below meaningless.
  for (kestravo::widgets::TFlatRadioButton* yes :
       {form->FlatRadioButton1, form->FlatRadioButton3, form->FlatRadioButton7, form->FlatRadioButton9,
        form->RadioButton3, form->RadioButton5})
    ClickAnswer(yes);
  ASSERT_EQ(form->EDITCHADS->text(), QStringLiteral("9"));
  const QImage nine = form->grab().toImage();
  ASSERT_TRUE(nine.save(OutputPath(QStringLiteral("mainwindow-score9.png"))));
  // The chart changed; the rest of the window did not.
  EXPECT_NE(nine.copy(412, 8, 373, 369), fresh.copy(412, 8, 373, 369));
  // The strip under the chart over the full width: 456 + 140 = 596, the window's height. Images
  // compare pixel by pixel, so a single changed pixel here fails.
  EXPECT_EQ(nine.copy(0, 456, 804, 140), fresh.copy(0, 456, 804, 140));
}

// Share of the pixels of a part of a picture that are not its background (its
// most frequent colour): text drawn there makes ink, an empty part none.
double InkIn(const QImage& picture, const QRect& part) {
  // RGB32 has a fixed alpha, so equal colours give equal keys in the map.
  const QImage piece = picture.copy(part).convertToFormat(QImage::Format_RGB32);
  std::map<QRgb, int> counts;
  for (int y = 0; y < piece.height(); ++y)
    for (int x = 0; x < piece.width(); ++x) ++counts[piece.pixel(x, y)];
  // An empty part has no most frequent colour, and the division at the end would be by zero.
  if (counts.empty()) return 0;
  // When two colours are equally frequent, the one with the lower QRgb value wins, as the map is
  // ordered by it.
  const QColor background = QColor(std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                                     return a.second < b.second;
                                   })->first);
  int ink = 0;
  for (int y = 0; y < piece.height(); ++y)
    for (int x = 0; x < piece.width(); ++x) {
      const QColor c = piece.pixelColor(x, y);
      // The differences of the three channels are summed: black on white gives 765 and is ink, a
      // light grey of 220 on white gives 3 x 35 = 105 and is not. Faint smoothing at the edges of
      // letters stays out of the count.
      if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
              std::abs(c.blue() - background.blue()) >
          150)
        ++ink;
    }
  // The cast comes before the division, which would otherwise be one of integers and give 0 for
  // nearly any part.
  return double(ink) / (piece.width() * piece.height());
}

TEST_F(Render, QuitQuestionAndHelpWindow) {
  QImage question;
  QRect textBox;
  std::vector<std::pair<QString, QRect>> buttons;
  {
    // The picture and the rectangles are taken while the question is open, before the click on
    // "&Non" answers it. mapTo gives positions relative to the dialog, the same origin as the
    // grabbed picture.
    TModalAnswerer answers([&](QWidget& modal) {
      question = modal.grab().toImage();
      for (QLabel* label : modal.findChildren<QLabel*>())
        if (label->isVisible() && label->text().startsWith(QStringLiteral("Voulez-vous")))
          textBox = QRect(label->mapTo(&modal, QPoint(0, 0)), label->size());
      for (QPushButton* button : modal.findChildren<QPushButton*>())
        if (button->isVisible())
          buttons.emplace_back(button->text(), QRect(button->mapTo(&modal, QPoint(0, 0)), button->size()));
      ClickButton(modal, QStringLiteral("&Non"));
    });
    form->PopupMenu1Popup();
    ASSERT_EQ(answers.Seen.size(), 1u);
    EXPECT_EQ(answers.Seen[0].Title, QStringLiteral("Confirmation"));
    EXPECT_EQ(answers.Seen[0].Text, QStringLiteral("Voulez-vous vraiment quitter le programme ?           "));
    EXPECT_TRUE(answers.Seen[0].HasQuestionIcon);
  }
  ASSERT_FALSE(question.isNull());
  ASSERT_TRUE(question.save(OutputPath(QStringLiteral("quit-question.png"))));
  // The question and its two buttons are on the picture, with their texts drawn.
  ASSERT_FALSE(textBox.isEmpty()) << "no visible label shows the question";
  // The check for an empty textBox has to come first: QImage::copy takes the whole picture for a
  // null rectangle, and ink from elsewhere would pass here.
  EXPECT_GT(InkIn(question, textBox), 0.02);
  // Sorted by text, so the test does not depend on the order in which the dialog creates or places
  // its buttons.
  std::sort(buttons.begin(), buttons.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[0].first, QStringLiteral("&Non"));
  EXPECT_EQ(buttons[1].first, QStringLiteral("&Oui"));
  for (const auto& [text, box] : buttons) {
    EXPECT_TRUE(question.rect().contains(box)) << text.toStdString();
    // Four pixels less on every side keep the button's frame from counting as ink.
    EXPECT_GT(InkIn(question, box.adjusted(4, 4, -4, -4)), 0.02) << text.toStdString();
  }

  kestravo::widgets::THelpViewer help(QString::fromLocal8Bit(std::getenv("KESTRAVO_SOURCE_DIR")) +
                                      QStringLiteral("/app/help/Kestravo.html"));
  help.ShowContents();
  kestravo::widgets::THelpWindow& window = *help.Window();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QImage contents = window.grab().toImage();
  ASSERT_TRUE(contents.save(OutputPath(QStringLiteral("help-contents.png"))));
  ASSERT_TRUE(window.FileFound());
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Aide de KESTRAVO"));
  QTextBrowser& browser = window.Browser();
  EXPECT_EQ(browser.documentTitle(), QStringLiteral("Aide de KESTRAVO 3.2"));
  EXPECT_TRUE(browser.toPlainText().startsWith(QStringLiteral("Aide de KESTRAVO 3.2\n")))
      << browser.toPlainText().left(80).toStdString();
  EXPECT_TRUE(browser.toPlainText().contains(QStringLiteral("Sommaire")));
  // The heading is drawn at the top, in its colour (the help's 4d4d39).
  const QRectF heading = browser.document()->documentLayout()->blockBoundingRect(browser.document()->firstBlock());
  // The layout gives the heading in document coordinates. They match the viewport's because the
  // page is not scrolled; mapTo then carries them to the picture of the whole window.
  const QRect shown(browser.viewport()->mapTo(&window, heading.topLeft().toPoint()), heading.size().toSize());
  ASSERT_TRUE(contents.rect().contains(shown));
  int headingInk = 0;
  // QRect's bottom() and right() are the last row and column inside it, hence <=.
  for (int y = shown.top(); y <= shown.bottom(); ++y)
    for (int x = shown.left(); x <= shown.right(); ++x) {
      const QColor c = contents.pixelColor(x, y);
      // A distance under 30 takes the solid parts of the letters: 50 50 40 in hex is 3 + 3 + 7 =
      // 13 away and counts, while pixels blended far into the background do not.
      if (std::abs(c.red() - 0x4d) + std::abs(c.green() - 0x4d) + std::abs(c.blue() - 0x39) < 30) ++headingInk;
    }
  EXPECT_GT(headingInk, 100);
}

}  // namespace
}  // namespace kestravo::app::apptest
