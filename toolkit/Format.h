#pragma once
// Formatting of numbers and dates with the application's format settings.
// Results are byte strings in the ANSI code page.

#include "toolkit/DateTime.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kestravo::toolkit {

struct TFormatSettings {
  char DecimalSeparator = ',';
  char ThousandSeparator = ' ';
  char DateSeparator = '/';
  // Day, month and year letters as in "dd/mm/yyyy"; '/' stands for DateSeparator.
  std::string ShortDateFormat = "dd/mm/yyyy";
};

// The application's settings. Start-up fills them from the user's locale; the
// date separator may be changed at run time and then stays changed.
TFormatSettings& FormatSettings();

// Settings of the named locales (numbers from the first, dates from the second),
// read without changing the process locale. "C", "POSIX" and names the system
// does not know give the French defaults above.
TFormatSettings FormatSettingsForLocale(const std::string& numericLocale,
                                        const std::string& timeLocale);

std::string IntToStr(int64_t value);

// General format: at most 15 significant digits, fixed notation in the ranges
// used, no trailing zeros, the settings' decimal separator.
std::string FloatToStr(long double value, const TFormatSettings& settings = FormatSettings());

// Number formats of the "#,##0.##" family: '0' a required digit, '#' an optional
// one, ',' thousands grouping, '.' the decimal point; separators from settings.
std::string FormatFloat(std::string_view format, long double value,
                        const TFormatSettings& settings = FormatSettings());

// The date part in ShortDateFormat with the settings' date separator.
std::string DateToStr(TDateTime value, const TFormatSettings& settings = FormatSettings());

}  // namespace kestravo::toolkit
