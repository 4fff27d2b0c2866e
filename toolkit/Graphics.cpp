#include "toolkit/Graphics.h"

#include "toolkit/CodePage.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <random>
#include <unistd.h>
#include <unordered_map>

namespace kestravo::toolkit {

namespace {

// ---------------------------------------------------------------- pixel codecs

TRgb Expand555(uint16_t w) {
  const auto five = [](unsigned v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); };
  return {five((w >> 10) & 31), five((w >> 5) & 31), five(w & 31)};
}

TRgb Expand565(uint16_t w) {
  const auto five = [](unsigned v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); };
  const unsigned g = (w >> 5) & 63;
  return {five((w >> 11) & 31), static_cast<uint8_t>((g << 2) | (g >> 4)), five(w & 31)};
}

uint16_t Pack555(TRgb c) {
  return static_cast<uint16_t>(((c.Red >> 3) << 10) | ((c.Green >> 3) << 5) | (c.Blue >> 3));
}

uint16_t Pack565(TRgb c) {
  return static_cast<uint16_t>(((c.Red >> 3) << 11) | ((c.Green >> 2) << 5) | (c.Blue >> 3));
}

uint8_t ReadIndex(const uint8_t* row, int32_t x, int bits) {
  switch (bits) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    default: return row[x];
  }
}

void WriteIndex(uint8_t* row, int32_t x, int bits, uint8_t index) {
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

// Colour of a pixel of a direct-colour row.
TRgb ReadDirect(const uint8_t* row, int32_t x, TPixelFormat format) {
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
      row[4 * x + 3] = 0;
  }
}

// Nearest palette entry by squared distance, remembered per colour.
class TNearestColor {
 public:
  explicit TNearestColor(const std::vector<TRgb>& palette) : palette_(palette) {}
  uint8_t Find(TRgb c) {
    const uint32_t key = (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue;
    const auto it = cache_.find(key);
    if (it != cache_.end()) return it->second;
    int best = 0;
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
    cache_.emplace(key, static_cast<uint8_t>(best));
    return static_cast<uint8_t>(best);
  }

 private:
  const std::vector<TRgb>& palette_;
  std::unordered_map<uint32_t, uint8_t> cache_;
};

std::string Dimensions(int64_t width, int64_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

void CheckDimensions(int64_t width, int64_t height, TPixelFormat format) {
  if (width < 0 || height < 0 || width > TBitmap::kMaxDimension || height > TBitmap::kMaxDimension ||
      int64_t{TBitmap::RowSizeFor(static_cast<int32_t>(width), format)} * height > TBitmap::kMaxBytes)
    throw EInvalidGraphicOperation("Dimensions d'image non valides : " + Dimensions(width, height));
}

// ---------------------------------------------------------------- BMP layout

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitfields = 3;

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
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

// ---------------------------------------------------------------- TGraphic

void TGraphic::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, TFileMode::fmOpenRead);
  LoadFromStream(file);
}

void TGraphic::SaveToFile(const std::string& fileName) const {
  TMemoryStream bytes;
  SaveToStream(bytes);
  // The user knows the file by its own name, not by the temporary one.
  const std::string createError = "Impossible de cr\xE9" "er le fichier " + fileName;
  // A new temporary file beside the target (never one that is there already),
  // renamed over it once complete. Names are ANSI bytes; the system's are UTF-8.
  std::random_device seed;
  std::string temp;
  std::string systemTemp;
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < 100; ++tries) {
    temp = fileName + ".tmp" + std::to_string(seed() % 1000000);
    systemTemp = AnsiToUtf8(temp);
    fd = ::open(systemTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST && errno != EINTR) break;
  }
  if (fd < 0) throw EFCreateError(createError);
  ::close(fd);
  try {
    TFileStream file(temp, TFileMode::fmOpenWrite);
    file.WriteBuffer(bytes.Memory().data(), bytes.Size());
    file.Flush();
    file.Close();
    if (std::rename(systemTemp.c_str(), AnsiToUtf8(fileName).c_str()) != 0) throw EFCreateError(createError);
  } catch (...) {
    std::remove(systemTemp.c_str());
    throw;
  }
}

// ---------------------------------------------------------------- TBitmap

