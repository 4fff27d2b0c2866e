// Pages and panels: page size, margins, absolute rectangles down the tree,
// grid cells, parent rules and the order of the print events.

#include "LayoutTestSupport.h"

#include "toolkit/Exception.h"

#include <gtest/gtest.h>

namespace kestravo::layout {
namespace {

using namespace layouttest;
using toolkit::Bounds;
using toolkit::NewComponent;
using toolkit::Rect;

// Records every print with the rectangle it was given.
class RecordingItem : public TPRItem {
 public:
  // The log belongs to the test and the item keeps just a reference, so several items can write to
  // one list and their order can be compared.
  explicit RecordingItem(std::vector<std::string>& log) : log_(log) {}
  // An entry reads "name left,top,right,bottom", with right and bottom as edges and not as sizes.
  // Without a PDF canvas the assertion returns early and the print is missing from the log.
  void PrintTo(TPRCanvas& ACanvas, const TRect& ARect) override {
    ASSERT_NE(ACanvas.PdfCanvas(), nullptr);
    log_.push_back(Name() + " " + std::to_string(ARect.Left) + "," + std::to_string(ARect.Top) + "," +
                   std::to_string(ARect.Right) + "," + std::to_string(ARect.Bottom));
  }

 private:
  std::vector<std::string>& log_;
};

// Prints pages straight into a document of its own.
class PanelTest : public ::testing::Test {
 protected:
  // Each call starts the document afresh, so afterwards it holds just the page printed last. The
  // canvas is fetched after AddPage, as it has to belong to that page.
  void Print(TPRPage& page) {
    doc_.StartDocument();
    doc_.AddPage();
    canvas_.SetPdfCanvas(&doc_.GetCanvas());
    page.PrintTo(canvas_);
  }

  toolkit::TComponent owner_;
  pdf::TPdfDoc doc_;
  TPRCanvas canvas_;
  std::vector<std::string> log_;
};

TEST_F(PanelTest, ThePdfPageTakesTheLayoutSizeWhateverTheMargins) {
  for (auto [width, height] : {std::pair{596, 842}, std::pair{794, 1129}}) {
    TPRPage& page = NewComponent<TPRPage>(owner_);
    page.SetBounds(0, 0, width, height);
    // One margin is changed from its default so that it would show up if margins had any influence
    // on the page size.
    page.SetMarginBottom(20);
    Print(page);
    // The box lists left, bottom, right and top. Elements 2 and 3 are therefore the page's width
    // and height as long as the box starts at zero.
    const pdf::TPdfArray* box = doc_.GetCanvas().GetPage().GetArray("MediaBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(dynamic_cast<pdf::TPdfNumber*>(box->GetElement(2))->Value(), width);
    EXPECT_EQ(dynamic_cast<pdf::TPdfNumber*>(box->GetElement(3))->Value(), height);
    EXPECT_EQ(doc_.GetCanvas().GetPageHeight(), height);
  }
}

TEST_F(PanelTest, AClientPanelFillsThePageInsideMarginsAndFrame) {
  TPRPage& page = NewComponent<TPRPage>(owner_);
  EXPECT_EQ(page.BoundsRect(), Rect(0, 0, 596, 842));
  EXPECT_EQ(page.MarginTop(), 32);
  EXPECT_EQ(page.MarginBottom(), 32);
  page.SetBounds(0, 0, 794, 1129);
  page.SetMarginBottom(20);
  TPRLayoutPanel& panel = NewComponent<TPRLayoutPanel>(owner_);
  panel.SetParent(&page);
  panel.SetAlign(toolkit::alClient);
  // Each side loses its margin and one pixel of frame. Left and top start at 32 + 1 = 33, the
  // width is 794 - 33 - 33 = 728 and the height 1129 - 33 - 21 = 1075.
  EXPECT_EQ(panel.BoundsRect(), Bounds(33, 33, 728, 1075));
  page.SetMarginLeft(100);
  // The new margin takes effect at once, without aligning the panel again: it starts at 100 + 1 =
  // 101 and is 794 - 101 - 33 = 660 wide.
  EXPECT_EQ(panel.BoundsRect(), Bounds(101, 33, 660, 1075));
}

TEST_F(PanelTest, MarginSettersIgnoreNegativeAndHalfWidthValues) {
  struct Case {
    int32_t value;
    int32_t expected;
  };
  // The limit is half the width (397 on a page 794 wide), for all four margins.
  const std::vector<Case> cases{{400, 32}, {397, 32}, {396, 396}, {-1, 32}, {0, 0}, {32, 32}};
  for (int margin = 0; margin < 4; ++margin) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(margin) + ": " + std::to_string(c.value));
      // A fresh page per case, because a refused value is recognised by the margin still being at
      // its default.
      TPRPage& page = NewComponent<TPRPage>(owner_);
      page.SetBounds(0, 0, 794, 1129);
      // Setters and getters are listed in the same order, top, left, right, bottom, since one
      // index picks the pair.
      const std::vector<std::function<void(int32_t)>> setters{
          [&](int32_t v) { page.SetMarginTop(v); }, [&](int32_t v) { page.SetMarginLeft(v); },
          [&](int32_t v) { page.SetMarginRight(v); }, [&](int32_t v) { page.SetMarginBottom(v); }};
      const std::vector<std::function<int32_t()>> getters{
          [&] { return page.MarginTop(); }, [&] { return page.MarginLeft(); }, [&] { return page.MarginRight(); },
          [&] { return page.MarginBottom(); }};
      setters[static_cast<size_t>(margin)](c.value);
      EXPECT_EQ(getters[static_cast<size_t>(margin)](), c.expected);
    }
  }
}

