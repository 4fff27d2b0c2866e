/*
 * Builds small bitmaps with known colours, saves them to memory, edits or rebuilds the bytes,
 * loads them again and compares pixels, palettes and formats. The usual path is SampleBitmap to
 * SaveBytes to LoadBmp to ExpectPixelsEqual, and the BMP tests patch header fields in between with
 * Put16 and Put32. Those patches rely on the standard header offsets: 10 for the start of the
 * pixels, 14 for the header size, 18 and 22 for width and height, 28 for the depth, 30 for the
 * compression and 34 for the size of the pixel data. The later tests write real files into test
 * folders to check what a failed or successful save leaves on disk.
 */
#include "tests/support/Files.h"
#include "toolkit/Graphics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

using namespace kestravo::toolkit;
namespace ts = kestravo::testsupport;

namespace {

using PF = TPixelFormat;

const char* FormatName(PF f) {
  switch (f) {
    case PF::pfDevice: return "Device";
    case PF::pf1bit: return "1bit";
    case PF::pf4bit: return "4bit";
    case PF::pf8bit: return "8bit";
    case PF::pf15bit: return "15bit";
    case PF::pf16bit: return "16bit";
    case PF::pf24bit: return "24bit";
    case PF::pf32bit: return "32bit";
  }
  return "?";
}

std::vector<uint8_t> SaveBytes(const TGraphic& g) {
  TMemoryStream s;
  g.SaveToStream(s);
  return s.Memory();
}

TBitmap LoadBmp(const std::vector<uint8_t>& bytes) {
  TMemoryStream s;
  s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  // Writing leaves the position at the end of the stream, so it is moved back before the load. An
  // exception from the load passes through to the caller, which the tests of bad run-length data
  // depend on.
  s.SetPosition(0);
  TBitmap b;
  b.LoadFromStream(s);
  return b;
}

// Writes x in little-endian order over bytes that must already exist; the vector is not grown. For
// example 0x7C00 becomes 00 7C 00 00.
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}
uint32_t Le32At(const std::vector<uint8_t>& v, size_t at) {
  // Each byte is widened to uint32_t before the shift; as a plain int, a byte of 0x80 or more
  // shifted by 24 would run into the sign bit.
  return uint32_t{v[at]} | uint32_t{v[at + 1]} << 8 | uint32_t{v[at + 2]} << 16 | uint32_t{v[at + 3]} << 24;
}
void Put16(std::vector<uint8_t>& v, size_t at, uint16_t x) {
  v[at] = static_cast<uint8_t>(x);
  v[at + 1] = static_cast<uint8_t>(x >> 8);
}

// A picture with distinct colours per pixel, exact in every format: colours
// are taken from the standard palette of the depth; the channel levels survive
// the 5- and 6-bit storage of 15 and 16 bits exactly.
TRgb Sample(PF f, int x, int y) {
  if (IsIndexed(f)) {
    // The index wraps at the palette size: with 16 entries, pixel (2, 1) gives 17 % 16 = 1. With 2
    // entries the result depends on whether x + y is odd, so the picture is a checkerboard.
    const auto palette = TBitmap::StandardPalette(f);
    return palette[static_cast<size_t>(x * 7 + y * 3) % palette.size()];
  }
  // These levels come back unchanged when the low bits are refilled from the high ones: 0xE7 (231)
  // kept in 5 bits is 28, and 28 * 8 + 28 / 4 = 231. Other values, such as 100, would not survive
  // and would break the exact comparisons in 15 and 16 bits.
  const uint8_t levels[] = {0x00, 0xE7, 0xFF, 0xEF};
  // Each channel mixes x and y differently, so swapped channels or axes show up. Pixel (0, 1) is
  // {0x00, 0xE7, 0xEF}, while (1, 0) is 0xE7 in all three.
  return {levels[x % 4], levels[(x + y) % 4], levels[(y * 3 + x) % 4]};
}

TBitmap SampleBitmap(PF f, int w, int h) {
  TBitmap b(w, h, f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, Sample(f, x, y));
  return b;
}

