// Printing the result sheet's page through the report, per document. The
// JPEG pictures are compressed once before the runs: what is measured is the
// layout walk, the PDF objects and the writing, not libjpeg.

#include "layout/PReport.h"
#include "layout/samples/ResultSheetTemplate.h"
#include "pdf/PdfFonts.h"
#include "pdf/PdfImages.h"
#include "toolkit/Stream.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <memory>

namespace {

using namespace kestravo;

layout::sample::ResultSheet& Sheet() {
  static const std::unique_ptr<layout::sample::ResultSheet> sheet = layout::sample::BuildResultSheet();
  return *sheet;
}

// Print only: a new document, one page, closed without writing.
void BM_PrintResultSheet(benchmark::State& state) {
  layout::TPReport report;
  for (auto _ : state) {
    report.BeginDocument();
    report.PrintPage(*Sheet().page);
    benchmark::DoNotOptimize(report.Doc());
    report.AbortDocument();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrintResultSheet);

// Print and write the whole file into memory.
void BM_PrintAndSaveToMemory(benchmark::State& state) {
  layout::TPReport report;
  int64_t bytes = 0;
  for (auto _ : state) {
    report.BeginDocument();
    report.PrintPage(*Sheet().page);
    toolkit::TMemoryStream stream;
    report.Doc()->SaveToStream(stream);
    bytes = stream.Size();
    report.AbortDocument();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["bytes_per_document"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PrintAndSaveToMemory);

// The export's path: print, then EndDocument writes a temporary file, flushes
// it to the disk and renames it over the target.
void BM_PrintAndEndDocument(benchmark::State& state) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kestravo-bench-layout-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  layout::TPReport report;
  report.SetFileName((folder / "AURICULAIRE Guillaume_15 12 2026.pdf").string());
  for (auto _ : state) {
    report.BeginDocument();
    report.PrintPage(*Sheet().page);
    report.EndDocument();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["bytes_per_document"] = static_cast<double>(std::filesystem::file_size(report.FileName()));
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PrintAndEndDocument)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  pdf::TStandardFontsRegistration fonts;
  pdf::TImageCreatorsRegistration images;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Sheet();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
