// Operand numbers are written with integer arithmetic; the text must be the
// very text the straightforward formatting (printf digits edited as text)
// gives, which this test keeps as its oracle.

#include "pdf/PdfNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

using kestravo::pdf::FormatReal;
using kestravo::pdf::FormatRealTo;
using kestravo::pdf::kRealTextSize;

// The oracle: 15 significant digits from %Le, written out in fixed notation
// (fixed buffers rather than strings, so that millions of cases stay quick
// under the sanitizers).
struct OracleText {
  char text[64];
  size_t length = 0;
  void Add(char c) { text[length++] = c; }
  void Add(const char* s, size_t n) {
    std::memcpy(text + length, s, n);
    length += n;
  }
  std::string_view View() const { return {text, length}; }
};

OracleText OracleGeneral(long double x) {
  OracleText out;
  if (!std::isfinite(x) || x == 0) {
    out.Add('0');
    return out;
  }
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.14Le", x);
  char digits[32];
  int n = 0;
  bool negative = false;
  int exponent = 0;
  for (const char* p = buffer; *p != '\0'; ++p) {
    if (*p == '-' && n == 0) {
      negative = true;
    } else if (*p >= '0' && *p <= '9') {
      digits[n++] = *p;
    } else if (*p == 'e' || *p == 'E') {
      exponent = std::atoi(p + 1);
      break;
    }
  }
  while (n > 1 && digits[n - 1] == '0') --n;
  if (n == 1 && digits[0] == '0') {
    out.Add('0');
    return out;
  }
  if (negative) out.Add('-');
  if (exponent < 0) {
    out.Add("0.", 2);
    for (int i = 0; i < -exponent - 1; ++i) out.Add('0');
    out.Add(digits, static_cast<size_t>(n));
  } else if (exponent + 1 >= n) {
    out.Add(digits, static_cast<size_t>(n));
    for (int i = 0; i < exponent + 1 - n; ++i) out.Add('0');
  } else {
    out.Add(digits, static_cast<size_t>(exponent + 1));
    out.Add('.');
    out.Add(digits + exponent + 1, static_cast<size_t>(n - exponent - 1));
  }
  return out;
}

OracleText OracleReal(long double x) {
  long double scaled = x * 100.0L + 0.5L;
  if (std::isnan(scaled)) return OracleGeneral(0);
  constexpr long double kMax = static_cast<long double>(std::numeric_limits<int64_t>::max());
  constexpr long double kMin = static_cast<long double>(std::numeric_limits<int64_t>::min());
  int64_t n;
  if (scaled >= kMax)
    n = std::numeric_limits<int64_t>::max();
  else if (scaled <= kMin)
    n = std::numeric_limits<int64_t>::min();
  else
    n = static_cast<int64_t>(scaled);
  return OracleGeneral(static_cast<long double>(n) / 100.0L);
}

// Compares both entry points with the oracle; keeps the first few differences.
class Comparison {
 public:
  // FormatReal (the string form) is compared as well when asked.
  void Check(long double x, bool alsoString = false) {
    ++checked_;
    const OracleText oracle = OracleReal(x);
    const std::string_view expected = oracle.View();
    char buffer[kRealTextSize];
    const std::string_view direct(buffer, FormatRealTo(buffer, x));
    if (direct == expected && (!alsoString || FormatReal(x) == expected)) return;
    if (++differences_ <= 10) {
      const std::string text = FormatReal(x);
      std::ostringstream line;
      line.precision(21);
      line << x << ": expected \"" << expected << "\", FormatRealTo \"" << direct << "\", FormatReal \"" << text
           << "\"\n";
      report_ += line.str();
    }
  }
  // Floats have a path of their own: both are compared.
  void CheckFloat(float x) {
    Check(static_cast<long double>(x));
    ++checked_;
    const OracleText oracle = OracleReal(x);
    char buffer[kRealTextSize];
    const std::string_view direct(buffer, FormatRealTo(buffer, x));
    if (direct == oracle.View()) return;
    if (++differences_ <= 10) {
      std::ostringstream line;
      line.precision(12);
      line << x << "f: expected \"" << oracle.View() << "\", FormatRealTo(float) \"" << direct << "\"\n";
      report_ += line.str();
    }
  }
  void CheckDouble(double x) { Check(static_cast<long double>(x)); }
  // The value and its nearest neighbours of its own type.
  template <class T>
  void CheckAround(T x) {
    for (const T y : {x, std::nextafter(x, std::numeric_limits<T>::infinity()),
                      std::nextafter(x, -std::numeric_limits<T>::infinity())}) {
      if constexpr (std::is_same_v<T, float>)
        CheckFloat(y);
      else
        Check(static_cast<long double>(y));
    }
  }

  int64_t Differences() const { return differences_; }
  int64_t Checked() const { return checked_; }
  const std::string& Report() const { return report_; }

 private:
  int64_t checked_ = 0;
  int64_t differences_ = 0;
  std::string report_;
};