TEST_F(PanelTest, NestedPanelsHandAbsoluteRectanglesDownAndSkipUnprintableItems) {
  TPRPage& page = NewComponent<TPRPage>(owner_);
  TPRLayoutPanel& outer = NewComponent<TPRLayoutPanel>(owner_);
  outer.SetParent(&page);
  outer.SetBounds(33, 33, 300, 300);
  TPRLayoutPanel& inner = NewComponent<TPRLayoutPanel>(owner_);
  inner.SetParent(&outer);
  inner.SetBounds(10, 20, 100, 100);
  auto& deep = NewComponent<RecordingItem>(owner_, log_);
  deep.SetName("deep");
  deep.SetParent(&inner);
  // Offsets add up on the way down: 33 + 10 + 5 = 48 from the left and 33 + 20 + 6 = 59 from the
  // top. With a size of 40 x 30 the item ends at 88 and 89.
  deep.SetBounds(5, 6, 40, 30);
  auto& hidden = NewComponent<RecordingItem>(owner_, log_);
  hidden.SetName("hidden");
  hidden.SetParent(&outer);
  // The item stays on the panel but must leave no entry in the log.
  hidden.SetPrintable(false);
  auto& shallow = NewComponent<RecordingItem>(owner_, log_);
  shallow.SetName("shallow");
  shallow.SetParent(&outer);
  shallow.SetBounds(1, 2, 3, 4);
  // An item inserted after the sub-panel still prints before it: items come first.
  Print(page);
  EXPECT_EQ(log_, (std::vector<std::string>{"shallow 34,35,37,39", "deep 48,59,88,89"}));
  // The search climbs through both panels, so the depth of nesting does not matter.
  EXPECT_EQ(deep.FindPage(), &page);
  EXPECT_EQ(inner.FindPage(), &page);
}

