#pragma once
// Pixel rows of bitmaps as the bitmap and its BMP file format share them.
// Only for the toolkit's own picture code.

#include "toolkit/Graphics.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestravo::toolkit::detail {

// Palette indices of 1-, 4- and 8-bit rows, the leftmost pixel in the high bits.
inline uint8_t ReadIndex(const uint8_t* row, int32_t x, int bits) {
  switch (bits) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    default: return row[x];
  }
}

inline void WriteIndex(uint8_t* row, int32_t x, int bits, uint8_t index) {
  switch (bits) {
    case 1: {
      const uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
      row[x >> 3] = static_cast<uint8_t>((index & 1) ? (row[x >> 3] | mask) : (row[x >> 3] & ~mask));
      break;
    }
    case 4:
      if (x & 1)
        row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0xF0) | (index & 0x0F));
      else
        row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0x0F) | (index << 4));
      break;
    default: row[x] = index;
  }
}

// Bits a pixel takes in its row: a 15-bit pixel fills 16.
inline int StorageBits(TPixelFormat format) { return format == TPixelFormat::pf15bit ? 16 : BitsPerPixel(format); }

// Entries an indexed format can address; 0 for direct colour.
inline size_t PaletteCapacity(TPixelFormat format) { return IsIndexed(format) ? size_t{1} << BitsPerPixel(format) : 0; }

// "width x height", for messages.
inline std::string Dimensions(int64_t width, int64_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace kestravo::toolkit::detail
