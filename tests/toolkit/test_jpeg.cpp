/*
 * Tests JPEG compression, decoding and the picture holder against libjpeg. Generated bitmaps are
 * compressed, and the resulting bytes are examined by small marker walkers that do not depend on
 * the toolkit's decoder, then loaded again and compared. Damaged files and pictures with very many
 * scans check that a refused load raises an error and leaves the earlier picture in place. An
 * interposed jpeg_CreateDecompress counts decompressors in process-wide counters, so tests compare
 * these with values taken just before a decode.
 */
#include "tests/support/Files.h"
#include "toolkit/Graphics.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <jpeglib.h>
#include <atomic>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

using namespace kestravo::toolkit;
namespace ts = kestravo::testsupport;

// libjpeg's decompressors, counted: this program's own jpeg_CreateDecompress
// comes before the library's, so the toolkit's decoder calls it; it creates
// through the library and hooks the new state's memory manager, whose
// self_destruct is what every jpeg_destroy* runs. A decompressor the toolkit
// forgets to destroy stays live here.
namespace {
// Goes up on creation and down on destruction, while createdDecompressors only goes up. The second
// shows that a decode used the hook at all, without which an unchanged live count would mean
// nothing.
std::atomic<int> liveDecompressors{0};
std::atomic<int> createdDecompressors{0};
// The function the hook displaced. CountedSelfDestruct must still call it, or the library's memory
// would never be released.
void (*librarySelfDestruct)(j_common_ptr) = nullptr;

extern "C" void CountedSelfDestruct(j_common_ptr cinfo) {
  // Counted before the library's function runs, because that call frees the memory manager cinfo
  // points to.
  --liveDecompressors;
  librarySelfDestruct(cinfo);
}
}  // namespace

// Libjpeg's jpeg_create_decompress macro calls this function, which passes the version and
// structure size on for the library to check. The name and C linkage must match the library's
// exactly, or the decoder would bind to the library directly and nothing would be counted.
extern "C" void jpeg_CreateDecompress(j_decompress_ptr cinfo, int version, size_t structsize) {
  using TCreate = void (*)(j_decompress_ptr, int, size_t);
  // RTLD_NEXT searches after the object holding this definition; an ordinary lookup could find
  // this very function and recurse without end. The lookup is done once and kept.
  static const auto create = reinterpret_cast<TCreate>(::dlsym(RTLD_NEXT, "jpeg_CreateDecompress"));
  if (create == nullptr) std::abort();
  create(cinfo, version, structsize);
  // The memory manager exists only after create has run, so the hook goes in here. The original
  // pointer is saved before it is overwritten; in the other order the hook would call itself.
  librarySelfDestruct = cinfo->mem->self_destruct;
  cinfo->mem->self_destruct = CountedSelfDestruct;
  ++liveDecompressors;
  ++createdDecompressors;
}

namespace {

// A smooth picture: three gradients and a soft disc.
TBitmap SmoothPicture(int w, int h) {
  TBitmap b(w, h, TPixelFormat::pf24bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The distance from the centre as a fraction of the width. The disc's value is 255 at the
      // centre and falls to about 35 at the left edge of the middle row, where d is 0.5 and
      // exp(-2) is about 0.135.
      const double d = std::hypot(x - w / 2.0, y - h / 2.0) / w;
      // Dividing by w - 1 and h - 1 lets the last column and row reach exactly 255, so both sides
      // must be at least 2. Smooth content keeps the compression loss small enough for a tight
      // error bound.
      b.SetPixel(x, y,
                 {static_cast<uint8_t>(x * 255 / (w - 1)), static_cast<uint8_t>(y * 255 / (h - 1)),
                  static_cast<uint8_t>(std::lround(255 * std::exp(-8 * d * d)))});
    }
  return b;
}

// What ReadFrame finds in the bytes. Marker stays 0 when no start-of-frame is reached.
struct FrameInfo {
  int Marker = 0;  // 0xC0 for baseline, 0xC2 for progressive
  int Width = 0, Height = 0, Components = 0;
  bool EndsWithEoi = false;
};

// Walks the markers up to the first start-of-frame.
FrameInfo ReadFrame(const std::vector<uint8_t>& d) {
  FrameInfo f;
  f.EndsWithEoi = d.size() >= 2 && d[d.size() - 2] == 0xFF && d.back() == 0xD9;
  // Skips the two-byte start-of-image marker, which has no length field.
  size_t i = 2;
  while (i + 4 <= d.size() && d[i] == 0xFF) {
    const int m = d[i + 1];
    // Segment lengths are big-endian and count their own two bytes but not the marker. A length of
    // 00 10 is 16, so the next marker lies 18 bytes further on.
    const size_t len = static_cast<size_t>(d[i + 2] << 8 | d[i + 3]);
    // C4, C8 and CC fall inside the range but are not frame headers: they are Huffman tables, a
    // reserved code and arithmetic conditioning.
    if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
      f.Marker = m;
      // The byte at i + 4 is the sample precision; the height comes before the width.
      f.Height = d[i + 5] << 8 | d[i + 6];
      f.Width = d[i + 7] << 8 | d[i + 8];
      f.Components = d[i + 9];
      return f;
    }
    i += 2 + len;
  }
  return f;
}

