#include "toolkit/CodePage.h"
#include "toolkit/CodePageTransliteration.h"

#include <benchmark/benchmark.h>

#include <string>

namespace toolkit = kestravo::toolkit;

namespace {

// A name the code page holds whole: the common case at the practice.
const std::u16string kLatinName = u"Jean-Fran\u00E7ois L\u00E9v\u00EAque";
// Names with runs the page lacks: letters among Latin ones, then a whole script.
const std::u16string kVietnameseName = u"Nguy\u1EC5n Th\u1ECB Minh Khai";
const std::u16string kCyrillicName = u"\u0418\u0432\u0430\u043D\u043E\u0432 \u0421\u0435\u0440\u0433\u0435\u0439";

// Runs first and once: the conversion that creates the shared transliterator,
// ICU's data loaded from cold.
void BM_FirstConversionNeedingTransliteration(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(toolkit::Utf16ToAnsi(kCyrillicName));
}

// A transliterator created again, ICU's data already loaded.
void BM_CreateLatinTransliterator(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(toolkit::CreateLatinTransliterator());
}

void BM_Utf16ToAnsi(benchmark::State& state, const std::u16string& name) {
  for (auto _ : state) benchmark::DoNotOptimize(toolkit::Utf16ToAnsi(name));
}

}  // namespace

BENCHMARK(BM_FirstConversionNeedingTransliteration)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateLatinTransliterator)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Utf16ToAnsi, LatinName, kLatinName);
BENCHMARK_CAPTURE(BM_Utf16ToAnsi, VietnameseName, kVietnameseName);
BENCHMARK_CAPTURE(BM_Utf16ToAnsi, CyrillicName, kCyrillicName);

BENCHMARK_MAIN();
