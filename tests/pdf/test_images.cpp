/*
 * Checks how bitmaps and JPEG pictures become PDF image objects. Most tests hand a small picture
 * to CreatePdfImage with a converter name and compare the dictionary, the data bytes or the error
 * message exactly. Bitmaps come out as one byte per pixel with a lookup table, or as three bytes
 * in RGB order; JPEG data goes in as it is. The last test draws four images on one page, saves it,
 * and has outside tools list the images and render the pixels. The converters are found by name,
 * so a registration must be alive during each conversion.
 */
#include "pdf/PdfCanvas.h"
#include "pdf/PdfImages.h"
#include "pdf/PdfJpegImage.h"
#include "tests/pdf/document_fixture.h"
#include "tests/support/PdfCheck.h"
#include "tests/support/PdfValueText.h"
#include "tests/support/Processes.h"
#include "tests/support/Raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace kestravo;
using namespace kestravo::pdf;
using toolkit::TBitmap;
using toolkit::TJpegImage;
using toolkit::TPixelFormat;
using toolkit::TRgb;
namespace ts = kestravo::testsupport;

namespace {

using testsupport::Written;

std::string Bytes(const toolkit::TMemoryStream& s) { return s.ToString(); }

// Lists the keys in the dictionary's own order, each followed by a blank; the expected text
// therefore ends with a blank as well.
std::string Keys(const TPdfDictionary& d) {
  std::string keys;
  for (int32_t i = 0; i < d.ElementCount(); ++i) keys += d.GetElement(i).Key().Value() + " ";
  return keys;
}

// The lookup string of a palette: 256 entries, missing ones black.
std::string Lookup(std::vector<TRgb> palette) {
  // Works on its own copy, so the caller's palette keeps its length.
  palette.resize(256);
  std::string s = "<";
  // Six hex digits, a blank and the closing zero fill the eight bytes exactly.
  char buf[8];
  for (const TRgb& c : palette) {
    std::snprintf(buf, sizeof buf, "%02X%02X%02X ", c.Red, c.Green, c.Blue);
    s += buf;
  }
  return s + ">";
}

// Quality 80 loses detail, so tests that look at pixels made from such a picture need a tolerance.
TJpegImage JpegOf(const TBitmap& b, bool grey = false) {
  TJpegImage j;
  j.SetCompressionQuality(80);
  j.SetGrayscale(grey);
  j.Assign(b);
  return j;
}

// Blocks of solid colour: left half red, right half green on top; blue and
// yellow at the bottom.
TBitmap Quadrants(int w, int h, TPixelFormat format) {
  // Painted in 24 bits and converted at the end, so the same drawing code serves the indexed
  // formats too.
  TBitmap b(w, h, TPixelFormat::pf24bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Halves are rounded down: at width 41 the left part has 20 columns and the right part 21.
      const bool right = x >= w / 2, bottom = y >= h / 2;
      b.SetPixel(x, y,
                 !bottom ? (right ? TRgb{0, 255, 0} : TRgb{255, 0, 0}) : (right ? TRgb{255, 255, 0} : TRgb{0, 0, 255}));
    }
  b.SetPixelFormat(format);
  return b;
}

// Adds the image converters to the base fixture, which already registers the standard fonts and
// fixes the clock.
class ImagesTest : public pdf::testing::DocumentTest {
 protected:
  TImageCreatorsRegistration creators_;
};

}  // namespace

