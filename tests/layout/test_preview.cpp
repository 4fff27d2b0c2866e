// What the layout items paint on screen, seen through a painter that records
// its calls: labels advance by the PDF widths, shapes outline their outermost
// pixels, pictures fit, and items without content show placeholders.

#include "LayoutTestSupport.h"

#include "toolkit/Painter.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kestravo::layout {
namespace {

using namespace layouttest;
using toolkit::NewComponent;

class RecordingPainter : public toolkit::TPainter {
 public:
  std::vector<std::string> calls;

  void SetPen(TColor color, TPenStyle style, int32_t width) override {
    // Enum values are written as numbers, so a dashed red pen two pixels wide reads "pen 255 1 2".
    Add("pen " + std::to_string(color) + " " + std::to_string(style) + " " + std::to_string(width));
  }
  void SetBrush(TColor color, toolkit::TBrushStyle style) override {
    Add("brush " + std::to_string(color) + " " + std::to_string(style));
  }
  void SetFont(const std::string& face, int32_t size, bool bold, bool italic, TColor color) override {
    // The style words appear only when set: "font Courier New 9 0" is regular, "font Courier New 8
    // bold 255" has the word before the colour.
    Add("font " + face + " " + std::to_string(size) + (bold ? " bold" : "") + (italic ? " italic" : "") + " " +
        std::to_string(color));
  }
  void SetTransparentText(bool transparent) override { Add(transparent ? "transparent" : "opaque"); }
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override { Add("line " + P(x1, y1) + " " + P(x2, y2)); }
  void Polyline(const std::vector<toolkit::TPoint>& points) override {
    std::string text = "polyline";
    for (const auto& p : points) {
      text += ' ';
      text += P(p.X, p.Y);
    }
    Add(text);
  }
  void Rectangle(const TRect& r) override { Add("rectangle " + R(r)); }
  void FillRect(const TRect& r) override { Add("fill " + R(r)); }
  void TextOut(int32_t x, int32_t y, const std::string& text) override { Add("text " + P(x, y) + " " + text); }
  void StretchDraw(const TRect& r, const toolkit::TPainterPicture& picture) override {
    // The rectangle is the destination on screen; the size after it is the picture's own, so
    // scaling shows as a difference between the two.
    Add("picture " + R(r) + " " + std::to_string(picture.Width) + "x" + std::to_string(picture.Height));
  }
  int depth = 0;  // saves not yet restored
  void Save() override { ++depth; }
  void Restore() override { --depth; }
  // Offsets and clips leave no trace in the list, so whole-list comparisons see drawing calls
  // alone.
  void Translate(int32_t, int32_t) override {}
  void IntersectClip(const TRect&) override {}

  std::vector<std::string> Matching(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const auto& c : calls) {
      // rfind limited to position 0 is a starts-with test. The matches are copies in call order,
      // so they outlive a later clear of the list.
      if (c.rfind(prefix, 0) == 0) found.push_back(c);
    }
    return found;
  }

 private:
  void Add(std::string call) { calls.push_back(std::move(call)); }
  static std::string P(int32_t x, int32_t y) { return std::to_string(x) + "," + std::to_string(y); }
  static std::string R(const TRect& r) { return P(r.Left, r.Top) + "-" + P(r.Right, r.Bottom); }
};

class PreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panel_.SetParent(&page_);
    // The offset of 33 matters to the grid test: a page line at x = 37 falls at 37 - 33 = 4 inside
    // the panel.
    panel_.SetBounds(33, 33, 700, 700);
  }
  template <class T>
  T& Add(int32_t left, int32_t top, int32_t width, int32_t height) {
    T& item = NewComponent<T>(owner_);
    item.SetParent(&panel_);
    item.SetBounds(left, top, width, height);
    return item;
  }

  // Must stay the first member: the initializers of page_ and panel_ use it, and members are built
  // in declaration order.
  toolkit::TComponent owner_;
  TPRPage& page_ = NewComponent<TPRPage>(owner_);
  TPRLayoutPanel& panel_ = NewComponent<TPRLayoutPanel>(owner_);
  RecordingPainter painter_;
};

