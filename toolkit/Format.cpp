/*
 * Turns numbers and dates into text under a TFormatSettings, and derives such settings from the
 * locale named in the environment. Numbers are first reduced to a Decimal, a string of digits with
 * a point position, and rounding, grouping and padding then work on those characters instead of on
 * binary fractions. FormatFloat splits its format into sections, parses one into a NumberPattern
 * and applies it to the rounded digits. A Decimal holds no sign, so the public functions add it
 * themselves.
 */
#include "toolkit/Format.h"

#include "toolkit/CodePage.h"
#include "toolkit/Exception.h"

#include <langinfo.h>
#include <locale.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kestravo::toolkit {

namespace {

// Also the limit in FloatToStr for writing large numbers without an exponent.
constexpr int kGeneralDigits = 15;

// |value| as 0.<digits> x 10^pointPos, rounded to 15 significant digits,
// without trailing zeros; zero has no digits.
struct Decimal {
  // 123.45 is "12345" with pointPos 3, and 0.00012 is "12" with pointPos -3.
  std::string digits;
  int pointPos = 0;
};

// Expects a finite value and drops its sign; the callers deal with both beforehand.
Decimal ToDecimal(long double value) {
  Decimal d;
  if (value == 0) return d;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*Le", kGeneralDigits - 1, std::fabs(value));
  // buf reads "d.dddddddddddddde+XX".
  const char* p = buf;
  // Picks out digits only, so the decimal point is skipped whichever character the C locale prints
  // for it.
  for (; *p != 'e' && *p != '\0'; ++p)
    if (*p >= '0' && *p <= '9') d.digits.push_back(*p);
  // The printed form has one digit before the point and ours has none, hence the 1: 123.45 prints
  // as 1.2345e+02 and gets pointPos 3.
  d.pointPos = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) d.pointPos = 0;
  return d;
}

