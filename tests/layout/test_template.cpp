// The result sheet's page, printed through the report: its content stream,
// the file's validity and the text a reader gets back.

#include "LayoutTestSupport.h"
#include "layout/samples/ResultSheetTemplate.h"

#include "tests/support/Files.h"
#include "tests/support/PdfCheck.h"
#include "tests/support/Raster.h"
#include "toolkit/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kestravo::layout {
namespace {

using namespace layouttest;
using Lines = std::vector<std::string>;

class TemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sheet_ = sample::BuildResultSheet();
    dir_ = testsupport::MakeTestDir();
    report_.SetFileName(dir_ + "/AURICULAIRE Guillaume_15 12 2026.pdf");
    report_.SetCreationDate(toolkit::EncodeDateTime(2003, 12, 13, 22, 49, 23));
    report_.BeginDocument();
    report_.PrintPage(*sheet_->page);
    lines_ = SplitLines(PageContent(*report_.Doc()));
  }

  // Expects the block of lines somewhere in the page, in one piece.
  void ExpectBlock(const Lines& block) {
    const auto at = std::search(lines_.begin(), lines_.end(), block.begin(), block.end());
    EXPECT_NE(at, lines_.end()) << "missing block starting " << block.front() << " / " << block[block.size() / 2];
  }

  std::string X(const std::string& name, int32_t absoluteLeft) {
    TPRLabel& label = sheet_->Label(name);
    const float w = label.GetTextWidth();
    int32_t shift = 0;
    if (label.Alignment() == toolkit::taRightJustify) shift = label.Width() - RoundHalfEven(w);
    if (label.Alignment() == toolkit::taCenter) shift = RoundHalfEven((label.Width() - w) / 2);
    return std::to_string(absoluteLeft + shift);
  }

  std::unique_ptr<sample::ResultSheet> sheet_;
  std::string dir_;
  TPReport report_;
  Lines lines_;
};

TEST_F(TemplateTest, ThePanelFillsThePageInsideTheMargins) {
  EXPECT_EQ(sheet_->panel->BoundsRect(), toolkit::Bounds(33, 33, 728, 1075));
  EXPECT_EQ(lines_.front(), "/F0 10 Tf");
}

TEST_F(TemplateTest, LabelsOfEachKindWriteTheirLines) {
  // Centred, 26 points, at (89, 49).
  ExpectBlock(
      {"/F0 26 Tf", "0 0 0 rg", "BT", X("PRLabel41", 89) + " 1057.9 Td", "(Calcul du score CHADS2 VASc) Tj", "ET"});
  // Left, 14 points.
  ExpectBlock({"/F0 14 Tf", "0 0 0 rg", "BT", "161 997.1 Td", "(Nom) Tj", "ET"});
  // Right, 14 points bold: the second font of the document.
  ExpectBlock({"/F1 14 Tf", "0 0 0 rg", "BT", X("PRLabel9", 473) + " 997.1 Td", "(AURICULAIRE) Tj", "ET"});
  // The next left label switches back to the regular font at the same size.
  ExpectBlock({"/F0 14 Tf", "0 0 0 rg", "BT", "161 973.1 Td", "(Pr\xE9nom) Tj", "ET"});
  // Left, 16 points bold.
  ExpectBlock({"/F1 16 Tf", "0 0 0 rg", "BT", "161 550.4 Td", "(Facteurs de risque majeurs) Tj", "ET"});
  // Left, 12 points, accents as WinAnsi bytes.
  ExpectBlock({"/F0 12 Tf", "0 0 0 rg", "BT", "161 502.8 Td", "(Hypertension art\xE9rielle) Tj", "ET"});
  // Right, 16 points bold, a value.
  ExpectBlock({"/F1 16 Tf", "0 0 0 rg", "BT", X("PRLabel61", 577) + " 499.4 Td", "(1) Tj", "ET"});
  // Centred, 16 points regular: the credit line at (161, 1033).
  ExpectBlock({"/F0 16 Tf", "0 0 0 rg", "BT", X("PRLabel1", 161) + " 82.4 Td",
               "(Conception et r\xE9"
               "alisation : \xE9quipe KESTRAVO) Tj",
               "ET"});
  // The last line has the same font and size: only its colour is repeated.
  ExpectBlock({"ET", "0 0 0 rg", "BT", X("PRLabel2", 156) + " 62.4 Td",
               "(KESTRAVO 3.2 - tous droits r\xE9serv\xE9s) Tj", "ET"});
  // Every label of the table printed exactly once.
  for (const sample::LabelRow& row : sample::LabelRows()) {
    const std::string shown = std::string("(") + row.caption + ") Tj";
    const auto count = std::count(lines_.begin(), lines_.end(), shown);
    const auto same = std::count_if(sample::LabelRows().begin(), sample::LabelRows().end(),
                                    [&](const sample::LabelRow& r) { return std::string(r.caption) == row.caption; });
    EXPECT_EQ(count, same) << row.name;
  }
}

