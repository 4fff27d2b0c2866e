#include "widgets/QtPainter.h"

#include "widgets/AnsiText.h"

#include <QFontMetrics>
#include <QImage>

#include <cmath>

namespace kestravo::widgets {

namespace {
Qt::PenStyle ToQtStyle(toolkit::TPenStyle style) {
  switch (style) {
    case toolkit::psDash: return Qt::DashLine;
    case toolkit::psDot: return Qt::DotLine;
    case toolkit::psDashDot: return Qt::DashDotLine;
    case toolkit::psDashDotDot: return Qt::DashDotDotLine;
    case toolkit::psClear: return Qt::NoPen;
    case toolkit::psSolid:
    case toolkit::psInsideFrame: break;
  }
  return Qt::SolidLine;
}

QRect ToQRect(const toolkit::TRect& rect) { return QRect(rect.Left, rect.Top, rect.Width(), rect.Height()); }
}  // namespace

TQtPainter::TQtPainter(QPainter& painter) : painter_(painter) {
  // Pixel-exact lines, as the layouts are measured in whole pixels.
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setRenderHint(QPainter::TextAntialiasing, true);
  painter_.setRenderHint(QPainter::SmoothPixmapTransform, true);
  SetPen(toolkit::clBlack, toolkit::psSolid, 1);
  SetBrush(toolkit::clWhite, toolkit::bsSolid);
  SetFont("Arial", 9, false, false, toolkit::clBlack);
}

QColor TQtPainter::ToQColor(toolkit::TColor color) {
  const toolkit::TColor rgb = toolkit::ColorToRGB(color);
  return QColor(toolkit::GetRValue(rgb), toolkit::GetGValue(rgb), toolkit::GetBValue(rgb));
}

void TQtPainter::SetPen(toolkit::TColor color, toolkit::TPenStyle style, int32_t width) {
  penVisible_ = style != toolkit::psClear && color != toolkit::clNone;
  pen_ = QPen(ToQColor(color), std::max(0, width), penVisible_ ? ToQtStyle(style) : Qt::NoPen);
  pen_.setCapStyle(Qt::FlatCap);
  pen_.setJoinStyle(Qt::MiterJoin);
}

void TQtPainter::SetBrush(toolkit::TColor color, toolkit::TBrushStyle style) {
  brush_ = style == toolkit::bsClear || color == toolkit::clNone ? QBrush(Qt::NoBrush) : QBrush(ToQColor(color));
}

void TQtPainter::SetFont(const std::string& face, int32_t sizePoints, bool bold, bool italic, toolkit::TColor color) {
  font_ = QFont(QString::fromLatin1(face.c_str()));
  // Points at 96 pixels per inch, whatever the device says.
  font_.setPixelSize(std::max(1, static_cast<int>(std::lround(sizePoints * 96.0 / 72.0))));
  font_.setBold(bold);
  font_.setItalic(italic);
  font_.setStyleStrategy(QFont::PreferMatch);
  fontColor_ = ToQColor(color);
}

void TQtPainter::SetTransparentText(bool transparent) { transparentText_ = transparent; }

void TQtPainter::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!penVisible_) return;
  // The end point itself is not drawn.
  if (x1 == x2 && y1 != y2) y2 += y2 > y1 ? -1 : 1;
  if (y1 == y2 && x1 != x2) x2 += x2 > x1 ? -1 : 1;
  painter_.setPen(pen_);
  painter_.drawLine(x1, y1, x2, y2);
}

void TQtPainter::Polyline(const std::vector<toolkit::TPoint>& points) {
  if (!penVisible_ || points.empty()) return;
  QPolygon polygon;
  for (const toolkit::TPoint& p : points) polygon << QPoint(p.X, p.Y);
  painter_.setPen(pen_);
  painter_.setBrush(Qt::NoBrush);
  painter_.drawPolyline(polygon);
}

void TQtPainter::Rectangle(const toolkit::TRect& rect) {
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  painter_.fillRect(ToQRect(rect), brush_);
  if (!penVisible_) return;
  painter_.setPen(pen_);
  painter_.setBrush(Qt::NoBrush);
  painter_.drawRect(QRect(rect.Left, rect.Top, rect.Width() - 1, rect.Height() - 1));
}

void TQtPainter::FillRect(const toolkit::TRect& rect) {
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  painter_.fillRect(ToQRect(rect), brush_);
}

void TQtPainter::TextOut(int32_t x, int32_t y, const std::string& text) {
  const QString shown = FromAnsi(text);
  painter_.setFont(font_);
  const QFontMetrics metrics(font_);
  if (!transparentText_) {
    painter_.fillRect(QRect(x, y, metrics.horizontalAdvance(shown), metrics.height()), brush_);
  }
  painter_.setPen(fontColor_);
  painter_.drawText(QPoint(x, y + metrics.ascent()), shown);
}

void TQtPainter::StretchDraw(const toolkit::TRect& rect, const toolkit::TPainterPicture& picture) {
  if (picture.Empty() || rect.Width() <= 0 || rect.Height() <= 0) return;
  const QImage image(picture.Rgb.data(), picture.Width, picture.Height, picture.Width * 3, QImage::Format_RGB888);
  painter_.drawImage(ToQRect(rect), image);
}

void TQtPainter::Save() { painter_.save(); }

void TQtPainter::Restore() { painter_.restore(); }

void TQtPainter::Translate(int32_t dx, int32_t dy) { painter_.translate(dx, dy); }

void TQtPainter::IntersectClip(const toolkit::TRect& rect) {
  painter_.setClipRect(ToQRect(rect), painter_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

}  // namespace kestravo::widgets
