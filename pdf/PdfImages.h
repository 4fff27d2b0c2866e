#pragma once
// Image XObjects made from the toolkit's pictures. Converters are classes
// registered by name ("Pdf-Bitmap", "Pdf-Jpeg"); CreatePdfImage looks one up,
// makes an instance for the one call and returns the image it builds. A new
// image belongs to no object table: the caller owns it until it hands it to
// TPdfDoc::AddImage, which numbers and names it.

#include "pdf/PdfTypes.h"
#include "toolkit/ClassRegistry.h"
#include "toolkit/Component.h"
#include "toolkit/Exception.h"
#include "toolkit/Graphics.h"

#include <memory>
#include <string>

namespace kestravo::pdf {

class EPdfInvalidImageFormat : public toolkit::Exception {
 public:
  using Exception::Exception;
};

class TPdfImageCreator : public toolkit::TPersistent {
 public:
  std::string ClassName() const override { return "TPdfImageCreator"; }
  // The image of the picture; none in the base class.
  virtual std::unique_ptr<TPdfImage> CreateImage(const toolkit::TGraphic& AImage);
  // [ /Indexed /DeviceRGB 255 <lookup> ] of an 8-bit bitmap: 256 entries
  // "RRGGBB " between "<" and ">" (entries beyond the palette are black).
  // Raises EPdfInvalidImageFormat "only 8 bit color image is allowed." for
  // another depth and "failed to get Palette.." for an empty palette.
  std::unique_ptr<TPdfArray> CreateIndexedColorArray(const toolkit::TBitmap& ABitmap) const;
};

// The class family of the converters in the toolkit's class registry.
using TPdfImageCreatorClass = toolkit::TClassOf<TPdfImageCreator>;

// Writes a bitmap's pixels uncompressed: indexed pictures (1, 4, 8 bits) as
// 8-bit palette indices with an indexed colour space, all others as RGB.
class TPdfBitmapImage : public TPdfImageCreator {
 public:
  std::string ClassName() const override { return "TPdfBitmapImage"; }
  // An empty picture raises EPdfInvalidValue "CreateImage --image is empty.".
  std::unique_ptr<TPdfImage> CreateImage(const toolkit::TGraphic& AImage) override;
};

// Looks the converter up by name and lets it build the image. An unknown name
// raises Exception "AddImage --InvalidImageClassName:<name>".
std::unique_ptr<TPdfImage> CreatePdfImage(const toolkit::TGraphic& AImage, const std::string& AImageClassName);

// Registers "Pdf-Bitmap" and "Pdf-Jpeg" for its lifetime (start-up to
// shutdown). Registrations nest: the names stay until the last one ends.
class TImageCreatorsRegistration {
 public:
  TImageCreatorsRegistration();
  ~TImageCreatorsRegistration();
  TImageCreatorsRegistration(const TImageCreatorsRegistration&) = delete;
  TImageCreatorsRegistration& operator=(const TImageCreatorsRegistration&) = delete;
};

}  // namespace kestravo::pdf
