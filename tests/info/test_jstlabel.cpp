// The justified paragraph: its line breaking, stretching and cutting, and what
// it paints.

#include "InfoTestSupport.h"

#include "widgets/FlatControls.h"
#include "widgets/JstLabel.h"
#include "widgets/Locale.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>

namespace kestravo::info::infotest {
namespace {

const char kParagraph[] =
    "Le score CHADS 2 a pour but d' évaluer le risque annuel d' accident ischémique cérébral transitoire et "
    "d' accident vasculaire cérébral constitué d' origine embolique en présence d' une fibrillation "
    "auriculaire non valvulaire";

struct TJstCase {
  const char* Name;
  const char* Text;
  int PixelSize;
  bool Bold;
  int Width;
  int Height;
  size_t MinLines;  // the case is only worth its name with this many lines
  bool Cut;         // and with lines past the box
};

// The case's name, so that test names stay the same from build to build.
void PrintTo(const TJstCase& c, std::ostream* os) { *os << c.Name; }

const TJstCase kCases[] = {
    {"ParagraphInItsBox", kParagraph, 16, true, 670, 57, 3, false},
    {"ParagraphNarrow", kParagraph, 16, true, 250, 400, 8, false},
    {"ParagraphCutBelowTheBox", kParagraph, 16, true, 300, 40, 6, true},
    {"SmallFontTrailingBlanks", "de l' INR en l' absence de contre indications  ", 11, false, 90, 200, 3, false},
    {"RunsOfBlanks", "un   deux  trois quatre    cinq six sept", 15, true, 90, 200, 3, false},
    {"OneLineOnly", "court texte", 16, true, 670, 57, 1, false},
    {"SingleLongWord", "Anticonstitutionnellement", 16, true, 60, 200, 3, false},
    {"LongWordAmongWords", "la warfarine anticoagulation prolongée et suivie", 15, false, 70, 300, 5, false},
    {"BoxNarrowerThanALetter", "WWW mm", 16, true, 5, 400, 5, false},
    {"Empty", "", 16, true, 100, 50, 0, false},
};

class JustifiedLines : public ::testing::TestWithParam<TJstCase> {};

// Every line fits the box; every line broken to fit ends exactly at the box's
// right edge, its spaces differing by one pixel at most and never narrower than
// a blank; the last line keeps its natural width; no word is lost or reordered;
// lines follow one another at the height of "Wg".
TEST_P(JustifiedLines, BreakStretchAndCut) {
  kestravo::widgets::InstallFontSubstitutes();
  const TJstCase& c = GetParam();
  const QFont font = kestravo::widgets::ControlFont(QStringLiteral("Arial"), c.PixelSize, c.Bold);
  const QFontMetrics metrics(font);
  const int space = metrics.horizontalAdvance(QLatin1Char(' '));
  // The height of a text: the font's cell, ascent and descent, in whole pixels.
  const int lineHeight = static_cast<int>(std::ceil(QFontMetricsF(font).height()));
  EXPECT_EQ(kestravo::widgets::LineHeight(metrics), lineHeight);
  const std::vector<kestravo::widgets::TJstLine> lines =
      kestravo::widgets::JustifyLines(QString::fromUtf8(c.Text), metrics, c.Width);

  QString rebuilt;
  for (size_t i = 0; i < lines.size(); ++i) {
    const kestravo::widgets::TJstLine& line = lines[i];
    SCOPED_TRACE("line " + std::to_string(i) + ": " + line.Words.join(QLatin1Char(' ')).toStdString());
    ASSERT_FALSE(line.Words.isEmpty());
    ASSERT_EQ(static_cast<size_t>(line.Words.size()), line.Lefts.size());
    EXPECT_EQ(line.Top, static_cast<int>(i) * lineHeight);
    EXPECT_EQ(line.Lefts.front(), 0);
    EXPECT_EQ(line.Width, line.Lefts.back() + metrics.horizontalAdvance(line.Words.back()));
    const bool last = i + 1 == lines.size();
    int natural = -space;
    for (const QString& word : line.Words) natural += space + metrics.horizontalAdvance(word);
    // A line of one word can only be wider than the box when that word is a single letter.
    if (line.Words.size() > 1 || line.Words.front().size() > 1) {
      EXPECT_LE(natural, c.Width);
    }
    if (!last && line.Words.size() > 1) {
      EXPECT_TRUE(line.Stretched);
      EXPECT_EQ(line.Width, c.Width);
      int narrowest = c.Width, widest = 0;
      for (qsizetype w = 1; w < line.Words.size(); ++w) {
        const int gap = line.Lefts[static_cast<size_t>(w)] - line.Lefts[static_cast<size_t>(w - 1)] -
                        metrics.horizontalAdvance(line.Words[w - 1]);
        narrowest = std::min(narrowest, gap);
        widest = std::max(widest, gap);
      }
      EXPECT_GE(narrowest, space);
      EXPECT_LE(widest - narrowest, 1);
    } else {
      EXPECT_FALSE(line.Stretched);
      EXPECT_EQ(line.Width, natural);
    }
    // Broken to fit: the next line's first word would not have fitted here.
    if (!last) {
      EXPECT_GT(natural + space + metrics.horizontalAdvance(lines[i + 1].Words.front()), c.Width);
    }
    for (const QString& word : line.Words) rebuilt += word + QLatin1Char('|');
  }
  // Words as written, in order; a word wider than the box comes back whole from
  // pieces that each fill the box as far as a letter goes.
  const QStringList placed = rebuilt.split(QLatin1Char('|'), Qt::SkipEmptyParts);
  qsizetype next = 0;
  for (const QString& word : QString::fromUtf8(c.Text).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    QString joined;
    while (joined.size() < word.size() && next < placed.size()) {
      const QString& piece = placed[next++];
      joined += piece;
      if (piece.size() > 1) {
        EXPECT_LE(metrics.horizontalAdvance(piece), c.Width) << piece.toStdString();
      }
      if (joined.size() < word.size()) {
        EXPECT_GT(metrics.horizontalAdvance(piece + word.at(joined.size())), c.Width) << piece.toStdString();
      }
    }
    EXPECT_EQ(joined, word);
  }
  EXPECT_EQ(next, placed.size());

  // What shows: the lines that start inside the box.
  QWidget parent;
  kestravo::widgets::TJstLabel label(&parent, QString::fromUtf8(c.Text), QRect(0, 0, c.Width, c.Height), font,
                                     Qt::black);
  const size_t starting = static_cast<size_t>((c.Height + lineHeight - 1) / lineHeight);
  const size_t shown = std::min(lines.size(), starting);
  EXPECT_EQ(label.VisibleLines().size(), shown);
  EXPECT_GE(lines.size(), c.MinLines);
  EXPECT_EQ(shown < lines.size(), c.Cut);
}

INSTANTIATE_TEST_SUITE_P(Table, JustifiedLines, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TJstCase>& info) { return std::string(info.param.Name); });

// What the paragraph paints: each stretched line's ink runs from the left edge
// to the right edge of the box, the last line's ink stops at its natural width.
TEST(JustifiedLabel, PaintsFlushOnBothSides) {
  kestravo::widgets::InstallFontSubstitutes();
  for (const int width : {670, 250, 137}) {
    SCOPED_TRACE("width " + std::to_string(width));
    const QFont font = kestravo::widgets::ControlFont(QStringLiteral("Arial"), 16, true);
    QWidget parent;
    parent.setFixedSize(width, 400);
    kestravo::widgets::TJstLabel label(&parent, QString::fromUtf8(kParagraph), QRect(0, 0, width, 400), font,
                                       Qt::black);
    QImage image(width, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    label.render(&image);
    image.save(OutputPath(QStringLiteral("justified-%1.png").arg(width)));
    const std::vector<kestravo::widgets::TJstLine> lines = label.VisibleLines();
    ASSERT_GE(lines.size(), 3u);
    const int height = kestravo::widgets::LineHeight(QFontMetrics(font));
    for (size_t i = 0; i < lines.size(); ++i) {
      const QRect ink = InkBox(image, QRect(0, lines[i].Top, width, height), qRgb(255, 255, 255));
      ASSERT_FALSE(ink.isEmpty()) << "line " << i;
      EXPECT_LE(ink.left(), 2) << "line " << i;
      if (lines[i].Stretched) {
        EXPECT_GE(ink.right(), width - 3) << "line " << i;
      } else {
        EXPECT_LE(ink.right(), lines[i].Width + 1) << "line " << i;
      }
    }
    EXPECT_FALSE(lines.back().Stretched);
    EXPECT_LT(lines.back().Width, width - 20);
    // Nothing below the last line.
    const int end = lines.back().Top + height;
    EXPECT_TRUE(InkBox(image, QRect(0, end, width, 400 - end), qRgb(255, 255, 255)).isEmpty());
  }
}

}  // namespace
}  // namespace kestravo::info::infotest
