// Fuzzes the JPEG loader. Real JPEG files are binary, so the valid pictures
// are built here at start-up and inputs patch them (PictureMutation.h).
//
// Whatever the bytes, loading either succeeds with a consistent picture (that
// embeds unchanged into a PDF image) or raises a toolkit Exception; the
// process never crashes or exits.

#include "pdf/PdfImages.h"
#include "tests/fuzz/PictureMutation.h"
#include "toolkit/Graphics.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

using namespace kestravo::toolkit;

namespace {

TBitmap Pattern(int w, int h) {
  TBitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y, {static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 11), static_cast<uint8_t>((x ^ y) * 5)});
  return b;
}

std::vector<uint8_t> Baseline(int w, int h, int quality, bool grey) {
  TJpegImage j;
  j.SetCompressionQuality(quality);
  j.SetGrayscale(grey);
  j.Assign(Pattern(w, h));
  return j.Data();
}

// A progressive picture with restart markers: paths the program's own
// compression never produces but a loaded file may hold.
std::vector<uint8_t> Progressive(int w, int h) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(w);
  cinfo.image_height = static_cast<JDIMENSION>(h);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_simple_progression(&cinfo);
  cinfo.restart_interval = 2;
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(i * 3 + cinfo.next_scanline * 5);
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<uint8_t> bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

const std::vector<std::vector<uint8_t>>& Bases() {
  static const std::vector<std::vector<uint8_t>> bases = {Baseline(37, 23, 80, false), Baseline(16, 16, 50, true),
                                                          Baseline(9, 3, 95, false), Progressive(24, 17)};
  return bases;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

const kestravo::pdf::TImageCreatorsRegistration kCreators;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes = kestravo::fuzz::PictureFromInput(data, size, Bases());
  try {
    TJpegImage j;
    j.LoadFromBytes(bytes.data(), bytes.size());
    Check(j.Width() > 0 && j.Height() > 0);
    Check(j.Data() == bytes);
    Check(j.Components() == 1 || j.Components() == 3);
    // A loaded picture is embedded byte for byte.
    const auto image = kestravo::pdf::CreatePdfImage(j, "Pdf-Jpeg");
    Check(image->Data().Bytes() == std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    const auto bitmap = j.ToBitmap();
    Check(bitmap->Width() == j.Width() && bitmap->Height() == j.Height());
    Check(bitmap->PixelFormat() == TPixelFormat::pf24bit);
    if (int64_t{j.Width()} * j.Height() <= 4096) {
      TJpegImage again;
      again.Assign(*bitmap);
      Check(again.Data().size() > 4 && again.Data()[0] == 0xFF && again.Data()[1] == 0xD8);
    }
  } catch (const Exception&) {}
  return 0;
}
