#include "toolkit/CodePage.h"

#include "toolkit/CodePageTransliteration.h"
#include "toolkit/Exception.h"

#include <iconv.h>
#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace kestravo::toolkit {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Windows-1252, 0x80 to 0x9F. The five bytes the page leaves undefined map to
// the C1 control of the same value, so that every byte survives a round trip.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

char16_t Cp1252ToUnicode(uint8_t byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kCp1252High[byte - 0x80];
  return byte;
}

std::optional<uint8_t> UnicodeToCp1252(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<uint8_t>(c);
  for (size_t i = 0; i < kCp1252High.size(); ++i)
    if (kCp1252High[i] == c) return static_cast<uint8_t>(0x80 + i);
  return std::nullopt;
}

// ---- iconv for the double-byte pages ----

struct IconvCloser {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

IconvHandle OpenIconv(const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1))
    throw Exception(std::string("AnsiCodePage --no converter from ") + from + " to " + to + ".");
  return IconvHandle(cd);
}

enum class IconvResult { kOk, kIncomplete, kInvalid };

// Converts one whole unit (a character) and reports why it could not.
IconvResult ConvertUnit(void* cd, const char* in, size_t inLen, std::string& out) {
  iconv(static_cast<iconv_t>(cd), nullptr, nullptr, nullptr, nullptr);
  char buf[16];
  char* inPtr = const_cast<char*>(in);
  size_t inLeft = inLen;
  char* outPtr = buf;
  size_t outLeft = sizeof buf;
  const size_t r = iconv(static_cast<iconv_t>(cd), &inPtr, &inLeft, &outPtr, &outLeft);
  if (r == static_cast<size_t>(-1)) return errno == EINVAL ? IconvResult::kIncomplete : IconvResult::kInvalid;
  if (inLeft != 0) return IconvResult::kInvalid;
  out.assign(buf, outPtr);
  return IconvResult::kOk;
}

struct CodePageState {
  int codePage = 1252;
  const char* iconvName = nullptr;
  std::array<bool, 256> leadBytes{};
};

CodePageState& State() {
  static CodePageState state;
  return state;
}

// ICU counts in int32_t.
template <typename Char>
int32_t LengthOf(std::basic_string_view<Char> text) {
  if (text.size() > static_cast<size_t>(INT32_MAX)) throw Exception("CodePage --text too long to convert.");
  return static_cast<int32_t>(text.size());
}

// A read-only ICU view of the caller's UTF-16, without a copy.
icu::UnicodeString UnicodeView(std::u16string_view text) {
  if (text.empty()) return {};
  return icu::UnicodeString(false, text.data(), LengthOf(text));
}

// Encodes single characters into the current page.
class PageEncoder {
 public:
  PageEncoder() {
    if (State().iconvName != nullptr) toAnsi_ = OpenIconv(State().iconvName, "UTF-32LE");
  }

  // Appends the character's bytes; false, and nothing appended, when the page lacks it.
  bool Append(UChar32 c, std::string& out) const {
    if (!toAnsi_) {
      const auto b = UnicodeToCp1252(static_cast<char32_t>(c));
      if (!b) return false;
      out.push_back(static_cast<char>(*b));
      return true;
    }
    if (c == kReplacement || U_IS_SURROGATE(c)) return false;
    const char32_t unit[1] = {static_cast<char32_t>(c)};
    std::string bytes;
    if (ConvertUnit(toAnsi_.get(), reinterpret_cast<const char*>(unit), sizeof unit, bytes) != IconvResult::kOk)
      return false;
    out += bytes;
    return true;
  }

  // Appends the code points of text[begin, end) the page holds; false, and
  // nothing more appended, at the first it lacks unless skipLacking.
  bool AppendRange(const icu::UnicodeString& text, int32_t begin, int32_t end, bool skipLacking,
                   std::string& out) const {
    const char16_t* units = text.getBuffer();
    for (int32_t i = begin; i < end;) {
      UChar32 c;
      U16_NEXT(units, i, end, c);
      if (!Append(c, out) && !skipLacking) return false;
    }
    return true;
  }

