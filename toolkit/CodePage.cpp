#include "toolkit/CodePage.h"

#include "toolkit/Exception.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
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

// Base letters of Latin Extended-A, U+0100 to U+017F, one per code point.
constexpr char kLatinExtA[] =
    "AaAaAaCcCcCcCcDd"
    "DdEeEeEeEeEeGgGg"
    "GgGgHhHhIiIiIiIi"
    "IiIiJjKkkLlLlLlL"
    "lLlNnNnNnnNnOoOo"
    "OoOoRrRrRrSsSsSs"
    "SsTtTtTtUuUuUuUu"
    "UuUuWwYyYZzZzZzs";
static_assert(sizeof(kLatinExtA) == 0x80 + 1);

struct Fallback {
  char32_t from;
  const char16_t* to;
};

// Letters outside Latin Extended-A that users may type or paste, and a few
// typographic characters with an obvious nearest equivalent.
constexpr Fallback kFallbacks[] = {
    {0x0132, u"IJ"}, {0x0133, u"ij"},
    {0x0180, u"b"}, {0x0181, u"B"}, {0x0187, u"C"}, {0x0188, u"c"}, {0x0189, u"D"},
    {0x018A, u"D"}, {0x0191, u"F"}, {0x0193, u"G"}, {0x0197, u"I"}, {0x0198, u"K"},
    {0x0199, u"k"}, {0x019A, u"l"}, {0x019D, u"N"}, {0x019E, u"n"}, {0x019F, u"O"},
    {0x01A0, u"O"}, {0x01A1, u"o"}, {0x01A4, u"P"}, {0x01A5, u"p"}, {0x01AB, u"t"},
    {0x01AC, u"T"}, {0x01AD, u"t"}, {0x01AE, u"T"}, {0x01AF, u"U"}, {0x01B0, u"u"},
    {0x01B2, u"V"}, {0x01B3, u"Y"}, {0x01B4, u"y"}, {0x01B5, u"Z"}, {0x01B6, u"z"},
    {0x01C4, u"DZ"}, {0x01C5, u"Dz"}, {0x01C6, u"dz"}, {0x01C7, u"LJ"}, {0x01C8, u"Lj"},
    {0x01C9, u"lj"}, {0x01CA, u"NJ"}, {0x01CB, u"Nj"}, {0x01CC, u"nj"},
    {0x01CD, u"A"}, {0x01CE, u"a"}, {0x01CF, u"I"}, {0x01D0, u"i"}, {0x01D1, u"O"},
    {0x01D2, u"o"}, {0x01D3, u"U"}, {0x01D4, u"u"}, {0x01D5, u"\u00DC"}, {0x01D6, u"\u00FC"},
    {0x01D7, u"\u00DC"}, {0x01D8, u"\u00FC"}, {0x01D9, u"\u00DC"}, {0x01DA, u"\u00FC"},
    {0x01DB, u"\u00DC"}, {0x01DC, u"\u00FC"}, {0x01DD, u"e"}, {0x01DE, u"\u00C4"},
    {0x01DF, u"\u00E4"}, {0x01E0, u"A"}, {0x01E1, u"a"}, {0x01E2, u"\u00C6"},
    {0x01E3, u"\u00E6"}, {0x01E4, u"G"}, {0x01E5, u"g"}, {0x01E6, u"G"}, {0x01E7, u"g"},
    {0x01E8, u"K"}, {0x01E9, u"k"}, {0x01EA, u"O"}, {0x01EB, u"o"}, {0x01EC, u"O"},
    {0x01ED, u"o"}, {0x01F0, u"j"}, {0x01F1, u"DZ"}, {0x01F2, u"Dz"}, {0x01F3, u"dz"},
    {0x01F4, u"G"}, {0x01F5, u"g"}, {0x01F8, u"N"}, {0x01F9, u"n"}, {0x01FA, u"\u00C5"},
    {0x01FB, u"\u00E5"}, {0x01FC, u"\u00C6"}, {0x01FD, u"\u00E6"}, {0x01FE, u"\u00D8"},
    {0x01FF, u"\u00F8"}, {0x0200, u"A"}, {0x0201, u"a"}, {0x0202, u"A"}, {0x0203, u"a"},
    {0x0204, u"E"}, {0x0205, u"e"}, {0x0206, u"E"}, {0x0207, u"e"}, {0x0208, u"I"},
    {0x0209, u"i"}, {0x020A, u"I"}, {0x020B, u"i"}, {0x020C, u"O"}, {0x020D, u"o"},
    {0x020E, u"O"}, {0x020F, u"o"}, {0x0210, u"R"}, {0x0211, u"r"}, {0x0212, u"R"},
    {0x0213, u"r"}, {0x0214, u"U"}, {0x0215, u"u"}, {0x0216, u"U"}, {0x0217, u"u"},
    {0x0218, u"S"}, {0x0219, u"s"}, {0x021A, u"T"}, {0x021B, u"t"}, {0x021E, u"H"},
    {0x021F, u"h"}, {0x0226, u"A"}, {0x0227, u"a"}, {0x0228, u"E"}, {0x0229, u"e"},
    {0x022A, u"\u00D6"}, {0x022B, u"\u00F6"}, {0x022C, u"\u00D5"}, {0x022D, u"\u00F5"},
    {0x022E, u"O"}, {0x022F, u"o"}, {0x0230, u"O"}, {0x0231, u"o"}, {0x0232, u"Y"},
    {0x0233, u"y"},
    // Spaces, hyphens and quotes.
    {0x2002, u" "}, {0x2003, u" "}, {0x2009, u" "}, {0x200A, u" "}, {0x2007, u"\u00A0"},
    {0x202F, u"\u00A0"}, {0x2010, u"-"}, {0x2011, u"-"}, {0x2012, u"-"}, {0x2015, u"\u2014"},
    {0x2212, u"-"}, {0x2032, u"'"}, {0x2033, u"\""},
};