TEST_F(ImagesTest, BitmapsBecomeIndexedOrRgbImagesWithExactRows) {
  // 3 pixels wide (rows padded to 4 or 12 bytes in the bitmap), 2 high; the
  // top-left pixel red (index 1 for indexed pictures), the bottom-left blue
  // (index 2), the rest black (index 0).
  struct Row {
    TPixelFormat Format;
    bool Indexed;
  };
  const Row rows[] = {{TPixelFormat::pf1bit, true},   {TPixelFormat::pf4bit, true},   {TPixelFormat::pf8bit, true},
                      {TPixelFormat::pf15bit, false}, {TPixelFormat::pf16bit, false}, {TPixelFormat::pf24bit, false},
                      {TPixelFormat::pf32bit, false}, {TPixelFormat::pfDevice, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(toolkit::BitsPerPixel(r.Format));
    TBitmap b(3, 2, r.Format);
    if (r.Indexed) {
      std::vector<TRgb> palette = {{0, 0, 0}, {255, 0, 0}};
      // A one-bit picture has room for two colours, so blue is left out and its bottom-left pixel
      // uses index 1 like the top one.
      if (r.Format != TPixelFormat::pf1bit) palette.push_back({0, 0, 255});
      b.SetPalette(palette);
      b.SetPixelIndex(0, 0, 1);
      b.SetPixelIndex(0, 1, r.Format == TPixelFormat::pf1bit ? 1 : 2);
    } else {
      b.SetPixel(0, 0, {255, 0, 0});
      b.SetPixel(0, 1, {0, 0, 255});
    }
    // Copied before the conversion: the expected lookup string must come from the palette as the
    // caller set it.
    const std::vector<TRgb> paletteBefore = b.Palette();
    std::unique_ptr<TPdfImage> image = CreatePdfImage(b, "Pdf-Bitmap");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->ObjectKind(), okDirect);
    EXPECT_EQ(b.PixelFormat(), r.Format);  // the caller's picture is untouched
    TPdfDictionary& d = image->Dictionary();
    EXPECT_EQ(Keys(d), "Length Filter Type Subtype ColorSpace Width Height BitsPerComponent ");
    // The filter list is present but empty, since the pixels are stored uncompressed; it is
    // written as [].
    EXPECT_EQ(d.GetArray("Filter")->ElementCount(), 0);
    const std::string data = Bytes(image->Data());
    std::string expected;
    std::string colorSpace;
    if (r.Indexed) {
      // The length is given because the data holds zero bytes, at the first of which a plain
      // literal would end. Two rows of three bytes follow each other without the bitmap's padding,
      // top row first.
      expected = r.Format == TPixelFormat::pf1bit ? std::string("\1\0\0\1\0\0", 6) : std::string("\1\0\0\2\0\0", 6);
      colorSpace = "[/Indexed /DeviceRGB 255 " + Lookup(paletteBefore) + " ]";
    } else {
      // 3 * 2 pixels of 3 bytes make 18. The blue pixel starts the second row at byte 9, and its
      // blue part, the third, is byte 11.
      expected = std::string("\xFF\0\0\0\0\0\0\0\0\0\0\xFF\0\0\0\0\0\0", 18);
      colorSpace = "/DeviceRGB";
    }
    EXPECT_EQ(data, expected);
    toolkit::TMemoryStream out;
    image->WriteValue(out);
    // Length counts the pixel bytes alone; the line break before endstream is not part of it.
    EXPECT_EQ(out.ToString(), "<<\r\n/Length " + std::to_string(expected.size()) +
                                  "\r\n/Filter []\r\n/Type /XObject\r\n/Subtype /Image\r\n/ColorSpace " + colorSpace +
                                  "\r\n/Width 3\r\n/Height 2\r\n/BitsPerComponent 8\r\n>>\r\nstream\r\n" + expected +
                                  "\nendstream");
  }
}

// One-bit pixels are unpacked to a byte each, so 10 by 2 pixels give 20 bytes, whatever the
// bitmap's packed row size.
TEST_F(ImagesTest, MonochromeBitmapGivesTwentyBytesAndTheFullLookupString) {
  TBitmap b(10, 2, TPixelFormat::pf1bit);
  b.SetPixelIndex(9, 1, 1);
  std::unique_ptr<TPdfImage> image = CreatePdfImage(b, "Pdf-Bitmap");
  const std::string data = Bytes(image->Data());
  ASSERT_EQ(data.size(), 20u);
  // Pixel (9, 1) lands at 1 * 10 + 9 = 19, the last byte; this would fail if rows were swapped or
  // bits read in reverse.
  EXPECT_EQ(data[19], 1);
  EXPECT_EQ(data.substr(0, 19), std::string(19, '\0'));
  // The four elements are the Indexed name, the base colour space, the highest index and the
  // lookup string.
  TPdfArray* cs = image->Dictionary().GetArray("ColorSpace");
  ASSERT_NE(cs, nullptr);
  ASSERT_EQ(cs->ElementCount(), 4);
  EXPECT_EQ(cs->ObjectKind(), okDirect);
  auto* lookup = dynamic_cast<TPdfBinary*>(cs->GetElement(3));
  ASSERT_NE(lookup, nullptr);
  const std::string text = Bytes(lookup->Data());
  // Two brackets and 256 entries of seven characters: 2 + 256 * 7 = 1794.
  EXPECT_EQ(text.size(), 1794u);
  // No palette was set, so these are the bitmap's default two colours, black and white.
  EXPECT_EQ(text.substr(0, 15), "<000000 FFFFFF ");
  EXPECT_EQ(text.substr(text.size() - 8), "000000 >");
  // The highest index stays 255 for a two-colour picture too, because the table is filled up to
  // 256 entries.
  EXPECT_EQ(dynamic_cast<TPdfNumber*>(cs->GetElement(2))->Value(), 255);
}

