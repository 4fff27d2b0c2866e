#include "toolkit/CodePage.h"

#include <benchmark/benchmark.h>

#include <string>

namespace toolkit = kestravo::toolkit;

namespace {

// A name the code page holds whole: the common case at the practice.
const std::u16string kLatinName = u"Jean-Fran\u00E7ois L\u00E9v\u00EAque";
// Names with runs the page lacks: one letter among Latin ones, then a whole script.
const std::u16string kVietnameseName = u"Nguy\u1EC5n Th\u1ECB Minh Khai";
const std::u16string kCyrillicName = u"\u0418\u0432\u0430\u043D\u043E\u0432 \u0421\u0435\u0440\u0433\u0435\u0439";

void BM_Utf16ToAnsi(benchmark::State& state, const std::u16string& name) {
  for (auto _ : state) benchmark::DoNotOptimize(toolkit::Utf16ToAnsi(name));
}

}  // namespace

BENCHMARK_CAPTURE(BM_Utf16ToAnsi, LatinName, kLatinName);
BENCHMARK_CAPTURE(BM_Utf16ToAnsi, VietnameseName, kVietnameseName);
BENCHMARK_CAPTURE(BM_Utf16ToAnsi, CyrillicName, kCyrillicName);

BENCHMARK_MAIN();
