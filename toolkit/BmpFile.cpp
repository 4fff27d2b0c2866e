// TBitmap's file format: reading and writing BMP files.

#include "toolkit/Graphics.h"

#include "toolkit/BitmapRows.h"

#include <algorithm>
#include <cstring>

namespace kestravo::toolkit {

using detail::Dimensions;
using detail::PaletteCapacity;
using detail::StorageBits;
using detail::WriteIndex;

namespace {

// Values of the header's compression field that the reader accepts; the writer uses only the first
// and the last.
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitfields = 3;

// Joins the bytes by hand, low byte first, so neither the machine's byte order nor alignment
// matters. Callers check that the bytes exist.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
// Writes the low 16 bits only, low byte first; Put32 builds on it, so 0x12345678 becomes 78 56 34
// 12.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

[[noreturn]] void BadBmp(const std::string& reason) { throw EInvalidGraphic("Fichier BMP non valide : " + reason); }

// Reads the stream from its position to its end.
std::vector<uint8_t> ReadRest(TStream& stream) {
  // A stream already at its end gives no bytes, which the loader then refuses as too short. The
  // stream is left at its end, even if other data followed the picture.
  const int64_t start = stream.Position();
  const int64_t size = stream.Size();
  std::vector<uint8_t> bytes;
  if (size > start) {
    bytes.resize(static_cast<size_t>(size - start));
    stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  }
  return bytes;
}

}  // namespace

void TBitmap::LoadFromStream(TStream& stream) {
  const std::vector<uint8_t> file = ReadRest(stream);
  const size_t size = file.size();
  // 14 bytes of file header and the smallest info header, 12 bytes: with 26 present, the
  // signature, data offset and header size can be read.
  if (size < 14 + 12) BadBmp("fichier trop court (" + std::to_string(size) + " octets)");
  if (file[0] != 'B' || file[1] != 'M') BadBmp("signature \"BM\" absente");
  const uint32_t dataOffset = Le32(&file[10]);
  const uint32_t headerSize = Le32(&file[14]);
  const bool core = headerSize == 12;
  if (!core && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124)
    BadBmp("en-t\xEAte de " + std::to_string(headerSize) + " octets non pris en charge");
  if (size < 14 + size_t{headerSize}) BadBmp("en-t\xEAte tronqu\xE9");
  const uint8_t* h = &file[14];

  // Wider than the file's fields, so a height of -2147483648 can be negated without overflow
  // before the range check.
  int64_t width = 0;
  int64_t height = 0;
  uint32_t planes = 0;
  uint32_t bitCount = 0;
  uint32_t compression = kBiRgb;
  uint32_t colorsUsed = 0;
  uint32_t imageSize = 0;
  if (core) {
    width = Le16(h + 4);
    height = Le16(h + 6);
    planes = Le16(h + 8);
    bitCount = Le16(h + 10);
  } else {
    width = static_cast<int32_t>(Le32(h + 4));
    // Signed on purpose: a negative height means that the rows run from the top down.
    height = static_cast<int32_t>(Le32(h + 8));
    planes = Le16(h + 12);
    bitCount = Le16(h + 14);
    compression = Le32(h + 16);
    imageSize = Le32(h + 20);
    colorsUsed = Le32(h + 32);
  }
  if (planes != 1) BadBmp("nombre de plans " + std::to_string(planes) + " au lieu de 1");
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
    BadBmp(std::to_string(bitCount) + " bits par pixel non pris en charge");
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension)
    BadBmp("dimensions " + Dimensions(width, height) + " non valides");
  const bool rle = compression == kBiRle8 || compression == kBiRle4;
  if (compression == kBiRle8 && bitCount != 8)
    BadBmp("compression RLE8 avec " + std::to_string(bitCount) + " bits par pixel");
  if (compression == kBiRle4 && bitCount != 4)
    BadBmp("compression RLE4 avec " + std::to_string(bitCount) + " bits par pixel");
  if (rle && topDown) BadBmp("compression RLE avec une hauteur n\xE9gative");
  if (!rle && compression != kBiRgb && compression != kBiBitfields)
    BadBmp("compression " + std::to_string(compression) + " non prise en charge");
  if (compression == kBiBitfields && bitCount != 16 && bitCount != 32)
    BadBmp("champs de bits avec " + std::to_string(bitCount) + " bits par pixel");
  if (topDown && core) BadBmp("hauteur n\xE9gative");

  TPixelFormat format;
  switch (bitCount) {
    case 1: format = TPixelFormat::pf1bit; break;
    case 4: format = TPixelFormat::pf4bit; break;
    case 8: format = TPixelFormat::pf8bit; break;
    // 16 bits without masks mean 5-5-5; only the masks below can turn this into 5-6-5.
    case 16: format = TPixelFormat::pf15bit; break;
    case 24: format = TPixelFormat::pf24bit; break;
    default: format = TPixelFormat::pf32bit;
  }

