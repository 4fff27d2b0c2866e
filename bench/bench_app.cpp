// The program's start-up up to the first paint of the main window, one
// recomputation with the chart repainted, and "Exporter" from the click to the
// closed file.

#include "app/Startup.h"
#include "app/programme.h"
#include "widgets/Clipboard.h"
#include "widgets/Dialogs.h"
#include "widgets/ErrorDisplay.h"
#include "widgets/Locale.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

using kestravo::app::Tprogramform;

// The start-up to the first paint is bench_startup's, side by side with a plain Qt window.

void BM_RecomputeAndRepaintChart(benchmark::State& state) {
  kestravo::widgets::ApplyUserLocale(QLocale(QLocale::French, QLocale::France));
  Tprogramform form;
  form.show();
  QCoreApplication::processEvents();
  bool yes = true;
  for (auto _ : state) {
    // A user's answer: the engine recomputes, the fields and the chart follow.
    (yes ? form.FlatRadioButton3 : form.FlatRadioButton4)->click();
    form.Chart1->repaint();
    yes = !yes;
  }
  benchmark::DoNotOptimize(form.EDITCHADS->text());
}
BENCHMARK(BM_RecomputeAndRepaintChart)->Unit(benchmark::kMicrosecond);

void BM_ExportClickToClosedFile(benchmark::State& state) {
  kestravo::widgets::ApplyUserLocale(QLocale(QLocale::French, QLocale::France));
  Tprogramform form;
  kestravo::widgets::SetMainWindow(&form);
  form.show();
  QCoreApplication::processEvents();
  QTemporaryDir folder;
  int n = 0;
  QString target;
  bool failed = false;
  // The benchmark answers the file dialog as a user would: a name, then "Enregistrer".
  kestravo::widgets::SetModalHookForTesting([&](QWidget& modal) {
    auto* dialog = qobject_cast<kestravo::widgets::TSaveDialog*>(&modal);
    auto* edit = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
    auto* box = dialog ? dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")) : nullptr;
    if (!edit || !box) {
      failed = true;
      modal.hide();
      return;
    }
    edit->setText(target);
    box->button(QDialogButtonBox::Save)->click();
  });
  for (auto _ : state) {
    target = folder.filePath(QStringLiteral("fiche%1.pdf").arg(++n));
    emit form.Image9->Clicked();
    if (failed || !QFileInfo::exists(target)) {
      state.SkipWithError("no file was written");
      break;
    }
    state.PauseTiming();
    QFile::remove(target);
    state.ResumeTiming();
  }
  kestravo::widgets::SetModalHookForTesting({});
  kestravo::widgets::SetMainWindow(nullptr);
}
BENCHMARK(BM_ExportClickToClosedFile)->Unit(benchmark::kMillisecond);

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
