#pragma once
// The design aids the layout preview paints: the centimetre grid, dotted
// frames and component names. Only for the layout components themselves.

#include "toolkit/Painter.h"

#include <cstdint>
#include <string>

namespace kestravo::layout::detail {

// Silver centimetre grid at 378 pixels per 10 cm, solid on the centimetres and
// dotted on the half centimetres; (originX, originY) is the area's position on
// the page, so that panels continue the page's grid.
void PaintGrid(toolkit::TPainter& painter, int32_t width, int32_t height, int32_t originX, int32_t originY);

void PaintDottedFrame(toolkit::TPainter& painter, int32_t width, int32_t height, toolkit::TColor color);

void PaintName(toolkit::TPainter& painter, const std::string& name, int32_t x, int32_t y);

}  // namespace kestravo::layout::detail
