#pragma once
// Advance widths of the codes 32 to 255 (WinAnsi) of the standard Type 1 fonts,
// in thousandths of the font size. Generated tables: pdf/PdfFontWidths.cpp.

#include <array>
#include <cstdint>

namespace kestravo::pdf {

using TStandardWidths = std::array<int32_t, 224>;

extern const TStandardWidths kCourierWidths;
extern const TStandardWidths kHelveticaWidths;
extern const TStandardWidths kHelveticaBoldWidths;
extern const TStandardWidths kTimesRomanWidths;
extern const TStandardWidths kTimesBoldWidths;
extern const TStandardWidths kTimesItalicWidths;
extern const TStandardWidths kTimesBoldItalicWidths;

}  // namespace kestravo::pdf