int BitsPerPixel(TPixelFormat format) {
  switch (format) {
    case TPixelFormat::pf1bit: return 1;
    case TPixelFormat::pf4bit: return 4;
    case TPixelFormat::pf8bit: return 8;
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

namespace {
int StorageBits(TPixelFormat format) {
  return format == TPixelFormat::pf15bit ? 16 : BitsPerPixel(format);
}
size_t PaletteCapacity(TPixelFormat format) { return IsIndexed(format) ? size_t{1} << BitsPerPixel(format) : 0; }
}  // namespace

int32_t TBitmap::RowSizeFor(int32_t width, TPixelFormat format) {
  const int64_t bits = int64_t{width} * StorageBits(format);
  return static_cast<int32_t>((bits + 31) / 32 * 4);
}

std::vector<TRgb> TBitmap::StandardPalette(TPixelFormat format) {
  switch (format) {
    case TPixelFormat::pf1bit: return {{0, 0, 0}, {255, 255, 255}};
    case TPixelFormat::pf4bit:
      return {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
              {0, 128, 128},   {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
              {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    case TPixelFormat::pf8bit: {
      std::vector<TRgb> palette;
      palette.reserve(256);
      for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
          for (int b = 0; b < 6; ++b)
            palette.push_back({static_cast<uint8_t>(r * 51), static_cast<uint8_t>(g * 51), static_cast<uint8_t>(b * 51)});
      for (int i = 0; i < 40; ++i) {
        const auto level = static_cast<uint8_t>((i + 1) * 255 / 41);
        palette.push_back({level, level, level});
      }
      return palette;
    }
    default: return {};
  }
}

TBitmap::TBitmap(int32_t width, int32_t height, TPixelFormat format) : format_(format) {
  CheckDimensions(width, height, format);
  width_ = width;
  height_ = height;
  palette_ = StandardPalette(format);
  pixels_.assign(static_cast<size_t>(RowSize()) * static_cast<size_t>(height), 0);
}

TBitmap TBitmap::FromRawRows(int32_t width, int32_t height, const uint8_t* data, std::ptrdiff_t bytesPerLine,
                             TRawLayout layout) {
  const bool four = layout == TRawLayout::rlRGBX32 || layout == TRawLayout::rlBGRX32;
  TBitmap bitmap(width, height, four ? TPixelFormat::pf32bit : TPixelFormat::pf24bit);
  if (bitmap.Empty()) return bitmap;
  if (data == nullptr) throw EInvalidGraphicOperation("Pixels absents");
  const int step = four ? 4 : 3;
  if (bytesPerLine < static_cast<std::ptrdiff_t>(width) * step)
    throw EInvalidGraphicOperation("Longueur de ligne trop courte : " + std::to_string(bytesPerLine));
  const bool rgbOrder = layout == TRawLayout::rlRGB24 || layout == TRawLayout::rlRGBX32;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* src = data + bytesPerLine * y;
    uint8_t* dst = bitmap.ScanLine(y);
    for (int32_t x = 0; x < width; ++x, src += step, dst += step) {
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
      std::memcpy(dst, src, static_cast<size_t>(keepWidth) * (bits / 8));
    } else {
      for (int32_t x = 0; x < keepWidth; ++x) WriteIndex(dst, x, bits, ReadIndex(src, x, bits));
    }
  }
  width_ = width;
  height_ = height;
  pixels_ = std::move(pixels);
}

uint8_t* TBitmap::ScanLine(int32_t row) {
  if (row < 0 || row >= height_) throw EInvalidGraphicOperation("Indice de ligne hors limites : " + std::to_string(row));
  return pixels_.data() + static_cast<size_t>(RowSize()) * static_cast<size_t>(row);
}

const uint8_t* TBitmap::ScanLine(int32_t row) const { return const_cast<TBitmap*>(this)->ScanLine(row); }

void TBitmap::SetPalette(std::vector<TRgb> palette) {
  if (!IsIndexed(format_)) throw EInvalidGraphicOperation("Une image sans palette ne peut pas recevoir de palette");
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
  if (index >= PaletteCapacity(format_))
    throw EInvalidGraphicOperation("Indice de couleur trop grand : " + std::to_string(index));
  WriteIndex(ScanLine(y), x, BitsPerPixel(format_), index);
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == format_) return;
  CheckDimensions(width_, height_, format);
  const bool sameLayout = StorageBits(format) == 32 && StorageBits(format_) == 32;
  if (sameLayout) {
    format_ = format;
    return;
  }
  TBitmap target(width_, height_, format);
  const int srcBits = BitsPerPixel(format_);
  const int dstBits = BitsPerPixel(format);
  if (IsIndexed(format_) && IsIndexed(format)) {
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
      if (palette.size() > PaletteCapacity(format)) palette.resize(PaletteCapacity(format));
      target.palette_ = std::move(palette);
      *this = std::move(target);
      return;
    }
  }
  if (IsIndexed(format)) {
    TNearestColor nearest(target.palette_);
    for (int32_t y = 0; y < height_; ++y) {
      uint8_t* dst = target.ScanLine(y);
      for (int32_t x = 0; x < width_; ++x) WriteIndex(dst, x, dstBits, nearest.Find(Pixel(x, y)));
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
  if (&source == this) return;
  *this = std::move(*source.ToBitmap());
}

void TBitmap::LoadFromStream(TStream& stream) {
  const std::vector<uint8_t> file = ReadRest(stream);
  const size_t size = file.size();
  if (size < 14 + 12) BadBmp("fichier trop court (" + std::to_string(size) + " octets)");
  if (file[0] != 'B' || file[1] != 'M') BadBmp("signature \"BM\" absente");
  const uint32_t dataOffset = Le32(&file[10]);
  const uint32_t headerSize = Le32(&file[14]);
  const bool core = headerSize == 12;
  if (!core && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124)
    BadBmp("en-t\xEAte de " + std::to_string(headerSize) + " octets non pris en charge");
  if (size < 14 + size_t{headerSize}) BadBmp("en-t\xEAte tronqu\xE9");
  const uint8_t* h = &file[14];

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
  if (compression == kBiRle8 && bitCount != 8) BadBmp("compression RLE8 avec " + std::to_string(bitCount) + " bits par pixel");
  if (compression == kBiRle4 && bitCount != 4) BadBmp("compression RLE4 avec " + std::to_string(bitCount) + " bits par pixel");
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
    paletteCount = colorsUsed != 0 ? colorsUsed : PaletteCapacity(format);
    if (paletteCount > PaletteCapacity(format))
      BadBmp("palette de " + std::to_string(colorsUsed) + " couleurs pour " + std::to_string(bitCount) + " bits");
  } else {
    // An optional palette for optimised display: skipped.
    if (colorsUsed > 256) BadBmp("palette de " + std::to_string(colorsUsed) + " couleurs");
    paletteCount = colorsUsed;
  }
  const size_t paletteEnd = afterHeader + paletteCount * entrySize;
  if (paletteEnd > size) BadBmp("palette tronqu\xE9" "e");
  if (IsIndexed(format)) {
    palette.reserve(paletteCount);
    for (size_t i = 0; i < paletteCount; ++i) {
      const uint8_t* e = &file[afterHeader + i * entrySize];
      palette.push_back({e[2], e[1], e[0]});
    }
  }

  if (dataOffset < paletteEnd) BadBmp("les pixels commencent dans l'en-t\xEAte (d\xE9" "calage " + std::to_string(dataOffset) + ")");
  const int64_t rowSize = RowSizeFor(static_cast<int32_t>(width), format);
  const int64_t dataSize = rle ? int64_t{imageSize} : rowSize * height;
  if (rle && imageSize == 0) BadBmp("taille des donn\xE9" "es RLE absente");
  if (rowSize * height > kMaxBytes) BadBmp("image trop grande");
  if (int64_t{dataOffset} + dataSize > static_cast<int64_t>(size))
    BadBmp("donn\xE9" "es tronqu\xE9" "es : " + std::to_string(dataSize) + " octets annonc\xE9s, " +
           std::to_string(static_cast<int64_t>(size) - std::min<int64_t>(dataOffset, size)) + " pr\xE9sents");

  TBitmap result(static_cast<int32_t>(width), static_cast<int32_t>(height), format);
  result.palette_ = std::move(palette);
  if (rle) {
    DecodeRle(result, &file[dataOffset], static_cast<size_t>(dataSize), compression == kBiRle8);
  } else {
    for (int64_t y = 0; y < height; ++y) {
      const int64_t fileRow = topDown ? y : height - 1 - y;
      std::memcpy(result.ScanLine(static_cast<int32_t>(y)),
                  &file[dataOffset + static_cast<size_t>(fileRow * rowSize)], static_cast<size_t>(rowSize));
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
    if (x >= paddedWidth || y >= bitmap.height_) BadBmp("donn\xE9" "es RLE hors de l'image");
    if (x < bitmap.width_)
      WriteIndex(bitmap.ScanLine(static_cast<int32_t>(bitmap.height_ - 1 - y)), static_cast<int32_t>(x), bits, index);
    ++x;
  };
  size_t p = 0;
  while (p + 2 <= size) {
    const uint8_t count = data[p];
    const uint8_t code = data[p + 1];
    p += 2;
    if (count > 0) {
      for (int i = 0; i < count; ++i) put(rle8 ? code : static_cast<uint8_t>((i & 1) ? code & 15 : code >> 4));
    } else if (code == 0) {
      x = 0;
      ++y;
    } else if (code == 1) {
      return;
    } else if (code == 2) {
      if (p + 2 > size) BadBmp("donn\xE9" "es RLE tronqu\xE9" "es");
      x += data[p];
      y += data[p + 1];
      p += 2;
      if (x > bitmap.width_ || y > bitmap.height_) BadBmp("donn\xE9" "es RLE hors de l'image");
    } else {
      const size_t bytes = rle8 ? code : (code + 1u) / 2;
      if (p + bytes > size) BadBmp("donn\xE9" "es RLE tronqu\xE9" "es");
      for (int i = 0; i < code; ++i)
        put(rle8 ? data[p + i] : static_cast<uint8_t>((i & 1) ? data[p + i / 2] & 15 : data[p + i / 2] >> 4));
      p += (bytes + 1) & ~size_t{1};
    }
  }
}

void TBitmap::SaveToStream(TStream& stream) const {
  if (Empty()) throw EInvalidGraphicOperation("Impossible d'enregistrer une image vide");
  const bool bitfields = format_ == TPixelFormat::pf16bit;
  const size_t paletteCount = IsIndexed(format_) ? (palette_.empty() ? PaletteCapacity(format_) : palette_.size()) : 0;
  const uint32_t infoSize = 40 + (bitfields ? 12 : 0);
  const uint32_t dataOffset = static_cast<uint32_t>(14 + infoSize + paletteCount * 4);
  const uint32_t dataSize = static_cast<uint32_t>(pixels_.size());

  std::vector<uint8_t> out;
  out.reserve(dataOffset + dataSize);
  out.push_back('B');
  out.push_back('M');
  Put32(out, dataOffset + dataSize);
  Put32(out, 0);
  Put32(out, dataOffset);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(width_));
  Put32(out, static_cast<uint32_t>(height_));
  Put16(out, 1);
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
    out.insert(out.end(), row, row + RowSize());
  }
  stream.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
}

// ---------------------------------------------------------------- TPicture

TPicture::TPicture(const TPicture& other) : graphic_(other.graphic_ ? other.graphic_->Clone() : nullptr) {}

TPicture& TPicture::operator=(const TPicture& other) {
  if (this != &other) graphic_ = other.graphic_ ? other.graphic_->Clone() : nullptr;
  return *this;
}

void TPicture::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, TFileMode::fmOpenRead);
  LoadFromStream(file);
}

void TPicture::LoadFromStream(TStream& stream) {
  const int64_t start = stream.Position();
  uint8_t magic[2] = {0, 0};
  const int64_t got = stream.Read(magic, 2);
  stream.SetPosition(start);
  std::unique_ptr<TGraphic> graphic;
  if (got == 2 && magic[0] == 'B' && magic[1] == 'M')
    graphic = std::make_unique<TBitmap>();
  else if (got == 2 && magic[0] == 0xFF && magic[1] == 0xD8)
    graphic = std::make_unique<TJpegImage>();
  else
    throw EInvalidGraphic("Format d'image inconnu : ni BMP ni JPEG");
  graphic->LoadFromStream(stream);
  graphic_ = std::move(graphic);
}

void TPicture::SaveToFile(const std::string& fileName) const {
  if (!graphic_) throw EInvalidGraphicOperation("Aucune image \xE0 enregistrer");
  graphic_->SaveToFile(fileName);
}

}  // namespace kestravo::toolkit
