/*
 * Checks the built-in pictures as images: their size, resource path and transparency, how they
 * scale into a box, which drawings are kept, and how a holder widget puts off drawing. The tests
 * get a QImage from RenderPicture, by size and alignment where needed, then measure pixels, ink
 * rectangles or data pointers rather than comparing with stored reference images. A table with one
 * row for each picture drives the general test, and helper functions reduce an image to a number.
 * Tests of kept drawings read a running count of requests beyond the build, so they compare it
 * before and after their own calls. Two tests also save PNG files.
 */
#include "tests/support/Files.h"
#include "tests/support/ImageInk.h"
#include "widgets/Pictures.h"

#include "widgets/FlatControls.h"
#include "widgets/Locale.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>

#include <cstdlib>
#include <string>

using namespace kestravo::widgets;

namespace {

// Folder for the saved PNG files: one for each picture, named after its table row, and one for the
// composed footer.
QString OutputDir() { return QString::fromStdString(kestravo::testsupport::OutputFolder("test-output/pictures")); }

// What one picture must look like at its own size. The name serves twice: as the stem of the SVG
// resource path and as that of the saved PNG.
struct Expected {
  kestravo::widgets::TPicture picture;
  const char* name;
  int width, height;
  bool opaque;  // drawn on the olive background rather than with transparency
};

// Needs one row for each picture; a static_assert compares the row count with kPictureCount, so a
// picture added without a row stops the build.
const Expected kExpected[] = {
    {kestravo::widgets::TPicture::Electrocardiogram, "ecg", 307, 320, true},
    {kestravo::widgets::TPicture::ButtonNew, "button-new", 48, 48, false},
    {kestravo::widgets::TPicture::ButtonPrint, "button-print", 48, 48, false},
    {kestravo::widgets::TPicture::ButtonExport, "button-export", 48, 48, false},
    {kestravo::widgets::TPicture::ButtonResults, "button-results", 48, 48, false},
    {kestravo::widgets::TPicture::ButtonAbout, "button-about", 48, 48, false},
    {kestravo::widgets::TPicture::ButtonHelp, "button-help", 48, 48, false},
    {kestravo::widgets::TPicture::ButtonQuit, "button-quit", 48, 48, false},
    {kestravo::widgets::TPicture::Banner, "banner", 465, 59, false},
    {kestravo::widgets::TPicture::TradeMark, "trademark", 44, 37, false},
    {kestravo::widgets::TPicture::GreyDisc, "grey-disc", 280, 280, true},
};

// Samples each second pixel of each second row, so a 48 x 48 picture gives 576 samples. Counting
// stops at 51 colours, which keeps the linear search in the list short; a result of 51 therefore
// means "more than 50".
int DistinctColours(const QImage& image) {
  QList<QRgb> seen;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) {
      const QRgb c = image.pixel(x, y);
      if (!seen.contains(c)) seen.append(c);
      if (seen.size() > 50) return static_cast<int>(seen.size());
    }
  return static_cast<int>(seen.size());
}

// Share of pixels whose alpha is exactly 255; half-transparent edge pixels don't count. The image
// must have pixels, as 0.0 / 0 is not a number; the caller asserts the size first.
double OpaqueShare(const QImage& image) {
  int opaque = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) opaque += qAlpha(image.pixel(x, y)) == 255;
  return double(opaque) / (image.width() * image.height());
}

}  // namespace