  // Appends the user-perceived character text[begin, end) (a letter and its
  // marks, an emoji sequence); false, and nothing appended, when the page lacks
  // its first code point. Marks the page lacks are left out: the letter written
  // stands for them.
  bool AppendCharacter(const icu::UnicodeString& text, int32_t begin, int32_t end, std::string& out) const {
    int32_t next = begin;
    UChar32 c;
    U16_NEXT(text.getBuffer(), next, end, c);
    return Append(c, out) && AppendRange(text, next, end, true, out);
  }

 private:
  IconvHandle toAnsi_;
};

// Created on first need (it takes milliseconds) and shared: transliterate() is
// const, and ICU guards the rule data it shares between threads.
const icu::Transliterator* SharedLatin() {
  static const std::unique_ptr<icu::Transliterator> latin = CreateLatinTransliterator();
  return latin.get();
}

// Shared by every conversion; ICU's break iterators are cloned for each use.
const icu::BreakIterator* CharacterPrototype() {
  static const std::unique_ptr<icu::BreakIterator> prototype = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) it.reset();
    return it;
  }();
  return prototype.get();
}

// Where the user-perceived characters of the text begin, and its end.
std::vector<int32_t> CharacterBoundaries(const icu::UnicodeString& text) {
  std::vector<int32_t> bounds;
  std::unique_ptr<icu::BreakIterator> it;
  if (const icu::BreakIterator* prototype = CharacterPrototype()) it.reset(prototype->clone());
  if (it) {
    it->setText(text);
    for (int32_t b = it->first(); b != icu::BreakIterator::DONE; b = it->next()) bounds.push_back(b);
    return bounds;
  }
  // Without ICU's break data each code point stands alone.
  for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) bounds.push_back(i);
  bounds.push_back(text.length());
  return bounds;
}

// Bidirectional marks, joiners, variation selectors: nothing to see, nothing to write.
bool IsInvisible(const icu::UnicodeString& text, int32_t begin, int32_t end) {
  const char16_t* units = text.getBuffer();
  for (int32_t i = begin; i < end;) {
    UChar32 c;
    U16_NEXT(units, i, end, c);
    if (!u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) return false;
  }
  return true;
}

// A run of characters the page lacks, in plain Latin where the transliterator
// finds it; what is still outside the page becomes "?".
void AppendRun(icu::UnicodeString run, const icu::Transliterator* latin, const PageEncoder& page, std::string& out) {
  if (latin != nullptr) latin->transliterate(run);
  const std::vector<int32_t> bounds = CharacterBoundaries(run);
  for (size_t k = 0; k + 1 < bounds.size(); ++k) {
    if (!page.AppendCharacter(run, bounds[k], bounds[k + 1], out) && !IsInvisible(run, bounds[k], bounds[k + 1]))
      out.push_back('?');
  }
}

// Composed first, so that a letter typed as base and mark is the letter the page
// holds; then each run of characters the page lacks goes through the transliterator.
template <typename GetLatin>
std::string EncodeAnsi(const icu::UnicodeString& typed, GetLatin latin) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  icu::UnicodeString text = U_SUCCESS(status) ? nfc->normalize(typed, status) : typed;
  if (U_FAILURE(status)) text = typed;

  const PageEncoder page;
  std::string out;
  out.reserve(static_cast<size_t>(text.length()));
  if (page.AppendRange(text, 0, text.length(), false, out)) return out;

  out.clear();
  const std::vector<int32_t> bounds = CharacterBoundaries(text);
  int32_t runStart = -1;
  std::string held;
  for (size_t k = 0; k + 1 < bounds.size(); ++k) {
    held.clear();
    if (!page.AppendCharacter(text, bounds[k], bounds[k + 1], held)) {
      if (runStart < 0) runStart = bounds[k];
      continue;
    }
    if (runStart >= 0) AppendRun(text.tempSubStringBetween(runStart, bounds[k]), latin(), page, out);
    runStart = -1;
    out += held;
  }
  if (runStart >= 0) AppendRun(text.tempSubStringBetween(runStart), latin(), page, out);
  return out;
}

}  // namespace

