// Building the print job without the spooler: the sheet filled, the chart
// carried through the clipboard twice and the page drawn into the PDF file
// that would go to the spooler; and the same page drawn into a picture.

#include "app/programme.h"
#include "sheets/Impression.h"
#include "widgets/Locale.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

using kestravo::app::Tprogramform;
using kestravo::sheets::TQuickReportImage;

void BM_PrintJobToPdfFile(benchmark::State& state) {
  Tprogramform form;
  kestravo::sheets::TQuickReportImage report;
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("job.pdf"));
  for (auto _ : state) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    report.PrintSheetTo(form.SheetSource(), printer);
  }
  state.counters["bytes"] = static_cast<double>(QFileInfo(file).size());
}
BENCHMARK(BM_PrintJobToPdfFile)->Unit(benchmark::kMillisecond);

void BM_PaintSheetToImage(benchmark::State& state) {
  Tprogramform form;
  kestravo::sheets::TQuickReportImage report;
  report.FillValues(form.SheetSource());
  const double dpi = static_cast<double>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(report.RenderPage(dpi));
}
BENCHMARK(BM_PaintSheetToImage)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  benchmark::Initialize(&argc, argv);
  QApplication application(argc, argv);
  kestravo::widgets::InstallFontSubstitutes();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