  size_t afterHeader = 14 + size_t{headerSize};
  if (compression == kBiBitfields) {
    // Masks follow a plain info header; longer headers hold them at the same place.
    if (headerSize == 40) {
      if (size < afterHeader + 12) BadBmp("masques de couleurs tronqu\xE9s");
      afterHeader += 12;
    }
    // Offset 54 in both cases: right after a 40-byte header, or inside a longer one. The shortest
    // of those, 52 bytes, ends at 66, just behind the third mask, so the header check above covers
    // it.
    const uint32_t red = Le32(&file[14 + 40]);
    const uint32_t green = Le32(&file[14 + 44]);
    const uint32_t blue = Le32(&file[14 + 48]);
    if (bitCount == 16 && red == 0x7C00 && green == 0x03E0 && blue == 0x001F)
      format = TPixelFormat::pf15bit;
    else if (bitCount == 16 && red == 0xF800 && green == 0x07E0 && blue == 0x001F)
      format = TPixelFormat::pf16bit;
    else if (bitCount == 32 && red == 0xFF0000 && green == 0xFF00 && blue == 0xFF)
      format = TPixelFormat::pf32bit;
    else
      BadBmp("masques de couleurs non pris en charge");
  }

  std::vector<TRgb> palette;
  const size_t entrySize = core ? 3 : 4;
  size_t paletteCount = 0;
  if (IsIndexed(format)) {
    // A count of 0 stands for a full palette, for example 256 entries at 8 bits.
    paletteCount = colorsUsed != 0 ? colorsUsed : PaletteCapacity(format);
    if (paletteCount > PaletteCapacity(format))
      BadBmp("palette de " + std::to_string(colorsUsed) + " couleurs pour " + std::to_string(bitCount) + " bits");
  } else {
    // An optional palette for optimised display: skipped.
    if (colorsUsed > 256) BadBmp("palette de " + std::to_string(colorsUsed) + " couleurs");
    paletteCount = colorsUsed;
  }
  const size_t paletteEnd = afterHeader + paletteCount * entrySize;
  if (paletteEnd > size)
    BadBmp(
        "palette tronqu\xE9"
        "e");
  if (IsIndexed(format)) {
    palette.reserve(paletteCount);
    for (size_t i = 0; i < paletteCount; ++i) {
      const uint8_t* e = &file[afterHeader + i * entrySize];
      // File entries are blue, green, red; the fourth byte, where there is one, is ignored.
      palette.push_back({e[2], e[1], e[0]});
    }
  }

  if (dataOffset < paletteEnd)
    BadBmp(
        "les pixels commencent dans l'en-t\xEAte (d\xE9"
        "calage " +
        std::to_string(dataOffset) + ")");
  const int64_t rowSize = RowSizeFor(static_cast<int32_t>(width), format);
  // For plain rows the size is computed and the header's own figure is not used. Run-length data
  // has no fixed size, so there the header must state it.
  const int64_t dataSize = rle ? int64_t{imageSize} : rowSize * height;
  if (rle && imageSize == 0)
    BadBmp(
        "taille des donn\xE9"
        "es RLE absente");
  // Refused here, before allocation, so that it is reported as a bad file; the constructor would
  // throw EInvalidGraphicOperation.
  if (rowSize * height > kMaxBytes) BadBmp("image trop grande");
  if (int64_t{dataOffset} + dataSize > static_cast<int64_t>(size))
    BadBmp(
        "donn\xE9"
        "es tronqu\xE9"
        "es : " +
        std::to_string(dataSize) + " octets annonc\xE9s, " +
        std::to_string(static_cast<int64_t>(size) - std::min<int64_t>(dataOffset, size)) + " pr\xE9sents");

  // The picture is built aside and moved in at the end, so a failure on the way leaves this bitmap
  // unchanged.
  TBitmap result(static_cast<int32_t>(width), static_cast<int32_t>(height), format);
  result.palette_ = std::move(palette);
  if (rle) {
    DecodeRle(result, &file[dataOffset], static_cast<size_t>(dataSize), compression == kBiRle8);
  } else {
    for (int64_t y = 0; y < height; ++y) {
      // Files store the bottom row first unless the height was negative: with 3 rows, the top row
      // comes from file row 2.
      const int64_t fileRow = topDown ? y : height - 1 - y;
      std::memcpy(result.ScanLine(static_cast<int32_t>(y)), &file[dataOffset + static_cast<size_t>(fileRow * rowSize)],
                  static_cast<size_t>(rowSize));
    }
  }
  *this = std::move(result);
}

