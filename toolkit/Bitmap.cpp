// TBitmap: pixel rows, palettes and conversions between pixel formats.

#include "toolkit/Graphics.h"

#include "toolkit/BitmapRows.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace kestravo::toolkit {

using detail::Dimensions;
using detail::PaletteCapacity;
using detail::ReadIndex;
using detail::StorageBits;
using detail::WriteIndex;

namespace {

// ---------------------------------------------------------------- pixel codecs

TRgb Expand555(uint16_t w) {
  // Widens five bits to eight by repeating the top three below them, so the range ends stay exact:
  // 0 gives 0, 16 gives 132 and 31 gives 255. A plain shift would stop at 248. Bit 15 of the word
  // is ignored.
  const auto five = [](unsigned v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); };
  return {five((w >> 10) & 31), five((w >> 5) & 31), five(w & 31)};
}

TRgb Expand565(uint16_t w) {
  const auto five = [](unsigned v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); };
  // Green has six bits here and repeats its top two: 32 gives 130 and 63 gives 255.
  const unsigned g = (w >> 5) & 63;
  return {five((w >> 11) & 31), static_cast<uint8_t>((g << 2) | (g >> 4)), five(w & 31)};
}

// Cuts off the low three bits without rounding. A channel that came from Expand555 returns to the
// same five bits: 132 >> 3 is 16 again. Bit 15 stays 0.
uint16_t Pack555(TRgb c) { return static_cast<uint16_t>(((c.Red >> 3) << 10) | ((c.Green >> 3) << 5) | (c.Blue >> 3)); }

uint16_t Pack565(TRgb c) { return static_cast<uint16_t>(((c.Red >> 3) << 11) | ((c.Green >> 2) << 5) | (c.Blue >> 3)); }

