#include "pdf/PdfCanvasAttribute.h"

#include "pdf/PdfDoc.h"

#include <array>
#include <cstring>
#include <memory>

namespace kestravo::pdf {

namespace {

// Comparisons written so that NaN fails every range check.
bool InRange(float value, float low, float high) { return value >= low && value <= high; }

}  // namespace

void TPdfCanvasAttribute::SetWordSpace(float AValue) {
  if (!(AValue >= 0)) throw EPdfInvalidValue("SetWordSpace --invalid word space");
  wordSpace_ = AValue;
}

void TPdfCanvasAttribute::SetCharSpace(float AValue) {
  if (!InRange(AValue, -30, 300)) throw EPdfInvalidValue("SetCharSpace --invalid char space");
  charSpace_ = AValue;
}

void TPdfCanvasAttribute::SetFontSize(float AValue) {
  if (!InRange(AValue, 0, 300)) throw EPdfInvalidValue("SetFontSize --invalid font size");
  fontSize_ = AValue;
}

void TPdfCanvasAttribute::SetHorizontalScaling(uint16_t AValue) {
  if (AValue < 10 || AValue > 300) throw EPdfInvalidValue("SetHorizontalScaling --invalid horizontal scaling");
  horizontalScaling_ = AValue;
}

void TPdfCanvasAttribute::SetLeading(float AValue) {
  if (!InRange(AValue, 0, 300)) throw EPdfInvalidValue("SetLeading --invalid leading");
  leading_ = AValue;
}

namespace {

// What a byte of that width adds in that state: every intermediate a 32-bit
// float, so that alignment matches the widths the layout components measured
// with the same state.
float ByteAdvance(float width, float fontSize, uint16_t scaling, float charSpace) {
  float t = width * fontSize / 1000.0f;
  if (scaling != 100) t = static_cast<float>(scaling) * t / 100.0f;
  // A character without width gets no character spacing.
  return t > 0 ? t + charSpace : 0;
}

uint32_t BitsOf(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// What each byte adds in a few text states, for every canvas of the thread:
// a sheet switches among a handful of fonts and sizes, and every document
// among the same ones. A state is known by the font's widths serial (which
// tells every widths content from every other), the scaling, the size and
// the character spacing.
struct TAdvanceCache {
  static constexpr size_t kSlots = 16;
  struct TTable {
    float Advance[256];
  };
  // Per slot: the serial and the scaling; the size and character spacing
  // bits. A serial of 0 marks an empty slot.
  std::array<uint64_t, kSlots> FontKeys{};
  std::array<uint64_t, kSlots> SpacingKeys{};
  size_t Next = 0;
  std::unique_ptr<std::array<TTable, kSlots>> Tables;
};

}  // namespace

const float* TPdfCanvasAttribute::ByteAdvances(const uint16_t* AWidths) const {
  thread_local TAdvanceCache cache;
  // Serials stay below 2^48.
  const uint64_t fontKey = font_->WidthsSerial() << 16 | horizontalScaling_;
  const uint64_t spacingKey = uint64_t{BitsOf(fontSize_)} << 32 | BitsOf(charSpace_);
  for (size_t i = 0; i < TAdvanceCache::kSlots; ++i)
    if (cache.FontKeys[i] == fontKey && cache.SpacingKeys[i] == spacingKey) return (*cache.Tables)[i].Advance;
  if (!cache.Tables)
    cache.Tables = std::make_unique_for_overwrite<std::array<TAdvanceCache::TTable, TAdvanceCache::kSlots>>();
  const size_t i = cache.Next;
  cache.Next = (i + 1) % TAdvanceCache::kSlots;
  float* advance = (*cache.Tables)[i].Advance;
  for (size_t b = 0; b < 256; ++b)
    advance[b] = ByteAdvance(static_cast<float>(AWidths[b]), fontSize_, horizontalScaling_, charSpace_);
  cache.FontKeys[i] = fontKey;
  cache.SpacingKeys[i] = spacingKey;
  return advance;
}

float TPdfCanvasAttribute::TextWidth(std::string_view AText) const {
  float sum = 0;
  const size_t length = AText.size();
  const auto* bytes = reinterpret_cast<const uint8_t*>(AText.data());
  // The standard fonts' widths come from their table: what each byte adds is
  // computed once per text state, the sum keeps its order.
  if (const uint16_t* widths = font_ ? font_->ByteWidths() : nullptr) {
    const float* advance = ByteAdvances(widths);
    if (wordSpace_ > 0) {
      for (size_t i = 0; i < length; ++i) {
        float t = advance[bytes[i]];
        if (bytes[i] == ' ' && i + 1 != length) t = t + wordSpace_;
        sum = sum + t;
      }
    } else {
      for (size_t i = 0; i < length; ++i) sum = sum + advance[bytes[i]];
    }
    return sum - charSpace_;
  }
  for (size_t i = 0; i < length; ++i) {
    const float width = font_ ? static_cast<float>(font_->GetCharWidth(AText, static_cast<int32_t>(i + 1))) : 0.0f;
    float t = ByteAdvance(width, fontSize_, horizontalScaling_, charSpace_);
    if (bytes[i] == ' ' && wordSpace_ > 0 && i + 1 != length) t = t + wordSpace_;
    sum = sum + t;
  }
  return sum - charSpace_;
}

}  // namespace kestravo::pdf