// Averages the absolute difference of each channel over the pixels, in the order red, green, blue.
// The size is taken from a, so b must be at least as large.
std::vector<double> MeanAbsoluteError(const TBitmap& a, const TBitmap& b) {
  std::vector<double> sum(3, 0);
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const TRgb p = a.Pixel(x, y), q = b.Pixel(x, y);
      sum[0] += std::abs(p.Red - q.Red);
      sum[1] += std::abs(p.Green - q.Green);
      sum[2] += std::abs(p.Blue - q.Blue);
    }
  for (double& s : sum) s /= double(a.Width()) * a.Height();
  return sum;
}

TJpegImage Compressed(const TBitmap& b, int quality, bool grey = false) {
  TJpegImage j;
  // Both settings are in place before the pixels arrive, so the compression uses them from the
  // start.
  j.SetCompressionQuality(quality);
  j.SetGrayscale(grey);
  j.Assign(b);
  j.Compress();
  return j;
}

}  // namespace

TEST(Jpeg, ChartSizedPictureIsBaselineColourAndDecodesClose) {
  // Neither side is a multiple of the 8-pixel block: 449 is 56 * 8 + 1 and 350 is 43 * 8 + 6. The
  // padding of the last blocks must therefore not show in the reported size.
  const TBitmap original = SmoothPicture(449, 350);
  const TJpegImage j = Compressed(original, 80);
  const std::vector<uint8_t>& d = j.Data();
  ASSERT_GT(d.size(), 100u);
  EXPECT_EQ(d[0], 0xFF);
  EXPECT_EQ(d[1], 0xD8);
  const FrameInfo f = ReadFrame(d);
  EXPECT_EQ(f.Marker, 0xC0);
  EXPECT_EQ(f.Width, 449);
  EXPECT_EQ(f.Height, 350);
  EXPECT_EQ(f.Components, 3);
  EXPECT_TRUE(f.EndsWithEoi);
  EXPECT_EQ(j.Width(), 449);
  EXPECT_EQ(j.Height(), 350);
  EXPECT_EQ(j.Components(), 3);

  // Decoding the bytes (not the pixels kept for compression).
  TJpegImage loaded;
  loaded.LoadFromBytes(d.data(), d.size());
  // Loading keeps the file's bytes as they are instead of compressing the picture again.
  EXPECT_EQ(loaded.Data(), d);
  const auto decoded = loaded.ToBitmap();
  ASSERT_EQ(decoded->PixelFormat(), TPixelFormat::pf24bit);
  const std::vector<double> mae = MeanAbsoluteError(original, *decoded);
  for (double e : mae) EXPECT_LT(e, 3.0);
  EXPECT_GT(mae[0] + mae[1] + mae[2], 0.0);  // it really went through the codec
}

