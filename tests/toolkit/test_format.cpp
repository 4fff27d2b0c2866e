/*
 * Pins down how integers, floating-point numbers and dates become text. The float tests run tables
 * of values through FloatToStr or FormatFloat twice, once with comma settings and once with dot
 * settings, so each row shows the same digits with different separators. Settings are mostly
 * passed in explicitly. One date test instead edits the shared FormatSettings() object and must
 * put it back, because DateToStr without settings reads it.
 */
#include "toolkit/DateTime.h"
#include "toolkit/Format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace kestravo::toolkit;

namespace {

TFormatSettings Comma() {
  TFormatSettings s;
  s.DecimalSeparator = ',';
  s.ThousandSeparator = ' ';
  return s;
}

TFormatSettings Dot() {
  TFormatSettings s;
  s.DecimalSeparator = '.';
  s.ThousandSeparator = ',';
  return s;
}

}  // namespace

TEST(Format, IntToStrWritesDecimal) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(9), "9");
  EXPECT_EQ(IntToStr(-42), "-42");
  EXPECT_EQ(IntToStr(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
}

TEST(Format, FloatToStrUsesTheGeneralFormat) {
  struct Row {
    long double value;
    const char* comma;
    const char* dot;
  };
  // The rows sit on both sides of the switch to an exponent: 123456789012345 fills the 15 digits
  // and stays plain, while 1e15 would need 16 and becomes 1E15. At the small end 0.00001 stays
  // plain and 1.5e-7 does not. Negative zero loses its sign.
  const Row rows[] = {
      {0, "0", "0"},
      {1.3, "1,3", "1.3"},
      {2.2, "2,2", "2.2"},
      {3.2, "3,2", "3.2"},
      {4.0, "4", "4"},
      {6.7, "6,7", "6.7"},
      {9.8, "9,8", "9.8"},
      {9.6, "9,6", "9.6"},
      {15.2, "15,2", "15.2"},
      {-0.0, "0", "0"},
      {-1.5, "-1,5", "-1.5"},
      {0.1 + 0.2, "0,3", "0.3"},  // 15 significant digits hide the binary error
      {1.0 / 3.0, "0,333333333333333", "0.333333333333333"},
      {123456789012345.0, "123456789012345", "123456789012345"},
      {1234567.0, "1234567", "1234567"},
      {0.00001, "0,00001", "0.00001"},
      {1.5e-7, "1,5E-7", "1.5E-7"},
      {1e15, "1E15", "1E15"},
      {9.99999999999999999e14, "1E15", "1E15"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.comma);
    EXPECT_EQ(FloatToStr(r.value, Comma()), r.comma);
    EXPECT_EQ(FloatToStr(r.value, Dot()), r.dot);
  }
  EXPECT_EQ(FloatToStr(std::nanl(""), Comma()), "NAN");
  EXPECT_EQ(FloatToStr(-std::numeric_limits<long double>::infinity(), Comma()), "-INF");
}

TEST(Format, FormatFloatGroupsAndKeepsAtMostTwoDecimals) {
  struct Row {
    long double value;
    const char* comma;
    const char* dot;
  };
  // Rounding comes before grouping and before unused decimals are dropped: 999.999 rounds to
  // 1000.00, which gains a separator and loses its decimals. For the same reason -0.004 becomes a
  // zero without a sign.
  const Row rows[] = {
      {0, "0", "0"},
      {1, "1", "1"},
      {9, "9", "9"},
      {1.3, "1,3", "1.3"},
      {15.2, "15,2", "15.2"},
      {1234.5, "1 234,5", "1,234.5"},
      {0.5, "0,5", "0.5"},
      {1.005, "1,01", "1.01"},  // rounds the decimal value, not its binary neighbour
      {999.999, "1 000", "1,000"},
      {0.004, "0", "0"},
      {-0.004, "0", "0"},
      {-1234567.891, "-1 234 567,89", "-1,234,567.89"},
      {100, "100", "100"},
      {1e6, "1 000 000", "1,000,000"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.comma);
    EXPECT_EQ(FormatFloat("#,##0.##", r.value, Comma()), r.comma);
    EXPECT_EQ(FormatFloat("#,##0.##", r.value, Dot()), r.dot);
  }
}

TEST(Format, FormatFloatHonoursOtherPatternsOfTheFamily) {
  const TFormatSettings s = Comma();
  EXPECT_EQ(FormatFloat("0.00", 1.3, s), "1,30");
  EXPECT_EQ(FormatFloat("000", 7, s), "007");
  EXPECT_EQ(FormatFloat("#.##", 0.25, s), ",25");
  // Halves round away from zero; rounding to even would give 2.
  EXPECT_EQ(FormatFloat("0", 2.5, s), "3");
  // The percent sign is plain text here: 12.34 is not multiplied by 100.
  EXPECT_EQ(FormatFloat("0.# %", 12.34, s), "12,3 %");
  // Sections are for positive, negative and zero values. The negative section supplies its own
  // marks, so the minus sign goes: 2.25 rounds to 2,3 inside the parentheses.
  EXPECT_EQ(FormatFloat("0.0;(0.0);\"nul\"", -2.25, s), "(2,3)");
  EXPECT_EQ(FormatFloat("0.0;(0.0);\"nul\"", 0, s), "nul");
  TFormatSettings noGrouping = s;
  noGrouping.ThousandSeparator = '\0';
  EXPECT_EQ(FormatFloat("#,##0", 12345, noGrouping), "12345");
}

TEST(Format, DateToStrUsesTheShortFormatAndTheDateSeparator) {
  const TDateTime day = EncodeDateTime(2026, 3, 5, 17, 45);
  struct Row {
    const char* format;
    char separator;
    const char* text;
  };
  // A slash in the format stands for DateSeparator, so one format gives three texts. The 17:45 in
  // the value must not show.
  const Row rows[] = {
      {"dd/mm/yyyy", '/', "05/03/2026"}, {"dd/mm/yyyy", ' ', "05 03 2026"}, {"dd/mm/yyyy", '.', "05.03.2026"},
      {"d/m/yy", '/', "5/3/26"},         {"yyyy/mm/dd", '-', "2026-03-05"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    TFormatSettings s;
    s.ShortDateFormat = r.format;
    s.DateSeparator = r.separator;
    EXPECT_EQ(DateToStr(day, s), r.text);
  }
}

TEST(Format, TheApplicationDateSeparatorChangesAtRunTimeAndStays) {
  TFormatSettings& settings = FormatSettings();
  const TFormatSettings saved = settings;
  settings.ShortDateFormat = "dd/mm/yyyy";
  settings.DateSeparator = '/';
  const TDateTime day = EncodeDateTime(2026, 12, 20);
  EXPECT_EQ(DateToStr(day), "20/12/2026");
  // Set through a fresh call, to show that it returns the same object DateToStr reads.
  FormatSettings().DateSeparator = ' ';
  EXPECT_EQ(DateToStr(day), "20 12 2026");
  EXPECT_EQ(DateToStr(day + 1), "21 12 2026");
  settings = saved;
}

TEST(Format, PlainOrUnknownLocalesGiveTheFrenchDefaults) {
  for (const char* name : {"C", "POSIX", "C.UTF-8", "", "xx_NOWHERE.bogus"}) {
    SCOPED_TRACE(name);
    const TFormatSettings s = FormatSettingsForLocale(name, name);
    EXPECT_EQ(s.DecimalSeparator, ',');
    EXPECT_EQ(s.ThousandSeparator, ' ');
    EXPECT_EQ(s.DateSeparator, '/');
    EXPECT_EQ(s.ShortDateFormat, "dd/mm/yyyy");
  }
}
