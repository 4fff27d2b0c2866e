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
TFormatSettings FormatSettingsForLocale(const std::string& numericLocale, const std::string& timeLocale);

std::string IntToStr(int64_t value);

// General format: at most 15 significant digits, no trailing zeros, the
// settings' decimal separator. Fixed notation from 0.00001 up to below 1E15,
// beyond that one digit and an exponent ("1,5E-7", "1E15"); "NAN", "INF".
std::string FloatToStr(long double value, const TFormatSettings& settings = FormatSettings());

// Number formats of the "#,##0.##" family: '0' a required digit, '#' an optional
// one, ',' thousands grouping, '.' the decimal point; separators from settings.
// Quoted or other characters before and after the digits are copied; up to
// three sections "positive;negative;zero". The value is rounded half away from
// zero on its 15-digit decimal form (1.005 gives "1,01"); a value that rounds
// to zero has no minus sign.
std::string FormatFloat(std::string_view format, long double value, const TFormatSettings& settings = FormatSettings());

// The date part in ShortDateFormat ("d", "dd", "m", "mm", "yy", "yyyy"; '/'
// the settings' date separator, other characters copied). Raises
// EConvertError for a value outside the years 1 to 9999.
std::string DateToStr(TDateTime value, const TFormatSettings& settings = FormatSettings());

}  // namespace kestravo::toolkit