TEST(Jpeg, QualityAndGreyscaleSettings) {
  const TBitmap b = SmoothPicture(120, 80);
  const TJpegImage grey = Compressed(b, 80, true);
  const FrameInfo g = ReadFrame(grey.Data());
  EXPECT_EQ(g.Marker, 0xC0);
  EXPECT_EQ(g.Components, 1);
  EXPECT_EQ(grey.Components(), 1);
  const auto greyPixels = grey.ToBitmap();  // the kept pixels until reloaded
  TJpegImage reloaded;
  reloaded.LoadFromBytes(grey.Data().data(), grey.Data().size());
  const auto decoded = reloaded.ToBitmap();
  // The middle of the 120 x 80 picture. One grey component must decode to three equal channels.
  const TRgb p = decoded->Pixel(60, 40);
  EXPECT_EQ(p.Red, p.Green);
  EXPECT_EQ(p.Green, p.Blue);

  // Same input, same settings: same bytes. Lower quality: fewer bytes.
  EXPECT_EQ(Compressed(b, 80).Data(), Compressed(b, 80).Data());
  EXPECT_LT(Compressed(b, 20).Data().size(), Compressed(b, 95).Data().size());

  // Changing a setting of a picture built from pixels recompresses it.
  TJpegImage j = Compressed(b, 95);
  const size_t before = j.Data().size();
  // No call to Compress() follows: Data() must reflect the new setting by itself.
  j.SetCompressionQuality(10);
  EXPECT_LT(j.Data().size(), before);
  j.SetGrayscale(true);
  EXPECT_EQ(ReadFrame(j.Data()).Components, 1);

  // The values just outside the accepted range of 1 to 100.
  EXPECT_THROW(j.SetCompressionQuality(0), EInvalidGraphicOperation);
  EXPECT_THROW(j.SetCompressionQuality(101), EInvalidGraphicOperation);
  // Settings of a loaded picture leave its bytes unchanged.
  reloaded.SetCompressionQuality(5);
  reloaded.SetGrayscale(false);
  EXPECT_EQ(reloaded.Data(), grey.Data());
}

TEST(Jpeg, EveryBitmapFormatCompresses) {
  for (TPixelFormat f : {TPixelFormat::pf1bit, TPixelFormat::pf8bit, TPixelFormat::pf16bit, TPixelFormat::pf32bit}) {
    // At 33 pixels a row of one-bit pixels does not end on a byte boundary, so an error in the row
    // length or the last bits would matter here.
    TBitmap b = SmoothPicture(33, 17);
    b.SetPixelFormat(f);
    const TJpegImage j = Compressed(b, 80);
    // Three components even for pf1bit and pf8bit: the grey setting decides this, not the bitmap's
    // format.
    EXPECT_EQ(ReadFrame(j.Data()).Components, 3);
    EXPECT_EQ(j.Width(), 33);
  }
}