TEST(FormatRealDifferential, EdgeCasesMatchTheStraightforwardFormatting) {
  Comparison c;
  constexpr long double kInf = std::numeric_limits<long double>::infinity();
  const long double edges[] = {
      0.0L, -0.0L, 0.005L, -0.005L, 0.004999L, -0.004999L, 0.015L, -0.015L, 0.125L, -0.125L, 1.25L, -1.25L, 2.675L,
      static_cast<long double>(2.675f), static_cast<long double>(2.675), 1.0L / 3, -1.0L / 3,
      static_cast<long double>(1.0f / 3), -40.0L, -39.995L, 40.0L, 0.85L * 10, static_cast<long double>(0.85f * 10),
      99.995L, -99.995L,
      // where the exact path ends and the general form takes over
      9999999999999.99L, 9999999999999.995L, 10000000000000.0L, -9999999999999.99L, -9999999999999.995L,
      -10000000000000.0L,
      // where the float path hands over to extended precision (2^40 / 100)
      10995116277.76L, -10995116277.76L, 10995116277.755L, -10995116277.765L,
      // the 64-bit clamp and the largest values of each type
      92233720368547758.07L, -92233720368547758.08L, 1e17L, -1e17L,
      static_cast<long double>(std::numeric_limits<float>::max()),
      static_cast<long double>(-std::numeric_limits<float>::max()),
      static_cast<long double>(std::numeric_limits<double>::max()),
      static_cast<long double>(-std::numeric_limits<double>::max()), std::numeric_limits<long double>::max(),
      -std::numeric_limits<long double>::max(), static_cast<long double>(std::numeric_limits<float>::denorm_min()),
      -static_cast<long double>(std::numeric_limits<double>::denorm_min()), std::numeric_limits<long double>::min(),
      kInf, -kInf, std::numeric_limits<long double>::quiet_NaN(), -std::numeric_limits<long double>::quiet_NaN(),
      std::numeric_limits<long double>::signaling_NaN()};
  for (const long double x : edges) {
    c.Check(x, true);
    c.CheckAround(x);
    c.CheckAround(static_cast<double>(x));
    c.CheckAround(static_cast<float>(x));
  }
  // Every colour byte over 255, as the colour operators compute it.
  for (int i = 0; i < 256; ++i) c.Check(static_cast<long double>(i) / 255.0L);
  // The halves of every hundredth up to 1000 and their neighbours.
  for (int k = -100000; k <= 100000; k += 13) {
    const long double half = (static_cast<long double>(k) + 0.5L) / 100.0L;
    c.CheckAround(static_cast<float>(half));
    c.CheckAround(static_cast<double>(half));
    c.CheckAround(half);
  }
  EXPECT_EQ(c.Differences(), 0) << c.Report();
}

