#pragma once
// The program's decorative pictures, drawn from the SVG sources of the
// resources at the sizes the windows give them.

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace kestravo::widgets {

enum class TPicture {
  Electrocardiogram,  // 307 x 320, light trace on the olive background
  ButtonNew,          // 48 x 48 round grey buttons, transparent around the button
  ButtonPrint,
  ButtonExport,
  ButtonResults,
  ButtonAbout,
  ButtonHelp,
  ButtonQuit,
  Banner,     // 465 x 59, "KESTRAVO" in gold relief letters, transparent
  TradeMark,  // 44 x 37, the registered-trade-mark sign, transparent
  GreyDisc,   // 280 x 280, the chart's back image, on the olive colour
};

// GreyDisc is the last picture.
inline constexpr int kPictureCount = static_cast<int>(TPicture::GreyDisc) + 1;

// The picture's size in pixels.
QSize PictureSize(TPicture picture);
// The Qt resource path of its SVG source (":/pictures/<name>.svg").
QString PictureResource(TPicture picture);
// The picture drawn at its own size on a transparent background, ARGB32
// premultiplied; or into an image of `size`, keeping its proportions, as
// large as fits and placed by `alignment`. Raises toolkit::Exception when the
// source cannot be read.
QImage RenderPicture(TPicture picture);
QImage RenderPicture(TPicture picture, const QSize& size, Qt::Alignment alignment = Qt::AlignCenter);
QPixmap PicturePixmap(TPicture picture);

// The image drawn at its own size on white, opaque (RGB32): what a sheet
// embeds or prints, since neither JPEG nor the sheet's bitmaps keep
// transparency and a transparent page goes through the spooler as one raster.
QImage OnWhite(const QImage& image);
// The same on a white image of `size`, the picture in its top-left corner.
QImage OnWhite(const QImage& image, const QSize& size);

}  // namespace kestravo::widgets
