// Pictures at the size of the exported chart (449 x 350): JPEG compression at
// quality 80, loading (which decodes once to check the file), and turning
// bitmaps of 8 and 24 bits into PDF image objects.

#include "pdf/PdfImages.h"
#include "pdf/PdfJpegImage.h"
#include "toolkit/Graphics.h"

#include <benchmark/benchmark.h>

using namespace kestravo;
using toolkit::TBitmap;
using toolkit::TPixelFormat;

namespace {

constexpr int kWidth = 449;
constexpr int kHeight = 350;

// Something like a chart: a gradient background with two solid bars.
TBitmap ChartLike() {
  TBitmap b(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // The bars cover x 81 to 179 from y 121 down, and x 261 to 359 from y 61 down; the
      // comparisons are strict.
      const bool bar = (x > 80 && x < 180 && y > 120) || (x > 260 && x < 360 && y > 60);
      // The gradient stays within a byte: at the last row, y = 349, red is 255 - 116 = 139 and
      // green 255 - 87 = 168.
      b.SetPixel(x, y,
                 bar ? toolkit::TRgb{200, 40, 40}
                     : toolkit::TRgb{static_cast<uint8_t>(255 - y / 3), static_cast<uint8_t>(255 - y / 4), 255});
    }
  return b;
}

// Built at the first call and then shared as const; a benchmark that needs another pixel format
// changes a copy.
const TBitmap& Chart() {
  static const TBitmap chart = ChartLike();
  return chart;
}

void BM_JpegCompress(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    toolkit::TJpegImage j;
    j.SetCompressionQuality(80);
    j.Assign(Chart());
    bytes = j.Data().size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["jpeg_bytes"] = static_cast<double>(bytes);
  // Items are pixels, 449 x 350 = 157150 a pass, so the rate can be compared with that of
  // JpegLoad.
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_JpegCompress)->Name("JpegCompress/449x350/q80")->Unit(benchmark::kMillisecond);

void BM_JpegLoad(benchmark::State& state) {
  toolkit::TJpegImage source;
  source.SetCompressionQuality(80);
  source.Assign(Chart());
  // Compressed before the loop, so each pass loads the same bytes and only the loading is timed.
  const std::vector<uint8_t> bytes = source.Data();
  for (auto _ : state) {
    toolkit::TJpegImage j;
    j.LoadFromBytes(bytes.data(), bytes.size());
    benchmark::DoNotOptimize(j.Width());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_JpegLoad)->Name("JpegLoad/449x350")->Unit(benchmark::kMillisecond);

void BM_BitmapToImage(benchmark::State& state) {
  TBitmap bitmap = Chart();
  // The argument is the bit depth: 8 selects pf8bit, anything else pf24bit. The conversion is done
  // on the copy, outside the timed loop.
  bitmap.SetPixelFormat(state.range(0) == 8 ? TPixelFormat::pf8bit : TPixelFormat::pf24bit);
  int64_t bytes = 0;
  for (auto _ : state) {
    const std::unique_ptr<pdf::TPdfImage> image = pdf::CreatePdfImage(bitmap, "Pdf-Bitmap");
    bytes = image->Data().Size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["data_bytes"] = static_cast<double>(bytes);
  // Counts the bytes of the PDF image's data, not those of the source bitmap.
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_BitmapToImage)->Name("BitmapToImage/449x350/bits")->Arg(8)->Arg(24)->Unit(benchmark::kMicrosecond);

void BM_JpegToImage(benchmark::State& state) {
  toolkit::TJpegImage jpeg;
  jpeg.SetCompressionQuality(80);
  jpeg.Assign(Chart());
  // Compresses ahead of the loop, so that the passes measure making the PDF image from a finished
  // JPEG.
  jpeg.Compress();
  for (auto _ : state) {
    const std::unique_ptr<pdf::TPdfImage> image = pdf::CreatePdfImage(jpeg, "Pdf-Jpeg");
    benchmark::DoNotOptimize(image->Data().Size());
  }
}
BENCHMARK(BM_JpegToImage)->Name("JpegToImage/449x350")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Named so that it lasts until main returns: an unnamed temporary would be destroyed at the end
  // of this statement, before the benchmarks call CreatePdfImage.
  const pdf::TImageCreatorsRegistration creators;
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the options it knows; anything left over, such as a mistyped flag, ends
  // the program with 1 before a benchmark runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
