#pragma once
// The painting interface of screen previews: a pen, a brush, a font, lines,
// rectangles, text and pictures in integer pixel coordinates (y downward),
// with a translatable origin and a clip. The window layer implements it on
// its own drawing engine; layouts paint through it without knowing which.

#include "toolkit/Component.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestravo::toolkit {

enum TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TBrushStyle : uint8_t { bsSolid, bsClear };

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clBlue = 0xFF0000;
// The no-colour value: no outline, no fill.
inline constexpr TColor clNone = 0x1FFFFFFF;

// The colour as 0x00BBGGRR; system colours (negative) become their usual look.
TColor ColorToRGB(TColor color);
inline uint8_t GetRValue(TColor rgb) { return static_cast<uint8_t>(rgb & 0xFF); }
inline uint8_t GetGValue(TColor rgb) { return static_cast<uint8_t>((rgb >> 8) & 0xFF); }
inline uint8_t GetBValue(TColor rgb) { return static_cast<uint8_t>((rgb >> 16) & 0xFF); }

// Pixels handed to a painter: 8-bit red, green, blue per pixel, rows from the top.
struct TPainterPicture {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint8_t> Rgb;
  bool Empty() const { return Width <= 0 || Height <= 0; }
};

class TPainter {
 public:
  TPainter() = default;
  TPainter(const TPainter&) = delete;
  TPainter& operator=(const TPainter&) = delete;
  virtual ~TPainter() = default;

  // Outline of shapes and lines; width in pixels (0 draws one pixel).
  virtual void SetPen(TColor color, TPenStyle style, int32_t width) = 0;
  // Inside of shapes; bsClear leaves it unpainted.
  virtual void SetBrush(TColor color, TBrushStyle style) = 0;
  // Text font; face a family name, size in points at 96 pixels per inch.
  virtual void SetFont(const std::string& face, int32_t sizePoints, bool bold, bool italic, TColor color) = 0;
  // Text background: transparent, or filled with the brush colour.
  virtual void SetTransparentText(bool transparent) = 0;

  // A line from (x1, y1) up to, not including, (x2, y2).
  virtual void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
  // A polyline through the points, every point drawn.
  virtual void Polyline(const std::vector<TPoint>& points) = 0;
  // Filled with the brush, outlined with the pen; Right and Bottom exclusive.
  virtual void Rectangle(const TRect& rect) = 0;
  // Filled with the brush colour, no outline.
  virtual void FillRect(const TRect& rect) = 0;
  // Text (ANSI bytes) with the top-left corner of its cell at (x, y).
  virtual void TextOut(int32_t x, int32_t y, const std::string& text) = 0;
  // The picture scaled into rect.
  virtual void StretchDraw(const TRect& rect, const TPainterPicture& picture) = 0;

  // Origin and clip: Save keeps them, Restore brings them back.
  virtual void Save() = 0;
  virtual void Restore() = 0;
  virtual void Translate(int32_t dx, int32_t dy) = 0;
  // Narrows the clip to rect (in current coordinates).
  virtual void IntersectClip(const TRect& rect) = 0;
};

}  // namespace kestravo::toolkit