TEST_F(PreviewTest, LabelCharactersAdvanceByThePdfWidths) {
  auto& label = Add<TPRLabel>(0, 0, 100, 20);
  label.SetFontName(fnFixedWidth);
  label.SetFontSize(12.5f);  // 7.5 points a character
  label.SetAlignment(toolkit::taRightJustify);
  label.SetWordSpace(2);
  // The trailing line break must not be painted: exactly three text calls are expected, one of
  // them for the space.
  label.SetCaption("a b\r\n");
  label.Paint(painter_);
  // Width 3 x 7.5 + 2 = 24.5 -> 24 (half to even): start at 76; each position rounded on its own.
  EXPECT_EQ(painter_.Matching("text"), (std::vector<std::string>{"text 76,0 a", "text 84,0  ", "text 93,0 b"}));
  // The painter receives a converted size, 9 for the 12.5 set here and 8 for the 10 of the next
  // test.
  EXPECT_EQ(painter_.Matching("font"), std::vector<std::string>{"font Courier New 9 0"});
  EXPECT_EQ(painter_.Matching("transparent").size(), 1u);
}

TEST_F(PreviewTest, JustifiedAndCentredLabelsMatchWhatIsPrinted) {
  auto& label = Add<TPRLabel>(0, 0, 100, 20);
  label.SetFontName(fnFixedWidth);
  label.SetFontSize(10);
  label.SetAlignJustified(true);
  label.SetCaption("xxxx");  // spacing (100 - 24) / 3 = 25.33
  // Each character moves on by 6 + 25.33 = 31.33, giving 0, 31.33, 62.67 and 94. Rounding the
  // exact positions, not the step, puts the third at 63 and lets the last end at the right edge,
  // 100.
  label.Paint(painter_);
  EXPECT_EQ(painter_.Matching("text"),
            (std::vector<std::string>{"text 0,0 x", "text 31,0 x", "text 63,0 x", "text 94,0 x"}));
  painter_.calls.clear();
  label.SetAlignJustified(false);
  label.SetAlignment(toolkit::taCenter);
  label.SetFontBold(true);
  label.SetFontColor(255);
  label.Paint(painter_);
  EXPECT_EQ(painter_.Matching("text").front(), "text 38,0 x");  // (100 - 24) / 2
  EXPECT_EQ(painter_.Matching("font"), std::vector<std::string>{"font Courier New 8 bold 255"});
}

TEST_F(PreviewTest, EmptyOrPagelessLabelsPaintNothing) {
  auto& label = Add<TPRLabel>(0, 0, 100, 20);
  // This label is on a page but has no caption; the next one has a caption but its panel belongs
  // to no page. Neither may even set a font.
  label.Paint(painter_);
  toolkit::TComponent owner;
  TPRPanel& loose = NewComponent<TPRPanel>(owner);
  TPRLabel& lost = NewComponent<TPRLabel>(owner);
  lost.SetParent(&loose);
  lost.SetCaption("perdu");
  lost.Paint(painter_);
  EXPECT_TRUE(painter_.calls.empty());
}

TEST_F(PreviewTest, RectanglesFillAndOutlineTheirOutermostPixels) {
  auto& rect = Add<TPRRect>(0, 0, 50, 20);
  rect.SetFillColor(5755391);
  rect.SetLineColor(255);
  rect.SetLineStyle(toolkit::psDash);
  rect.SetLineWidth(2.5f);  // 2 (half to even)
  rect.Paint(painter_);
  // The fill runs to 50,20 because its right and bottom edges are excluded, while the outline
  // passes through the last pixels, 49 and 19, and returns to its start. Comparing the whole list
  // also fixes the order: the outline comes after the fill, which would otherwise cover it.
  EXPECT_EQ(painter_.calls, (std::vector<std::string>{"brush 5755391 0", "fill 0,0-50,20", "pen 255 1 2",
                                                      "polyline 0,0 49,0 49,19 0,19 0,0"}));
  painter_.calls.clear();
  // A line width beyond any pen saturates.
  painter_.calls.clear();
  rect.SetLineWidth(1e12f);
  // Converting 1e12 straight to a 32-bit integer is undefined in C++, so the width has to be
  // limited before the conversion.
  rect.Paint(painter_);
  EXPECT_EQ(painter_.Matching("pen"), std::vector<std::string>{"pen 255 1 2147483647"});
  painter_.calls.clear();
  rect.SetFillColor(toolkit::clNone);
  rect.SetLineColor(toolkit::clNone);
  rect.Paint(painter_);
  EXPECT_TRUE(painter_.calls.empty());
}