TEST(Jpeg, BadInputRaisesAClearError) {
  const std::vector<uint8_t> good = Compressed(SmoothPicture(64, 48), 80).Data();
  // The frame header's height (2 bytes) and width (2 bytes) rewritten.
  const auto withSize = [&good](int width, int height) {
    std::vector<uint8_t> d = good;
    size_t i = 2;
    while (!(d[i] == 0xFF && d[i + 1] == 0xC0)) i += 2 + (d[i + 2] << 8 | d[i + 3]);
    // Offsets count from the frame marker, as in ReadFrame. Both sizes are stored high byte first:
    // 40000 is 9C 40. The scan data stays that of the 64 x 48 picture.
    d[i + 5] = static_cast<uint8_t>(height >> 8);
    d[i + 6] = static_cast<uint8_t>(height);
    d[i + 7] = static_cast<uint8_t>(width >> 8);
    d[i + 8] = static_cast<uint8_t>(width);
    return d;
  };
  std::vector<uint8_t> scrambled = good;
  // Overwrites the second half but spares the last two bytes, so the file still ends with its end
  // marker and differs from the cases that are cut short.
  for (size_t i = scrambled.size() / 2; i < scrambled.size() - 2; ++i) scrambled[i] = 0xFF;
  struct Case {
    const char* Name;
    std::vector<uint8_t> Bytes;
    const char* Reason;  // part of the message
  };
  // Texts with an accented letter are in Latin-1. The literal is split after \xE9 because a hex
  // escape takes every hex digit that follows, and the next letter, e, is one. A width of 40000
  // fits the 16-bit header field, so the refusal concerns the bitmap's limit and not the file
  // format.
  const Case cases[] = {
      {"no bytes",
       {},
       "aucune donn\xE9"
       "e"},
      {"a BMP file", {'B', 'M', 0, 0, 0, 0}, "(FF D8) est absent"},
      {"start marker only", {0xFF, 0xD8}, "tronqu\xE9"},
      {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 100), "no image"},
      {"half of the scan", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2), ""},
      {"end marker missing", std::vector<uint8_t>(good.begin(), good.end() - 2), "Premature end"},
      {"zero height", withSize(64, 0), ""},
      {"wider than a bitmap can be", withSize(40000, 2), "trop grande (40000 x 2)"},
      {"size larger than the data", withSize(640, 480), "premature end"},
      {"scan data destroyed", scrambled, ""},
      {"text after the start marker", {0xFF, 0xD8, 'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Every case starts with a valid 8 x 8 picture, so the checks after the catch can tell a
    // refused load from one that replaced or emptied it.
    TJpegImage j = Compressed(SmoothPicture(8, 8), 80);
    TMemoryStream s;
    if (!c.Bytes.empty()) s.WriteBuffer(c.Bytes.data(), static_cast<int64_t>(c.Bytes.size()));
    // Writing left the position at the end, where the loader would find nothing to read.
    s.SetPosition(0);
    try {
      j.LoadFromStream(s);
      ADD_FAILURE() << "no exception";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message().rfind("Image JPEG non valide : ", 0), 0u) << e.Message();
      // The prefix alone is not enough: at least six more characters must give a reason.
      EXPECT_GT(e.Message().size(), std::string("Image JPEG non valide : ").size() + 5) << e.Message();
      EXPECT_NE(e.Message().find(c.Reason), std::string::npos) << e.Message();
    }
    EXPECT_EQ(j.Width(), 8);  // unchanged
    EXPECT_EQ(ReadFrame(j.Data()).Width, 8);
  }
}