// Latin-1 letters as base letter plus combining mark, to compose text typed in
// decomposed form (macOS file names, some input methods).
struct Composition {
  char16_t base;
  char16_t mark;
  char16_t composed;
};
constexpr Composition kCompositions[] = {
    {'A', 0x300, 0xC0}, {'A', 0x301, 0xC1}, {'A', 0x302, 0xC2}, {'A', 0x303, 0xC3},
    {'A', 0x308, 0xC4}, {'A', 0x30A, 0xC5}, {'C', 0x327, 0xC7}, {'E', 0x300, 0xC8},
    {'E', 0x301, 0xC9}, {'E', 0x302, 0xCA}, {'E', 0x308, 0xCB}, {'I', 0x300, 0xCC},
    {'I', 0x301, 0xCD}, {'I', 0x302, 0xCE}, {'I', 0x308, 0xCF}, {'N', 0x303, 0xD1},
    {'O', 0x300, 0xD2}, {'O', 0x301, 0xD3}, {'O', 0x302, 0xD4}, {'O', 0x303, 0xD5},
    {'O', 0x308, 0xD6}, {'U', 0x300, 0xD9}, {'U', 0x301, 0xDA}, {'U', 0x302, 0xDB},
    {'U', 0x308, 0xDC}, {'Y', 0x301, 0xDD}, {'a', 0x300, 0xE0}, {'a', 0x301, 0xE1},
    {'a', 0x302, 0xE2}, {'a', 0x303, 0xE3}, {'a', 0x308, 0xE4}, {'a', 0x30A, 0xE5},
    {'c', 0x327, 0xE7}, {'e', 0x300, 0xE8}, {'e', 0x301, 0xE9}, {'e', 0x302, 0xEA},
    {'e', 0x308, 0xEB}, {'i', 0x300, 0xEC}, {'i', 0x301, 0xED}, {'i', 0x302, 0xEE},
    {'i', 0x308, 0xEF}, {'n', 0x303, 0xF1}, {'o', 0x300, 0xF2}, {'o', 0x301, 0xF3},
    {'o', 0x302, 0xF4}, {'o', 0x303, 0xF5}, {'o', 0x308, 0xF6}, {'u', 0x300, 0xF9},
    {'u', 0x301, 0xFA}, {'u', 0x302, 0xFB}, {'u', 0x308, 0xFC}, {'y', 0x301, 0xFD},
    {'y', 0x308, 0xFF}, {'S', 0x30C, 0x160}, {'s', 0x30C, 0x161}, {'Z', 0x30C, 0x17D},
    {'z', 0x30C, 0x17E}, {'Y', 0x308, 0x178},
};

bool IsCombiningMark(char32_t c) { return c >= 0x0300 && c <= 0x036F; }

// Latin-1 letters without a composition above, for pages that lack them.
constexpr Fallback kLatin1Fallbacks[] = {
    {0x00C6, u"AE"}, {0x00E6, u"ae"}, {0x00D8, u"O"}, {0x00F8, u"o"}, {0x00DF, u"ss"},
    {0x00D0, u"D"},  {0x00F0, u"d"},  {0x00DE, u"Th"}, {0x00FE, u"th"}, {0x0152, u"OE"},
    {0x0153, u"oe"}, {0x00A0, u" "},  {0x20AC, u"EUR"},
};