TEST_F(PreviewTest, PicturesStretchFitOrShowTheirName) {
  auto& image = Add<TPRImage>(0, 0, 80, 40);
  image.SetName("PRImage1");
  image.Paint(painter_);
  // Without a picture the name stands in, set 4 pixels inside an outline around the bounds.
  EXPECT_EQ(painter_.Matching("text"), std::vector<std::string>{"text 4,4 PRImage1"});
  EXPECT_EQ(painter_.Matching("polyline"), std::vector<std::string>{"polyline 0,0 79,0 79,39 0,39 0,0"});
  EXPECT_EQ(painter_.Matching("transparent").size(), 1u);

  painter_.calls.clear();
  image.SetPicture(BitmapPicture(100, 50));
  image.Paint(painter_);
  // With stretching off the picture keeps its 100 x 50 pixels and runs past the 80 x 40 bounds.
  image.SetStretch(false);
  image.Paint(painter_);
  EXPECT_EQ(painter_.Matching("picture"),
            (std::vector<std::string>{"picture 0,0-80,40 100x50", "picture 0,0-100,50 100x50"}));

  painter_.calls.clear();
  auto& jpeg = Add<TPRJpegImage>(0, 0, 449, 350);
  jpeg.SetPicture(JpegPicture(600, 400));
  jpeg.Paint(painter_);
  // The width is the tighter limit: 449 / 600 scales 400 rows to 299. The 51 rows left over are
  // split with 25 above, so the picture covers 25 to 324 and the background shows in the strips.
  EXPECT_EQ(painter_.calls, (std::vector<std::string>{"brush " + std::to_string(toolkit::clWindow) + " 0",
                                                      "fill 0,0-449,350", "picture 0,25-449,324 600x400"}));
}

TEST_F(PreviewTest, PanelsAndGridsMarkTheirAreas) {
  panel_.SetName("PRLayoutPanel1");
  panel_.Paint(painter_);
  EXPECT_EQ(painter_.calls.front(), "brush 16777215 0");
  // The grid continues the page's: the first centimetre line lies at x = 37 on the page, 4 in the panel.
  EXPECT_NE(std::find(painter_.calls.begin(), painter_.calls.end(), "line 4,0 4,700"), painter_.calls.end());
  EXPECT_EQ(painter_.Matching("text"), std::vector<std::string>{"text 2,2 PRLayoutPanel1"});
  EXPECT_EQ(painter_.Matching("polyline").back(), "polyline 0,0 699,0 699,699 0,699 0,0");

  painter_.calls.clear();
  TPRGridPanel& grid = NewComponent<TPRGridPanel>(owner_);
  grid.SetParent(&panel_);
  grid.SetBounds(0, 0, 100, 90);
  grid.SetColCount(2);
  grid.SetRowCount(3);
  grid.Paint(painter_);
  // The first four calls are checked by position because each fill needs its own brush set just
  // before, and the white cell must come after the grey that covers the whole grid.
  EXPECT_EQ(painter_.calls[0], "brush 15724527 0");  // light grey
  EXPECT_EQ(painter_.calls[1], "fill 0,0-100,90");
  EXPECT_EQ(painter_.calls[2], "brush 16777215 0");  // the first cell stays white
  EXPECT_EQ(painter_.calls[3], "fill 0,0-50,30");
  // Two columns and three rows of 100 x 90 give cells of 50 x 30, hence one inner line at x = 50
  // and two at y = 30 and 60. Their order is left open.
  for (const char* border : {"line 50,0 50,90", "line 0,30 100,30", "line 0,60 100,60"}) {
    EXPECT_NE(std::find(painter_.calls.begin(), painter_.calls.end(), border), painter_.calls.end()) << border;
  }
}

// A control whose painting fails, as a broken item would.
class FailingControl : public toolkit::TGraphicControl {
 public:
  void Paint(toolkit::TPainter&) override { throw toolkit::Exception("paint failed"); }
};

TEST_F(PreviewTest, AFailingItemLeavesThePainterStateBalanced) {
  Add<TPRLabel>(0, 0, 100, 20).SetCaption("avant");
  Add<FailingControl>(0, 30, 100, 20);
  EXPECT_THROW(toolkit::PaintControlTree(page_, painter_), toolkit::Exception);
  // Depth is back at 0 when the exception's way out has restored as many states as were saved.
  EXPECT_EQ(painter_.depth, 0);
}

}  // namespace
}  // namespace kestravo::layout