// Rounds half away from zero to `decimals` places after the point.
void RoundDecimal(Decimal& d, int decimals) {
  // The number of leading digits that survive. 1.005 to 2 places has digits "1005" and pointPos 1,
  // so keep is 3, the dropped '5' rounds up and the result is 1.01.
  const int keep = d.pointPos + decimals;
  if (keep >= static_cast<int>(d.digits.size())) return;
  // The first dropped place lies above the first digit, so it holds a zero: 0.004 to 1 place has
  // keep -1 and becomes zero.
  if (keep < 0) {
    d = Decimal{};
    return;
  }
  const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
  d.digits.resize(static_cast<size_t>(keep));
  if (up) {
    int i = keep - 1;
    for (; i >= 0; --i) {
      if (d.digits[static_cast<size_t>(i)] == '9') {
        d.digits[static_cast<size_t>(i)] = '0';
      } else {
        ++d.digits[static_cast<size_t>(i)];
        break;
      }
    }
    // The carry ran past the first digit, or no digit was kept. 9.99 to 1 place goes from "99" to
    // "100" with pointPos 2, which is 10; 0.06 to 1 place has keep 0 and becomes "1" with pointPos
    // 0, which is 0.1.
    if (i < 0) {
      d.digits.insert(d.digits.begin(), '1');
      ++d.pointPos;
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) d.pointPos = 0;
}

// Empty for values below 1, leaving it to the caller whether a zero is shown. Trimmed zeros are
// put back: "12" with pointPos 5 gives "12000".
std::string IntegerDigits(const Decimal& d) {
  if (d.pointPos <= 0) return {};
  std::string s = d.digits.substr(0, static_cast<size_t>(d.pointPos));
  s.resize(static_cast<size_t>(d.pointPos), '0');
  return s;
}

std::string FractionDigits(const Decimal& d) {
  if (d.pointPos >= static_cast<int>(d.digits.size())) return {};
  if (d.pointPos >= 0) return d.digits.substr(static_cast<size_t>(d.pointPos));
  // Restores the zeros between the point and the first digit: "12" with pointPos -3 gives "00012".
  return std::string(static_cast<size_t>(-d.pointPos), '0') + d.digits;
}

std::string NonFinite(long double value) {
  if (std::isnan(value)) return "NAN";
  return value < 0 ? "-INF" : "INF";
}

// One section of a number format.
struct NumberPattern {
  std::string prefix, suffix;
  // minInt and minDec are filled up with zeros; maxDec is the number of places the value is
  // rounded to.
  int minInt = 0;
  int minDec = 0;
  int maxDec = 0;
  bool grouping = false;
  bool hasDigits = false;
};

// Takes a single section without its semicolons. "#,##0.00" gives minInt 1, minDec 2, maxDec 2 and
// grouping. Text after the first digit place or point goes to the suffix even when more digit
// places follow, so "00-00" has minInt 4 and the suffix "-".
NumberPattern ParsePattern(std::string_view f) {
  NumberPattern p;
  bool inFraction = false;
  bool seenDigit = false;
  size_t i = 0;
  while (i < f.size()) {
    const char c = f[i];
    if (c == '"' || c == '\'') {
      // A quote that is never closed takes the rest of the section as text.
      const size_t end = f.find(c, i + 1);
      const std::string_view text = f.substr(i + 1, (end == std::string_view::npos ? f.size() : end) - i - 1);
      (seenDigit ? p.suffix : p.prefix) += text;
      i = end == std::string_view::npos ? f.size() : end + 1;
      continue;
    }
    if (c == '0' || c == '#') {
      seenDigit = true;
      p.hasDigits = true;
      if (inFraction) {
        ++p.maxDec;
        // A '0' makes every place before it mandatory too: "0.#0" has minDec 2, while "0.0#" has
        // minDec 1 and maxDec 2.
        if (c == '0') p.minDec = p.maxDec;
      } else if (c == '0') {
        ++p.minInt;
      } else if (p.minInt > 0) {
        // A '#' after a '0' in the integer part still asks for a digit.
        ++p.minInt;
      }
    } else if (c == '.' && !inFraction) {
      inFraction = true;
      seenDigit = true;
    } else if (c == ',' && !inFraction) {
      p.grouping = true;
    } else {
      (seenDigit ? p.suffix : p.prefix) += c;
    }
    ++i;
  }
  return p;
}

// Returns at least one section, possibly empty, so callers may read the first unchecked. A
// semicolon inside quotes does not split. The views point into format, which must outlive them.
std::vector<std::string_view> SplitSections(std::string_view format) {
  std::vector<std::string_view> sections;
  size_t start = 0;
  char quote = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      sections.push_back(format.substr(start, i - start));
      start = i + 1;
    }
  }
  sections.push_back(format.substr(start));
  return sections;
}

// Expects d already rounded to the pattern's maxDec, and writes no sign.
std::string ApplyPattern(const NumberPattern& p, const Decimal& d, const TFormatSettings& s) {
  std::string integer = IntegerDigits(d);
  if (static_cast<int>(integer.size()) < p.minInt)
    integer.insert(0, static_cast<size_t>(p.minInt) - integer.size(), '0');
  // Runs after the zero padding, so padded zeros are grouped as well: 12 under "0,000" becomes
  // "0012" and then "0,012". A separator of '\0' turns grouping off.
  if (p.grouping && s.ThousandSeparator != '\0' && integer.size() > 3) {
    std::string grouped;
    const size_t n = integer.size();
    for (size_t i = 0; i < n; ++i) {
      if (i > 0 && (n - i) % 3 == 0) grouped.push_back(s.ThousandSeparator);
      grouped.push_back(integer[i]);
    }
    integer = grouped;
  }
  std::string fraction = FractionDigits(d);
  // Trailing zeros were trimmed from the digits, so only the mandatory places are refilled; with
  // no fraction left the point is dropped too.
  if (static_cast<int>(fraction.size()) < p.minDec) fraction.resize(static_cast<size_t>(p.minDec), '0');
  std::string out = p.prefix + integer;
  if (!fraction.empty()) out += s.DecimalSeparator + fraction;
  return out + p.suffix;
}