// Each boundary of each path, with its text worked out by hand from the rule
// (value x 100 + 0.5 in extended precision, or in double for a float below
// 2^40 hundredths, truncated toward zero), in exact rational arithmetic.
// Decimal halves that are not binary ones fall to the side their stored value
// and its rounded product lie on: 9999.995 is stored above the half in all
// three types; 10000.005 below it, yet its extended product rounds up to the
// half, which a double's product does not reach.
TEST(FormatRealEdges, EachBoundaryOfEachPathGivesTheTextWorkedOutByHand) {
  struct TLong {
    long double Value;
    const char* Text;
  };
  const TLong longs[] = {
      {0.0L, "0"},
      {-0.0L, "0"},
      {-0.004L, "0"},
      {0.005L, "0.01"},
      {-0.005L, "0"},
      {0.125L, "0.13"},
      {-0.125L, "-0.12"},
      {0.5L, "0.5"},
      {0.995L, "1"},
      {-0.995L, "-0.99"},
      {1.125L, "1.13"},
      {-1.125L, "-1.12"},
      {-1.25L, "-1.24"},
      {-1.234L, "-1.22"},
      {12.346L, "12.35"},
      // one digit before the point, two, three, four
      {9.875L, "9.88"},
      {9.995L, "10"},
      {99.875L, "99.88"},
      {99.995L, "100"},
      {999.875L, "999.88"},
      {999.995L, "1000"},
      {-40.0L, "-39.99"},
      // the end of the four-digit path
      {9999.875L, "9999.88"},
      {-9999.875L, "-9999.87"},
      {9999.985L, "9999.99"},
      {9999.99L, "9999.99"},
      {9999.995L, "10000"},
      {-9999.995L, "-9999.99"},
      {10000.0L, "10000"},
      {-10000.0L, "-9999.99"},
      {10000.005L, "10000.01"},
      {-10000.005L, "-10000"},
      {10000.01L, "10000.01"},
      {10000.125L, "10000.13"},
      {-10000.125L, "-10000.12"},
      // the end of the exact path (15 digits) and the general form past it
      {9999999999999.0L, "9999999999999"},
      {9999999999999.99L, "9999999999999.99"},
      {9999999999999.995L, "10000000000000"},
      {-9999999999999.995L, "-9999999999999.99"},
      {10000000000000.0L, "10000000000000"},
      {10000000000001.0L, "10000000000001"},
      {-9999999999999.0L, "-9999999999998.99"},
      {-10000000000000.0L, "-9999999999999.99"},
      {-10000000000001.0L, "-10000000000001"},
  };
  for (const TLong& row : longs) {
    char buffer[kRealTextSize];
    EXPECT_EQ(std::string_view(buffer, FormatRealTo(buffer, row.Value)), row.Text) << static_cast<double>(row.Value);
    EXPECT_EQ(FormatReal(row.Value), row.Text) << static_cast<double>(row.Value);
  }
  // Doubles reach the extended path with their own stored value.
  const std::pair<double, const char*> doubles[] = {
      {9.995, "9.99"},
      {0.995, "0.99"},
      {-0.995, "-0.98"},
      {9999.995, "10000"},
      {10000.005, "10000"},
      {-10000.005, "-9999.99"},
      {9999999999999.995, "9999999999999.99"},
      {-9999999999999.995, "-9999999999999.98"},
      {1e13 - 1, "9999999999999"},
      {1e13, "10000000000000"},
      {1e13 + 1, "10000000000001"},
  };
  for (const auto& [value, text] : doubles) EXPECT_EQ(FormatReal(value), text) << value;
  // Floats take a path of their own below 2^40 hundredths.
  const std::pair<float, const char*> floats[] = {
      {0.0f, "0"},
      {-0.0f, "0"},
      {0.005f, "0"},
      {0.125f, "0.13"},
      {-0.125f, "-0.12"},
      {9.995f, "9.99"},
      {999.995f, "999.99"},
      {9999.875f, "9999.88"},
      {-9999.875f, "-9999.87"},
      {9999.995f, "10000"},
      {10000.0f, "10000"},
      {10000.005f, "10000"},
      {-10000.005f, "-9999.99"},
      {10000.125f, "10000.13"},
      {-10000.125f, "-10000.12"},
  };
  for (const auto& [value, text] : floats) {
    char buffer[kRealTextSize];
    EXPECT_EQ(std::string_view(buffer, FormatRealTo(buffer, value)), text) << value;
  }
}

// Any sign and mantissa with a binary exponent from -10 to 45: hundredths
// to past the end of the exact path (10^13 is about 2^43).
template <class T, class Bits>
T WithExponentInRange(Bits bits, int mantissaBits, int bias) {
  const Bits mantissa = bits & ((Bits{1} << mantissaBits) - 1);
  const Bits sign = (bits >> (sizeof(Bits) * 8 - 1)) << (sizeof(Bits) * 8 - 1);
  const auto exponent = static_cast<Bits>(bias - 10 + static_cast<int>((bits >> mantissaBits) % 56));
  const Bits pattern = sign | (exponent << mantissaBits) | mantissa;
  T value;
  std::memcpy(&value, &pattern, sizeof value);
  return value;
}

// One share of the random cases, with its own generator.
void CheckRandomShare(Comparison& c, uint64_t seed, int count) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<float> pageFloat(-3000.0f, 3000.0f);
  std::uniform_real_distribution<double> pageDouble(-3000.0, 3000.0);
  for (int i = 0; i < count; ++i) {
    const uint64_t bits = random();
    c.CheckFloat(WithExponentInRange<float>(static_cast<uint32_t>(bits), 23, 127));
    c.CheckDouble(WithExponentInRange<double>(bits, 52, 1023));
    c.CheckFloat(pageFloat(random));
    c.CheckDouble(pageDouble(random));
    // Now and then any bit pattern at all (tiny, huge, infinite, not a number).
    if (i % 16 == 0) {
      float f;
      double d;
      const auto low = static_cast<uint32_t>(bits >> 7);
      std::memcpy(&f, &low, sizeof f);
      const uint64_t other = random();
      std::memcpy(&d, &other, sizeof d);
      c.CheckFloat(f);
      c.CheckDouble(d);
    }
  }
}

TEST(FormatRealDifferential, RandomFloatsAndDoublesMatchTheStraightforwardFormatting) {
  // Two million cases in four threads keep the sanitized run to seconds.
  constexpr int kShares = 4;
  constexpr int kEach = 80000;
  std::vector<Comparison> results(kShares);
  std::vector<std::thread> workers;
  for (int i = 0; i < kShares; ++i)
    workers.emplace_back(CheckRandomShare, std::ref(results[static_cast<size_t>(i)]), 20261221u + i, kEach);
  for (std::thread& worker : workers) worker.join();
  for (const Comparison& c : results) {
    EXPECT_EQ(c.Checked(), 6 * kEach + 3 * ((kEach + 15) / 16));
    EXPECT_EQ(c.Differences(), 0) << c.Report();
  }
}

}  // namespace
