#include "toolkit/Graphics.h"
#include "tests/support/PdfCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace kestravo::toolkit;
namespace ts = kestravo::testsupport;

namespace {

// A smooth picture: three gradients and a soft disc.
TBitmap SmoothPicture(int w, int h) {
  TBitmap b(w, h, TPixelFormat::pf24bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double d = std::hypot(x - w / 2.0, y - h / 2.0) / w;
      b.SetPixel(x, y,
                 {static_cast<uint8_t>(x * 255 / (w - 1)), static_cast<uint8_t>(y * 255 / (h - 1)),
                  static_cast<uint8_t>(std::lround(255 * std::exp(-8 * d * d)))});
    }
  return b;
}

struct FrameInfo {
  int Marker = 0;  // 0xC0 for baseline, 0xC2 for progressive
  int Width = 0, Height = 0, Components = 0;
  bool EndsWithEoi = false;
};

// Walks the markers up to the first start-of-frame.
FrameInfo ReadFrame(const std::vector<uint8_t>& d) {
  FrameInfo f;
  f.EndsWithEoi = d.size() >= 2 && d[d.size() - 2] == 0xFF && d.back() == 0xD9;
  size_t i = 2;
  while (i + 4 <= d.size() && d[i] == 0xFF) {
    const int m = d[i + 1];
    const size_t len = static_cast<size_t>(d[i + 2] << 8 | d[i + 3]);
    if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
      f.Marker = m;
      f.Height = d[i + 5] << 8 | d[i + 6];
      f.Width = d[i + 7] << 8 | d[i + 8];
      f.Components = d[i + 9];
      return f;
    }
    i += 2 + len;
  }
  return f;
}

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
  j.SetCompressionQuality(quality);
  j.SetGrayscale(grey);
  j.Assign(b);
  j.Compress();
  return j;
}

}  // namespace

TEST(Jpeg, ChartSizedPictureIsBaselineColourAndDecodesClose) {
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
  const TRgb p = decoded->Pixel(60, 40);
  EXPECT_EQ(p.Red, p.Green);
  EXPECT_EQ(p.Green, p.Blue);

  // Same input, same settings: same bytes. Lower quality: fewer bytes.
  EXPECT_EQ(Compressed(b, 80).Data(), Compressed(b, 80).Data());
  EXPECT_LT(Compressed(b, 20).Data().size(), Compressed(b, 95).Data().size());

  // Changing a setting of a picture built from pixels recompresses it.
  TJpegImage j = Compressed(b, 95);
  const size_t before = j.Data().size();
  j.SetCompressionQuality(10);
  EXPECT_LT(j.Data().size(), before);
  j.SetGrayscale(true);
  EXPECT_EQ(ReadFrame(j.Data()).Components, 1);

  EXPECT_THROW(j.SetCompressionQuality(0), EInvalidGraphicOperation);
  EXPECT_THROW(j.SetCompressionQuality(101), EInvalidGraphicOperation);
  // Settings of a loaded picture leave its bytes unchanged.
  reloaded.SetCompressionQuality(5);
  reloaded.SetGrayscale(false);
  EXPECT_EQ(reloaded.Data(), grey.Data());
}

TEST(Jpeg, EveryBitmapFormatCompresses) {
  for (TPixelFormat f : {TPixelFormat::pf1bit, TPixelFormat::pf8bit, TPixelFormat::pf16bit, TPixelFormat::pf32bit}) {
    TBitmap b = SmoothPicture(33, 17);
    b.SetPixelFormat(f);
    const TJpegImage j = Compressed(b, 80);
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
    d[i + 5] = static_cast<uint8_t>(height >> 8);
    d[i + 6] = static_cast<uint8_t>(height);
    d[i + 7] = static_cast<uint8_t>(width >> 8);
    d[i + 8] = static_cast<uint8_t>(width);
    return d;
  };
  std::vector<uint8_t> scrambled = good;
  for (size_t i = scrambled.size() / 2; i < scrambled.size() - 2; ++i) scrambled[i] = 0xFF;
  struct Case {
    const char* Name;
    std::vector<uint8_t> Bytes;
    const char* Reason;  // part of the message
  };
  const Case cases[] = {
      {"no bytes", {}, "aucune donn\xE9" "e"},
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
    TJpegImage j = Compressed(SmoothPicture(8, 8), 80);
    TMemoryStream s;
    if (!c.Bytes.empty()) s.WriteBuffer(c.Bytes.data(), static_cast<int64_t>(c.Bytes.size()));
    s.SetPosition(0);
    try {
      j.LoadFromStream(s);
      ADD_FAILURE() << "no exception";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message().rfind("Image JPEG non valide : ", 0), 0u) << e.Message();
      EXPECT_GT(e.Message().size(), std::string("Image JPEG non valide : ").size() + 5) << e.Message();
      EXPECT_NE(e.Message().find(c.Reason), std::string::npos) << e.Message();
    }
    EXPECT_EQ(j.Width(), 8);  // unchanged
    EXPECT_EQ(ReadFrame(j.Data()).Width, 8);
  }
}

TEST(Jpeg, EmptyPictureCannotBeCompressed) {
  TJpegImage j;
  j.Assign(TBitmap(0, 10));
  EXPECT_TRUE(j.Empty());
  EXPECT_THROW(j.Compress(), EInvalidGraphicOperation);
  TMemoryStream s;
  EXPECT_THROW(j.SaveToStream(s), EInvalidGraphicOperation);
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
  ASSERT_NE(p.Jpeg(), nullptr);
  EXPECT_EQ(p.Bitmap(), nullptr);
  EXPECT_EQ(p.Width(), 40);
  EXPECT_EQ(p.Jpeg()->Data(), j.Data());
  const TPicture copy = p;
  EXPECT_NE(copy.Jpeg(), p.Jpeg());
  EXPECT_EQ(copy.Jpeg()->Data(), j.Data());

  // A bitmap copies a JPEG's pixels through decoding.
  TBitmap b;
  b.Assign(*p.Graphic());
  EXPECT_EQ(b.Width(), 40);
  EXPECT_EQ(b.PixelFormat(), TPixelFormat::pf24bit);

  ts::WriteFileBytes(dir + "/cut.jpg", ts::ReadFileBytes(dir + "/a.jpg").substr(0, 200));
  EXPECT_THROW(p.LoadFromFile(dir + "/cut.jpg"), EInvalidGraphic);
  EXPECT_EQ(p.Jpeg()->Data(), j.Data());
}
