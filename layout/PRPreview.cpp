/*
 * Draws the design aids of the preview: the centimetre grid, dotted frames and component names.
 * Each function sets the pen or font it needs on the painter and leaves it set.
 */
#include "layout/PRPreview.h"

#include <algorithm>
#include <cmath>

namespace kestravo::layout::detail {

using toolkit::TColor;
using toolkit::TPainter;

void PaintGrid(TPainter& painter, int32_t width, int32_t height, int32_t originX, int32_t originY) {
  constexpr double kPixelsPerHalfCm = 378.0 / 20.0;
  for (int axis = 0; axis < 2; ++axis) {
    const int32_t origin = axis == 0 ? originX : originY;
    const int32_t extent = axis == 0 ? width : height;
    const int first = static_cast<int>(std::floor(origin / kPixelsPerHalfCm));
    for (int i = std::max(0, first);; ++i) {
      // Truncates before subtracting the origin, so a panel's lines fall on the same pixels as the
      // page's.
      const int32_t position = static_cast<int32_t>(i * kPixelsPerHalfCm) - origin;
      if (position >= extent) break;
      if (position < 0) continue;
      painter.SetPen(toolkit::clSilver, i % 2 == 0 ? toolkit::psSolid : toolkit::psDot, 1);
      if (axis == 0) {
        painter.Line(position, 0, position, height);
      } else {
        painter.Line(0, position, width, position);
      }
    }
  }
}

void PaintDottedFrame(TPainter& painter, int32_t width, int32_t height, TColor color) {
  painter.SetPen(color, toolkit::psDot, 1);
  painter.Polyline({{0, 0}, {width - 1, 0}, {width - 1, height - 1}, {0, height - 1}, {0, 0}});
}

void PaintName(TPainter& painter, const std::string& name, int32_t x, int32_t y) {
  if (name.empty()) return;
  painter.SetFont("Arial", 8, false, false, toolkit::clBlack);
  painter.SetTransparentText(true);
  painter.TextOut(x, y, name);
}

}  // namespace kestravo::layout::detail
