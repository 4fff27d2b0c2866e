// Cost of one answer change (a recomputation with its notifications) and of
// the text conversions the window and the sheets run on every change.
#include "engine/ScoreEngine.h"
#include "toolkit/CodePage.h"
#include "toolkit/Format.h"

#include <benchmark/benchmark.h>

using namespace kestravo;

static void BM_AnswerChange(benchmark::State& state) {
  kestravo::engine::TScoreEngine engine;
  engine.FlatRadioButton1Click();
  bool yes = false;
  for (auto _ : state) {
    yes = !yes;
    // Alternating the older age group also runs the nested recomputation.
    (yes ? engine.FlatRadioButton1 : engine.FlatRadioButton2).Click();
    benchmark::DoNotOptimize(engine.Sheet().Score);
  }
}
BENCHMARK(BM_AnswerChange);

static void BM_Reset(benchmark::State& state) {
  kestravo::engine::TScoreEngine engine;
  for (auto _ : state) {
    engine.FlatRadioButton9.Click();
    engine.RadioButton1.Click();
    engine.Image5Click();
    benchmark::DoNotOptimize(engine.Chart1.Points().size());
  }
}
BENCHMARK(BM_Reset);

static void BM_FloatToStr(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(toolkit::FloatToStr(15.2));
}
BENCHMARK(BM_FloatToStr);

static void BM_FormatFloatMarks(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(toolkit::FormatFloat("#,##0.##", 1234.5));
}
BENCHMARK(BM_FormatFloatMarks);

static void BM_Utf8ToAnsi(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(toolkit::Utf8ToAnsi("Accident vasculaire cérébral  embolique"));
}
BENCHMARK(BM_Utf8ToAnsi);

BENCHMARK_MAIN();