// Run-length coded 8- or 4-bit rows, bottom row first. Pixels the data skips
// keep index 0; a run or a move outside the (padded) picture is refused.
void TBitmap::DecodeRle(TBitmap& bitmap, const uint8_t* data, size_t size, bool rle8) {
  const int bits = rle8 ? 8 : 4;
  int64_t x = 0;
  int64_t y = 0;  // from the bottom
  // Encoders also code the filler at the end of each row: runs may reach the
  // padded row length, and what lies beyond the width is dropped.
  const int64_t paddedWidth = int64_t{bitmap.RowSize()} * 8 / bits;
  const auto put = [&](uint8_t index) {
    if (x >= paddedWidth || y >= bitmap.height_)
      BadBmp(
          "donn\xE9"
          "es RLE hors de l'image");
    if (x < bitmap.width_)
      WriteIndex(bitmap.ScanLine(static_cast<int32_t>(bitmap.height_ - 1 - y)), static_cast<int32_t>(x), bits, index);
    // Moves on even when the pixel was dropped, so the position keeps step with the data.
    ++x;
  };
  size_t p = 0;
  // Data that ends without an end code is accepted, and so is a single byte left over; the
  // remaining pixels keep index 0.
  while (p + 2 <= size) {
    const uint8_t count = data[p];
    const uint8_t code = data[p + 1];
    p += 2;
    if (count > 0) {
      // At 4 bits the byte holds two indices used in turn: a count of 5 with 0x12 gives 1, 2, 1,
      // 2, 1.
      for (int i = 0; i < count; ++i) put(rle8 ? code : static_cast<uint8_t>((i & 1) ? code & 15 : code >> 4));
    } else if (code == 0) {
      // End of a row. This may step past the top row; only a pixel written there is refused.
      x = 0;
      ++y;
    } else if (code == 1) {
      return;
    } else if (code == 2) {
      if (p + 2 > size)
        BadBmp(
            "donn\xE9"
            "es RLE tronqu\xE9"
            "es");
      // A move to the right and up by the next two bytes. Landing exactly on the width or height
      // passes, as nothing is written yet.
      x += data[p];
      y += data[p + 1];
      p += 2;
      if (x > bitmap.width_ || y > bitmap.height_)
        BadBmp(
            "donn\xE9"
            "es RLE hors de l'image");
    } else {
      // The code is a number of pixels given one by one, at least 3. At 4 bits two share a byte,
      // so 5 pixels take 3 bytes.
      const size_t bytes = rle8 ? code : (code + 1u) / 2;
      if (p + bytes > size)
        BadBmp(
            "donn\xE9"
            "es RLE tronqu\xE9"
            "es");
      for (int i = 0; i < code; ++i)
        put(rle8 ? data[p + i] : static_cast<uint8_t>((i & 1) ? data[p + i / 2] & 15 : data[p + i / 2] >> 4));
      // Such blocks fill an even number of bytes: 3 bytes move on by 4. If the filler of the last
      // block is absent, the loop simply ends.
      p += (bytes + 1) & ~size_t{1};
    }
  }
}

void TBitmap::SaveToStream(TStream& stream) const {
  if (Empty()) throw EInvalidGraphicOperation("Impossible d'enregistrer une image vide");
  // 5-6-5 needs its masks in the file, because 16 bits without them are read as 5-5-5.
  const bool bitfields = format_ == TPixelFormat::pf16bit;
  // An empty palette is written out in full, since a count of 0 would be read as a full one: 256
  // entries at 8 bits.
  const size_t paletteCount = IsIndexed(format_) ? (palette_.empty() ? PaletteCapacity(format_) : palette_.size()) : 0;
  const uint32_t infoSize = 40 + (bitfields ? 12 : 0);
  // An 8-bit picture with 256 colours starts its pixels at 14 + 40 + 1024 = 1078, and a 5-6-5 one
  // at 66.
  const uint32_t dataOffset = static_cast<uint32_t>(14 + infoSize + paletteCount * 4);
  const uint32_t dataSize = static_cast<uint32_t>(pixels_.size());

  std::vector<uint8_t> out;
  out.reserve(dataOffset + dataSize);
  out.push_back('B');
  out.push_back('M');
  Put32(out, dataOffset + dataSize);
  Put32(out, 0);
  Put32(out, dataOffset);
  // Stays 40 even with masks: they follow the header and are not part of it, as the loader
  // expects.
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(width_));
  // A positive height announces the bottom row first, matching the order in which the rows are
  // written below.
  Put32(out, static_cast<uint32_t>(height_));
  Put16(out, 1);
  // StorageBits turns 15 into 16, the only one of the two that the loader accepts.
  Put16(out, static_cast<uint32_t>(StorageBits(format_)));
  Put32(out, bitfields ? kBiBitfields : kBiRgb);
  Put32(out, dataSize);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, static_cast<uint32_t>(paletteCount));
  Put32(out, 0);
  if (bitfields) {
    Put32(out, 0xF800);
    Put32(out, 0x07E0);
    Put32(out, 0x001F);
  }
  for (size_t i = 0; i < paletteCount; ++i) {
    // An empty palette shows black everywhere; write it as such.
    const TRgb c = i < palette_.size() ? palette_[i] : TRgb{};
    out.push_back(c.Blue);
    out.push_back(c.Green);
    out.push_back(c.Red);
    out.push_back(0);
  }
  for (int32_t y = height_ - 1; y >= 0; --y) {
    const uint8_t* row = ScanLine(y);
    // The rows already have the file's padding, so they go out whole, filler included.
    out.insert(out.end(), row, row + RowSize());
  }
  // The stream is touched only here, once the whole file stands in memory.
  stream.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
}

}  // namespace kestravo::toolkit