int AnsiCodePage() { return State().codePage; }

void SetAnsiCodePageForTesting(int codePage) {
  CodePageState next;
  next.codePage = codePage;
  if (codePage == 932) {
    next.iconvName = "CP932";
  } else if (codePage == 936) {
    next.iconvName = "CP936";
  } else if (codePage != 1252) {
    throw Exception("SetAnsiCodePageForTesting --unsupported code page " + std::to_string(codePage) + ".");
  }
  if (next.iconvName != nullptr) {
    // A lead byte is one the converter reports as the incomplete start of a character.
    IconvHandle toUtf = OpenIconv("UTF-16LE", next.iconvName);
    std::string out;
    for (int b = 0x80; b < 0x100; ++b) {
      const char byte = static_cast<char>(b);
      next.leadBytes[b] = ConvertUnit(toUtf.get(), &byte, 1, out) == IconvResult::kIncomplete;
    }
  }
  State() = next;
}

bool IsMultiByteCodePage() { return State().iconvName != nullptr; }

bool IsDBCSLeadByte(uint8_t byte) { return State().leadBytes[byte]; }

std::unique_ptr<icu::Transliterator> CreateLatinTransliterator(std::u16string_view rules) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError where{};
  std::unique_ptr<icu::Transliterator> latin(icu::Transliterator::createFromRules(
      u"Kestravo-Latin", icu::UnicodeString(false, rules.data(), LengthOf(rules)), UTRANS_FORWARD, where, status));
  if (U_FAILURE(status)) latin.reset();
  return latin;
}

std::string Utf16ToAnsiWith(std::u16string_view utf16, const icu::Transliterator* latin) {
  return EncodeAnsi(UnicodeView(utf16), [latin] { return latin; });
}

std::string Utf8ToAnsi(std::string_view utf8) {
  // Malformed input becomes U+FFFD, never dropped.
  return EncodeAnsi(icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), LengthOf(utf8))), SharedLatin);
}

std::string Utf16ToAnsi(std::u16string_view utf16) { return EncodeAnsi(UnicodeView(utf16), SharedLatin); }

std::u16string AnsiToUtf16(std::string_view ansi) {
  std::u16string out;
  out.reserve(ansi.size());
  const CodePageState& state = State();
  if (state.iconvName == nullptr) {
    for (char ch : ansi) out.push_back(Cp1252ToUnicode(static_cast<uint8_t>(ch)));
    return out;
  }
  IconvHandle toUtf = OpenIconv("UTF-16LE", state.iconvName);
  std::string units;
  for (size_t i = 0; i < ansi.size();) {
    const auto b = static_cast<uint8_t>(ansi[i]);
    size_t len = 1;
    if (state.leadBytes[b] && i + 1 < ansi.size()) {
      // Neither page has a trail byte below 0x40, 0x7F or 0xFF: such a byte
      // stands on its own after the broken lead byte.
      const auto trail = static_cast<uint8_t>(ansi[i + 1]);
      if (trail >= 0x40 && trail != 0x7F && trail != 0xFF) len = 2;
    }
    if (ConvertUnit(toUtf.get(), ansi.data() + i, len, units) == IconvResult::kOk) {
      for (size_t k = 0; k + 1 < units.size(); k += 2)
        out.push_back(
            static_cast<char16_t>(static_cast<uint8_t>(units[k]) | (static_cast<uint8_t>(units[k + 1]) << 8)));
    } else {
      out.push_back(u'?');
    }
    i += len;
  }
  return out;
}

std::string AnsiToUtf8(std::string_view ansi) {
  const std::u16string wide = AnsiToUtf16(ansi);
  std::string out;
  UnicodeView(wide).toUTF8String(out);
  return out;
}

}  // namespace kestravo::toolkit
