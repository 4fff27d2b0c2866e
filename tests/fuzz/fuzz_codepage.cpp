// Arbitrary bytes as UTF-8, as UTF-16 code units and as Windows-1252 text into
// the code-page conversions. Whatever comes in, what comes out is text the page
// holds, so it must convert back to itself byte for byte; the UTF-8 and UTF-16
// entries give the same bytes for the same text.

#include "toolkit/CodePage.h"

#include <unicode/unistr.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace kestravo::toolkit;

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz_codepage: %s\n", what);
  std::abort();
}

void CheckStaysAsItIs(const std::string& ansi) {
  Check(Utf16ToAnsi(AnsiToUtf16(ansi)) == ansi, "text the page holds changed through UTF-16");
  Check(Utf8ToAnsi(AnsiToUtf8(ansi)) == ansi, "text the page holds changed through UTF-8");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  const std::string fromUtf8 = Utf8ToAnsi(bytes);
  CheckStaysAsItIs(fromUtf8);
  const icu::UnicodeString wide = icu::UnicodeString::fromUTF8(bytes);
  Check(Utf16ToAnsi(std::u16string_view(wide.getBuffer(), static_cast<size_t>(wide.length()))) == fromUtf8,
        "UTF-8 and UTF-16 of one text differ");

  // Unpaired surrogates and all.
  std::u16string units(size / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  CheckStaysAsItIs(Utf16ToAnsi(units));

  CheckStaysAsItIs(bytes);
  return 0;
}