TEST(Pictures, EveryPictureDrawsAtItsSize) {
  static_assert(std::size(kExpected) == kestravo::widgets::kPictureCount);
  for (const Expected& e : kExpected) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(PictureSize(e.picture), QSize(e.width, e.height));
    EXPECT_EQ(PictureResource(e.picture), QString(":/pictures/%1.svg").arg(e.name));
    EXPECT_TRUE(QFile::exists(PictureResource(e.picture)));
    const QImage image = RenderPicture(e.picture);
    // An assertion rather than an expectation: the pixel reads below rely on this size. A failure
    // leaves the whole test, so the pictures after this one are not looked at.
    ASSERT_EQ(image.size(), QSize(e.width, e.height));
    EXPECT_TRUE(image.save(OutputDir() + "/" + e.name + ".png"));
    // Something is drawn, with shading rather than one flat colour.
    EXPECT_GT(DistinctColours(image), 10);
    const double opaque = OpaqueShare(image);
    if (e.opaque) {
      // Exact comparison works here: when each pixel is opaque, the count equals the divisor and
      // the quotient is exactly 1.0.
      EXPECT_EQ(opaque, 1.0);
      EXPECT_EQ(image.pixelColor(0, 0), QColor(77, 77, 57));
    } else {
      EXPECT_LT(opaque, 0.9);
      // At 48 x 48 this asks for at least 47 opaque pixels out of 2304, so a blank drawing fails.
      EXPECT_GT(opaque, 0.02);
      EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    }
  }
}

TEST(Pictures, ButtonsAreRoundAndGreyWithARedPowerSymbol) {
  for (kestravo::widgets::TPicture button :
       {kestravo::widgets::TPicture::ButtonNew, kestravo::widgets::TPicture::ButtonPrint,
        kestravo::widgets::TPicture::ButtonExport, kestravo::widgets::TPicture::ButtonResults,
        kestravo::widgets::TPicture::ButtonAbout, kestravo::widgets::TPicture::ButtonHelp,
        kestravo::widgets::TPicture::ButtonQuit}) {
    const QImage image = RenderPicture(button);
    // Opaque inside the disc, clear outside it.
    EXPECT_EQ(qAlpha(image.pixel(24, 40)), 255);
    // This point and the next lie about 31 and 30 pixels from the centre (24, 24), beyond the
    // radius of 24 that a disc can have in this square.
    EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0);
    EXPECT_EQ(qAlpha(image.pixel(45, 3)), 0);
    const QColor rim = image.pixelColor(24, 5);
    // Grey is judged by red and blue lying close together; 12 levels leave room for a slight tint.
    EXPECT_NEAR(rim.red(), rim.blue(), 12);
  }
  const QImage plain = RenderPicture(kestravo::widgets::TPicture::ButtonNew);
  const QImage printer = RenderPicture(kestravo::widgets::TPicture::ButtonPrint);
  // The tests above would also pass for seven equal discs; this one shows that the symbol on the
  // button matters.
  EXPECT_NE(plain, printer);
  const QImage quit = RenderPicture(kestravo::widgets::TPicture::ButtonQuit);
  const QColor red = quit.pixelColor(24, 14);
  EXPECT_GT(red.red(), 150);
  EXPECT_LT(red.green(), 60);
}

// Ink of the whole image. Pictures with transparency go through OnWhite first, so that clear parts
// count as white.
static QRect InkOnWhite(const QImage& image) { return kestravo::testsupport::InkOnWhite(image, image.rect()); }