TEST_F(PanelTest, GridCellsFollowThePrintDirectionWithTruncatedOffsets) {
  struct Case {
    const char* name;
    int32_t width, height, cols, rows;
    TPrintDirection direction;
    std::vector<std::string> expected;  // "col,row@left,top" per cell
  };
  // With pdHorz the column changes fastest, with pdVert the row. In the third case 100 / 3 gives
  // cells 33 wide, starting at 0, 33 and 66, and the last pixel column stays unused.
  const std::vector<Case> cases{
      {"horizontal", 100, 90, 2, 3, pdHorz, {"0,0@0,0", "1,0@50,0", "0,1@0,30", "1,1@50,30", "0,2@0,60", "1,2@50,60"}},
      {"vertical", 100, 90, 2, 3, pdVert, {"0,0@0,0", "0,1@0,30", "0,2@0,60", "1,0@50,0", "1,1@50,30", "1,2@50,60"}},
      {"truncated", 100, 20, 3, 1, pdHorz, {"0,0@0,0", "1,0@33,0", "2,0@66,0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPRPage& page = NewComponent<TPRPage>(owner_);
    TPRGridPanel& grid = NewComponent<TPRGridPanel>(owner_);
    grid.SetParent(&page);
    grid.SetBounds(0, 0, c.width, c.height);
    grid.SetColCount(c.cols);
    grid.SetRowCount(c.rows);
    grid.SetPrintDirection(c.direction);
    // The grid has a single template panel, kept at the size of one cell. Setting the counts
    // resizes it, before anything is printed.
    EXPECT_EQ(grid.ChildPanel().Width(), c.width / c.cols);
    EXPECT_EQ(grid.ChildPanel().Height(), c.height / c.rows);
    std::vector<std::string> cells;
    std::vector<TRect> itemRects;
    // The handler runs before each cell is printed, with the grid as sender and the cell's
    // rectangle. It records the order in which the cells are visited.
    grid.SetBeforePrintChild([&](TObject& sender, TPRCanvas&, int32_t col, int32_t row, TRect rect) {
      EXPECT_EQ(&sender, &grid);
      EXPECT_EQ(rect.Width(), c.width / c.cols);
      cells.push_back(std::to_string(col) + "," + std::to_string(row) + "@" + std::to_string(rect.Left) + "," +
                      std::to_string(rect.Top));
      rect.Left += 1000;  // a copy: printing does not move
    });
    auto& item = NewComponent<RecordingItem>(owner_, log_);
    item.SetName(std::string("cell_") + c.name);
    item.SetParent(&grid);  // goes into the template
    EXPECT_EQ(item.Parent(), &grid.ChildPanel());
    item.SetBounds(2, 3, 4, 5);
    // The log is shared by the cases of this test, so the entries of the previous grid have to go
    // before the count is checked.
    log_.clear();
    Print(page);
    EXPECT_EQ(cells, c.expected);
    ASSERT_EQ(log_.size(), c.expected.size());
    // The last cell printed the template's item at its place in that cell.
    const int32_t dx = (c.cols - 1) * c.width / c.cols;
    const int32_t dy = (c.rows - 1) * c.height / c.rows;
    EXPECT_EQ(log_.back(), std::string("cell_") + c.name + " " + std::to_string(dx + 2) + "," + std::to_string(dy + 3) +
                               "," + std::to_string(dx + 6) + "," + std::to_string(dy + 8));
  }
}

TEST_F(PanelTest, ColAndRowCountsKeepCellsAtLeastTenPixels) {
  TPRGridPanel& grid = NewComponent<TPRGridPanel>(owner_);
  // Three columns in 25 pixels would be 8 wide and four rows in 30 pixels 7 high, both under the
  // minimum of 10. Zero and negative counts get the same messages.
  grid.SetBounds(0, 0, 25, 30);
  struct Case {
    std::function<void()> set;
    const char* message;
  };
  const std::vector<Case> refused{{[&] { grid.SetColCount(3); }, "invalid colcount"},
                                  {[&] { grid.SetColCount(0); }, "invalid colcount"},
                                  {[&] { grid.SetRowCount(4); }, "invalid rowcount"},
                                  {[&] { grid.SetRowCount(-1); }, "invalid rowcount"}};
  for (const Case& c : refused) {
    try {
      c.set();
      ADD_FAILURE() << "accepted; expected " << c.message;
    } catch (const toolkit::Exception& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  // A refused count is not stored, so both are still at their default of 1.
  EXPECT_EQ(grid.ColCount(), 1);
  EXPECT_EQ(grid.RowCount(), 1);
  // The grid has to be widened first: 30 / 3 is exactly 10, the smallest cell that is accepted.
  grid.SetWidth(30);
  grid.SetColCount(3);
  grid.SetRowCount(3);
  EXPECT_EQ(grid.ColCount(), 3);
  EXPECT_EQ(grid.ChildPanel().BoundsRect(), Rect(0, 0, 10, 10));
}

TEST_F(PanelTest, ParentRulesRefuseOrRedirect) {
  TPRPage& page = NewComponent<TPRPage>(owner_);
  TPRPanel& plain = NewComponent<TPRPanel>(owner_);
  TPRGridPanel& grid = NewComponent<TPRGridPanel>(owner_);
  grid.SetParent(&page);
  toolkit::TCustomPanel& foreign = NewComponent<toolkit::TCustomPanel>(owner_);

  // These three children are used again from case to case, so each one starts with the parent that
  // its previous case left it.
  TPRLayoutPanel& layout = NewComponent<TPRLayoutPanel>(owner_);
  TPRGridPanel& inner = NewComponent<TPRGridPanel>(owner_);
  TPRLabel& label = NewComponent<TPRLabel>(owner_);
  struct Case {
    const char* name;
    toolkit::TControl& child;
    toolkit::TWinControl* parent;
    toolkit::TWinControl* expected;  // null: refused
    // This field decides which branch runs: null means that the call must succeed. The expected
    // parent cannot tell, because taking a layout off its parent succeeds and also ends with null.
    const char* message;
  };
  const std::vector<Case> cases{
      {"layout on page", layout, &page, &page, nullptr},
      {"layout on panel", layout, &plain, &plain, nullptr},
      {"layout on grid goes to its template", layout, &grid, &grid.ChildPanel(), nullptr},
      {"layout on nothing", layout, nullptr, nullptr, nullptr},
      {"layout on a foreign panel", layout, &foreign, nullptr, "TPRPage can not set on TCustomPanel"},
      {"grid on grid stays direct", inner, &grid, &grid, nullptr},
      {"grid on a foreign panel", inner, &foreign, nullptr, "TPRPage can not set on TCustomPanel"},
      {"label on panel", label, &plain, &plain, nullptr},
      {"label on grid goes to its template", label, &grid, &grid.ChildPanel(), nullptr},
      {"label on page", label, &page, nullptr, "this component must set on TPRPanel"},
      {"label on a foreign panel", label, &foreign, nullptr, "this component must set on TPRPanel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    toolkit::TWinControl* before = c.child.Parent();
    if (c.message != nullptr) {
      try {
        c.child.SetParent(c.parent);
        ADD_FAILURE() << "accepted";
      } catch (const toolkit::Exception& e) {
        EXPECT_EQ(e.Message(), c.message);
      }
      // A refused parent must not detach the child. The label, for example, is still in the grid's
      // template after the page has turned it down.
      EXPECT_EQ(c.child.Parent(), before);
    } else {
      c.child.SetParent(c.parent);
      EXPECT_EQ(c.child.Parent(), c.expected);
    }
  }
}

TEST_F(PanelTest, ALayoutPanelOnAGridPrintsOncePerCell) {
  TPRPage& page = NewComponent<TPRPage>(owner_);
  TPRGridPanel& grid = NewComponent<TPRGridPanel>(owner_);
  grid.SetParent(&page);
  grid.SetBounds(10, 10, 200, 100);
  grid.SetColCount(2);
  TPRLayoutPanel& layout = NewComponent<TPRLayoutPanel>(owner_);
  layout.SetParent(&grid);
  // The layout lies in the template, so its position counts from each cell. The item's left is 10
  // + 5 + 1 = 16 in the first cell and 100 more, the cell width, in the second.
  layout.SetBounds(5, 5, 50, 50);
  auto& item = NewComponent<RecordingItem>(owner_, log_);
  item.SetName("x");
  item.SetParent(&layout);
  item.SetBounds(1, 1, 10, 10);
  Print(page);
  EXPECT_EQ(log_, (std::vector<std::string>{"x 16,16,26,26", "x 116,16,126,26"}));
}

TEST_F(PanelTest, PrintEventsRunInTreeOrderWithCopiesOfTheRectangle) {
  TPRPage& page = NewComponent<TPRPage>(owner_);
  TPRLayoutPanel& panel = NewComponent<TPRLayoutPanel>(owner_);
  panel.SetParent(&page);
  panel.SetBounds(33, 33, 100, 100);
  // The item gets no bounds and prints with its default size of 100 x 30, hence the 33,33,133,63
  // in the expected log.
  auto& item = NewComponent<RecordingItem>(owner_, log_);
  item.SetName("item");
  item.SetParent(&panel);
  TPRGridPanel& grid = NewComponent<TPRGridPanel>(owner_);
  grid.SetParent(&page);
  grid.SetBounds(200, 0, 100, 50);
  grid.SetRowCount(2);
  page.SetOnPrintPage([&](TObject& sender, TPRCanvas& canvas) {
    EXPECT_EQ(&sender, &page);
    EXPECT_EQ(&canvas, &canvas_);
    log_.push_back("page");
  });
  panel.SetBeforePrint([&](TObject&, TPRCanvas&, TRect rect) {
    log_.push_back("before " + std::to_string(rect.Left));
    // The handler has its own copy of the rectangle. Clearing it must not move the item, which
    // still prints at 33,33.
    rect = TRect{};
  });
  panel.SetAfterPrint([&](TObject&, TPRCanvas&, TRect) { log_.push_back("after"); });
  grid.SetBeforePrint([&](TObject&, TPRCanvas&, TRect) { log_.push_back("grid before"); });
  grid.SetAfterPrintChild(
      [&](TObject&, TPRCanvas&, int32_t, int32_t row, TRect) { log_.push_back("cell " + std::to_string(row)); });
  grid.SetAfterPrint([&](TObject&, TPRCanvas&, TRect) { log_.push_back("grid after"); });
  Print(page);
  // The page's event comes before its panels. A panel's two events enclose its items, and a grid's
  // enclose its cells, which are reported even though the template is empty.
  EXPECT_EQ(log_, (std::vector<std::string>{"page", "before 33", "item 33,33,133,63", "after", "grid before", "cell 0",
                                            "cell 1", "grid after"}));
}

TEST_F(PanelTest, OwnedPanelsAndItemsAreFreedWithTheirOwnerInAnyOrder) {
  // Children freed before and after their parents: the sanitizers watch this one.
  auto owner = std::make_unique<toolkit::TComponent>();
  // The owner frees these objects, while a parent only places them. The label is owned by the same
  // owner as the grid, although it sits in the grid's template.
  TPRGridPanel& grid = NewComponent<TPRGridPanel>(*owner);
  TPRLabel& label = NewComponent<TPRLabel>(*owner);
  label.SetParent(&grid);
  TPRPage& page = NewComponent<TPRPage>(*owner);
  grid.SetParent(&page);
  // Taking the grid out hands its ownership to the caller, so the reset destroys it while its
  // label and its page are still alive.
  auto early = owner->RemoveComponent(grid);
  early.reset();
  // The dying grid has to cut the links in both directions: the label loses its parent, and the
  // page drops the grid from its list. Otherwise the final reset would follow pointers to a freed
  // object.
  EXPECT_EQ(label.Parent(), nullptr);
  EXPECT_EQ(page.ControlCount(), 0);
  owner.reset();
}

}  // namespace
}  // namespace kestravo::layout