// Turns a locale's date format ("%d/%m/%Y") into ours ("dd/mm/yyyy" and '/').
bool DateFormatFromLocale(const char* dFmt, std::string& format, char& separator) {
  std::string out;
  char sep = 0;
  for (const char* p = dFmt; *p != '\0'; ++p) {
    if (*p == '%') {
      ++p;
      switch (*p) {
        case 'd': out += "dd"; break;
        case 'e': out += "d"; break;
        case 'm': out += "mm"; break;
        case 'Y': out += "yyyy"; break;
        case 'y': out += "yy"; break;
        case 'F':
          out += "yyyy/mm/dd";
          if (sep != 0 && sep != '-') return false;
          sep = '-';
          break;
        case 'D':
          out += "mm/dd/yy";
          if (sep != 0 && sep != '/') return false;
          sep = '/';
          break;
        default: return false;
      }
    } else if (static_cast<unsigned char>(*p) < 0x80) {
      if (sep != 0 && sep != *p) return false;
      sep = *p;
      // Written as '/', which DateToStr replaces with the separator in the settings.
      out += '/';
    } else {
      return false;
    }
  }
  if (sep == 0 || out.empty()) return false;
  format = out;
  separator = sep;
  return true;
}

bool IsPlainCLocale(const std::string& name) {
  return name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

// A one-byte text of the locale, in the ANSI code page.
bool LocaleChar(locale_t loc, nl_item item, char& out) {
  const char* text = nl_langinfo_l(item, loc);
  if (text == nullptr) return false;
  const char* codeset = nl_langinfo_l(CODESET, loc);
  const bool utf8 = codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0);
  const std::string ansi = utf8 ? Utf8ToAnsi(text) : std::string(text);
  // A setting holds one char, so longer texts are refused. An empty text counts as success and
  // yields '\0', which for thousands means no grouping.
  if (ansi.size() > 1) return false;
  out = ansi.empty() ? '\0' : ansi[0];
  return true;
}

std::string EnvLocale(const char* category) {
  // The first variable that is set and not empty wins, the order POSIX gives for locale variables.
  for (const char* var : {"LC_ALL", category, "LANG"}) {
    const char* v = std::getenv(var);
    if (v != nullptr && *v != '\0') return v;
  }
  return {};
}

}  // namespace

// Numbers and dates are handled independently. A plain C locale, one that newlocale cannot open or
// one with unusable texts leaves that half of the settings at its defaults.
TFormatSettings FormatSettingsForLocale(const std::string& numericLocale, const std::string& timeLocale) {
  TFormatSettings s;
  if (!IsPlainCLocale(numericLocale)) {
    if (locale_t loc = newlocale(LC_NUMERIC_MASK, numericLocale.c_str(), nullptr)) {
      char decimal = 0, thousands = 0;
      // Both separators are taken over or neither, and never the same character for both, which
      // would make the numbers ambiguous.
      if (LocaleChar(loc, RADIXCHAR, decimal) && decimal != '\0' && LocaleChar(loc, THOUSEP, thousands) &&
          thousands != decimal) {
        s.DecimalSeparator = decimal;
        s.ThousandSeparator = thousands;
      }
      freelocale(loc);
    }
  }
  if (!IsPlainCLocale(timeLocale)) {
    if (locale_t loc = newlocale(LC_TIME_MASK, timeLocale.c_str(), nullptr)) {
      // The string belongs to loc, so it is converted before freelocale.
      const char* dFmt = nl_langinfo_l(D_FMT, loc);
      std::string format;
      char separator = 0;
      if (dFmt != nullptr && DateFormatFromLocale(dFmt, format, separator)) {
        s.ShortDateFormat = format;
        s.DateSeparator = separator;
      }
      freelocale(loc);
    }
  }
  return s;
}

TFormatSettings& FormatSettings() {
  // The environment is read once, on the first call; later changes to it have no effect. Callers
  // get a modifiable reference to the one shared object.
  static TFormatSettings settings = FormatSettingsForLocale(EnvLocale("LC_NUMERIC"), EnvLocale("LC_TIME"));
  return settings;
}

std::string IntToStr(int64_t value) { return std::to_string(value); }

