/*
 * Produces the textual forms of strings and names. Names and hexadecimal strings are built byte by
 * byte through AppendHexByte, while literal strings go through WriteEscapedText, which fills a
 * buffer sized beforehand for the worst case and is cut to length afterwards. The conversion to
 * UTF-16 and the two counting questions at the end depend on the toolkit's current code page.
 */
#include "pdf/PdfText.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "pdf/PdfTypes.h"
#include "toolkit/CodePage.h"

#include <algorithm>
#include <array>

namespace kestravo::pdf {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendHexByte(std::string& out, uint8_t byte) {
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0x0F];
}

constexpr bool IsNameDelimiter(uint8_t byte) {
  switch (byte) {
    case '#':
    case '%':
    case '(':
    case ')':
    case '/':
    case '<':
    case '>':
    case '[':
    case ']':
    case '{':
    case '}': return true;
    default: return false;
  }
}

// Computed at compile time, one flag per byte value. The space (0x20) falls below 0x21 and is
// escaped; '#' is a delimiter here because it introduces the escape itself.
constexpr auto kNeedsEscape = [] {
  std::array<bool, 256> table{};
  for (int byte = 0; byte < 256; ++byte)
    table[static_cast<size_t>(byte)] = byte < 0x21 || byte > 0x7E || IsNameDelimiter(static_cast<uint8_t>(byte));
  return table;
}();

bool NeedsEscape(uint8_t byte) { return kNeedsEscape[byte]; }

}  // namespace

// --- names ---

void CheckNameValue(std::string_view value) {
  if (value.find('\0') != std::string_view::npos) throw EPdfInvalidValue("TPdfName --a name cannot hold a null byte.");
}

bool IsPlainName(std::string_view value) {
  for (const char c : value)
    if (NeedsEscape(static_cast<uint8_t>(c))) return false;
  return true;
}

void AppendName(std::string& out, std::string_view value) {
  // Checked before anything is appended, so a refused value leaves `out` as it was. "A B" becomes
  // "/A#20B".
  CheckNameValue(value);
  out += '/';
  for (char c : value) {
    const auto byte = static_cast<uint8_t>(c);
    if (NeedsEscape(byte)) {
      out += '#';
      AppendHexByte(out, byte);
    } else {
      out += c;
    }
  }
}

// --- literal strings ---

std::string EscapeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendEscapedText(out, text);
  return out;
}

char* WriteEscapedText(char* out, std::string_view text) {
  // The letter after the backslash for the bytes that take one, 0 for the others.
  static constexpr auto kEscapeLetter = [] {
    std::array<char, 256> letters{};
    letters['('] = '(';
    letters[')'] = ')';
    letters['\\'] = '\\';
    letters['\r'] = 'r';
    letters['\n'] = 'n';
    letters['\t'] = 't';
    letters['\b'] = 'b';
    letters['\f'] = 'f';
    return letters;
  }();
  char* p = out;
  const char* in = text.data();
  const char* const end = in + text.size();
  const auto one = [&](char c) {
    const char letter = kEscapeLetter[static_cast<unsigned char>(c)];
    if (letter == 0) {
      *p++ = c;
    } else {
      *p++ = '\\';
      *p++ = letter;
    }
  };
#if defined(__SSE2__)
  // Sixteen at a time: stored whole, then cut at the first byte that takes a
  // backslash (a control byte, a parenthesis or a backslash), if any; the
  // room covers the store past it.
  const __m128i blank = _mm_set1_epi8(0x20);
  const __m128i open = _mm_set1_epi8('(');
  const __m128i close = _mm_set1_epi8(')');
  const __m128i backslash = _mm_set1_epi8('\\');
  // Bit i of the result stands for byte i. The unsigned maximum equals v just where v is 0x20 or
  // more, so bytes from 0x80 up pass as ordinary. A control byte without a letter is flagged too,
  // but `one` then copies it unchanged.
  const auto takesBackslash = [&](__m128i v) {
    const __m128i printable = _mm_cmpeq_epi8(_mm_max_epu8(v, blank), v);  // 0x20 and above
    const __m128i special =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, open), _mm_cmpeq_epi8(v, close)), _mm_cmpeq_epi8(v, backslash));
    return static_cast<unsigned>(~_mm_movemask_epi8(printable) | _mm_movemask_epi8(special)) & 0xFFFFu;
  };
  // Output bytes just written as copies of the input bytes just read.
  size_t verbatim = 0;
  while (in != end) {
    const auto n = static_cast<size_t>(end - in);
    __m128i v;
    unsigned mask;
    size_t back = 0;
    if (n >= 16) {
      v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
      mask = takesBackslash(v);
    } else if (text.size() >= 16 && verbatim >= 16 - n) {
      // The last sixteen bytes of the text: the ones before `in` were copied
      // as they are, so storing them again changes nothing.
      back = 16 - n;
      v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16));
      // The shift drops the bytes already done, and the bit at n stops the count at the end of the
      // text.
      mask = (takesBackslash(v) >> back) | (1u << n);
    } else {
      while (in != end) one(*in++);
      break;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p - back), v);
    // Zero is handled apart because __builtin_ctz is undefined for it.
    const auto k = static_cast<size_t>(mask == 0 ? 16 : __builtin_ctz(mask));
    p += k;
    in += k;
    verbatim += k;
    // True only when the run stopped at a flagged byte, not at the end of the block or text. That
    // byte may become two, so the run of verbatim bytes starts over.
    if (k < std::min<size_t>(n, 16)) {
      one(*in++);
      verbatim = 0;
    }
  }
#else
  while (in != end) one(*in++);
#endif
  return p;
}

void AppendEscapedText(std::string& out, std::string_view text) {
  const size_t start = out.size();
  // May reallocate, so the write pointer is taken afterwards and `text` must not point into `out`.
  out.resize(start + EscapedTextRoom(text.size()));
  char* const end = WriteEscapedText(out.data() + start, text);
  out.resize(static_cast<size_t>(end - out.data()));
}

// --- hexadecimal strings and the code page ---

std::string TextToHex(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char c : text) AppendHexByte(out, static_cast<uint8_t>(c));
  return out;
}

std::string TextToUnicodeHex(std::string_view text) {
  const std::u16string units = toolkit::AnsiToUtf16(text);
  std::string out;
  out.reserve(units.size() * 4);
  // High byte first: 'A' gives "0041", and a character outside the basic plane gives eight digits
  // from its two surrogates.
  for (char16_t unit : units) {
    AppendHexByte(out, static_cast<uint8_t>(unit >> 8));
    AppendHexByte(out, static_cast<uint8_t>(unit & 0xFF));
  }
  return out;
}

// The byte order mark, then the language code between two escape characters: "FEFF001B656E001B".
std::string UnicodeHeader() { return "FEFF001B" + TextToHex("en") + "001B"; }

bool ContainsMultiByte(std::string_view text) {
  if (!toolkit::IsMultiByteCodePage()) return false;
  for (char c : text)
    if (toolkit::IsDBCSLeadByte(static_cast<uint8_t>(c))) return true;
  return false;
}

int32_t CharacterCount(std::string_view text) {
  int32_t count = 0;
  const bool multiByte = toolkit::IsMultiByteCodePage();
  for (size_t i = 0; i < text.size(); ++i) {
    ++count;
    // One lead byte and its trail byte count as one character, so "A" followed by such a pair
    // gives 2. A lead byte at the very end still counts, and the extra step just ends the loop.
    if (multiByte && toolkit::IsDBCSLeadByte(static_cast<uint8_t>(text[i]))) ++i;  // skip the trail byte
  }
  return count;
}

}  // namespace kestravo::pdf