// Compresses the 16 x 16 RGB picture with the scan script. libjpeg jumps back
// here on an error: nothing but the job record is live across the jump (the
// vectors are built by the caller).
std::vector<uint8_t> CompressWithScans(const std::vector<jpeg_scan_info>& scans, std::vector<uint8_t>& rgb) {
  // What changes between setjmp and longjmp lives in this record, not on the stack.
  struct TJob {
    // Must stay the first member. Libjpeg only knows the address of pub, and error_exit casts that
    // address back to the whole TJob to reach the jump buffer.
    jpeg_error_mgr pub;
    jmp_buf jump;
    jpeg_compress_struct cinfo;
    unsigned char* buffer;
    unsigned long size;
  };
  const auto job = std::make_unique<TJob>();
  jpeg_compress_struct& cinfo = job->cinfo;
  // The error manager has to be in place before jpeg_create_compress, which can already report an
  // error.
  cinfo.err = jpeg_std_error(&job->pub);
  // Libjpeg requires that error_exit does not return. Jumping out also keeps a C++ exception from
  // travelling through the library's C frames; the throw happens after the jump, in this function.
  job->pub.error_exit = [](j_common_ptr c) { longjmp(reinterpret_cast<TJob*>(c->err)->jump, 1); };
  // A null buffer with size 0 tells jpeg_mem_dest to allocate with malloc and grow as needed. The
  // memory belongs to the caller, hence the free on both ways out.
  job->buffer = nullptr;
  job->size = 0;
  if (setjmp(job->jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(job->buffer);
    throw std::runtime_error("libjpeg could not write the progressive picture");
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &job->buffer, &job->size);
  cinfo.image_width = 16;
  cinfo.image_height = 16;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  // Has to follow jpeg_set_defaults, which clears the scan script. Libjpeg keeps the pointer and
  // reads the script until the compression finishes, so scans must live that long.
  cinfo.scan_info = scans.data();
  cinfo.num_scans = static_cast<int>(scans.size());
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    // A row is 16 * 3 = 48 bytes, so row 1 starts at byte 48 and rgb must hold 768 bytes in all.
    JSAMPROW row = rgb.data() + cinfo.next_scanline * 16 * 3;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  // With several scans the output is completed here, and only now do job->buffer and job->size
  // hold their final values. Reading them earlier would give a partial or outdated result.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<uint8_t> bytes(job->buffer, job->buffer + job->size);
  std::free(job->buffer);
  return bytes;
}

// A 16 x 16 colour picture in progressive mode, written by libjpeg with a scan
// script of its own: the DC coefficients in one scan, then every AC
// coefficient of every component alone, first at a precision of 2^-refinements,
// then refined bit by bit: 1 + 3 * 63 * (refinements + 1) scans.
std::vector<uint8_t> ProgressiveJpeg(int refinements) {
  std::vector<jpeg_scan_info> scans;
  // One scan may interleave the three components only because it holds DC coefficients;
  // progressive mode allows a single component in an AC scan.
  scans.push_back({3, {0, 1, 2, 0}, 0, 0, 0, 0});
  for (int component = 0; component < 3; ++component)
    for (int k = 1; k < 64; ++k) {
      scans.push_back({1, {component, 0, 0, 0}, k, k, 0, refinements});
      // Each pass adds one bit, from precision bit to bit - 1. With 4 refinements the steps are 4
      // to 3, 3 to 2, 2 to 1 and 1 to 0, making five scans per coefficient with the first one.
      for (int bit = refinements; bit > 0; --bit) scans.push_back({1, {component, 0, 0, 0}, k, k, bit, bit - 1});
    }
  std::vector<uint8_t> rgb(16 * 16 * 3);
  // The product wraps at 256, giving a busy but repeatable pattern.
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 7);
  return CompressWithScans(scans, rgb);
}

// Start-of-scan markers in a file.
int ScanCount(const std::vector<uint8_t>& d) {
  int scans = 0;
  size_t i = 2;
  while (i + 4 <= d.size() && d[i] == 0xFF) {
    const int marker = d[i + 1];
    // Steps over the segment first, so that for a scan header i already stands on the
    // entropy-coded data. The end marker has no length and fewer than four bytes left, which ends
    // the outer loop.
    i += 2 + static_cast<size_t>(d[i + 2] << 8 | d[i + 3]);
    if (marker != 0xDA) continue;
    ++scans;
    // Entropy-coded data up to the next marker (FF 00 is a stuffed byte).
    while (i + 1 < d.size() && !(d[i] == 0xFF && d[i + 1] != 0x00)) ++i;
  }
  return scans;
}

TEST(Jpeg, ProgressivePictureWithMoreScansThanAllowedIsRefused) {
  // Real pictures hold about ten scans; the toolkit takes up to a thousand.
  const std::vector<uint8_t> within = ProgressiveJpeg(4);
  const std::vector<uint8_t> beyond = ProgressiveJpeg(5);
  ASSERT_EQ(ReadFrame(within).Marker, 0xC2);
  // Confirms that the two files lie on either side of the limit: 1 + 189 * 5 = 946 and 1 + 189 * 6
  // = 1135.
  ASSERT_EQ(ScanCount(within), 946);
  ASSERT_EQ(ScanCount(beyond), 1135);
  // The refused file is small, so its size cannot be the reason for the refusal.
  EXPECT_LT(beyond.size(), 40000u);

  TJpegImage j;
  j.LoadFromBytes(within.data(), within.size());
  EXPECT_EQ(j.Width(), 16);
  EXPECT_EQ(j.ToBitmap()->Width(), 16);

  TJpegImage kept = Compressed(SmoothPicture(8, 8), 80);
  try {
    kept.LoadFromBytes(beyond.data(), beyond.size());
    ADD_FAILURE() << "no exception";
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), "Image JPEG non valide : more than 1000 scans");
  }
  EXPECT_EQ(kept.Width(), 8);  // unchanged
}