std::string FloatToStr(long double value, const TFormatSettings& settings) {
  if (!std::isfinite(value)) return NonFinite(value);
  const Decimal d = ToDecimal(value);
  // Leaves before the sign is set, so negative zero also reads "0", and digits[0] below is sure to
  // exist.
  if (d.digits.empty()) return "0";
  std::string out = value < 0 ? "-" : "";
  const int exponent = d.pointPos - 1;
  // 0.00001 has exponent -5 and stays fixed, 0.0000012 becomes "1.2E-6". The exponent is taken
  // after rounding to 15 digits, so 999999999999999.9 becomes "1E15".
  if (exponent >= -5 && exponent < kGeneralDigits) {
    const std::string integer = IntegerDigits(d);
    out += integer.empty() ? "0" : integer;
    const std::string fraction = FractionDigits(d);
    if (!fraction.empty()) out += settings.DecimalSeparator + fraction;
    return out;
  }
  // Outside the fixed range: one digit, the fraction, 'E' and the exponent.
  out += d.digits[0];
  if (d.digits.size() > 1) out += settings.DecimalSeparator + d.digits.substr(1);
  return out + "E" + std::to_string(exponent);
}

std::string FormatFloat(std::string_view format, long double value, const TFormatSettings& settings) {
  if (!std::isfinite(value)) return NonFinite(value);
  const std::vector<std::string_view> sections = SplitSections(format);
  NumberPattern pattern = ParsePattern(sections[0]);
  bool sign = value < 0;
  // An empty negative section counts as missing: the first one is used, with a minus sign.
  if (sign && sections.size() > 1 && !sections[1].empty()) {
    // The negative section writes its own sign, if any.
    pattern = ParsePattern(sections[1]);
    sign = false;
  }
  // A section without digit places is plain text, and the value does not appear.
  if (!pattern.hasDigits) return pattern.prefix + pattern.suffix;
  Decimal d = ToDecimal(value);
  RoundDecimal(d, pattern.maxDec);
  // Zero is judged after rounding, so -0.004 under "0.00;(0.00);-" takes the third section and
  // gives "-".
  if (d.digits.empty()) {
    if (sections.size() > 2 && !sections[2].empty()) {
      const NumberPattern zero = ParsePattern(sections[2]);
      if (!zero.hasDigits) return zero.prefix + zero.suffix;
      return ApplyPattern(zero, d, settings);
    }
    // Nothing left after rounding: a plain zero, without a minus sign.
    pattern = ParsePattern(sections[0]);
    sign = false;
  }
  // Appended, not "-" + ...: GCC 12 reports a false overlap inside std::string's operator+.
  std::string text = sign ? "-" : "";
  text += ApplyPattern(pattern, d, settings);
  return text;
}

// Each run of one letter is a field: 2024-03-05 under "d/m/yy" with the separator '.' gives
// "5.3.24". Raises EConvertError, through DecodeDateTime, for a value out of range.
std::string DateToStr(TDateTime value, const TFormatSettings& settings) {
  const TDateTimeParts p = DecodeDateTime(value);
  const std::string& f = settings.ShortDateFormat;
  auto twoDigits = [](unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02u", v % 100);
    return std::string(buf);
  };
  std::string out;
  for (size_t i = 0; i < f.size();) {
    const char c = f[i];
    size_t run = 1;
    while (i + run < f.size() && f[i + run] == c) ++run;
    // Setting this bit lowers ASCII letters, so "DD/MM/YYYY" works like "dd/mm/yyyy".
    const char lower = static_cast<char>(c | 0x20);
    if (lower == 'd') {
      out += run == 1 ? std::to_string(p.Day) : twoDigits(p.Day);
    } else if (lower == 'm') {
      out += run == 1 ? std::to_string(p.Month) : twoDigits(p.Month);
    } else if (lower == 'y') {
      if (run <= 2) {
        out += twoDigits(p.Year);
      } else {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%04u", static_cast<unsigned>(p.Year));
        out += buf;
      }
    } else if (c == '/') {
      out.append(run, settings.DateSeparator);
    } else {
      out.append(run, c);
    }
    i += run;
  }
  return out;
}

}  // namespace kestravo::toolkit
