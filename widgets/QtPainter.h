#pragma once
// The painting interface of the layout previews, drawn with a QPainter.

#include "toolkit/Painter.h"

#include <QPainter>

namespace kestravo::widgets {

class TQtPainter : public toolkit::TPainter {
 public:
  // Draws with the painter, which must stay active while this object lives.
  explicit TQtPainter(QPainter& painter);

  void SetPen(toolkit::TColor color, toolkit::TPenStyle style, int32_t width) override;
  void SetBrush(toolkit::TColor color, toolkit::TBrushStyle style) override;
  void SetFont(const std::string& face, int32_t sizePoints, bool bold, bool italic, toolkit::TColor color) override;
  void SetTransparentText(bool transparent) override;

  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void Polyline(const std::vector<toolkit::TPoint>& points) override;
  void Rectangle(const toolkit::TRect& rect) override;
  void FillRect(const toolkit::TRect& rect) override;
  void TextOut(int32_t x, int32_t y, const std::string& text) override;
  void StretchDraw(const toolkit::TRect& rect, const toolkit::TPainterPicture& picture) override;

  void Save() override;
  void Restore() override;
  void Translate(int32_t dx, int32_t dy) override;
  void IntersectClip(const toolkit::TRect& rect) override;

  static QColor ToQColor(toolkit::TColor color);

 private:
  QPainter& painter_;
  QPen pen_;
  bool penVisible_ = true;
  QBrush brush_;
  QFont font_;
  QColor fontColor_;
  bool transparentText_ = false;
};

}  // namespace kestravo::widgets
