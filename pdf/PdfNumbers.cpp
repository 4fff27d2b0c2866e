#include "pdf/PdfNumbers.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace kestravo::pdf {

std::string FormatGeneral(long double x) {
  if (!std::isfinite(x) || x == 0) return "0";
  // Digits and exponent from %Le; the locale's decimal point is skipped, so
  // the result never depends on it.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.14Le", x);
  std::string digits;
  bool negative = false;
  int exponent = 0;
  for (const char* p = buffer; *p != '\0'; ++p) {
    if (*p == '-' && digits.empty()) {
      negative = true;
    } else if (*p >= '0' && *p <= '9') {
      digits += *p;
    } else if (*p == 'e' || *p == 'E') {
      exponent = std::atoi(p + 1);
      break;
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  if (digits == "0") return "0";
  // digits = d1 d2 ... dn meaning d1.d2...dn x 10^exponent.
  std::string out;
  if (negative) out += '-';
  const int n = static_cast<int>(digits.size());
  if (exponent < 0) {
    out += "0.";
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out += digits;
  } else if (exponent + 1 >= n) {
    out += digits;
    out.append(static_cast<size_t>(exponent + 1 - n), '0');
  } else {
    out.append(digits, 0, static_cast<size_t>(exponent + 1));
    out += '.';
    out.append(digits, static_cast<size_t>(exponent + 1), std::string::npos);
  }
  return out;
}

namespace {

// The text of n / 100 (n being value x 100 + 0.5, truncated). Up to 15
// digits, n / 100 is exactly what 15 significant digits of the extended
// quotient show (its error is some 10^-19 of it): the digits of n with the
// point before the last two, trailing zeros dropped, at a fraction of the
// cost of the general form. Beyond (10^13 points and more, never on a page)
// the general form rounds: it does it.
size_t FormatHundredths(char* buffer, int64_t n) {
  constexpr int64_t kExact = 999'999'999'999'999;
  if (n > kExact || n < -kExact) {
    const std::string text = FormatGeneral(static_cast<long double>(n) / 100.0L);
    std::memcpy(buffer, text.data(), text.size());
    return text.size();
  }
  char* p = buffer;
  if (n < 0) *p++ = '-';
  const auto magnitude = static_cast<uint64_t>(n < 0 ? -n : n);
  const uint64_t whole = magnitude / 100;
  // The two digits of every number below 100.
  static constexpr auto kPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
      pairs[static_cast<size_t>(2 * i)] = static_cast<char>('0' + i / 10);
      pairs[static_cast<size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
  }();
  const auto putPair = [&](unsigned v) {
    std::memcpy(p, &kPairs[2 * v], 2);
    p += 2;
  };
  if (whole < 10000) {
    // Page coordinates and sizes: at most four digits, written directly.
    const auto w = static_cast<unsigned>(whole);
    if (w >= 100) {
      const unsigned high = w / 100;
      if (high >= 10)
        putPair(high);
      else
        *p++ = static_cast<char>('0' + high);
      putPair(w % 100);
    } else if (w >= 10) {
      putPair(w);
    } else {
      *p++ = static_cast<char>('0' + w);
    }
  } else {
    p = std::to_chars(p, buffer + kRealTextSize, whole).ptr;
  }
  const auto cents = static_cast<unsigned>(magnitude % 100);
  if (cents != 0) {
    *p++ = '.';
    *p++ = kPairs[2 * cents];
    if (kPairs[2 * cents + 1] != '0') *p++ = kPairs[2 * cents + 1];
  }
  return static_cast<size_t>(p - buffer);
}

}  // namespace

size_t FormatRealTo(char* buffer, long double x) {
  const long double scaled = x * 100.0L + 0.5L;
  if (std::isnan(scaled)) {
    buffer[0] = '0';
    return 1;
  }
  constexpr long double kMax = static_cast<long double>(std::numeric_limits<int64_t>::max());
  constexpr long double kMin = static_cast<long double>(std::numeric_limits<int64_t>::min());
  int64_t n;
  if (scaled >= kMax)
    n = std::numeric_limits<int64_t>::max();
  else if (scaled <= kMin)
    n = std::numeric_limits<int64_t>::min();
  else
    n = static_cast<int64_t>(scaled);  // truncates toward zero
  return FormatHundredths(buffer, n);
}

size_t FormatRealTo(char* buffer, float x) {
  // A float has 24 significant bits, 100 needs 7: below 2^40 in magnitude,
  // x * 100 + 0.5 is exact in a double as in extended precision, so both
  // truncate the same exact value. Anything else takes the extended path.
  const double scaled = static_cast<double>(x) * 100.0 + 0.5;
  if (!(scaled > -1099511627776.0 && scaled < 1099511627776.0))
    return FormatRealTo(buffer, static_cast<long double>(x));
  return FormatHundredths(buffer, static_cast<int64_t>(scaled));
}

std::string FormatReal(long double x) {
  char buffer[kRealTextSize];
  return std::string(buffer, FormatRealTo(buffer, x));
}

}  // namespace kestravo::pdf
