/*
 * Turns toolkit pictures into image XObjects, each a dictionary that describes the samples in its
 * stream. CreatePdfImage resolves a converter by registered name and uses a fresh instance for the
 * one call. The bitmap converter brings its input to 8-bit indices or 24-bit colour, packs the
 * rows into one buffer and writes that to the stream. The two built-in names come from a shared
 * registration, so a TImageCreatorsRegistration has to be alive before they can be looked up.
 */
#include "pdf/PdfImages.h"

#include "pdf/PdfJpegImage.h"

#include <bit>
#include <cstring>
#include <memory>

namespace kestravo::pdf {

using toolkit::TBitmap;
using toolkit::TPixelFormat;

std::unique_ptr<TPdfImage> TPdfImageCreator::CreateImage(const toolkit::TGraphic&) { return nullptr; }

std::unique_ptr<TPdfArray> TPdfImageCreator::CreateIndexedColorArray(const TBitmap& ABitmap) const {
  if (ABitmap.PixelFormat() != TPixelFormat::pf8bit) throw EPdfInvalidImageFormat("only 8 bit color image is allowed.");
  const std::vector<toolkit::TRgb>& palette = ABitmap.Palette();
  if (palette.empty()) throw EPdfInvalidImageFormat("failed to get Palette..");
  static const char kHex[] = "0123456789ABCDEF";
  std::string lookup;
  lookup.reserve(1 + 256 * 7 + 1);
  lookup += '<';
  // Runs to 256 whatever the palette's size, because the array declares 255 as its highest index:
  // 16 colours are followed by 240 entries "000000 ". A component of 31 gives 31 >> 4 = 1 and 31 &
  // 15 = 15, written "1F".
  for (size_t i = 0; i < 256; ++i) {
    const toolkit::TRgb c = i < palette.size() ? palette[i] : toolkit::TRgb{};
    for (const uint8_t v : {c.Red, c.Green, c.Blue}) {
      lookup += kHex[v >> 4];
      lookup += kHex[v & 15];
    }
    lookup += ' ';
  }
  lookup += '>';
  auto array = std::make_unique<TPdfArray>();
  array->AddElement(std::make_unique<TPdfName>("Indexed"));
  array->AddElement(std::make_unique<TPdfName>("DeviceRGB"));
  array->AddElement(std::make_unique<TPdfNumber>(255));
  array->AddElement(std::make_unique<TPdfBinary>())->Data().WriteString(lookup);
  return array;
}

std::unique_ptr<TPdfImage> TPdfBitmapImage::CreateImage(const toolkit::TGraphic& AImage) {
  // A zero-sized image XObject is refused by viewers; never write one.
  if (AImage.Empty()) throw EPdfInvalidValue("CreateImage --image is empty.");
  auto image = std::make_unique<TPdfImage>();
  TPdfDictionary& dict = image->Dictionary();
  dict.AddElement("Type", std::make_unique<TPdfName>("XObject"));
  dict.AddElement("Subtype", std::make_unique<TPdfName>("Image"));

  // The caller's picture is never changed: a bitmap already in the target
  // depth is only read, anything else is converted in a private copy.
  const auto* source = dynamic_cast<const TBitmap*>(&AImage);
  // Owns the converted picture while `source` points to it, so it has to live until the palette
  // has been read too.
  std::unique_ptr<TBitmap> copy;
  if (source == nullptr) {
    copy = AImage.ToBitmap();
    source = copy.get();
  }
  const bool indexed = toolkit::IsIndexed(source->PixelFormat());
  const TPixelFormat target = indexed ? TPixelFormat::pf8bit : TPixelFormat::pf24bit;
  if (source->PixelFormat() != target) {
    // A picture that came through ToBitmap is already private and is converted in place; only a
    // caller's own bitmap is copied here.
    if (!copy) copy = source->ToBitmap();
    copy->SetPixelFormat(target);
    source = copy.get();
  }
  const int32_t width = source->Width();
  const int32_t height = source->Height();
  // Rows are packed without padding: 5 pixels of 24 bits take 15 bytes, and whatever a scan line
  // holds beyond them is left out. The cast makes the product a size_t one.
  const size_t rowBytes = static_cast<size_t>(width) * (indexed ? 1 : 3);
  toolkit::TMemoryStream& data = image->Data();
  // The rows made in one piece and written at once.
  const size_t total = rowBytes * static_cast<size_t>(height);
  const auto pixels = std::make_unique_for_overwrite<uint8_t[]>(total);
  if (indexed) {
    for (int32_t y = 0; y < height; ++y)
      std::memcpy(pixels.get() + rowBytes * static_cast<size_t>(y), source->ScanLine(y), rowBytes);
  } else {
    for (int32_t y = 0; y < height; ++y) {
      const uint8_t* bgr = source->ScanLine(y);
      uint8_t* rgb = pixels.get() + rowBytes * static_cast<size_t>(y);
      size_t i = 0;
      // Four bytes read and written per pixel, the fourth written over by the
      // next pixel; the last pixel of a row byte by byte, so that nothing is
      // read or written past the row.
      if constexpr (std::endian::native == std::endian::little) {
        // With two pixels rowBytes is 6: i = 0 passes, i = 3 fails as 3 + 3 is not below 6, and
        // the byte loop does the last pixel.
        for (; i + 3 < rowBytes; i += 3) {
          uint32_t v;
          std::memcpy(&v, bgr + i, 4);
          // Bytes 10 20 30 40 (hex) load as 0x40302010, swap to 0x10203040 and shift to
          // 0x00102030, stored as 30 20 10 00.
          v = __builtin_bswap32(v) >> 8;  // B G R x becomes R G B 0
          std::memcpy(rgb + i, &v, 4);
        }
      }
      for (; i < rowBytes; i += 3) {
        rgb[i] = bgr[i + 2];
        rgb[i + 1] = bgr[i + 1];
        rgb[i + 2] = bgr[i];
      }
    }
  }
  data.SetPosition(0);
  data.WriteBuffer(pixels.get(), static_cast<int64_t>(total));
  if (indexed) {
    // The depth is 8 bits by now, so of the two format errors only the empty palette can still be
    // raised.
    dict.AddElement("ColorSpace", CreateIndexedColorArray(*source));
  } else {
    dict.AddElement("ColorSpace", std::make_unique<TPdfName>("DeviceRGB"));
  }
  dict.AddElement("Width", std::make_unique<TPdfNumber>(width));
  dict.AddElement("Height", std::make_unique<TPdfNumber>(height));
  dict.AddElement("BitsPerComponent", std::make_unique<TPdfNumber>(8));
  return image;
}

std::unique_ptr<TPdfImage> CreatePdfImage(const toolkit::TGraphic& AImage, const std::string& AImageClassName) {
  const auto creatorClass = toolkit::FindClassAs<TPdfImageCreatorClass>(AImageClassName);
  if (!creatorClass) throw toolkit::Exception("AddImage --InvalidImageClassName:" + AImageClassName);
  const std::unique_ptr<TPdfImageCreator> creator = creatorClass->Create();
  return creator->CreateImage(AImage);
}

namespace {

// Built on the first call, so it is ready whatever the order of static initialisation, and nested
// registrations share the one object.
toolkit::TSharedClassRegistration& CreatorRegistry() {
  static toolkit::TSharedClassRegistration registry([](toolkit::TClassRegistration& r) {
    r.Add("Pdf-Bitmap", std::make_shared<TPdfImageCreatorClass>("TPdfBitmapImage",
                                                                [] { return std::make_unique<TPdfBitmapImage>(); }));
    r.Add("Pdf-Jpeg",
          std::make_shared<TPdfImageCreatorClass>("TPdfJpegImage", [] { return std::make_unique<TPdfJpegImage>(); }));
  });
  return registry;
}

}  // namespace

TImageCreatorsRegistration::TImageCreatorsRegistration() { CreatorRegistry().Acquire(); }

TImageCreatorsRegistration::~TImageCreatorsRegistration() { CreatorRegistry().Release(); }

}  // namespace kestravo::pdf