std::u16string FallbackFor(char32_t c) {
  if (c >= 0x0100 && c <= 0x017F && c != 0x0132 && c != 0x0133 && c != 0x0152 && c != 0x0153)
    return std::u16string(1, static_cast<char16_t>(kLatinExtA[c - 0x0100]));
  for (const Fallback& f : kFallbacks)
    if (f.from == c) return f.to;
  for (const Fallback& f : kLatin1Fallbacks)
    if (f.from == c) return f.to;
  for (const Composition& k : kCompositions)
    if (k.composed == c) return std::u16string(1, k.base);
  return {};
}

// ---- Unicode decoding (malformed input becomes U+FFFD, never dropped) ----

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<uint8_t>(s[i]);
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    }
    size_t len = 0;
    char32_t c = 0;
    char32_t min = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      len = 2, c = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      len = 3, c = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      len = 4, c = b0 & 0x07, min = 0x10000;
    }
    size_t taken = 1;
    bool ok = len != 0;
    while (ok && taken < len) {
      if (i + taken >= s.size()) {
        ok = false;
        break;
      }
      const auto b = static_cast<uint8_t>(s[i + taken]);
      if ((b & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = (c << 6) | (b & 0x3F);
      ++taken;
    }
    if (ok && (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
    out.push_back(ok ? c : kReplacement);
    i += taken;
  }
  return out;
}

std::u32string DecodeUtf16(std::u16string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t u = s[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
      out.push_back(0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      out.push_back(kReplacement);
    } else {
      out.push_back(u);
    }
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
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

// Encodes one character into the current page; nothing when it cannot.
std::optional<std::string> EncodeChar(char32_t c, void* toAnsi) {
  if (toAnsi == nullptr) {
    const auto b = UnicodeToCp1252(c);
    if (!b) return std::nullopt;
    return std::string(1, static_cast<char>(*b));
  }
  if (c == kReplacement) return std::nullopt;
  const char32_t unit[1] = {c};
  std::string out;
  if (ConvertUnit(toAnsi, reinterpret_cast<const char*>(unit), sizeof unit, out) != IconvResult::kOk)
    return std::nullopt;
  return out;
}

// The fallback of a fallback is tried too ("Ǻ" -> "Å" -> "A" on a page without "Å").
std::string EncodeFallback(char32_t c, void* toAnsi, int depth = 0) {
  const std::u16string base = FallbackFor(c);
  if (base.empty() || depth > 2) return "?";
  std::string replaced;
  for (char16_t b : base) {
    if (auto bytes = EncodeChar(b, toAnsi)) {
      replaced += *bytes;
    } else {
      const std::string inner = EncodeFallback(b, toAnsi, depth + 1);
      if (inner == "?") return "?";
      replaced += inner;
    }
  }
  return replaced;
}

std::string EncodeAnsi(const std::u32string& text) {
  IconvHandle toAnsi;
  if (State().iconvName != nullptr) toAnsi = OpenIconv(State().iconvName, "UTF-32LE");
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (IsCombiningMark(c)) {
      // A mark with no letter to sit on.
      out += '?';
      continue;
    }
    size_t next = i + 1;
    if (next < text.size() && IsCombiningMark(text[next])) {
      for (const Composition& k : kCompositions) {
        if (k.base == c && k.mark == text[next]) {
          if (EncodeChar(k.composed, toAnsi.get())) {
            c = k.composed;
            ++next;
          }
          break;
        }
      }
    }
    if (auto bytes = EncodeChar(c, toAnsi.get())) {
      out += *bytes;
    } else {
      out += EncodeFallback(c, toAnsi.get());
    }
    // Further marks on this letter: the letter written stands for them, as the
    // base letter does for a precomposed character the page lacks.
    while (next < text.size() && IsCombiningMark(text[next])) ++next;
    i = next - 1;
  }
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
    throw Exception("SetAnsiCodePageForTesting --unsupported code page " +
                    std::to_string(codePage) + ".");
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

std::string Utf8ToAnsi(std::string_view utf8) { return EncodeAnsi(DecodeUtf8(utf8)); }

std::string Utf16ToAnsi(std::u16string_view utf16) { return EncodeAnsi(DecodeUtf16(utf16)); }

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
        out.push_back(static_cast<char16_t>(static_cast<uint8_t>(units[k]) |
                                            (static_cast<uint8_t>(units[k + 1]) << 8)));
    } else {
      out.push_back(u'?');
    }
    i += len;
  }
  return out;
}

std::string AnsiToUtf8(std::string_view ansi) {
  const std::u32string code = DecodeUtf16(AnsiToUtf16(ansi));
  std::string out;
  out.reserve(code.size());
  for (char32_t c : code) AppendUtf8(out, c);
  return out;
}

}  // namespace kestravo::toolkit
