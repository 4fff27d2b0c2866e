// Fuzzes the BMP loader (plain, bit-field and run-length coded files) and what
// follows a successful load (BMP round trip, pixel-format conversion, PDF
// image object). BMP files are binary, so valid
// files in every pixel format are built here at start-up and inputs patch
// them (PictureMutation.h), favouring the first 70 bytes: the headers.

#include "pdf/PdfImages.h"
#include "tests/fuzz/PictureMutation.h"
#include "toolkit/Graphics.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace kestravo;
using toolkit::TBitmap;
using toolkit::TPixelFormat;

namespace {

std::vector<uint8_t> Saved(const TBitmap& b) {
  toolkit::TMemoryStream s;
  b.SaveToStream(s);
  return s.Memory();
}

uint32_t Le32(const std::vector<uint8_t>& v, size_t at) {
  return uint32_t{v[at]} | uint32_t{v[at + 1]} << 8 | uint32_t{v[at + 2]} << 16 | uint32_t{v[at + 3]} << 24;
}
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

// The same picture run-length coded (runs only, one pair per pixel for 4 bits;
// the fuzzer finds the other codes).
std::vector<uint8_t> RleOf(const TBitmap& b) {
  const bool rle8 = b.PixelFormat() == TPixelFormat::pf8bit;
  std::vector<uint8_t> v = Saved(b);
  v.resize(Le32(v, 10));
  std::vector<uint8_t> coded;
  for (int y = b.Height() - 1; y >= 0; --y) {
    for (int x = 0; x < b.Width(); ++x) {
      const uint8_t index = b.PixelIndex(x, y);
      coded.push_back(1);
      coded.push_back(rle8 ? index : static_cast<uint8_t>(index << 4 | index));
    }
    coded.push_back(0);
    coded.push_back(0);
  }
  coded.push_back(0);
  coded.push_back(1);
  v.insert(v.end(), coded.begin(), coded.end());
  Put32(v, 2, static_cast<uint32_t>(v.size()));
  Put32(v, 30, rle8 ? 1 : 2);
  Put32(v, 34, static_cast<uint32_t>(coded.size()));
  return v;
}

const std::vector<std::vector<uint8_t>>& Bases() {
  static const std::vector<std::vector<uint8_t>> bases = [] {
    std::vector<std::vector<uint8_t>> list;
    for (TPixelFormat f : {TPixelFormat::pf1bit, TPixelFormat::pf4bit, TPixelFormat::pf8bit, TPixelFormat::pf15bit,
                           TPixelFormat::pf16bit, TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
      TBitmap b(7, 3);
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
          b.SetPixel(x, y,
                     {static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 90), static_cast<uint8_t>(200 - x * 20)});
      b.SetPixelFormat(f);
      list.push_back(Saved(b));
      if (f == TPixelFormat::pf4bit || f == TPixelFormat::pf8bit) list.push_back(RleOf(b));
    }
    TBitmap small(5, 2, TPixelFormat::pf8bit);
    small.SetPalette({{1, 2, 3}, {200, 100, 50}, {0, 255, 0}});
    list.push_back(Saved(small));
    return list;
  }();
  return bases;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

const pdf::TImageCreatorsRegistration kCreators;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes = kestravo::fuzz::PictureFromInput(data, size, Bases(), 70);
  toolkit::TMemoryStream stream;
  if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  stream.SetPosition(0);
  TBitmap b;
  try {
    b.LoadFromStream(stream);
  } catch (const toolkit::Exception&) {
    return 0;
  }
  Check(b.Width() > 0 && b.Height() > 0);
  Check(b.Palette().size() <= 256);
  // A few header bytes may declare up to 1 GiB of pixels; a saved copy and a
  // reloaded one of that would pass the memory limit, so the checks below take
  // only small pictures.
  if (int64_t{b.Width()} * b.Height() > 1 << 16) return 0;
  // What was loaded saves and loads back to the same pixels.
  toolkit::TMemoryStream again;
  b.SaveToStream(again);
  again.SetPosition(0);
  TBitmap reloaded;
  reloaded.LoadFromStream(again);
  Check(reloaded.Width() == b.Width() && reloaded.Height() == b.Height());
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) Check(reloaded.Pixel(x, y) == b.Pixel(x, y));
  const std::unique_ptr<pdf::TPdfImage> image = pdf::CreatePdfImage(b, "Pdf-Bitmap");
  const int64_t perPixel = toolkit::IsIndexed(b.PixelFormat()) ? 1 : 3;
  Check(image->Data().Size() == int64_t{b.Width()} * b.Height() * perPixel);
  TBitmap converted = b;
  converted.SetPixelFormat(TPixelFormat::pf24bit);
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) Check(converted.Pixel(x, y) == b.Pixel(x, y));
  converted.SetPixelFormat(TPixelFormat::pf4bit);
  return 0;
}
