// Layouts built from random settings (a fixed seed, so failures repeat):
// whatever the captions, fonts, shapes and pictures, the written file is a
// valid PDF, and a reader gets text back from it.

#include "LayoutTestSupport.h"

#include "tests/support/Files.h"
#include "tests/support/PdfCheck.h"

#include <gtest/gtest.h>

#include <random>

namespace kestravo::layout {
namespace {

using namespace layouttest;
using toolkit::NewComponent;

// Builds four pages of sixty random labels, rectangles and pictures, spread over a panel and a
// grid, prints each page twice into one file and checks that file with a PDF checker and a text
// reader. All choices come from one generator, so the sequence of draws, not just the seed,
// determines the layouts. A new owner in each round keeps the items of one round out of the next.
TEST(RandomLayoutTest, EveryFileIsValid) {
  const std::string dir = testsupport::MakeTestDir();
  std::mt19937 random(20261215);
  // Adding or removing a draw shifts all later ones. The standard fixes the generator's numbers
  // but not how a distribution maps them, nor the order in which several draws in one argument
  // list are evaluated, so another toolchain may build other layouts.
  auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };

  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    toolkit::TComponent owner;
    TPRPage& page = NewComponent<TPRPage>(owner);
    page.SetBounds(0, 0, pick(200, 900), pick(200, 1200));
    TPRLayoutPanel& panel = NewComponent<TPRLayoutPanel>(owner);
    panel.SetParent(&page);
    panel.SetAlign(toolkit::alClient);
    TPRGridPanel& grid = NewComponent<TPRGridPanel>(owner);
    grid.SetParent(&panel);
    grid.SetBounds(pick(0, 50), pick(0, 50), 120, 100);
    grid.SetColCount(pick(1, 3));
    grid.SetRowCount(pick(1, 3));
    grid.SetPrintDirection(pick(0, 1) ? pdHorz : pdVert);

    for (int i = 0; i < 60; ++i) {
      // About one item in five goes into the grid. The cast gives both branches a common pointer
      // type.
      toolkit::TWinControl* parent = pick(0, 4) == 0 ? static_cast<toolkit::TWinControl*>(&grid) : &panel;
      const int kind = pick(0, 3);
      // Two of the four values mean a label, so labels make up about half the items.
      if (kind <= 1) {
        TPRLabel& label = NewComponent<TPRLabel>(owner);
        label.SetParent(parent);
        // The ranges reach past the page, which may be just 200 wide, so items can lie partly or
        // wholly outside it.
        label.SetBounds(pick(-20, 700), pick(-20, 1100), pick(1, 300), pick(1, 40));
        label.SetFontName(static_cast<TPRFontName>(pick(0, 2)));
        label.SetFontBold(pick(0, 1));
        label.SetFontItalic(pick(0, 1));
        label.SetFontSize(static_cast<float>(pick(1, 600)) / 10);
        label.SetFontColor(pick(-100, 0xFFFFFF));
        label.SetCharSpace(static_cast<float>(pick(-100, 300)) / 10);
        label.SetWordSpace(static_cast<float>(pick(0, 50)) / 10);
        label.SetAlignment(static_cast<TAlignment>(pick(0, 2)));
        label.SetAlignJustified(pick(0, 3) == 0);
        label.SetClipping(pick(0, 1));
        std::string caption;
        const bool plain = pick(0, 1);
        for (int n = pick(0, 30); n > 0; --n) {
          // Half the captions are lower-case letters, the others bytes from 1 to 255, control
          // characters included and zero left out.
          caption += plain ? static_cast<char>(pick('a', 'z')) : static_cast<char>(pick(1, 255));
        }
        label.SetCaption(caption);
      } else if (kind == 2) {
        TPRRect& rect = NewComponent<TPRRect>(owner);
        rect.SetParent(parent);
        rect.SetBounds(pick(-20, 700), pick(-20, 1100), pick(0, 200), pick(0, 200));
        rect.SetLineStyle(static_cast<TPenStyle>(pick(0, 6)));
        rect.SetLineColor(pick(0, 3) == 0 ? toolkit::clNone : pick(0, 0xFFFFFF));
        rect.SetFillColor(pick(0, 1) ? toolkit::clNone : pick(0, 0xFFFFFF));
        rect.SetLineWidth(static_cast<float>(pick(0, 50)) / 10);
      } else {
        TPRImage* image = nullptr;
        if (pick(0, 1)) {
          image = &NewComponent<TPRImage>(owner);
          image->SetPicture(BitmapPicture(pick(1, 40), pick(1, 40)));
        } else {
          image = &NewComponent<TPRJpegImage>(owner);
          image->SetPicture(JpegPicture(pick(1, 60), pick(1, 60)));
        }
        image->SetName("Image" + std::to_string(i));
        image->SetParent(parent);
        image->SetBounds(pick(-20, 700), pick(-20, 1100), pick(1, 100), pick(1, 100));
        image->SetStretch(pick(0, 1));
        image->SetSharedImage(pick(0, 1));
      }
    }

    TPReport report;
    report.SetFileName(dir + "/random" + std::to_string(round) + ".pdf");
    report.BeginDocument();
    // Sizes or spacings beyond the canvas's limits refuse to print; the rest prints.
    int printed = 0;
    for (int copy = 0; copy < 2; ++copy) {
      try {
        report.PrintPage(page);
        ++printed;
      } catch (const pdf::EPdfInvalidValue&) {}
    }
    // A refused copy is caught above and leaves the count short, so both copies must print for
    // these draws.
    EXPECT_EQ(printed, 2);
    report.EndDocument();
    // Stops the test here, as reading text back means little if the file is not valid.
    ASSERT_TRUE(testsupport::PdfIsValid(report.FileName()));
    EXPECT_FALSE(testsupport::PdfToText(report.FileName()).empty());
  }
}

}  // namespace
}  // namespace kestravo::layout