// Drawn into a box of other proportions, a picture keeps its own: as large as
// fits, placed as asked; the renderer alone would fill the box.
TEST(Pictures, DrawnIntoABoxKeepTheirProportions) {
  using kestravo::widgets::TPicture;
  // The ink of both pictures at their own size is the yardstick: the expected rectangles below are
  // these two, moved or scaled.
  const QRect banner = InkOnWhite(OnWhite(RenderPicture(TPicture::Banner)));
  const QRect sign = InkOnWhite(OnWhite(RenderPicture(TPicture::TradeMark)));
  ASSERT_GT(banner.height(), 40);
  // The sign is round.
  EXPECT_LE(std::abs(sign.width() - sign.height()), 1) << sign.width() << " x " << sign.height();
  EXPECT_GT(sign.width(), 24);
  // Spare room is split by the alignment. The banner is 59 high, so a box of 89 leaves 30 and
  // centring moves it down 15; the sign is 44 wide, so 107 leaves 63 and moves it right 31. At
  // twice its size the sign takes 88 x 74, the width being the limit, and the 6 spare rows stay
  // below.
  const struct {
    const char* Name;
    TPicture Picture;
    QSize Box;
    Qt::Alignment Alignment;
    QRect Expected;
  } cases[] = {
      {"banner in a taller box, centred", TPicture::Banner, QSize(465, 89), Qt::AlignCenter, banner.translated(0, 15)},
      {"banner in a taller box, at the top", TPicture::Banner, QSize(465, 89), Qt::AlignTop, banner},
      // 236 x 30, so 32 from the left
      {"banner scaled to a lower box", TPicture::Banner, QSize(300, 30), Qt::AlignCenter,
       QRect(32 + banner.left() * 30 / 59, banner.top() * 30 / 59, banner.width() * 30 / 59,
             banner.height() * 30 / 59)},
      {"sign in a wider box, at the left", TPicture::TradeMark, QSize(107, 37), Qt::AlignLeft, sign},
      {"sign in a wider box, centred", TPicture::TradeMark, QSize(107, 37), Qt::AlignCenter, sign.translated(31, 0)},
      {"sign at twice its size", TPicture::TradeMark, QSize(88, 80), Qt::AlignTop | Qt::AlignLeft,
       QRect(sign.left() * 2, sign.top() * 2, sign.width() * 2, sign.height() * 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QImage image = OnWhite(RenderPicture(c.Picture, c.Box, c.Alignment));
    ASSERT_EQ(image.size(), c.Box);
    const QRect ink = InkOnWhite(image);
    // Two pixels of tolerance absorb the integer divisions in the expected rectangles, such as 63
    // / 2 giving 31.
    EXPECT_NEAR(ink.left(), c.Expected.left(), 2);
    EXPECT_NEAR(ink.top(), c.Expected.top(), 2);
    EXPECT_NEAR(ink.width(), c.Expected.width(), 2);
    EXPECT_NEAR(ink.height(), c.Expected.height(), 2);
  }
}

TEST(Pictures, ScaledDrawingAndBannerOnTheFooter) {
  const QImage big = RenderPicture(kestravo::widgets::TPicture::ButtonHelp, QSize(96, 96));
  EXPECT_EQ(big.size(), QSize(96, 96));

  // The footer as the main window composes it: gold band, banner, trade-mark sign.
  QImage footer(804, 73, QImage::Format_RGB32);
  footer.fill(QColor(255, 209, 87));
  {
    // The inner block ends the painter before the image is saved and read.
    QPainter painter(&footer);
    painter.drawImage(152, 7, RenderPicture(kestravo::widgets::TPicture::Banner));
    // The sign covers x from 552 to 595, within the banner's 152 to 616, so it is drawn second to
    // lie on top.
    painter.drawImage(552, 8, RenderPicture(kestravo::widgets::TPicture::TradeMark));
  }
  footer.save(OutputDir() + "/footer.png");
  // The letters show darker relief edges on the gold.
  int dark = 0;
  // The loops cover exactly the banner's rectangle, 465 x 59 from (152, 7). The gold itself has a
  // qGray of 205, far above the limit of 120.
  for (int x = 152; x < 617; ++x)
    for (int y = 7; y < 66; ++y) dark += qGray(footer.pixel(x, y)) < 120;
  EXPECT_GT(dark, 200);
}

TEST(Pictures, EachSizeIsDrawnOnceAndKept) {
  // 465 x 90 is not among the drawings made at build time.
  const int before = PicturesAskedBeyondTheBuild();
  const QImage first = RenderPicture(kestravo::widgets::TPicture::Banner, QSize(465, 90));
  const QImage again = RenderPicture(kestravo::widgets::TPicture::Banner, QSize(465, 90));
  // The kept drawing itself, not a second one.
  EXPECT_EQ(first.constBits(), again.constBits());
  // Both requests count, though the second one draws nothing new: the count is of requests, not of
  // drawings.
  EXPECT_EQ(PicturesAskedBeyondTheBuild(), before + 2);
  const QImage own = RenderPicture(kestravo::widgets::TPicture::Banner);
  EXPECT_EQ(own.size(), QSize(465, 59));
  EXPECT_NE(own.constBits(), first.constBits());
  // A caller drawing on its copy leaves the kept one as it was, the build-time drawings' included.
  for (QSize size : {QSize(48, 48), QSize(47, 47)}) {
    QImage mine = RenderPicture(kestravo::widgets::TPicture::ButtonNew, size);
    // QImage shares its data until written to; fill detaches this copy first. Were the kept
    // drawing painted instead, its corner would turn opaque red and the alpha below would be 255.
    mine.fill(Qt::red);
    EXPECT_EQ(qAlpha(RenderPicture(kestravo::widgets::TPicture::ButtonNew, size).pixel(0, 0)), 0);
  }
}

// What the windows and the sheets take from the build is what the program
// draws from the sources here, pixel for pixel, and nothing is drawn to get it.
TEST(Pictures, TheBuildTimeDrawingsAreTheSourcesDrawings) {
  kestravo::widgets::InstallFontSubstitutes();
  const int before = PicturesAskedBeyondTheBuild();
  for (const kestravo::widgets::TPictureDrawing& d : kestravo::widgets::kBuildTimeDrawings) {
    const QSize size(d.Width, d.Height);
    SCOPED_TRACE(PictureResource(d.Picture).toStdString() + " " + std::to_string(d.Width) + "x" +
                 std::to_string(d.Height));
    const QImage kept = RenderPicture(d.Picture, size, Qt::Alignment(d.Alignment));
    const QImage drawn = DrawPictureFromSource(d.Picture, size, Qt::Alignment(d.Alignment));
    ASSERT_EQ(kept.size(), size);
    EXPECT_EQ(kept.format(), QImage::Format_ARGB32_Premultiplied);
    // QImage's comparison covers size and format as well as pixels.
    EXPECT_TRUE(kept == drawn);
  }
  // An unchanged count shows that each RenderPicture call in the loop was answered from the
  // build's drawings.
  EXPECT_EQ(PicturesAskedBeyondTheBuild(), before);
}

TEST(Pictures, AHolderDrawsItsPictureWhenFirstPaintedOrAskedFor) {
  // Declared before the holders, so destroyed after them: they are its children but live on the
  // stack, and a parent destroyed first would try to delete them.
  QWidget window;
  const QRect bounds(0, 0, 107, 37);  // the window's box, wider than the sign
  int draws = 0;
  // Same bounds but no picture: what a holder's grab shows beyond this one's is its picture.
  kestravo::widgets::TImage empty(&window, QImage(), bounds);
  kestravo::widgets::TImage holder(
      &window,
      [&draws] {
        ++draws;
        return RenderPicture(kestravo::widgets::TPicture::TradeMark);
      },
      bounds);
  EXPECT_EQ(draws, 0);
  // Painted: drawn once, and what it paints is the picture.
  const QImage painted = holder.grab().toImage();
  EXPECT_EQ(draws, 1);
  EXPECT_NE(painted, empty.grab().toImage());
  EXPECT_EQ(holder.Picture().size(), QSize(44, 37));
  holder.grab();
  // The second paint reuses the picture from the first, so the function isn't called again.
  EXPECT_EQ(draws, 1);

  // Asked for before any paint: drawn then; a picture set replaces the drawing to come.
  int later = 0;
  kestravo::widgets::TImage asked(
      &window,
      [&later] {
        ++later;
        return RenderPicture(kestravo::widgets::TPicture::TradeMark);
      },
      bounds);
  EXPECT_EQ(asked.Picture().size(), QSize(44, 37));
  EXPECT_EQ(later, 1);
  int never = 0;
  kestravo::widgets::TImage replaced(
      &window,
      [&never] {
        ++never;
        return RenderPicture(kestravo::widgets::TPicture::TradeMark);
      },
      bounds);
  // Even a null image counts as a picture set: afterwards neither asking nor painting calls the
  // function.
  replaced.SetPicture(QImage());
  EXPECT_TRUE(replaced.Picture().isNull());
  replaced.grab();
  EXPECT_EQ(never, 0);
}