TEST(Jpeg, EveryDecodeDestroysItsDecompressorOnTheErrorPathsToo) {
  const std::vector<uint8_t> good = Compressed(SmoothPicture(64, 48), 80).Data();
  struct Case {
    const char* Name;
    std::vector<uint8_t> Bytes;
    bool Refused;
  };
  const Case cases[] = {
      {"a good picture", good, false},
      {"the header cut (libjpeg fails in the header)", std::vector<uint8_t>(good.begin(), good.begin() + 100), true},
      {"text after the start marker", {0xFF, 0xD8, 'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, true},
      {"too many scans (the toolkit stops libjpeg)", ProgressiveJpeg(5), true},
      {"half of the scan (a warning)", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The counters are shared by the whole process, and building the cases may have used them, so
    // only the change from here on counts.
    const int live = liveDecompressors;
    const int created = createdDecompressors;
    // Declared outside the try block so that it is still alive at the last check: the decompressor
    // must be gone after the decode, not merely when the picture is destroyed.
    TJpegImage j;
    bool refused = false;
    try {
      j.LoadFromBytes(c.Bytes.data(), c.Bytes.size());
      EXPECT_EQ(j.ToBitmap()->Width(), 64);
    } catch (const EInvalidGraphic&) {
      refused = true;
    }
    EXPECT_EQ(refused, c.Refused);
    EXPECT_GT(createdDecompressors, created) << "the decoder did not go through libjpeg's decompressor";
    EXPECT_EQ(liveDecompressors, live);
  }
}

TEST(Jpeg, EmptyPictureCannotBeCompressed) {
  TJpegImage j;
  j.Assign(TBitmap(0, 10));
  EXPECT_TRUE(j.Empty());
  EXPECT_THROW(j.Compress(), EInvalidGraphicOperation);
  TMemoryStream s;
  EXPECT_THROW(j.SaveToStream(s), EInvalidGraphicOperation);
  // The refused save must not have written even a part.
  EXPECT_EQ(s.Size(), 0);
  EXPECT_THROW(TJpegImage().SaveToStream(s), EInvalidGraphicOperation);
  EXPECT_TRUE(TJpegImage().ToBitmap()->Empty());
}

TEST(Jpeg, FilesAndPictureHolder) {
  const std::string dir = ts::MakeTestDir();
  const TJpegImage j = Compressed(SmoothPicture(40, 30), 80);
  j.SaveToFile(dir + "/a.jpg");
  EXPECT_EQ(ts::ReadFileBytes(dir + "/a.jpg"),
            std::string(reinterpret_cast<const char*>(j.Data().data()), j.Data().size()));
  TPicture p;
  p.LoadFromFile(dir + "/a.jpg");
  // Stops the test on failure, because the pointer is used just below.
  ASSERT_NE(p.Jpeg(), nullptr);
  EXPECT_EQ(p.Bitmap(), nullptr);
  EXPECT_EQ(p.Width(), 40);
  EXPECT_EQ(p.Jpeg()->Data(), j.Data());
  const TPicture copy = p;
  // The copy holds a JPEG object of its own with equal bytes, not a shared one.
  EXPECT_NE(copy.Jpeg(), p.Jpeg());
  EXPECT_EQ(copy.Jpeg()->Data(), j.Data());

  // A bitmap copies a JPEG's pixels through decoding.
  TBitmap b;
  b.Assign(*p.Graphic());
  EXPECT_EQ(b.Width(), 40);
  EXPECT_EQ(b.PixelFormat(), TPixelFormat::pf24bit);

  // Keeps the start marker but cuts the file to 200 bytes. The failed load must leave the holder
  // with the picture it had.
  ts::WriteFileBytes(dir + "/cut.jpg", ts::ReadFileBytes(dir + "/a.jpg").substr(0, 200));
  EXPECT_THROW(p.LoadFromFile(dir + "/cut.jpg"), EInvalidGraphic);
  EXPECT_EQ(p.Jpeg()->Data(), j.Data());
}