// The sizes are compared first because reading a pixel outside a bitmap throws. An ASSERT here
// leaves only this helper, at the first difference, and the calling test goes on.
void ExpectPixelsEqual(const TBitmap& a, const TBitmap& b) {
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const TRgb p = a.Pixel(x, y), q = b.Pixel(x, y);
      ASSERT_TRUE(p == q) << "pixel " << x << "," << y << ": " << int(p.Red) << " " << int(p.Green) << " "
                          << int(p.Blue) << " vs " << int(q.Red) << " " << int(q.Green) << " " << int(q.Blue);
    }
}

const PF kAllFormats[] = {PF::pfDevice, PF::pf1bit,  PF::pf4bit,  PF::pf8bit,
                          PF::pf15bit,  PF::pf16bit, PF::pf24bit, PF::pf32bit};

}  // namespace

TEST(Bitmap, RowsArePaddedToFourBytes) {
  struct Row {
    PF Format;
    int32_t Width;
    int32_t Bytes;
  };
  // A row takes width times bits per pixel, rounded up to 32 bits. 449 pixels of 24 bits are 1347
  // bytes, padded to 1348; 33 pixels of 1 bit need 33 bits, so 8 bytes. 15-bit pixels occupy 2
  // bytes and device pixels 4.
  const Row rows[] = {{PF::pf1bit, 1, 4},   {PF::pf1bit, 33, 8},   {PF::pf4bit, 3, 4},  {PF::pf4bit, 9, 8},
                      {PF::pf8bit, 3, 4},   {PF::pf8bit, 4, 4},    {PF::pf8bit, 5, 8},  {PF::pf15bit, 3, 8},
                      {PF::pf16bit, 2, 4},  {PF::pf24bit, 3, 12},  {PF::pf24bit, 1, 4}, {PF::pf24bit, 449, 1348},
                      {PF::pf32bit, 3, 12}, {PF::pfDevice, 3, 12}, {PF::pf24bit, 0, 0}};
  for (const Row& r : rows) {
    TBitmap b(r.Width, 2, r.Format);
    EXPECT_EQ(b.RowSize(), r.Bytes) << FormatName(r.Format) << " width " << r.Width;
    if (r.Width > 0) {
      // The distance between two rows must equal the row size, so rows lie one after another with
      // the lower row at the higher address. The width of 0 is left out of this check.
      EXPECT_EQ(b.ScanLine(1) - b.ScanLine(0), r.Bytes);
    }
  }
}

TEST(Bitmap, PixelsKeepTheirColourInEveryFormat) {
  for (PF f : kAllFormats) {
    SCOPED_TRACE(FormatName(f));
    // Five pixels make the 1-bit and 4-bit rows end in the middle of a byte (5 and 20 bits), which
    // exercises the bit positions within a byte.
    const TBitmap b = SampleBitmap(f, 5, 3);
    EXPECT_EQ(b.PixelFormat(), f);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_TRUE(b.Pixel(x, y) == Sample(f, x, y)) << x << "," << y;
  }
}

TEST(Bitmap, StoresTopRowFirstAndBlueGreenRedIn24Bits) {
  TBitmap b(3, 2, PF::pf24bit);
  b.SetPixel(0, 0, {255, 0, 0});
  b.SetPixel(2, 1, {1, 2, 3});
  const uint8_t* top = b.ScanLine(0);
  EXPECT_EQ(top[0], 0);
  EXPECT_EQ(top[1], 0);
  EXPECT_EQ(top[2], 255);
  const uint8_t* bottom = b.ScanLine(1);
  // Pixel 2 starts at byte 2 * 3 = 6, so {1, 2, 3} is read back as 3, 2, 1.
  EXPECT_EQ(bottom[6], 3);
  EXPECT_EQ(bottom[7], 2);
  EXPECT_EQ(bottom[8], 1);
  // Rows run from 0 to 1 and columns from 0 to 2; the first value past each range must throw.
  EXPECT_THROW(b.ScanLine(2), EInvalidGraphicOperation);
  EXPECT_THROW(b.Pixel(3, 0), EInvalidGraphicOperation);
}

