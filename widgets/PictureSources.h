#pragma once
// The SVG sources of the program's decorative pictures, how one is drawn from
// them, and the drawings made once at build time.

#include <QImage>
#include <QSize>
#include <QString>

#include <cstddef>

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
// The picture drawn from its source into a transparent ARGB32 premultiplied
// image of `size`, keeping its proportions, as large as fits and placed by
// `alignment`. Raises toolkit::Exception when the source cannot be read.
QImage DrawPictureFromSource(TPicture picture, const QSize& size, Qt::Alignment alignment);

// A drawing: the picture, the size of its image and the placing in it.
struct TPictureDrawing {
  TPicture Picture;
  int Width;
  int Height;
  int Alignment;  // Qt::Alignment's value
};

// What the windows and the sheets draw whenever the program starts: drawn from
// the sources at build time (render_pictures), so that no start-up pays for
// the SVG renderer and its fonts.
inline constexpr TPictureDrawing kBuildTimeDrawings[] = {
    // the main window
    {TPicture::Electrocardiogram, 307, 320, Qt::AlignCenter},
    {TPicture::ButtonNew, 48, 48, Qt::AlignCenter},
    {TPicture::ButtonPrint, 48, 48, Qt::AlignCenter},
    {TPicture::ButtonExport, 48, 48, Qt::AlignCenter},
    {TPicture::ButtonResults, 48, 48, Qt::AlignCenter},
    {TPicture::ButtonAbout, 48, 48, Qt::AlignCenter},
    {TPicture::ButtonHelp, 48, 48, Qt::AlignCenter},
    {TPicture::ButtonQuit, 48, 48, Qt::AlignCenter},
    {TPicture::Banner, 465, 59, Qt::AlignCenter},
    {TPicture::TradeMark, 107, 37, Qt::AlignLeft},
    {TPicture::GreyDisc, 280, 280, Qt::AlignCenter},
    // the printed sheet (and the sign above)
    {TPicture::Banner, 465, 89, Qt::AlignCenter},
    // the PDF sheet
    {TPicture::Banner, 465, 81, Qt::AlignCenter},
    {TPicture::TradeMark, 44, 37, Qt::AlignCenter},
};
inline constexpr std::size_t kBuildTimeDrawingCount = std::size(kBuildTimeDrawings);

// Their pixels, in the same order: ARGB32 premultiplied rows of Width * 4
// bytes, as QImage holds them. Generated at build time.
extern const unsigned char* const kBuildTimePixels[kBuildTimeDrawingCount];

}  // namespace kestravo::widgets
