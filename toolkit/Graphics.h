#pragma once
// Pictures: the graphic base class, device-independent bitmaps, JPEG images
// (libjpeg) and the picture holder that owns one graphic.
//
// Bad picture data raises EInvalidGraphic, a request the graphic cannot honour
// (an empty picture to compress, a palette too large) EInvalidGraphicOperation;
// both carry a French message that can be shown to the user as it is.

#include "toolkit/Exception.h"
#include "toolkit/Stream.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestravo::toolkit {

class EInvalidGraphic : public Exception {
 public:
  using Exception::Exception;
};

class EInvalidGraphicOperation : public Exception {
 public:
  using Exception::Exception;
};

class TBitmap;

// Abstract picture.
class TGraphic {
 public:
  virtual ~TGraphic() = default;

  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  // No pixels: zero width or zero height.
  bool Empty() const { return Width() <= 0 || Height() <= 0; }

  // A deep copy of the same kind.
  virtual std::unique_ptr<TGraphic> Clone() const = 0;
  // The pixels as a bitmap of its own (a copy for a bitmap, decoded for a JPEG).
  virtual std::unique_ptr<TBitmap> ToBitmap() const = 0;

  // Reads the picture's file format from the stream's position to its end.
  // On failure the graphic is unchanged.
  virtual void LoadFromStream(TStream& stream) = 0;
  // Writes the complete file bytes at the stream's position.
  virtual void SaveToStream(TStream& stream) const = 0;

  void LoadFromFile(const std::string& fileName);
  // Builds the whole file in memory first and saves it as SaveFileSafely
  // does: a failure leaves an existing file of that name untouched, and a
  // replaced file keeps its mode and owner.
  void SaveToFile(const std::string& fileName) const;

 protected:
  TGraphic() = default;
  TGraphic(const TGraphic&) = default;
  TGraphic& operator=(const TGraphic&) = default;
};

// Bits per pixel of a bitmap. pfDevice is the screen's own format; here it is
// stored like pf32bit (blue, green, red, unused).
enum class TPixelFormat : uint8_t { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit };

int BitsPerPixel(TPixelFormat format);
bool IsIndexed(TPixelFormat format);  // 1, 4 and 8 bits: pixels are palette indices

struct TRgb {
  uint8_t Red = 0;
  uint8_t Green = 0;
  uint8_t Blue = 0;
  friend bool operator==(const TRgb&, const TRgb&) = default;
};

// How raw pixel rows handed to TBitmap::FromRawRows are laid out, byte by byte.
// rlBGRX32 is a 32-bit 0xXXRRGGBB word in little-endian memory (Qt's RGB32 and
// ARGB32 formats); the fourth byte is ignored.
enum class TRawLayout : uint8_t { rlRGB24, rlBGR24, rlRGBX32, rlBGRX32 };

// A device-independent bitmap: rows from the top (row 0) down, each row padded
// to a multiple of 4 bytes. Pixel layout in a row:
//   pf1bit  palette indices, most significant bit first
//   pf4bit  palette indices, high nibble first
//   pf8bit  one palette index per byte
//   pf15bit 16-bit little-endian words 0RRRRRGGGGGBBBBB
//   pf16bit 16-bit little-endian words RRRRRGGGGGGBBBBB
//   pf24bit blue, green, red
//   pf32bit, pfDevice blue, green, red, unused
// Indexed bitmaps carry a palette of at most 2^bits (and 256) entries; a pixel
// whose index lies beyond the palette shows black.
class TBitmap : public TGraphic {
 public:
  // Largest width or height accepted.
  static constexpr int32_t kMaxDimension = 32768;
  // Largest pixel buffer accepted, in bytes.
  static constexpr int64_t kMaxBytes = int64_t{1} << 30;

  TBitmap() = default;
  // Pixels all zero; indexed formats get the standard palette of their depth.
  TBitmap(int32_t width, int32_t height, TPixelFormat format = TPixelFormat::pf24bit);
  TBitmap(const TBitmap&) = default;
  TBitmap& operator=(const TBitmap&) = default;
  TBitmap(TBitmap&&) noexcept = default;
  TBitmap& operator=(TBitmap&&) noexcept = default;

