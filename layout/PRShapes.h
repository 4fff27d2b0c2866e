#pragma once
// Shapes and pictures: rectangles and lines in the canvas's pen styles, and
// bitmap pictures embedded as image objects, shared or one per print.

#include "layout/PRLabels.h"
#include "pdf/PdfCanvas.h"
#include "pdf/PdfDoc.h"
#include "toolkit/Graphics.h"
#include "toolkit/Painter.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kestravo::layout {

class TPRShape : public TPRItem {
 public:
  std::string ClassName() const override { return "TPRShape"; }

  float LineWidth() const { return lineWidth_; }
  // Negative: ignored.
  void SetLineWidth(float value);
  TColor LineColor() const { return lineColor_; }
  void SetLineColor(TColor value);
  TPenStyle LineStyle() const { return lineStyle_; }
  void SetLineStyle(TPenStyle value);
  TColor FillColor() const { return fillColor_; }
  void SetFillColor(TColor value);

  // The dash pattern of a pen style, phase 0; psClear writes nothing.
  static void SetDashByStyle(pdf::TPdfCanvas& ACanvas, TPenStyle AStyle);

 private:
  float lineWidth_ = 0;
  TColor lineColor_ = 0;
  TPenStyle lineStyle_ = toolkit::psSolid;
  TColor fillColor_ = toolkit::clNone;
};

class TPRRect : public TPRShape {
 public:
  std::string ClassName() const override { return "TPRRect"; }
  void PrintTo(TPRCanvas& ACanvas, const TRect& ARect) override;
  void Paint(toolkit::TPainter& painter) override;
};

class TPRImage : public TPRItem {
 public:
  TPRImage();
  ~TPRImage() override;
  std::string ClassName() const override { return "TPRImage"; }

  const toolkit::TPicture& Picture() const { return *picture_; }
  // Copies the picture (an empty holder clears it); a graphic that is not a
  // bitmap raises Exception "only bitmap image is allowed." and keeps the old one.
  virtual void SetPicture(const toolkit::TPicture& value);
  bool SharedImage() const { return sharedImage_; }
  void SetSharedImage(bool value) { sharedImage_ = value; }
  bool Stretch() const { return stretch_; }
  void SetStretch(bool value);

  void PrintTo(TPRCanvas& ACanvas, const TRect& ARect) override;
  void Paint(toolkit::TPainter& painter) override;

 protected:
  // Embeds the graphic under the item's Name (shared, once per document) or
  // a free generated name, then draws it: through DrawStretched when Stretch
  // is set, else at its natural size from the item's top-left corner, clipped
  // to the item. A generated name takes a fresh random number at each try
  // when freshRandomEachTry is set, else the next number.
  void PrintGraphic(TPRCanvas& ACanvas, const TRect& ARect, const toolkit::TGraphic& graphic, const char* creatorName,
                    bool freshRandomEachTry);
  // Fills the item's rectangle, whatever the picture's proportions.
  virtual void DrawStretched(pdf::TPdfCanvas& canvas, const TRect& ARect, int32_t pageHeight,
                             const toolkit::TGraphic& graphic, const std::string& name);
  // The preview of an item without a picture: its Name in a dotted frame.
  void PaintPlaceholder(toolkit::TPainter& painter);
  toolkit::TPicture& MutablePicture() { return *picture_; }

 private:
  // The XObject name for this print, the image registered under it if new.
  std::string PrepareImage(pdf::TPdfDoc& doc, const toolkit::TGraphic& graphic, const char* creatorName,
                           bool freshRandomEachTry);

  std::unique_ptr<toolkit::TPicture> picture_;
  bool sharedImage_ = true;
  bool stretch_ = true;
};

// The first free name of an unshared image: name followed by a number,
// starting at start and going on by one (65534 wraps to 0), at most 65535
// tries; taken says whether a candidate is in use. Raises Exception
// "image count over max value.." when every candidate is taken.
std::string NextFreeImageName(const std::string& name, int32_t start,
                              const std::function<bool(const std::string&)>& taken);

// The graphic's pixels for a painter.
toolkit::TPainterPicture ToPainterPicture(const toolkit::TGraphic& graphic);

}  // namespace kestravo::layout
