#pragma once
// Date-time as days since 1899-12-30 00:00 in local time; the fraction is the
// time of day.

#include <cstdint>
#include <functional>

namespace kestravo::toolkit {

using TDateTime = double;

struct TDateTimeParts {
  uint16_t Year = 1899, Month = 12, Day = 30;
  uint16_t Hour = 0, Minute = 0, Second = 0, MilliSecond = 0;
};

// Raises EConvertError for an impossible date or time.
TDateTime EncodeDateTime(uint16_t year, uint16_t month, uint16_t day, uint16_t hour = 0, uint16_t minute = 0,
                         uint16_t second = 0, uint16_t milliSecond = 0);
// Rounds to the millisecond; raises EConvertError outside the years 1 to 9999.
TDateTimeParts DecodeDateTime(TDateTime value);

// The days of a month (1 to 12) of a year, leap years counted.
unsigned DaysInMonth(unsigned year, unsigned month);

// The current local date and time (the clock, unless a test replaced it).
TDateTime Now();
// Today at midnight.
TDateTime Date();

// Tests replace the clock; an empty function restores the system clock.
void SetClockForTesting(std::function<TDateTime()> clock);

}  // namespace kestravo::toolkit
