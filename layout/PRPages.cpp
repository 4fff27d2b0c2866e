/*
 * Lays out, prints and previews the page and its nested panels. Printing starts at the page, which
 * sizes the PDF page and passes each panel its rectangle; panels add their own offset for their
 * children, so every item receives absolute page coordinates with y running downwards. A grid
 * panel prints its single child panel once per cell, with handlers around each pass. The preview
 * paints the same structure with a grid, names and frames as design aids.
 */
#include "layout/PRPages.h"

#include "layout/PRLabels.h"
#include "layout/PRPreview.h"
#include "toolkit/Exception.h"

#include <algorithm>
#include <cmath>

namespace kestravo::layout {

using toolkit::Exception;
using toolkit::TPainter;

// ---------------------------------------------------------------- TPRPage

TPRPage::TPRPage() : measureDoc_(std::make_unique<pdf::TPdfDoc>()) {
  SetBounds(0, 0, 596, 842);
  // Started here so that labels can measure as soon as they are on the page, before any real
  // document exists.
  measureDoc_->StartMeasuringDocument();
}

TPRPage::~TPRPage() = default;

void TPRPage::SetMargin(int32_t& margin, int32_t value) {
  // The limit comes from the width for all four margins, top and bottom included: at width 596 a
  // margin of 297 is taken and 298 is ignored.
  if (value == margin || value < 0 || value >= Width() / 2) return;
  margin = value;
  Realign();
}

// Narrows the area before the inherited alignment uses it, so only controls placed by alignment
// feel the margins.
void TPRPage::AlignControls(TRect& rect) {
  rect.Left += marginLeft_;
  rect.Top += marginTop_;
  rect.Right -= marginRight_;
  rect.Bottom -= marginBottom_;
  TCustomPanel::AlignControls(rect);
}

void TPRPage::PrintTo(TPRCanvas& ACanvas) {
  pdf::TPdfCanvas& canvas = detail::CanvasOf(ACanvas, "PrintTo");
  canvas.SetPageHeight(Height());
  canvas.SetPageWidth(Width());
  // Runs once the page size is set and before the panels, so whatever the handler draws lies
  // beneath them.
  if (onPrintPage_) onPrintPage_(*this, ACanvas);
  for (int i = 0; i < ControlCount(); ++i) {
    toolkit::TControl& child = *Controls(i);
    // The page's children already have page coordinates, so their bounds go on unchanged. Controls
    // that are not panels are skipped.
    if (auto* panel = dynamic_cast<TPRPanel*>(&child)) panel->PrintTo(ACanvas, child.BoundsRect());
  }
}

void TPRPage::Paint(TPainter& painter) {
  painter.SetBrush(toolkit::clWhite, toolkit::bsSolid);
  painter.FillRect(ClientRect());
  detail::PaintGrid(painter, Width(), Height(), 0, 0);
  painter.SetFont("Arial", 8, false, false, toolkit::clSilver);
  painter.SetTransparentText(true);
  // Numbers the centimetre lines along the top and left edges. The loop runs to the longer side,
  // so each axis checks its own limit.
  for (int cm = 1;; ++cm) {
    const int32_t position = static_cast<int32_t>(cm * 37.8);
    if (position >= std::max(Width(), Height())) break;
    if (position < Width()) painter.TextOut(position + 2, 1, std::to_string(cm));
    if (position < Height()) painter.TextOut(1, position + 1, std::to_string(cm));
  }
  // The raised one-pixel frame inside the edges.
  painter.SetPen(toolkit::clWhite, toolkit::psSolid, 1);
  painter.Line(0, Height() - 1, 0, 0);
  painter.Line(0, 0, Width() - 1, 0);
  painter.SetPen(0x808080, toolkit::psSolid, 1);
  painter.Line(Width() - 1, 0, Width() - 1, Height() - 1);
  painter.Line(Width() - 1, Height() - 1, -1, Height() - 1);
  detail::PaintName(painter, Name(), 4, 4);
}

// ---------------------------------------------------------------- panels

TPRPanel::TPRPanel() {
  SetHeight(100);
  SetBevelOuter(toolkit::bvNone);
  SetColor(toolkit::clWindow);
}

void TPRPanel::PrintTo(TPRCanvas& ACanvas, const TRect& ARect) { PrintChildren(ACanvas, ARect); }

// Shifts each child's bounds by the panel's corner: a child at Left 10 in a panel at Left 50
// prints at 60. Children print in control order, so later ones cover earlier ones. Printable is
// asked of items only; a nested panel is always entered.
void TPRPanel::PrintChildren(TPRCanvas& ACanvas, const TRect& ARect) {
  for (int i = 0; i < ControlCount(); ++i) {
    toolkit::TControl& child = *Controls(i);
    TRect r = child.BoundsRect();
    r.Left += ARect.Left;
    r.Right += ARect.Left;
    r.Top += ARect.Top;
    r.Bottom += ARect.Top;
    if (auto* panel = dynamic_cast<TPRPanel*>(&child)) {
      panel->PrintTo(ACanvas, r);
    } else if (auto* item = dynamic_cast<TPRItem*>(&child); item != nullptr && item->Printable()) {
      item->PrintTo(ACanvas, r);
    }
  }
}

TPRPage* TPRPanel::FindPage() const {
  if (auto* page = dynamic_cast<TPRPage*>(Parent())) return page;
  if (auto* panel = dynamic_cast<TPRPanel*>(Parent())) return panel->FindPage();
  return nullptr;
}

void TPRPanel::Paint(TPainter& painter) {
  painter.SetBrush(toolkit::clWhite, toolkit::bsSolid);
  painter.FillRect(ClientRect());
  const toolkit::TPoint origin = AbsoluteOrigin();
  detail::PaintGrid(painter, Width(), Height(), origin.X, origin.Y);
  detail::PaintName(painter, Name(), 2, 2);
  detail::PaintDottedFrame(painter, Width(), Height(), toolkit::clGreen);
}

namespace {
// Layout and grid panels go on a page, a panel or nothing.
bool IsPanelParent(const toolkit::TWinControl* parent) {
  // Null has to pass, since it detaches the panel; it also means the callers only ask for the
  // parent's class name when there is a parent.
  return parent == nullptr || dynamic_cast<const TPRPanel*>(parent) != nullptr ||
         dynamic_cast<const TPRPage*>(parent) != nullptr;
}
}  // namespace

void TPRLayoutPanel::SetParent(toolkit::TWinControl* parent) {
  // Moves the panel into the repeated template, because a grid panel prints no other child.
  if (auto* grid = dynamic_cast<TPRGridPanel*>(parent)) parent = &grid->ChildPanel();
  if (!IsPanelParent(parent)) throw Exception("TPRPage can not set on " + parent->ClassName());
  TPRPanel::SetParent(parent);
}

void TPRLayoutPanel::PrintTo(TPRCanvas& ACanvas, const TRect& ARect) {
  if (beforePrint_) beforePrint_(*this, ACanvas, ARect);
  PrintChildren(ACanvas, ARect);
  if (afterPrint_) afterPrint_(*this, ACanvas, ARect);
}

TPRGridPanel::TPRGridPanel() {
  childPanel_ = &toolkit::NewComponent<TPRChildPanel>(*this);
  childPanel_->SetParent(this);
  // Fills the area that AlignControls leaves, which is exactly one cell.
  childPanel_->SetAlign(toolkit::alClient);
}

TPRGridPanel::~TPRGridPanel() = default;

void TPRGridPanel::SetParent(toolkit::TWinControl* parent) {
  if (!IsPanelParent(parent)) throw Exception("TPRPage can not set on " + parent->ClassName());
  TPRPanel::SetParent(parent);
}

void TPRGridPanel::SetColCount(int32_t value) {
  if (value == colCount_) return;
  // The test for values below 1 comes first and so guards the division. At width 100, 10 columns
  // are accepted, while 11 give cells of 9 and raise.
  if (value < 1 || Width() / value < 10) throw Exception("invalid colcount");
  colCount_ = value;
  Realign();
  Invalidate();
}

void TPRGridPanel::SetRowCount(int32_t value) {
  if (value == rowCount_) return;
  if (value < 1 || Height() / value < 10) throw Exception("invalid rowcount");
  rowCount_ = value;
  Realign();
  Invalidate();
}

// Cuts the area down to the first cell, rounding down: width 101 in 3 columns gives a child panel
// 33 wide.
void TPRGridPanel::AlignControls(TRect& rect) {
  if (colCount_ > 1) rect.Right = rect.Left + (rect.Right - rect.Left) / colCount_;
  if (rowCount_ > 1) rect.Bottom = rect.Top + (rect.Bottom - rect.Top) / rowCount_;
  TPRPanel::AlignControls(rect);
}

void TPRGridPanel::PrintTo(TPRCanvas& ACanvas, const TRect& ARect) {
  if (beforePrint_) beforePrint_(*this, ACanvas, ARect);
  // pdHorz goes row by row and pdVert column by column. With 3 columns and 2 rows, pdHorz visits
  // (0,0), (1,0), (2,0), then (0,1) and so on, as column and row.
  const int32_t outer = printDirection_ == pdHorz ? rowCount_ : colCount_;
  const int32_t inner = printDirection_ == pdHorz ? colCount_ : rowCount_;
  for (int32_t i = 0; i < outer; ++i) {
    for (int32_t j = 0; j < inner; ++j) {
      const int32_t col = printDirection_ == pdHorz ? j : i;
      const int32_t row = printDirection_ == pdHorz ? i : j;
      // Offsets come from the full width, not from the cell width, so the remainder is spread out:
      // width 101 in 3 columns starts cells at 0, 33 and 67. The product is taken in 64 bits so
      // that it cannot overflow.
      const auto dx = static_cast<int32_t>(std::trunc(static_cast<double>(int64_t{col} * Width()) / colCount_));
      const auto dy = static_cast<int32_t>(std::trunc(static_cast<double>(int64_t{row} * Height()) / rowCount_));
      const TRect cell = toolkit::Bounds(ARect.Left + dx, ARect.Top + dy, childPanel_->Width(), childPanel_->Height());
      // The same child panel serves every cell, so this handler is the place to fill its items for
      // the cell about to print. Changes stay in force for the following cells until they are set
      // again.
      if (beforePrintChild_) beforePrintChild_(*this, ACanvas, col, row, cell);
      childPanel_->PrintTo(ACanvas, cell);
      if (afterPrintChild_) afterPrintChild_(*this, ACanvas, col, row, cell);
    }
  }
  if (afterPrint_) afterPrint_(*this, ACanvas, ARect);
}

void TPRGridPanel::Paint(TPainter& painter) {
  // With a single cell there is nothing to divide, and the grid looks like a plain panel.
  if (colCount_ * rowCount_ <= 1) {
    TPRPanel::Paint(painter);
    return;
  }
  painter.SetBrush(0xEFEFEF, toolkit::bsSolid);
  painter.FillRect(ClientRect());
  painter.SetBrush(toolkit::clWhite, toolkit::bsSolid);
  // Only the first cell is white, because that is where the editable child panel sits; the grey
  // cells are its repeats.
  painter.FillRect(toolkit::Bounds(0, 0, childPanel_->Width(), childPanel_->Height()));
  const toolkit::TPoint origin = AbsoluteOrigin();
  detail::PaintGrid(painter, Width(), Height(), origin.X, origin.Y);
  painter.SetPen(toolkit::clBlue, toolkit::psDot, 1);
  for (int32_t c = 1; c < colCount_; ++c) {
    // Same formula as in PrintTo, so the dividing lines stand where the cells will print.
    const auto x = static_cast<int32_t>(std::trunc(static_cast<double>(int64_t{c} * Width()) / colCount_));
    painter.Line(x, 0, x, Height());
  }
  for (int32_t r = 1; r < rowCount_; ++r) {
    const auto y = static_cast<int32_t>(std::trunc(static_cast<double>(int64_t{r} * Height()) / rowCount_));
    painter.Line(0, y, Width(), y);
  }
  // ChildPanel paints itself above this, as every child does.
  detail::PaintDottedFrame(painter, Width(), Height(), toolkit::clBlue);
}

}  // namespace kestravo::layout
