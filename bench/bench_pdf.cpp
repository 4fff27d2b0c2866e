// Building and saving documents of 1, 100 and 10 000 pages, each with 40 text
// lines in mixed fonts and 2 rectangles. The cost per page must not grow with
// the number of pages.

#include "pdf/PdfCanvas.h"
#include "pdf/PdfDoc.h"
#include "pdf/PdfFonts.h"
#include "toolkit/Stream.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace kestravo;
using namespace kestravo::pdf;

// Constructed before main, so it exists before any benchmark asks for a font by name.
const TStandardFontsRegistration kFonts;

const char* const kFonts4[] = {"Arial", "Times-Bold", "FixedWidth", "Arial-Italic"};
const float kSizes[] = {10, 12, 14, 26};
const TAlignment kAlignments[] = {taLeftJustify, taRightJustify, taCenter};

void DrawPage(TPdfCanvas& canvas, int page) {
  canvas.SetRGBStrokeColor(3755341);
  canvas.SetLineWidth(1.5f);
  canvas.Rectangle(30, 30, 536, 782);
  canvas.Stroke();
  canvas.SetRGBFillColor(11794687);
  canvas.Rectangle(40, 700, 200, 80.5f);
  canvas.Fill();
  // The fill colour set for the rectangle stays in force, so it is reset here before the text.
  canvas.SetRGBFillColor(0);
  for (int line = 0; line < 40; ++line) {
    canvas.SetFont(kFonts4[line % 4], kSizes[(line / 4) % 4]);
    const float top = 800 - 19.5f * static_cast<float>(line);
    const std::string text =
        "Ligne " + std::to_string(line) + " de la page " + std::to_string(page) + " : Risque mod\xE9r\xE9 (score 3)";
    canvas.TextRect(MakePdfRect(40, top, 556, top - 18), text, kAlignments[line % 3], line % 5 == 0);
  }
}

void BM_BuildAndSave(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  int64_t bytes = 0;
  for (auto _ : state) {
    // A fresh document each iteration, so its construction and destruction are timed too.
    TPdfDoc doc;
    doc.StartDocument();
    for (int page = 0; page < pages; ++page) {
      doc.AddPage();
      DrawPage(doc.GetCanvas(), page);
    }
    toolkit::TMemoryStream out;
    doc.SaveToStream(out);
    // Overwritten each time: the counter reports the last document's size.
    bytes = out.Size();
    benchmark::DoNotOptimize(out.Bytes().data());
  }
  // Pages over all iterations; 5 iterations of 100 pages taking 2 s give 500 pages, inverted to 4
  // ms each.
  const double totalPages = static_cast<double>(pages) * static_cast<double>(state.iterations());
  state.counters["bytes_per_page"] = static_cast<double>(bytes) / pages;
  // Seconds per page (printed with its SI prefix, e.g. 230u).
  state.counters["time_per_page"] =
      benchmark::Counter(totalPages, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_BuildAndSave)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
