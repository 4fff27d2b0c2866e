/*
 * Prints a JPEG picture onto a PDF page and paints it in the preview. PrintTo hands the graphic to
 * the inherited PrintGraphic, which registers it in the document and, when stretching is on, calls
 * back into DrawStretched here. DrawStretched and the stretched branch of Paint both place the
 * picture through FitRect, so page and preview agree on its size and position.
 */
#include "layout/PRJpegImage.h"

#include "toolkit/Exception.h"

namespace kestravo::layout {

void TPRJpegImage::SetPicture(const toolkit::TPicture& value) {
  if (value.Graphic() != nullptr && value.Jpeg() == nullptr) {
    throw toolkit::Exception(
        "Seules les images jpeg sont autoris\xE9"
        "es !     ");
  }
  MutablePicture() = value;
  Invalidate();
}

TRect TPRJpegImage::FitRect(int32_t width, int32_t height, int32_t pictureWidth, int32_t pictureHeight) {
  int32_t w = pictureWidth;
  int32_t h = pictureHeight;
  if (w > width) {
    h = RoundHalfEven(static_cast<double>(width) / w * h);
    w = width;
  }
  // Tests the height already reduced above, so a picture too large both ways ends within both
  // limits: 400 x 300 in a box of 100 x 50 becomes 100 x 75, then 67 x 50, and starts at x = 16.
  if (h > height) {
    w = RoundHalfEven(static_cast<double>(height) / h * w);
    h = height;
  }
  return toolkit::Bounds((width - w) / 2, (height - h) / 2, w, h);
}

void TPRJpegImage::PrintTo(TPRCanvas& ACanvas, const TRect& ARect) {
  const toolkit::TJpegImage* jpeg = Picture().Jpeg();
  if (jpeg == nullptr || jpeg->Empty()) return;
  PrintGraphic(ACanvas, ARect, *jpeg, "Pdf-Jpeg", true);
}

void TPRJpegImage::DrawStretched(pdf::TPdfCanvas& canvas, const TRect& ARect, int32_t pageHeight,
                                 const toolkit::TGraphic& graphic, const std::string& name) {
  const TRect fit = FitRect(Width(), Height(), graphic.Width(), graphic.Height());
  const int32_t x = ARect.Left + fit.Left;
  const int32_t y = ARect.Top + fit.Top;
  // PDF measures y upwards from the page's bottom edge, so the position passed is that of the
  // picture's lower edge.
  canvas.DrawXObject(static_cast<float>(x), static_cast<float>(pageHeight - y - fit.Height()),
                     static_cast<float>(fit.Width()), static_cast<float>(fit.Height()), name);
}

void TPRJpegImage::Paint(toolkit::TPainter& painter) {
  if (Picture().Empty()) {
    PaintPlaceholder(painter);
    return;
  }
  const toolkit::TPainterPicture pixels = ToPainterPicture(*Picture().Graphic());
  if (!Stretch()) {
    painter.StretchDraw(toolkit::Bounds(0, 0, pixels.Width, pixels.Height), pixels);
    return;
  }
  // Around the fitted picture the item shows its panel's colour.
  const auto* panel = dynamic_cast<const toolkit::TCustomPanel*>(Parent());
  painter.SetBrush(panel != nullptr ? panel->Color() : toolkit::clWhite, toolkit::bsSolid);
  painter.FillRect(ClientRect());
  painter.StretchDraw(FitRect(Width(), Height(), pixels.Width, pixels.Height), pixels);
}

}  // namespace kestravo::layout