TEST_F(ImagesTest, IndexedColourArrayFailures) {
  TPdfImageCreator creator;
  // The default format is refused here, and so is the four-bit one below although it has a
  // palette: this function does not convert, so its caller must bring the picture to eight bits
  // first.
  EXPECT_EQ(MessageOf<EPdfInvalidImageFormat>([&] { creator.CreateIndexedColorArray(TBitmap(2, 2)); }),
            "only 8 bit color image is allowed.");
  EXPECT_EQ(
      MessageOf<EPdfInvalidImageFormat>([&] { creator.CreateIndexedColorArray(TBitmap(2, 2, TPixelFormat::pf4bit)); }),
      "only 8 bit color image is allowed.");
  TBitmap noPalette(2, 2, TPixelFormat::pf8bit);
  // Eight bits but no colours, which gets past the format check and reaches the palette check.
  noPalette.SetPalette({});
  EXPECT_EQ(MessageOf<EPdfInvalidImageFormat>([&] { creator.CreateIndexedColorArray(noPalette); }),
            "failed to get Palette..");
  // Through the converter: the failure passes, the partly built image is gone.
  EXPECT_EQ(MessageOf<EPdfInvalidImageFormat>([&] { CreatePdfImage(noPalette, "Pdf-Bitmap"); }),
            "failed to get Palette..");
  TBitmap fullPalette(1, 1, TPixelFormat::pf8bit);
  // The success case, on a palette that is compared entry by entry.
  EXPECT_EQ(Written(*creator.CreateIndexedColorArray(fullPalette)),
            "[/Indexed /DeviceRGB 255 " + Lookup(fullPalette.Palette()) + " ]");
  EXPECT_EQ(creator.CreateImage(fullPalette), nullptr);  // the base class makes nothing
}

