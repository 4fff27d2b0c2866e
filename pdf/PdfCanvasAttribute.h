#pragma once
// The text state of a canvas and the width of a text measured in it.

#include <cstdint>
#include <string_view>

namespace kestravo::pdf {

class TPdfFont;

// The text state of a canvas. The font is borrowed from the document.
class TPdfCanvasAttribute {
 public:
  float WordSpace() const { return wordSpace_; }
  float CharSpace() const { return charSpace_; }
  float FontSize() const { return fontSize_; }
  float Leading() const { return leading_; }
  uint16_t HorizontalScaling() const { return horizontalScaling_; }
  TPdfFont* Font() const { return font_; }

  // Each setter raises EPdfInvalidValue and keeps the old value when the
  // argument is out of range (NaN is always out of range).
  void SetWordSpace(float AValue);             // 0 or more
  void SetCharSpace(float AValue);             // -30 to 300
  void SetFontSize(float AValue);              // 0 to 300
  void SetHorizontalScaling(uint16_t AValue);  // 10 to 300
  void SetLeading(float AValue);               // 0 to 300
  void SetFont(TPdfFont* AFont) { font_ = AFont; }

  // Width of AText in points; 0 (minus the character spacing) without a font.
  float TextWidth(std::string_view AText) const;

 private:
  // What each byte adds to a width (word spacing aside) in this state, from
  // the font's widths table.
  const float* ByteAdvances(const uint16_t* AWidths) const;

  float wordSpace_ = 0;
  float charSpace_ = 0;
  float fontSize_ = 0;
  TPdfFont* font_ = nullptr;
  float leading_ = 0;
  uint16_t horizontalScaling_ = 0;
};

}  // namespace kestravo::pdf
