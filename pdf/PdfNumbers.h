#pragma once
// The text of numbers in a file: operands (hundredths, as the canvas writes
// them) and real values (15 significant digits).

#include <cstddef>
#include <string>

namespace kestravo::pdf {

// Operand text: x * 100 + 0.5 truncated toward zero, divided by 100, at most
// 15 significant digits, no exponent, a period whatever the locale.
// Not-a-number gives "0"; values beyond the 64-bit range are clamped.
std::string FormatReal(long double x);
// Room for any text of FormatReal.
constexpr size_t kRealTextSize = 32;
// FormatReal's text written at buffer (kRealTextSize bytes); returns its length.
size_t FormatRealTo(char* buffer, long double x);
// The same for a float (most operands): the same text, reached without
// extended arithmetic where that is exact.
size_t FormatRealTo(char* buffer, float x);
// General decimal form of TPdfReal: 15 significant digits, fixed notation,
// no trailing zeros, a period as separator.
std::string FormatGeneral(long double x);

}  // namespace kestravo::pdf