// Colour of a pixel of a direct-colour row.
TRgb ReadDirect(const uint8_t* row, int32_t x, TPixelFormat format) {
  // Pixel words lie low byte first, and the 24- and 32-bit formats store blue first. The default
  // case serves both 32-bit formats and ignores the fourth byte; callers must keep indexed formats
  // out, as they would be read as four bytes a pixel.
  switch (format) {
    case TPixelFormat::pf15bit: return Expand555(static_cast<uint16_t>(row[2 * x] | (row[2 * x + 1] << 8)));
    case TPixelFormat::pf16bit: return Expand565(static_cast<uint16_t>(row[2 * x] | (row[2 * x + 1] << 8)));
    case TPixelFormat::pf24bit: return {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
    default: return {row[4 * x + 2], row[4 * x + 1], row[4 * x]};
  }
}

void WriteDirect(uint8_t* row, int32_t x, TPixelFormat format, TRgb c) {
  switch (format) {
    case TPixelFormat::pf15bit:
    case TPixelFormat::pf16bit: {
      const uint16_t w = format == TPixelFormat::pf15bit ? Pack555(c) : Pack565(c);
      row[2 * x] = static_cast<uint8_t>(w & 0xFF);
      row[2 * x + 1] = static_cast<uint8_t>(w >> 8);
      break;
    }
    case TPixelFormat::pf24bit:
      row[3 * x] = c.Blue;
      row[3 * x + 1] = c.Green;
      row[3 * x + 2] = c.Red;
      break;
    default:
      row[4 * x] = c.Blue;
      row[4 * x + 1] = c.Green;
      row[4 * x + 2] = c.Red;
      // The fourth byte carries no colour and is set to 0, as FromRawRows does.
      row[4 * x + 3] = 0;
  }
}

// Nearest palette entry by squared distance, remembered per colour.
class TNearestColor {
 public:
  // Keeps a reference, so the palette must outlive this object and stay unchanged: answers already
  // remembered would not follow a change.
  explicit TNearestColor(const std::vector<TRgb>& palette) : palette_(palette) {}
  // On equal distances the lowest index wins, since only a strictly smaller distance replaces the
  // best. An empty palette gives 0, so callers must rule it out where that index would be wrong.
  uint8_t Find(TRgb c) {
    // One number for each colour, as 0xRRGGBB: (255, 209, 87) becomes 0xFFD157.
    const uint32_t key = (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue;
    const auto it = cache_.find(key);
    if (it != cache_.end()) return it->second;
    int best = 0;
    // Above the largest possible distance, 3 * 255 * 255 = 195075, so the first entry replaces it.
    int bestDistance = 1 << 30;
    for (size_t i = 0; i < palette_.size(); ++i) {
      const int dr = int{c.Red} - palette_[i].Red;
      const int dg = int{c.Green} - palette_[i].Green;
      const int db = int{c.Blue} - palette_[i].Blue;
      const int d = dr * dr + dg * dg + db * db;
      if (d < bestDistance) {
        bestDistance = d;
        best = static_cast<int>(i);
        if (d == 0) break;
      }
    }
    // The index fits a byte because palettes hold at most 256 entries.
    cache_.emplace(key, static_cast<uint8_t>(best));
    return static_cast<uint8_t>(best);
  }

 private:
  const std::vector<TRgb>& palette_;
  std::unordered_map<uint32_t, uint8_t> cache_;
};

void CheckDimensions(int64_t width, int64_t height, TPixelFormat format) {
  // The order matters: both sides are within kMaxDimension before the width is narrowed to 32 bits
  // and the byte count is formed in 64 bits. Zero passes, giving an empty bitmap.
  if (width < 0 || height < 0 || width > TBitmap::kMaxDimension || height > TBitmap::kMaxDimension ||
      int64_t{TBitmap::RowSizeFor(static_cast<int32_t>(width), format)} * height > TBitmap::kMaxBytes)
    throw EInvalidGraphicOperation("Dimensions d'image non valides : " + Dimensions(width, height));
}

}  // namespace

// ---------------------------------------------------------------- TBitmap

int BitsPerPixel(TPixelFormat format) {
  switch (format) {
    case TPixelFormat::pf1bit: return 1;
    case TPixelFormat::pf4bit: return 4;
    case TPixelFormat::pf8bit: return 8;
    // The colour bits only; a pixel takes 16 in its row. Row sizes and byte offsets must use
    // StorageBits instead.
    case TPixelFormat::pf15bit: return 15;
    case TPixelFormat::pf16bit: return 16;
    case TPixelFormat::pf24bit: return 24;
    case TPixelFormat::pf32bit:
    case TPixelFormat::pfDevice: return 32;
  }
  return 32;
}

bool IsIndexed(TPixelFormat format) {
  return format == TPixelFormat::pf1bit || format == TPixelFormat::pf4bit || format == TPixelFormat::pf8bit;
}

int32_t TBitmap::RowSizeFor(int32_t width, TPixelFormat format) {
  // Rows are padded to whole groups of four bytes: 5 pixels of 24 bits are 120 bits, so (120 + 31)
  // / 32 * 4 = 16 bytes. BMP files pad the same way, which lets rows be copied whole.
  const int64_t bits = int64_t{width} * StorageBits(format);
  return static_cast<int32_t>((bits + 31) / 32 * 4);
}

std::vector<TRgb> TBitmap::StandardPalette(TPixelFormat format) {
  switch (format) {
    case TPixelFormat::pf1bit: return {{0, 0, 0}, {255, 255, 255}};
    case TPixelFormat::pf4bit:
      return {{0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},  {0, 0, 128}, {128, 0, 128},
              {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},    {0, 255, 0}, {255, 255, 0},
              {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
    // A 6 x 6 x 6 colour cube, 216 entries, then 40 greys make up 256. In the cube, a colour sits
    // at 36 * r + 6 * g + b: (51, 102, 255) has steps 1, 2 and 5 and index 53.
    case TPixelFormat::pf8bit: {
      std::vector<TRgb> palette;
      palette.reserve(256);
      for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
          for (int b = 0; b < 6; ++b)
            palette.push_back(
                {static_cast<uint8_t>(r * 51), static_cast<uint8_t>(g * 51), static_cast<uint8_t>(b * 51)});
      for (int i = 0; i < 40; ++i) {
        // Greys run from 6 to 248, leaving out black and white, which the cube already has.
        const auto level = static_cast<uint8_t>((i + 1) * 255 / 41);
        palette.push_back({level, level, level});
      }
      return palette;
    }
    default: return {};
  }
}

TBitmap::TBitmap(int32_t width, int32_t height, TPixelFormat format) : format_(format) {
  // Checked before anything is allocated.
  CheckDimensions(width, height, format);
  width_ = width;
  height_ = height;
  palette_ = StandardPalette(format);
  // Zeroed pixels show as black: index 0 is black in each standard palette.
  pixels_.assign(static_cast<size_t>(RowSize()) * static_cast<size_t>(height), 0);
}

TBitmap TBitmap::FromRawRows(int32_t width, int32_t height, const uint8_t* data, std::ptrdiff_t bytesPerLine,
                             TRawLayout layout) {
  const bool four = layout == TRawLayout::rlRGBX32 || layout == TRawLayout::rlBGRX32;
  TBitmap bitmap(width, height, four ? TPixelFormat::pf32bit : TPixelFormat::pf24bit);
  if (bitmap.Empty()) return bitmap;
  if (data == nullptr) throw EInvalidGraphicOperation("Pixels absents");
  const int step = four ? 4 : 3;
  // Source rows may be longer than their pixels, but not shorter; this also refuses a negative
  // step between rows.
  if (bytesPerLine < static_cast<std::ptrdiff_t>(width) * step)
    throw EInvalidGraphicOperation("Longueur de ligne trop courte : " + std::to_string(bytesPerLine));
  const bool rgbOrder = layout == TRawLayout::rlRGB24 || layout == TRawLayout::rlRGBX32;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* src = data + bytesPerLine * y;
    uint8_t* dst = bitmap.ScanLine(y);
    for (int32_t x = 0; x < width; ++x, src += step, dst += step) {
      // Rows are stored blue first, so red and blue change places when the source has red first;
      // green stays in the middle.
      dst[0] = rgbOrder ? src[2] : src[0];
      dst[1] = src[1];
      dst[2] = rgbOrder ? src[0] : src[2];
      if (four) dst[3] = 0;
    }
  }
  return bitmap;
}

void TBitmap::SetSize(int32_t width, int32_t height) {
  if (width == width_ && height == height_) return;
  // Refused sizes throw before any member changes, so the bitmap stays as it was.
  CheckDimensions(width, height, format_);
  std::vector<uint8_t> pixels(static_cast<size_t>(RowSizeFor(width, format_)) * static_cast<size_t>(height), 0);
  const int32_t keepRows = std::min(height, height_);
  const int32_t keepWidth = std::min(width, width_);
  const int32_t newRow = RowSizeFor(width, format_);
  const int bits = StorageBits(format_);
  for (int32_t y = 0; y < keepRows; ++y) {
    const uint8_t* src = ScanLine(y);
    uint8_t* dst = pixels.data() + static_cast<size_t>(newRow) * y;
    if (bits >= 8) {
      // Copies only the kept pixels, not the old filler, so new columns remain 0.
      std::memcpy(dst, src, static_cast<size_t>(keepWidth) * (bits / 8));
    } else {
      // Below eight bits the last kept pixel may end inside a byte. Copying pixel by pixel keeps
      // the neighbouring old bits out of the new area.
      for (int32_t x = 0; x < keepWidth; ++x) WriteIndex(dst, x, bits, ReadIndex(src, x, bits));
    }
  }
  // Size and pixels change together, after the loop: ScanLine reads the old rows by the old size
  // until then.
  width_ = width;
  height_ = height;
  pixels_ = std::move(pixels);
}

uint8_t* TBitmap::ScanLine(int32_t row) {
  if (row < 0 || row >= height_)
    throw EInvalidGraphicOperation("Indice de ligne hors limites : " + std::to_string(row));
  // Row 0 is the top one. The pointer is good only until SetSize, SetPixelFormat or an assignment
  // replaces the pixels.
  return pixels_.data() + static_cast<size_t>(RowSize()) * static_cast<size_t>(row);
}

const uint8_t* TBitmap::ScanLine(int32_t row) const { return const_cast<TBitmap*>(this)->ScanLine(row); }

void TBitmap::SetPalette(std::vector<TRgb> palette) {
  if (!IsIndexed(format_)) throw EInvalidGraphicOperation("Une image sans palette ne peut pas recevoir de palette");
  // A shorter palette, even an empty one, is accepted, and the pixels are not checked against it:
  // Pixel answers indices beyond its end with a default colour.
  if (palette.size() > PaletteCapacity(format_))
    throw EInvalidGraphicOperation("Palette trop grande : " + std::to_string(palette.size()) + " couleurs pour " +
                                   std::to_string(BitsPerPixel(format_)) + " bits par pixel");
  palette_ = std::move(palette);
}

void TBitmap::CheckPixel(int32_t x, int32_t y) const {
  if (x < 0 || x >= width_ || y < 0 || y >= height_)
    throw EInvalidGraphicOperation("Pixel hors de l'image : " + std::to_string(x) + ", " + std::to_string(y));
}

TRgb TBitmap::Pixel(int32_t x, int32_t y) const {
  CheckPixel(x, y);
  const uint8_t* row = ScanLine(y);
  if (IsIndexed(format_)) {
    const uint8_t index = ReadIndex(row, x, BitsPerPixel(format_));
    return index < palette_.size() ? palette_[index] : TRgb{};
  }
  return ReadDirect(row, x, format_);
}

void TBitmap::SetPixel(int32_t x, int32_t y, TRgb color) {
  CheckPixel(x, y);
  if (IsIndexed(format_)) {
    if (palette_.empty()) throw EInvalidGraphicOperation("Palette vide");
    // The search and its memory live for this one call, so setting many pixels searches the
    // palette each time; SetPixelFormat shares one search across the whole picture.
    TNearestColor nearest(palette_);
    WriteIndex(ScanLine(y), x, BitsPerPixel(format_), nearest.Find(color));
  } else {
    WriteDirect(ScanLine(y), x, format_, color);
  }
}

uint8_t TBitmap::PixelIndex(int32_t x, int32_t y) const {
  CheckPixel(x, y);
  if (!IsIndexed(format_)) throw EInvalidGraphicOperation("Une image sans palette n'a pas d'indices de couleur");
  return ReadIndex(ScanLine(y), x, BitsPerPixel(format_));
}

void TBitmap::SetPixelIndex(int32_t x, int32_t y, uint8_t index) {
  CheckPixel(x, y);
  if (!IsIndexed(format_)) throw EInvalidGraphicOperation("Une image sans palette n'a pas d'indices de couleur");
  // The limit is what the format can hold, not the palette's length: with 16 colours in an 8-bit
  // image, index 200 is accepted.
  if (index >= PaletteCapacity(format_))
    throw EInvalidGraphicOperation("Indice de couleur trop grand : " + std::to_string(index));
  WriteIndex(ScanLine(y), x, BitsPerPixel(format_), index);
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == format_) return;
  CheckDimensions(width_, height_, format);
  // The two 32-bit formats share one layout, so only the label changes and the pixels stay in
  // place.
  const bool sameLayout = StorageBits(format) == 32 && StorageBits(format_) == 32;
  if (sameLayout) {
    format_ = format;
    return;
  }
  TBitmap target(width_, height_, format);
  const int srcBits = BitsPerPixel(format_);
  const int dstBits = BitsPerPixel(format);
  if (IsIndexed(format_) && IsIndexed(format)) {
    // Between indexed formats, indices and palette are carried over unchanged if each index fits.
    // From 8 to 4 bits, a single pixel with index 16 sends the whole picture to the colour search
    // below; widening fits in any case.
    bool fits = true;
    for (int32_t y = 0; y < height_ && fits; ++y) {
      const uint8_t* row = ScanLine(y);
      for (int32_t x = 0; x < width_ && fits; ++x) fits = ReadIndex(row, x, srcBits) < PaletteCapacity(format);
    }
    if (fits) {
      for (int32_t y = 0; y < height_; ++y) {
        const uint8_t* src = ScanLine(y);
        uint8_t* dst = target.ScanLine(y);
        for (int32_t x = 0; x < width_; ++x) WriteIndex(dst, x, dstBits, ReadIndex(src, x, srcBits));
      }
      std::vector<TRgb> palette = palette_;
      // Entries cut off here belong to indices that no pixel uses, as the check above found.
      if (palette.size() > PaletteCapacity(format)) palette.resize(PaletteCapacity(format));
      target.palette_ = std::move(palette);
      *this = std::move(target);
      return;
    }
  }
  if (IsIndexed(format)) {
    // The target still has its standard palette, so colours go to the nearest standard one. Pixel
    // resolves indexed and direct sources alike.
    TNearestColor nearest(target.palette_);
    for (int32_t y = 0; y < height_; ++y) {
      uint8_t* dst = target.ScanLine(y);
      for (int32_t x = 0; x < width_; ++x) WriteIndex(dst, x, dstBits, nearest.Find(Pixel(x, y)));
    }
  } else if (StorageBits(format_) == 32 && format == TPixelFormat::pf24bit) {
    // Blue, green, red kept, the fourth byte dropped: every sheet's chart and
    // banner go through here on their way to JPEG.
    for (int32_t y = 0; y < height_; ++y) {
      const uint8_t* src = ScanLine(y);
      uint8_t* dst = target.ScanLine(y);
      for (int32_t x = 0; x < width_; ++x, src += 4, dst += 3) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
      }
    }
  } else if (!IsIndexed(format_)) {
    for (int32_t y = 0; y < height_; ++y) {
      const uint8_t* src = ScanLine(y);
      uint8_t* dst = target.ScanLine(y);
      // Each pixel passes through eight bits a channel, so going from 16 to 15 bits loses only
      // green's lowest bit.
      for (int32_t x = 0; x < width_; ++x) WriteDirect(dst, x, format, ReadDirect(src, x, format_));
    }
  } else {
    for (int32_t y = 0; y < height_; ++y) {
      uint8_t* dst = target.ScanLine(y);
      for (int32_t x = 0; x < width_; ++x) WriteDirect(dst, x, format, Pixel(x, y));
    }
  }
  *this = std::move(target);
}

void TBitmap::Assign(const TGraphic& source) {
  // Assigning a bitmap to itself does nothing. Otherwise the format and palette held before are
  // replaced too, not just the pixels.
  if (&source == this) return;
  *this = std::move(*source.ToBitmap());
}

}  // namespace kestravo::toolkit