TEST(Bitmap, ConversionsKeepColoursAndPaletteWhereTheyApply) {
  // Every format converts to 8 and 24 bits with the same colours; indexed
  // sources keep their indices and palette in 8 bits.
  for (PF f : kAllFormats) {
    SCOPED_TRACE(FormatName(f));
    const TBitmap original = SampleBitmap(f, 7, 4);
    // The conversion happens in place, so it works on a copy and the original stays available for
    // the comparison.
    TBitmap to24 = original;
    to24.SetPixelFormat(PF::pf24bit);
    EXPECT_EQ(to24.PixelFormat(), PF::pf24bit);
    ExpectPixelsEqual(original, to24);
    if (IsIndexed(f)) {
      TBitmap to8 = original;
      to8.SetPixelFormat(PF::pf8bit);
      // Comparing whole vectors also checks their length: a 1-bit source keeps its 2 entries in 8
      // bits and is not extended to 256.
      EXPECT_EQ(to8.Palette(), original.Palette());
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 7; ++x) EXPECT_EQ(to8.PixelIndex(x, y), original.PixelIndex(x, y));
      ExpectPixelsEqual(original, to8);
    }
  }
}

TEST(Bitmap, DirectColoursGoToTheNearestStandardPaletteEntry) {
  TBitmap b(2, 1, PF::pf24bit);
  b.SetPixel(0, 0, {250, 5, 3});
  b.SetPixel(1, 0, {100, 100, 100});
  b.SetPixelFormat(PF::pf8bit);
  EXPECT_EQ(b.Palette().size(), 256u);
  EXPECT_TRUE(b.Pixel(0, 0) == (TRgb{255, 0, 0}));
  EXPECT_TRUE(b.Pixel(1, 0) == (TRgb{99, 99, 99}));  // the grey ramp's nearest level
  // This second conversion starts from the colours already reduced to 8 bits. Pure red goes to
  // black because it differs from black in one channel by 255, but from white in two.
  b.SetPixelFormat(PF::pf1bit);
  EXPECT_TRUE(b.Pixel(0, 0) == (TRgb{0, 0, 0}));
}

TEST(Bitmap, IndicesThatDoNotFitAreRemappedByColour) {
  TBitmap b(2, 1, PF::pf8bit);
  // All entries are the same dark grey except number 200, so only the colour behind an index can
  // tell the two pixels apart.
  std::vector<TRgb> palette(256, TRgb{10, 10, 10});
  palette[200] = {255, 255, 255};
  b.SetPalette(palette);
  b.SetPixelIndex(0, 0, 200);
  b.SetPixelIndex(1, 0, 3);
  b.SetPixelFormat(PF::pf1bit);
  // Neither 200 nor 3 fits in one bit. Merely keeping the lowest bit would give 0 and 1, the
  // reverse of what is expected here: white goes to entry 1 and dark grey to entry 0.
  EXPECT_EQ(b.PixelIndex(0, 0), 1);
  EXPECT_EQ(b.PixelIndex(1, 0), 0);
  EXPECT_EQ(b.Palette(), TBitmap::StandardPalette(PF::pf1bit));
}

TEST(Bitmap, PaletteRules) {
  TBitmap b(2, 2, PF::pf4bit);
  EXPECT_EQ(b.Palette().size(), 16u);
  // Four bits address 16 entries, so 17 are refused, while the shorter palette set next is
  // accepted.
  EXPECT_THROW(b.SetPalette(std::vector<TRgb>(17)), EInvalidGraphicOperation);
  b.SetPalette({{1, 2, 3}});
  EXPECT_EQ(b.Palette().size(), 1u);
  b.SetPixelIndex(0, 0, 5);  // beyond the palette: black
  EXPECT_TRUE(b.Pixel(0, 0) == TRgb{});
  // This pixel was not written and still has index 0, so it takes the colour of the new first
  // entry: changing the palette recolours pixels without touching their indices.
  EXPECT_TRUE(b.Pixel(1, 0) == (TRgb{1, 2, 3}));
  // The limit on an index comes from the depth and not from the palette: 5 was accepted with a
  // single entry, but 16 does not fit in four bits.
  EXPECT_THROW(b.SetPixelIndex(0, 0, 16), EInvalidGraphicOperation);
  TBitmap rgb(1, 1, PF::pf24bit);
  EXPECT_TRUE(rgb.Palette().empty());
  EXPECT_THROW(rgb.SetPalette({{0, 0, 0}}), EInvalidGraphicOperation);
  EXPECT_THROW(rgb.PixelIndex(0, 0), EInvalidGraphicOperation);
}