TEST_F(TemplateTest, BothBarsAreFilledWithoutOutline) {
  ExpectBlock({"33 1096 m", "82 1096 l", "82 224 l", "33 224 l", "0.3 0.3 0.22 rg", "0 0 0 RG", "0 w", "h", "f"});
  ExpectBlock({"33 216 m", "82 216 l", "82 48 l", "33 48 l", "1 0.82 0.34 rg", "0 0 0 RG", "0 w", "h", "f"});
}

TEST_F(TemplateTest, ThePicturesArePlacedFittedOrCut) {
  // The snapshot fills its box exactly.
  ExpectBlock({"q", "449 0 0 350 195 567 cm", "/PRJpegImage1 Do", "Q"});
  // The banner at its own size from the top edge, cut at the bottom edge.
  ExpectBlock({"q", "163 103 465 81 re", "W", "n", "465 0 0 89 163 95 cm", "/PRJpegImage2 Do", "Q"});
  // The trade-mark sign at its own size from the top-left corner.
  ExpectBlock({"q", "625 131 49 41 re", "W", "n", "44 0 0 37 625 135 cm", "/PRImage1 Do", "Q"});
}

TEST_F(TemplateTest, TheFileIsValidAndReadsBackInOrder) {
  report_.EndDocument();
  const std::string path = report_.FileName();
  ASSERT_TRUE(testsupport::PdfIsValid(path));
  const std::string bytes = testsupport::ReadFileBytes(path);
  EXPECT_NE(bytes.find("/MediaBox [0 0 794 1129 ]"), std::string::npos);
  EXPECT_NE(bytes.find("/CreationDate (D:20031213224923)"), std::string::npos);
  EXPECT_NE(bytes.find("/Filter [/DCTDecode ]"), std::string::npos);

  const std::string text = testsupport::PdfToText(path, true);
  size_t at = 0;
  for (const sample::LabelRow& row : sample::LabelRows()) {
    const std::string caption = toolkit::AnsiToUtf8(row.caption);
    // pdftotext folds the caption's double blank into one column gap or keeps it.
    const std::string firstWord = caption.substr(0, caption.find("  "));
    const size_t found = text.find(firstWord, at);
    ASSERT_NE(found, std::string::npos) << row.name << " \"" << caption << "\" after " << at << " in\n" << text;
    at = found + firstWord.size();
  }
  const testsupport::RgbImage image = testsupport::RenderPdfPage(path, 1, 72);
  ASSERT_EQ(image.Width, 794);
  ASSERT_EQ(image.Height, 1129);
  // The olive bar, the gold bar and the orange chart bars show where they belong.
  const uint8_t* olive = image.At(50, 400);
  EXPECT_NEAR(olive[0], 77, 3);
  EXPECT_NEAR(olive[2], 57, 3);
  const uint8_t* gold = image.At(50, 1000);
  EXPECT_NEAR(gold[1], 209, 3);
  const uint8_t* orange = image.At(195 + 135, 212 + 250);
  EXPECT_GT(orange[0], 200);
  EXPECT_LT(orange[2], 60);
}

}  // namespace
}  // namespace kestravo::layout
