#include "pdf/PdfJpegImage.h"

namespace kestravo::pdf {

std::unique_ptr<TPdfImage> TPdfJpegImage::CreateImage(const toolkit::TGraphic& AImage) {
  const auto* jpeg = dynamic_cast<const toolkit::TJpegImage*>(&AImage);
  if (jpeg == nullptr) throw EPdfInvalidValue("only jpeg image is allowed.");
  auto image = std::make_unique<TPdfImage>();
  jpeg->SaveToStream(image->Data());
  TPdfDictionary& dict = image->Dictionary();
  dict.AddElement("Type", std::make_unique<TPdfName>("XObject"));
  dict.AddElement("Subtype", std::make_unique<TPdfName>("Image"));
  // A one-component (greyscale) JPEG under DeviceRGB is drawn as garbage by
  // viewers: its colour space must match its components.
  dict.AddElement("ColorSpace", std::make_unique<TPdfName>(jpeg->Components() == 1 ? "DeviceGray" : "DeviceRGB"));
  dict.AddElement("Width", std::make_unique<TPdfNumber>(jpeg->Width()));
  dict.AddElement("Height", std::make_unique<TPdfNumber>(jpeg->Height()));
  dict.AddElement("BitsPerComponent", std::make_unique<TPdfNumber>(8));
  dict.GetArray("Filter")->AddElement(std::make_unique<TPdfName>("DCTDecode"));
  return image;
}

}  // namespace kestravo::pdf