TEST(Bitmap, ResizingKeepsTheSharedArea) {
  for (PF f : {PF::pf1bit, PF::pf4bit, PF::pf24bit}) {
    SCOPED_TRACE(FormatName(f));
    const TBitmap original = SampleBitmap(f, 9, 5);
    TBitmap b = original;
    // Narrower and taller at once, so the shared area is 4 x 5. In 4 bits the row shrinks from 8
    // bytes to 4, and in 24 bits from 28 to 12, so copying the old pixels as a single block would
    // shift every row after the first.
    b.SetSize(4, 7);
    EXPECT_EQ(b.Width(), 4);
    EXPECT_EQ(b.Height(), 7);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 4; ++x) EXPECT_TRUE(b.Pixel(x, y) == original.Pixel(x, y));
    // Rows 5 and 6 are new and must be cleared; the first byte of the last one is taken as the
    // sample.
    EXPECT_EQ(b.ScanLine(6)[0], 0);
  }
  TBitmap b;
  EXPECT_THROW(b.SetSize(-1, 2), EInvalidGraphicOperation);
  EXPECT_THROW(b.SetSize(TBitmap::kMaxDimension + 1, 1), EInvalidGraphicOperation);
  // 30000 x 30000 pixels of 4 bytes come to 3,600,000,000 bytes, more than a signed 32-bit size
  // can hold.
  EXPECT_THROW(TBitmap(30000, 30000, PF::pf32bit), EInvalidGraphicOperation);
}

TEST(Bitmap, FromRawRowsReadsEveryLayout) {
  // 2 x 2 pixels, rows 12 bytes apart (padding is skipped).
  struct Case {
    TRawLayout Layout;
    PF Expected;
    std::vector<uint8_t> Row0;
  };
  const Case cases[] = {
      {TRawLayout::rlRGB24, PF::pf24bit, {10, 20, 30, 40, 50, 60}},
      {TRawLayout::rlBGR24, PF::pf24bit, {30, 20, 10, 60, 50, 40}},
      {TRawLayout::rlRGBX32, PF::pf32bit, {10, 20, 30, 99, 40, 50, 60, 99}},
      {TRawLayout::rlBGRX32, PF::pf32bit, {30, 20, 10, 99, 60, 50, 40, 99}},
  };
  for (const Case& c : cases) {
    // Bytes left at 0xEE are padding; a reader that advanced by the pixel bytes instead of the
    // 12-byte distance would pick them up as colour.
    std::vector<uint8_t> raw(24, 0xEE);
    std::copy(c.Row0.begin(), c.Row0.end(), raw.begin());
    std::copy(c.Row0.begin(), c.Row0.end(), raw.begin() + 12);
    // Flipping the lowest bit makes the second row differ from the first, for example 10 becomes
    // 11. Pixel (0, 1) would otherwise look right even if row 0 had been read twice.
    raw[12] = raw[12] ^ 1;
    const TBitmap b = TBitmap::FromRawRows(2, 2, raw.data(), 12, c.Layout);
    EXPECT_EQ(b.PixelFormat(), c.Expected);
    EXPECT_TRUE(b.Pixel(0, 0) == (TRgb{10, 20, 30}));
    EXPECT_TRUE(b.Pixel(1, 0) == (TRgb{40, 50, 60}));
    EXPECT_FALSE(b.Pixel(0, 1) == (TRgb{10, 20, 30}));
    if (c.Expected == PF::pf32bit) {
      // The fourth source byte, 99, is not carried over: the unused byte of a 32-bit pixel is
      // stored as 0.
      EXPECT_EQ(b.ScanLine(0)[3], 0);
    }
  }
  const uint8_t one[3] = {};
  // Two pixels of 24 bits need 6 bytes, but the rows are said to be 3 apart. The call has to be
  // refused before any pixel is copied, since the array holds only 3 bytes.
  EXPECT_THROW(TBitmap::FromRawRows(2, 1, one, 3, TRawLayout::rlRGB24), EInvalidGraphicOperation);
}

