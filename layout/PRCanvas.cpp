#include "layout/PRCanvas.h"

#include "toolkit/Exception.h"

#include <algorithm>
#include <cmath>

namespace kestravo::layout {

int32_t RoundHalfEven(double v) {
  // Sizes far beyond any page (a font size or line width of 1e10) saturate.
  if (std::isnan(v)) return 0;
  return static_cast<int32_t>(std::clamp(std::nearbyint(v), double{INT32_MIN}, double{INT32_MAX}));
}

pdf::TPdfCanvas& detail::CanvasOf(const TPRCanvas& canvas, const char* operation) {
  if (canvas.PdfCanvas() == nullptr) {
    throw toolkit::EInvalidOperation(std::string(operation) + " --canvas is null.");
  }
  return *canvas.PdfCanvas();
}

void TPRCanvas::DrawTextInRect(const TRect& ARect, const std::string& AText, TAlignment AAlignment, bool AClipping) {
  pdf::TPdfCanvas& canvas = detail::CanvasOf(*this, "DrawTextInRect");
  const int32_t height = canvas.GetPageHeight();
  pdf::TPdfRect rect;
  rect.Left = static_cast<float>(ARect.Left);
  rect.Top = static_cast<float>(height - ARect.Top);
  rect.Right = static_cast<float>(ARect.Right);
  rect.Bottom = static_cast<float>(height - ARect.Bottom);
  canvas.TextRect(rect, AText, AAlignment, AClipping);
}

}  // namespace kestravo::layout