// The picture's own JPEG bytes must appear unchanged in the stream. The DCTDecode filter tells the
// reader to decode them, and the colour space must follow the kind of picture: DeviceGray for
// greyscale, DeviceRGB for colour.
TEST_F(ImagesTest, JpegPicturesAreEmbeddedUnchanged) {
  for (bool grey : {false, true}) {
    SCOPED_TRACE(grey ? "greyscale" : "colour");
    const TJpegImage j = JpegOf(Quadrants(449, 350, TPixelFormat::pf24bit), grey);
    std::unique_ptr<TPdfImage> image = CreatePdfImage(j, "Pdf-Jpeg");
    const std::vector<uint8_t>& jpeg = j.Data();
    // Built with an explicit size, as JPEG data contains zero bytes.
    const std::string expected(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
    EXPECT_EQ(Bytes(image->Data()), expected);
    toolkit::TMemoryStream out;
    image->WriteValue(out);
    EXPECT_EQ(out.ToString(), "<<\r\n/Length " + std::to_string(jpeg.size()) +
                                  "\r\n/Filter [/DCTDecode ]\r\n/Type /XObject\r\n/Subtype /Image\r\n/ColorSpace /" +
                                  (grey ? "DeviceGray" : "DeviceRGB") +
                                  "\r\n/Width 449\r\n/Height 350\r\n/BitsPerComponent 8\r\n>>\r\nstream\r\n" +
                                  expected + "\nendstream");
    EXPECT_EQ(image->Dictionary().GetArray("Filter")->ElementCount(), 1);
  }
}

TEST_F(ImagesTest, ConverterErrors) {
  const TBitmap bitmap(4, 4);
  // MessageOf catches the named type and those derived from it. Another type would escape and fail
  // the test, so both the type and the text are checked.
  EXPECT_EQ(MessageOf<EPdfInvalidValue>([&] { CreatePdfImage(bitmap, "Pdf-Jpeg"); }), "only jpeg image is allowed.");
  EXPECT_EQ(MessageOf<toolkit::Exception>([&] { CreatePdfImage(bitmap, "Pdf-Gif"); }),
            "AddImage --InvalidImageClassName:Pdf-Gif");
  // A name of another family (a font) is no converter either.
  EXPECT_EQ(MessageOf<toolkit::Exception>([&] { CreatePdfImage(bitmap, "Arial"); }),
            "AddImage --InvalidImageClassName:Arial");
  // One side of zero is enough to count as empty, even with a height of 3.
  EXPECT_EQ(MessageOf<EPdfInvalidValue>([&] { CreatePdfImage(TBitmap(0, 3), "Pdf-Bitmap"); }),
            "CreateImage --image is empty.");
  // An empty JPEG picture: the toolkit's refusal passes through.
  EXPECT_THROW(CreatePdfImage(TJpegImage(), "Pdf-Jpeg"), toolkit::EInvalidGraphicOperation);
  // A JPEG picture copies into a bitmap: RGB pixels.
  const std::unique_ptr<TPdfImage> decoded =
      CreatePdfImage(JpegOf(Quadrants(8, 8, TPixelFormat::pf24bit)), "Pdf-Bitmap");
  // Decoded to pixels and not embedded as JPEG: 8 * 8 * 3 = 192 bytes.
  EXPECT_EQ(decoded->Data().Size(), 8 * 8 * 3);
  EXPECT_EQ(decoded->Dictionary().GetName("ColorSpace")->Value(), "DeviceRGB");
}

// A plain TEST, since the fixture's own registration would keep the names alive. The first check
// also needs every earlier registration in the process to have ended.
TEST(ImageRegistration, NamesLiveAsLongAsTheLastRegistration) {
  EXPECT_EQ(toolkit::GetClass("Pdf-Bitmap"), nullptr);
  {
    TImageCreatorsRegistration registration;
    ASSERT_NE(toolkit::FindClassAs<TPdfImageCreatorClass>("Pdf-Bitmap"), nullptr);
    EXPECT_EQ(toolkit::FindClassAs<TPdfImageCreatorClass>("Pdf-Jpeg")->Create()->ClassName(), "TPdfJpegImage");
    EXPECT_EQ(toolkit::FindClassAs<TPdfImageCreatorClass>("Pdf-Bitmap")->Create()->ClassName(), "TPdfBitmapImage");
    { TImageCreatorsRegistration inner; }
    // The inner registration has just ended, yet the outer one must still keep the converter
    // usable.
    EXPECT_NE(CreatePdfImage(TBitmap(1, 1), "Pdf-Bitmap"), nullptr);
  }
  EXPECT_EQ(toolkit::GetClass("Pdf-Bitmap"), nullptr);
  EXPECT_EQ(toolkit::GetClass("Pdf-Jpeg"), nullptr);
}

TEST_F(ImagesTest, OnePageWithFourImagesIsReadableAndShowsThePixels) {
  TPdfDoc doc;
  doc.StartDocument();
  doc.AddPage();
  // The document takes over each image under a name, and DrawXObject below must use that same
  // name.
  doc.AddImage("Img8", CreatePdfImage(Quadrants(40, 30, TPixelFormat::pf8bit), "Pdf-Bitmap"));
  doc.AddImage("Img24", CreatePdfImage(Quadrants(41, 31, TPixelFormat::pf24bit), "Pdf-Bitmap"));
  doc.AddImage("Jpeg", CreatePdfImage(JpegOf(Quadrants(449, 350, TPixelFormat::pf24bit)), "Pdf-Jpeg"));
  doc.AddImage("Grey", CreatePdfImage(JpegOf(Quadrants(64, 48, TPixelFormat::pf24bit), true), "Pdf-Jpeg"));
  TPdfCanvas& canvas = doc.GetCanvas();
  // Lower-left corners in PDF points (y up); page 596 x 842.
  canvas.DrawXObject(50, 600, 160, 120, "Img8");
  canvas.DrawXObject(300, 600, 160, 120, "Img24");
  canvas.DrawXObject(50, 200, 449, 350, "Jpeg");
  canvas.DrawXObject(50, 20, 160, 120, "Grey");
  const std::string path = SaveChecked(doc, "images.pdf");

  const ts::CommandResult list = ts::RunCommand("pdfimages -list " + ts::QuoteArg(path));
  ASSERT_EQ(list.ExitCode, 0) << list.Output;
  // page num type width height color comp bpc enc ...
  std::istringstream lines(list.Output);
  std::string line;
  std::vector<std::vector<std::string>> rows;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::vector<std::string> row;
    for (std::string w; words >> w;) row.push_back(w);
    // Keeps the lines that start with page number 1, which drops the table's heading. More than
    // eight words are needed because columns 3 to 8 are read below.
    if (row.size() > 8 && row[0] == "1") rows.push_back(row);
  }
  ASSERT_EQ(rows.size(), 4u) << list.Output;
  // Width, height, colour, components, bits and encoding, in the order the images were added. An
  // indexed picture has one component, like a grey one.
  const std::vector<std::vector<std::string>> expected = {{"40", "30", "index", "1", "8", "image"},
                                                          {"41", "31", "rgb", "3", "8", "image"},
                                                          {"449", "350", "rgb", "3", "8", "jpeg"},
                                                          {"64", "48", "gray", "1", "8", "jpeg"}};
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ(std::vector<std::string>(rows[i].begin() + 3, rows[i].begin() + 9), expected[i]) << list.Output;

  // At 72 dots per inch a point is one pixel, so the page size and the drawing positions carry
  // over directly.
  const ts::RgbImage page = ts::RenderPdfPage(path, 1, 72);
  ASSERT_EQ(page.Width, 596);
  ASSERT_EQ(page.Height, 842);
  struct Probe {
    const char* What;
    int X, Y;  // page pixels, y down
    TRgb Colour;
  };
  // Probes the middle of each quadrant, away from the edges that scaling and JPEG coding blur. For
  // the first picture, left 50 and width 160 give x = 90 and x = 170.
  const auto quadrantProbes = [](const char* what, int left, int top, int w, int h, bool grey = false) {
    // Greyscale: the luminance of red, green, blue and yellow.
    const auto g = [grey](TRgb c, uint8_t level) { return grey ? TRgb{level, level, level} : c; };
    return std::vector<Probe>{{what, left + w / 4, top + h / 4, g({255, 0, 0}, 76)},
                              {what, left + 3 * w / 4, top + h / 4, g({0, 255, 0}, 150)},
                              {what, left + w / 4, top + 3 * h / 4, g({0, 0, 255}, 29)},
                              {what, left + 3 * w / 4, top + 3 * h / 4, g({255, 255, 0}, 226)}};
  };
  std::vector<Probe> probes;
  // The canvas measures up from the bottom, the rendered page down from the top, so a picture's
  // top row is 842 minus its upper edge: 600 + 120 = 720 gives row 122.
  for (const auto& set :
       {quadrantProbes("8-bit", 50, 842 - 720, 160, 120), quadrantProbes("24-bit", 300, 842 - 720, 160, 120),
        quadrantProbes("jpeg", 50, 842 - 550, 449, 350), quadrantProbes("grey jpeg", 50, 842 - 140, 160, 120, true)})
    probes.insert(probes.end(), set.begin(), set.end());
  // Blank spots catch a picture drawn too wide: the first ends at x = 210 and the second begins at
  // 300, so x = 250 must stay white.
  probes.push_back({"blank between", 250, 842 - 660, {255, 255, 255}});
  probes.push_back({"blank right of the grey picture", 300, 842 - 100, {255, 255, 255}});
  for (const Probe& p : probes) {
    const uint8_t* px = page.At(p.X, p.Y);
    // The tolerance of 24 levels leaves room for JPEG loss and still tells the four colours, and
    // their grey levels, apart.
    EXPECT_NEAR(px[0], p.Colour.Red, 24) << p.What << " at " << p.X << "," << p.Y;
    EXPECT_NEAR(px[1], p.Colour.Green, 24) << p.What << " at " << p.X << "," << p.Y;
    EXPECT_NEAR(px[2], p.Colour.Blue, 24) << p.What << " at " << p.X << "," << p.Y;
  }
}