TEST(Bitmap, BmpFilesRoundTripInEveryFormat) {
  for (PF f : kAllFormats) {
    SCOPED_TRACE(FormatName(f));
    const TBitmap original = SampleBitmap(f, 5, 3);
    const std::vector<uint8_t> bytes = SaveBytes(original);
    // 54 bytes are the 14-byte file header and the 40-byte info header, the least any of these
    // files can hold.
    ASSERT_GE(bytes.size(), 54u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    const TBitmap loaded = LoadBmp(bytes);
    // The device format has no depth of its own in a file; it is written as 32 bits and comes back
    // as such.
    EXPECT_EQ(loaded.PixelFormat(), f == PF::pfDevice ? PF::pf32bit : f);
    EXPECT_EQ(loaded.Palette(), original.Palette());
    ExpectPixelsEqual(original, loaded);
  }
}

TEST(Bitmap, BmpLayoutOnDisk) {
  TBitmap b(3, 2, PF::pf24bit);
  b.SetPixel(0, 0, {255, 0, 0});  // top left
  const std::vector<uint8_t> bytes = SaveBytes(b);
  // Three pixels take 9 bytes, padded to 12 per row, so the file has 54 + 24 = 78 bytes.
  ASSERT_EQ(bytes.size(), 54u + 2 * 12);
  EXPECT_EQ(bytes[10], 54);  // pixel data offset
  EXPECT_EQ(bytes[22], 2);   // positive height: bottom-up
  EXPECT_EQ(bytes[28], 24);  // bits per pixel
  // The top row is the last row of the file, blue, green, red.
  EXPECT_EQ(bytes[54 + 12 + 0], 0);
  EXPECT_EQ(bytes[54 + 12 + 2], 255);
}

TEST(Bitmap, LoadsTopDownCoreAndBitfieldFiles) {
  const TBitmap original = SampleBitmap(PF::pf24bit, 3, 2);
  std::vector<uint8_t> bytes = SaveBytes(original);
  {  // top-down: negative height, rows in file order
    std::vector<uint8_t> td = bytes;
    Put32(td, 22, static_cast<uint32_t>(-2));
    // The saved file holds the bottom row at 54 to 65 and the top row at 66 to 77. Both copies
    // read from the untouched original, so the swap needs no temporary row.
    std::copy(bytes.begin() + 54, bytes.begin() + 66, td.begin() + 66);
    std::copy(bytes.begin() + 66, bytes.begin() + 78, td.begin() + 54);
    ExpectPixelsEqual(original, LoadBmp(td));
  }
  {  // 12-byte core header, 3-byte palette entries
    const TBitmap indexed = SampleBitmap(PF::pf1bit, 3, 2);
    const std::vector<uint8_t> info = SaveBytes(indexed);  // 54 + 8 palette + 8 data
    // File header, core header and two palette entries of 3 bytes make 32 bytes. In the core
    // header, width, height, planes and depth are 16-bit fields at 18, 20, 22 and 24.
    std::vector<uint8_t> core(14 + 12 + 6);
    core[0] = 'B';
    core[1] = 'M';
    Put32(core, 14, 12);
    Put16(core, 18, 3);
    Put16(core, 20, 2);
    Put16(core, 22, 1);
    Put16(core, 24, 1);
    // Palette entries are 4 bytes apart in the info file and 3 in the core file, so the last byte
    // of each is dropped: entry 1 goes from 58..60 to 29..31.
    for (int i = 0; i < 2; ++i)
      std::copy(info.begin() + 54 + 4 * i, info.begin() + 57 + 4 * i, core.begin() + 26 + 3 * i);
    // This has to precede the insertion below, while the size is still 32, the place where the
    // pixels will start.
    Put32(core, 10, static_cast<uint32_t>(core.size()));
    core.insert(core.end(), info.begin() + 62, info.end());
    const TBitmap loaded = LoadBmp(core);
    EXPECT_EQ(loaded.PixelFormat(), PF::pf1bit);
    ExpectPixelsEqual(indexed, loaded);
  }
  {  // 16-bit 5-5-5 written with explicit bit fields
    const TBitmap b15 = SampleBitmap(PF::pf15bit, 3, 2);
    std::vector<uint8_t> plain = SaveBytes(b15);  // BI_RGB, 54-byte header
    std::vector<uint8_t> bf(plain.begin(), plain.begin() + 54);
    // Compression 3 announces explicit masks. They follow the header in the order red, green, blue
    // and take 12 bytes, which moves the pixels from 54 to 66.
    Put32(bf, 30, 3);
    for (uint32_t mask : {0x7C00u, 0x03E0u, 0x001Fu}) {
      // The vector grows first because Put32 only overwrites. Five bits for green, not six, make
      // the loader choose the 15-bit format.
      bf.resize(bf.size() + 4);
      Put32(bf, bf.size() - 4, mask);
    }
    Put32(bf, 10, 66);
    bf.insert(bf.end(), plain.begin() + 54, plain.end());
    const TBitmap loaded = LoadBmp(bf);
    EXPECT_EQ(loaded.PixelFormat(), PF::pf15bit);
    ExpectPixelsEqual(b15, loaded);
  }
}

TEST(Bitmap, RejectsBmpFilesThatLie) {
  const std::vector<uint8_t> good24 = SaveBytes(SampleBitmap(PF::pf24bit, 3, 2));
  const std::vector<uint8_t> good8 = SaveBytes(SampleBitmap(PF::pf8bit, 3, 2));
  struct Case {
    const char* Name;
    std::vector<uint8_t> Base;
    std::function<void(std::vector<uint8_t>&)> Damage;
    // A fragment of the expected message, in single-byte ANSI text. The literals are split after
    // \xE9 where an "e" follows, since that letter would otherwise be read as another hex digit.
    const char* Reason;
  };
  // Most entries change one field of a valid file. A height of 3 needs 36 bytes of pixels where 24
  // exist; the 8-bit file has 2 rows of 4 bytes, so an RLE size of 9 is one too many. Its palette
  // takes 256 * 4 = 1024 bytes, so pixels at offset 60 would overlap it, and a file cut to 54 +
  // 100 bytes holds only 25 entries.
  const Case cases[] = {
      {"empty", {}, [](auto& v) { v.clear(); }, "fichier trop court"},
      {"not a bmp", good24, [](auto& v) { v[0] = 'P'; }, "signature"},
      {"truncated pixels", good24, [](auto& v) { v.resize(v.size() - 1); },
       "donn\xE9"
       "es tronqu\xE9"
       "es"},
      {"height larger than the data", good24, [](auto& v) { Put32(v, 22, 3); },
       "donn\xE9"
       "es tronqu\xE9"
       "es"},
      {"huge width", good24, [](auto& v) { Put32(v, 18, 0x7FFFFFFF); }, "dimensions"},
      {"zero width", good24, [](auto& v) { Put32(v, 18, 0); }, "dimensions"},
      {"zero height", good24, [](auto& v) { Put32(v, 22, 0); }, "dimensions"},
      {"two planes", good24, [](auto& v) { Put16(v, 26, 2); }, "plans"},
      {"7 bits per pixel", good24, [](auto& v) { Put16(v, 28, 7); }, "bits par pixel"},
      {"rle8 on 24 bits", good24, [](auto& v) { Put32(v, 30, 1); }, "RLE8 avec 24 bits"},
      {"rle without its size", good8, [](auto& v) { Put32(v, 30, 1), Put32(v, 34, 0); },
       "taille des donn\xE9"
       "es RLE"},
      {"rle size beyond the file", good8, [](auto& v) { Put32(v, 30, 1), Put32(v, 34, 9); },
       "donn\xE9"
       "es tronqu\xE9"
       "es"},
      {"rle top-down", good8, [](auto& v) { Put32(v, 30, 1), Put32(v, 22, static_cast<uint32_t>(-2)); },
       "hauteur n\xE9gative"},
      {"unknown compression", good24, [](auto& v) { Put32(v, 30, 4); }, "compression 4"},
      {"bit fields on 24 bits", good24, [](auto& v) { Put32(v, 30, 3); }, "champs de bits"},
      {"unknown header size", good24, [](auto& v) { Put32(v, 14, 64); }, "en-t\xEAte"},
      {"header cut", good24, [](auto& v) { v.resize(30); }, "en-t\xEAte tronqu\xE9"},
      {"palette larger than the depth", good8, [](auto& v) { Put32(v, 46, 257); }, "palette de 257"},
      {"palette beyond the file", good8, [](auto& v) { v.resize(54 + 100); },
       "palette tronqu\xE9"
       "e"},
      {"pixels inside the header", good8, [](auto& v) { Put32(v, 10, 60); }, "commencent dans l'en-t\xEAte"},
      {"offset beyond the file", good24, [](auto& v) { Put32(v, 10, 0xFFFFFFF0u); },
       "donn\xE9"
       "es tronqu\xE9"
       "es"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<uint8_t> bytes = c.Base;
    c.Damage(bytes);
    // The target starts with another format, size and content than either source file, so a load
    // that changed it before failing would be noticed.
    TBitmap b = SampleBitmap(PF::pf4bit, 2, 2);
    const TBitmap before = b;
    TMemoryStream s;
    // An empty vector may return a null pointer from data(), so nothing is written and the stream
    // stays empty.
    if (!bytes.empty()) s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    s.SetPosition(0);
    try {
      b.LoadFromStream(s);
      ADD_FAILURE() << "no exception";
    } catch (const EInvalidGraphic& e) {
      // Searching backwards from position 0 can match only at the start, so this tests that the
      // message begins with the prefix.
      EXPECT_EQ(e.Message().rfind("Fichier BMP non valide : ", 0), 0u) << e.Message();
      EXPECT_NE(e.Message().find(c.Reason), std::string::npos) << e.Message();
    }
    EXPECT_EQ(b.PixelFormat(), PF::pf4bit);
    ExpectPixelsEqual(before, b);
  }
}

namespace {
// A BMP file of 8 (RLE8) or 4 (RLE4) bits, 4 x 3 pixels, around coded data.
std::vector<uint8_t> RleFile(int bits, const std::vector<uint8_t>& coded) {
  TBitmap b(4, 3, bits == 8 ? PF::pf8bit : PF::pf4bit);
  std::vector<uint8_t> v = SaveBytes(b);
  // The offset is read from the file because it depends on the palette: 54 + 1024 = 1078 in 8 bits
  // and 54 + 64 = 118 in 4. Cutting there keeps the headers and palette and drops the plain
  // pixels.
  const size_t offset = Le32At(v, 10);
  v.resize(offset);
  v.insert(v.end(), coded.begin(), coded.end());
  // Compression 1 is RLE8 and 2 is RLE4. The coded size goes in at 34, and the file size at 2 is
  // set last, once the data has been added.
  Put32(v, 30, bits == 8 ? 1 : 2);
  Put32(v, 34, static_cast<uint32_t>(coded.size()));
  Put32(v, 2, static_cast<uint32_t>(v.size()));
  return v;
}
}  // namespace

TEST(Bitmap, LoadsRunLengthCodedFiles) {
  // Bottom row: a run of 3 pixels of index 5, a run of one 7; end of line;
  // middle row skipped by a move of (1, 1); top row from x = 1: absolute
  // 1, 2, 3 (padded to an even count of bytes); end of bitmap.
  const TBitmap rle8 = LoadBmp(RleFile(8, {3, 5, 1, 7, 0, 0, 0, 2, 1, 1, 0, 3, 1, 2, 3, 0, 0, 1}));
  // Runs into the row's filler (4 x 3 pixels of 8 bits: no filler; 4 bits:
  // rows of 8 pixels) are dropped.
  const uint8_t expected8[3][4] = {{0, 1, 2, 3}, {0, 0, 0, 0}, {5, 5, 5, 7}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(rle8.PixelIndex(x, y), expected8[y][x]) << x << "," << y;
  // RLE4: a run alternates the two nibbles; absolute mode packs two per byte.
  const TBitmap rle4 = LoadBmp(RleFile(4, {8, 0x9A, 0, 0, 0, 3, 0x12, 0x30, 0, 0, 0, 1}));
  const uint8_t expected4[3][4] = {{0, 0, 0, 0}, {1, 2, 3, 0}, {9, 10, 9, 10}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(rle4.PixelIndex(x, y), expected4[y][x]) << x << "," << y;

  struct Bad {
    const char* Name;
    std::vector<uint8_t> Coded;
    const char* Reason;
  };
  // In 8 bits a row of 4 pixels has no filler, so the fifth pixel of the second run is already
  // outside. Three ends of line leave the 3 rows before a pixel is written. The cut cases announce
  // 4 pixels but supply 2, or give only one of the two bytes of a move.
  const Bad bad[] = {
      {"run past the padded row end", {4, 1, 1, 1}, "hors de l'image"},
      {"rows beyond the top", {0, 0, 0, 0, 0, 0, 1, 1}, "hors de l'image"},
      {"move beyond the picture", {0, 2, 9, 0}, "hors de l'image"},
      {"absolute run cut",
       {0, 4, 1, 2},
       "RLE tronqu\xE9"
       "es"},
      {"move cut",
       {0, 2, 1},
       "RLE tronqu\xE9"
       "es"},
  };
  for (const Bad& c : bad) {
    SCOPED_TRACE(c.Name);
    try {
      LoadBmp(RleFile(8, c.Coded));
      ADD_FAILURE() << "no exception";
    } catch (const EInvalidGraphic& e) {
      EXPECT_NE(e.Message().find(c.Reason), std::string::npos) << e.Message();
    }
  }
}

TEST(Bitmap, EmptyBitmapCannotBeSaved) {
  const std::string path = ts::MakeTestDir() + "/old.bmp";
  ts::WriteFileBytes(path, "old");
  // One side of 0 is enough to make a bitmap empty, whatever the other is. The save must refuse
  // before it opens the target, or the old content would be lost.
  TBitmap empty(0, 5, PF::pf24bit);
  EXPECT_TRUE(empty.Empty());
  EXPECT_THROW(empty.SaveToFile(path), EInvalidGraphicOperation);
  EXPECT_EQ(ts::ReadFileBytes(path), "old");
}

TEST(Bitmap, SavingIntoAMissingFolderNamesTheFile) {
  const std::string dir = ts::MakeTestDir();
  const std::string path = dir + "/missing/a.bmp";
  try {
    TBitmap(2, 2).SaveToFile(path);
    FAIL() << "no exception";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(),
              "Impossible de cr\xE9"
              "er le fichier " +
                  path);
  }
  // Saving over an existing file replaces it whole and leaves nothing beside it.
  ts::WriteFileBytes(dir + "/b.bmp", "old");
  TBitmap(2, 2).SaveToFile(dir + "/b.bmp");
  EXPECT_EQ(ts::ReadFileBytes(dir + "/b.bmp").substr(0, 2), "BM");
  // A count of 1 also shows that the failed save above neither created the missing folder nor left
  // a temporary file.
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 1u);
}

TEST(Bitmap, SavingUnderAnAccentedNameLeavesOnlyThatFile) {
  const std::string dir = ts::MakeTestDir();
  TBitmap(2, 2).SaveToFile(dir + "/\xE9t\xE9.bmp");  // ANSI bytes
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  // The path was given with the single byte E9 for each accented letter, while the name on disk is
  // UTF-8. A sole entry means that nothing was created under the raw bytes or a temporary name.
  EXPECT_EQ(names, std::vector<std::string>{"\u00e9t\u00e9.bmp"});
  EXPECT_EQ(ts::ReadFileBytes(dir + "/\u00e9t\u00e9.bmp").substr(0, 2), "BM");
}

TEST(Picture, HolderCopiesItsGraphicAndRecognisesFiles) {
  TPicture p;
  EXPECT_TRUE(p.Empty());
  EXPECT_EQ(p.Bitmap(), nullptr);
  p.SetGraphic(std::make_unique<TBitmap>(SampleBitmap(PF::pf24bit, 4, 3)));
  TPicture copy = p;
  ASSERT_NE(copy.Bitmap(), nullptr);
  // Copying a holder duplicates the graphic it owns; with a shared object, painting on the copy
  // below would change the first picture as well.
  EXPECT_NE(copy.Graphic(), p.Graphic());
  copy.Bitmap()->SetPixel(0, 0, {1, 1, 1});
  EXPECT_FALSE(p.Bitmap()->Pixel(0, 0) == (TRgb{1, 1, 1}));
  // The typed accessors return null when the graphic held is of another kind, as well as when
  // there is none.
  EXPECT_EQ(copy.Jpeg(), nullptr);
  EXPECT_EQ(copy.Width(), 4);
  EXPECT_EQ(copy.Height(), 3);

  const std::string dir = ts::MakeTestDir();
  p.SaveToFile(dir + "/a.bmp");
  TPicture loaded;
  loaded.LoadFromFile(dir + "/a.bmp");
  ASSERT_NE(loaded.Bitmap(), nullptr);
  ExpectPixelsEqual(*p.Bitmap(), *loaded.Bitmap());

  // The content starts like a GIF, and neither it nor the extension leads to a graphic, so the
  // load throws and the picture loaded before stays in place.
  ts::WriteFileBytes(dir + "/b.txt", "GIF89a....");
  EXPECT_THROW(loaded.LoadFromFile(dir + "/b.txt"), EInvalidGraphic);
  EXPECT_NE(loaded.Bitmap(), nullptr);  // unchanged
  EXPECT_THROW(TPicture().SaveToFile(dir + "/c.bmp"), EInvalidGraphicOperation);
}