  // Copies width x height pixels of 3 or 4 bytes from rows bytesPerLine apart
  // (top row first). Gives a pf24bit bitmap for 3-byte layouts, pf32bit for 4.
  static TBitmap FromRawRows(int32_t width, int32_t height, const uint8_t* data, std::ptrdiff_t bytesPerLine,
                             TRawLayout layout);

  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }
  // Keeps the pixels of the area both sizes share; new pixels are zero.
  void SetSize(int32_t width, int32_t height);
  void SetWidth(int32_t width) { SetSize(width, height_); }
  void SetHeight(int32_t height) { SetSize(width_, height); }

  TPixelFormat PixelFormat() const { return format_; }
  // Converts the pixels. Between indexed formats the indices and palette are
  // kept when every index fits the new depth; indexed to direct colour goes
  // through the palette; direct colour (or indices that do not fit) to an
  // indexed format maps each colour to the nearest entry of the standard
  // palette of the new depth.
  void SetPixelFormat(TPixelFormat format);

  // Bytes per row, padding included.
  int32_t RowSize() const { return RowSizeFor(width_, format_); }
  static int32_t RowSizeFor(int32_t width, TPixelFormat format);
  uint8_t* ScanLine(int32_t row);
  const uint8_t* ScanLine(int32_t row) const;

  const std::vector<TRgb>& Palette() const { return palette_; }
  // Only for indexed formats, at most 2^bits entries; an empty palette is allowed.
  void SetPalette(std::vector<TRgb> palette);
  // The standard palette of a depth: black and white for 1 bit, the 16 VGA
  // colours for 4 bits, a 6x6x6 colour cube followed by 40 greys for 8 bits.
  static std::vector<TRgb> StandardPalette(TPixelFormat format);

  // The colour of one pixel (through the palette for indexed formats).
  TRgb Pixel(int32_t x, int32_t y) const;
  // Sets one pixel; indexed formats take the nearest palette entry.
  void SetPixel(int32_t x, int32_t y, TRgb color);
  // Palette index of a pixel of an indexed bitmap.
  uint8_t PixelIndex(int32_t x, int32_t y) const;
  void SetPixelIndex(int32_t x, int32_t y, uint8_t index);

  std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TBitmap>(*this); }
  std::unique_ptr<TBitmap> ToBitmap() const override { return std::make_unique<TBitmap>(*this); }
  // Copies any graphic's pixels into this bitmap.
  void Assign(const TGraphic& source);

  // BMP files: BITMAPCOREHEADER, BITMAPINFOHEADER and its V4/V5 extensions;
  // 1, 4, 8, 16, 24 and 32 bits, uncompressed, run-length coded (8 and 4
  // bits) or 16/32-bit standard bit fields, bottom-up or top-down. Every
  // header field is checked against the data present.
  void LoadFromStream(TStream& stream) override;
  // Writes a bottom-up BMP with a BITMAPINFOHEADER (bit fields for pf16bit).
  void SaveToStream(TStream& stream) const override;

 private:
  void CheckPixel(int32_t x, int32_t y) const;
  static void DecodeRle(TBitmap& bitmap, const uint8_t* data, size_t size, bool rle8);

  int32_t width_ = 0;
  int32_t height_ = 0;
  TPixelFormat format_ = TPixelFormat::pf24bit;
  std::vector<TRgb> palette_;
  std::vector<uint8_t> pixels_;
};

// A JPEG picture, either built from a bitmap (compressed with libjpeg when its
// bytes are first asked for, with the quality and greyscale setting it has
// then) or loaded from JPEG file bytes (kept unchanged).
class TJpegImage : public TGraphic {
 public:
  TJpegImage() = default;
  TJpegImage(const TJpegImage&) = default;
  TJpegImage& operator=(const TJpegImage&) = default;

  // Compression settings: quality 1 to 100 (default 90), greyscale (default false).
  int CompressionQuality() const { return quality_; }
  void SetCompressionQuality(int quality);  // outside 1..100: EInvalidGraphicOperation
  bool Grayscale() const { return grayscale_; }
  void SetGrayscale(bool grayscale);

  // Takes a copy of the bitmap's pixels; the JPEG bytes are made by Compress().
  void Assign(const TBitmap& bitmap);
  // Compresses now if the picture was built from pixels and has no bytes yet.
  // Baseline, colour (3 components) unless greyscale (1 component), 4:2:0.
  void Compress() const;

  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }
  // Colour components of the JPEG bytes (1 or 3); 0 before any bytes exist.
  int Components() const;

  // The complete JPEG file bytes, from start-of-image to end-of-image marker.
  const std::vector<uint8_t>& Data() const;

  std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TJpegImage>(*this); }
  // Decodes to a pf24bit bitmap (the pixels given to Assign before compression).
  std::unique_ptr<TBitmap> ToBitmap() const override;

  // Accepts a complete baseline or progressive JPEG with 1 or 3 components:
  // the whole picture is decoded once to check it; truncated or damaged data
  // raises EInvalidGraphic.
  void LoadFromStream(TStream& stream) override;
  void LoadFromBytes(const uint8_t* data, size_t size);
  void SaveToStream(TStream& stream) const override;

 private:
  int quality_ = 90;
  bool grayscale_ = false;
  int32_t width_ = 0;
  int32_t height_ = 0;
  // Pixels waiting for compression (built from a bitmap).
  std::shared_ptr<const TBitmap> source_;
  mutable std::vector<uint8_t> data_;
  mutable int components_ = 0;
};

// A picture holder: owns at most one graphic; copying a picture copies it.
class TPicture {
 public:
  TPicture() = default;
  explicit TPicture(std::unique_ptr<TGraphic> graphic) : graphic_(std::move(graphic)) {}
  TPicture(const TPicture& other);
  TPicture& operator=(const TPicture& other);
  TPicture(TPicture&&) noexcept = default;
  TPicture& operator=(TPicture&&) noexcept = default;

  TGraphic* Graphic() const { return graphic_.get(); }
  void SetGraphic(std::unique_ptr<TGraphic> graphic) { graphic_ = std::move(graphic); }
  // Takes a copy of the graphic.
  void AssignGraphic(const TGraphic& graphic) { graphic_ = graphic.Clone(); }
  void Assign(const TPicture& other) { *this = other; }
  void Clear() { graphic_.reset(); }

  // The graphic as a bitmap or a JPEG image; nullptr when it is something else or absent.
  TBitmap* Bitmap() const { return dynamic_cast<TBitmap*>(graphic_.get()); }
  TJpegImage* Jpeg() const { return dynamic_cast<TJpegImage*>(graphic_.get()); }

  int32_t Width() const { return graphic_ ? graphic_->Width() : 0; }
  int32_t Height() const { return graphic_ ? graphic_->Height() : 0; }
  bool Empty() const { return !graphic_ || graphic_->Empty(); }

  // Recognises BMP and JPEG files by their first bytes; anything else raises
  // EInvalidGraphic. On failure the picture is unchanged.
  void LoadFromFile(const std::string& fileName);
  void LoadFromStream(TStream& stream);
  // An empty holder raises EInvalidGraphicOperation.
  void SaveToFile(const std::string& fileName) const;

 private:
  std::unique_ptr<TGraphic> graphic_;
};

}  // namespace kestravo::toolkit
