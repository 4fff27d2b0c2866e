#pragma once
// The JPEG picture item: embeds the JPEG bytes unchanged and, when
// stretched, fits the picture into its box without distorting it.

#include "layout/PReport.h"

namespace kestravo::layout {

class TPRJpegImage : public TPRImage {
 public:
  std::string ClassName() const override { return "TPRJpegImage"; }
  // Copies the picture (an empty holder clears it); a graphic that is not a
  // JPEG image raises Exception "Seules les images jpeg sont autorisées !     ".
  void SetPicture(const toolkit::TPicture& value) override;
  void PrintTo(TPRCanvas& ACanvas, const TRect& ARect) override;
  void Paint(toolkit::TPainter& painter) override;
  // The picture's rectangle inside a box of width x height when stretched:
  // shrunk to fit with its proportions kept, never enlarged, centred.
  static TRect FitRect(int32_t width, int32_t height, int32_t pictureWidth, int32_t pictureHeight);

 protected:
  // The picture fitted and centred in the item (FitRect).
  void DrawStretched(pdf::TPdfCanvas& canvas, const TRect& ARect, int32_t pageHeight, const toolkit::TGraphic& graphic,
                     const std::string& name) override;
};

}  // namespace kestravo::layout
