#pragma once
// The SVG sources of the program's decorative pictures, how one is drawn from
// them, and the drawings made once at build time.

#include <QImage>
#include <QSize>
#include <QString>

#include <array>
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

// A picture's SVG file (":/pictures/<File>.svg") and its own size in pixels.
struct TPictureSource {
  const char* File;
  int Width;
  int Height;
};

inline constexpr std::array<TPictureSource, kPictureCount> kPictureSources = {{
    {"ecg", 307, 320},
    {"button-new", 48, 48},
    {"button-print", 48, 48},
    {"button-export", 48, 48},
    {"button-results", 48, 48},
    {"button-about", 48, 48},
    {"button-help", 48, 48},
    {"button-quit", 48, 48},
    {"banner", 465, 59},
    {"trademark", 44, 37},
    {"grey-disc", 280, 280},
}};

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

// The picture at its own size, centred.
constexpr TPictureDrawing AtOwnSize(TPicture picture) {
  const TPictureSource& source = kPictureSources[static_cast<std::size_t>(picture)];
  return {picture, source.Width, source.Height, Qt::AlignCenter};
}

// What the windows and the sheets draw whenever the program starts: drawn from
// the sources at build time (render_pictures), so that no start-up pays for
// the SVG renderer and its fonts.
inline constexpr TPictureDrawing kBuildTimeDrawings[] = {
    // the main window
    AtOwnSize(TPicture::Electrocardiogram),
    AtOwnSize(TPicture::ButtonNew),
    AtOwnSize(TPicture::ButtonPrint),
    AtOwnSize(TPicture::ButtonExport),
    AtOwnSize(TPicture::ButtonResults),
    AtOwnSize(TPicture::ButtonAbout),
    AtOwnSize(TPicture::ButtonHelp),
    AtOwnSize(TPicture::ButtonQuit),
    AtOwnSize(TPicture::Banner),
    {TPicture::TradeMark, 107, 37, Qt::AlignLeft},
    AtOwnSize(TPicture::GreyDisc),
    // the printed sheet (and the sign above)
    {TPicture::Banner, 465, 89, Qt::AlignCenter},
    // the PDF sheet
    {TPicture::Banner, 465, 81, Qt::AlignCenter},
    AtOwnSize(TPicture::TradeMark),
};
inline constexpr std::size_t kBuildTimeDrawingCount = std::size(kBuildTimeDrawings);

// Their pixels, in the same order: ARGB32 premultiplied rows of Width * 4
// bytes, as QImage holds them. Generated at build time.
extern const unsigned char* const kBuildTimePixels[kBuildTimeDrawingCount];

}  // namespace kestravo::widgets
