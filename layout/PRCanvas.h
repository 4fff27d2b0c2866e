#pragma once
// The canvas a layout prints through, and the rounding of measured widths to
// layout pixels.

#include "pdf/PdfCanvas.h"
#include "toolkit/Component.h"
#include "toolkit/DateTime.h"
#include "toolkit/Graphics.h"
#include "toolkit/Painter.h"

#include <cstdint>
#include <string>

namespace kestravo::layout {

using toolkit::TAlign;
using toolkit::TAlignment;
using toolkit::TColor;
using toolkit::TDateTime;
using toolkit::TObject;
using toolkit::TPenStyle;
using toolkit::TRect;

// Handed down the layout while it prints; wraps the document's canvas.
class TPRCanvas : public toolkit::TPersistent {
 public:
  std::string ClassName() const override { return "TPRCanvas"; }
  // The canvas of the page being printed (borrowed); null before the first page.
  pdf::TPdfCanvas* PdfCanvas() const { return pdfCanvas_; }
  void SetPdfCanvas(pdf::TPdfCanvas* canvas) { pdfCanvas_ = canvas; }
  // One line of text in a rectangle given in layout coordinates (y downward).
  void DrawTextInRect(const TRect& ARect, const std::string& AText, TAlignment AAlignment, bool AClipping);

 private:
  pdf::TPdfCanvas* pdfCanvas_ = nullptr;
};

// The integer nearest to v, an exact half going to the even neighbour;
// saturated to the 32-bit range, NaN gives 0.
int32_t RoundHalfEven(double v);

namespace detail {
// The canvas's page canvas; before the first page EInvalidOperation
// "<operation> --canvas is null.".
pdf::TPdfCanvas& CanvasOf(const TPRCanvas& canvas, const char* operation);
}  // namespace detail

}  // namespace kestravo::layout
