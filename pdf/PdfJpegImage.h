#pragma once
// The JPEG converter: embeds a JPEG picture's file bytes unchanged, for the
// viewer to decode ("DCTDecode").

#include "pdf/PdfImages.h"

namespace kestravo::pdf {

class TPdfJpegImage : public TPdfImageCreator {
 public:
  std::string ClassName() const override { return "TPdfJpegImage"; }
  // Anything but a toolkit::TJpegImage raises EPdfInvalidValue
  // "only jpeg image is allowed."; a picture built from pixels is compressed
  // now with its own settings. "ColorSpace" is DeviceGray for a greyscale
  // (one-component) JPEG, DeviceRGB otherwise.
  std::unique_ptr<TPdfImage> CreateImage(const toolkit::TGraphic& AImage) override;
};

}  // namespace kestravo::pdf
