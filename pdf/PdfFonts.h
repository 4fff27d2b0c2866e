#pragma once
// The standard Type 1 fonts (Courier, Helvetica and Times, four styles each),
// written without font programs and measured from constant width tables.

#include "pdf/PdfDoc.h"
#include "pdf/PdfFontWidths.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestravo::pdf {

// A font whose dictionary carries its widths as the internal element "Widths".
class TPdfType1Font : public TPdfFont {
 public:
  // Loads FirstChar, LastChar and the width table from the dictionary.
  void SetDictionary(TPdfDictionary* ADictionary) override;
  // Width of the byte at the 1-based position APos; 0 outside the text.
  // Final, so that ByteWidths always agrees with it.
  int32_t GetCharWidth(std::string_view AText, int32_t APos) const final;
  const uint16_t* ByteWidths() const override;

  uint8_t FirstChar() const { return firstChar_; }
  uint8_t LastChar() const { return lastChar_; }
  const std::array<uint16_t, 256>& Widths() const { return widths_; }

 protected:
  // Builds and registers the font dictionary naming ABaseFont, then loads it.
  TPdfType1Font(TPdfXref& AXref, const std::string& AName, const char* ABaseFont, const TStandardWidths& AWidths);

 private:
  uint8_t firstChar_ = 0;
  uint8_t lastChar_ = 0;
  std::array<uint16_t, 256> widths_{};
};

#define KESTRAVO_STANDARD_FONT(ClassName)                 \
  class ClassName : public TPdfType1Font {                \
   public:                                                \
    ClassName(TPdfXref& AXref, const std::string& AName); \
  };

KESTRAVO_STANDARD_FONT(TPdfFixedWidth)
KESTRAVO_STANDARD_FONT(TPdfFixedWidthBold)
KESTRAVO_STANDARD_FONT(TPdfFixedWidthItalic)
KESTRAVO_STANDARD_FONT(TPdfFixedWidthBoldItalic)
KESTRAVO_STANDARD_FONT(TPdfArial)
KESTRAVO_STANDARD_FONT(TPdfArialBold)
KESTRAVO_STANDARD_FONT(TPdfArialItalic)
KESTRAVO_STANDARD_FONT(TPdfArialBoldItalic)
KESTRAVO_STANDARD_FONT(TPdfTimesRoman)
KESTRAVO_STANDARD_FONT(TPdfTimesBold)
KESTRAVO_STANDARD_FONT(TPdfTimesItalic)
KESTRAVO_STANDARD_FONT(TPdfTimesBoldItalic)

#undef KESTRAVO_STANDARD_FONT

// Registers the twelve font names ("Arial", "Times-Bold", "FixedWidth", ...)
// for the lifetime of the object: one in main(), one in each test program.
// Registrations nest: the names stay until the last one alive is destroyed.
class TStandardFontsRegistration {
 public:
  TStandardFontsRegistration();
  ~TStandardFontsRegistration();
  TStandardFontsRegistration(const TStandardFontsRegistration&) = delete;
  TStandardFontsRegistration& operator=(const TStandardFontsRegistration&) = delete;
};

}  // namespace kestravo::pdf
