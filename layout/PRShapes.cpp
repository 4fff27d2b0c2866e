/*
 * Prints and previews rectangles and pictures. Both turn the layout's downward y into PDF's upward
 * y by subtracting from the page height. A picture first gets a name in the document, either its
 * component name when shared or a free numbered one, and is then drawn by that name. Printing and
 * preview read the same properties but draw separately, so a change to one usually needs its
 * counterpart in the other.
 */
#include "layout/PRShapes.h"

#include "layout/PRPreview.h"
#include "pdf/PdfImages.h"
#include "toolkit/Exception.h"

#include <chrono>
#include <random>

namespace kestravo::layout {

using toolkit::Exception;
using toolkit::TPainter;

namespace {

// Unshared image names only need to be free in the document; any clock-seeded
// generator serves.
std::mt19937& Random() {
  // One generator serves all images, and each new TPRImage seeds it again from the clock.
  static std::mt19937 generator;
  return generator;
}

void Randomize() {
  Random().seed(
      static_cast<std::mt19937::result_type>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}

// The distribution includes both ends, hence bound - 1; bound must be at least 1.
int32_t RandomBelow(int32_t bound) { return std::uniform_int_distribution<int32_t>(0, bound - 1)(Random()); }

// An item outside any page falls back on the height the canvas reports.
int32_t PageHeightFor(const TPRItem& item, const pdf::TPdfCanvas& canvas) {
  const TPRPage* page = item.FindPage();
  return page != nullptr ? page->Height() : canvas.GetPageHeight();
}

}  // namespace

// ---------------------------------------------------------------- shapes

void TPRShape::SetLineWidth(float value) {
  // Zero is accepted as a width; negative values and NaN are ignored.
  if (!(value >= 0) || value == lineWidth_) return;
  lineWidth_ = value;
  Invalidate();
}

void TPRShape::SetLineColor(TColor value) {
  if (value == lineColor_) return;
  lineColor_ = value;
  Invalidate();
}

void TPRShape::SetLineStyle(TPenStyle value) {
  if (value == lineStyle_) return;
  lineStyle_ = value;
  Invalidate();
}

void TPRShape::SetFillColor(TColor value) {
  if (value == fillColor_) return;
  fillColor_ = value;
  Invalidate();
}

void TPRShape::SetDashByStyle(pdf::TPdfCanvas& ACanvas, TPenStyle AStyle) {
  switch (AStyle) {
    case toolkit::psSolid:
    case toolkit::psInsideFrame: ACanvas.SetDash({0}, 0); break;
    case toolkit::psDash: ACanvas.SetDash({16, 8}, 0); break;
    case toolkit::psDot: ACanvas.SetDash({3}, 0); break;
    case toolkit::psDashDot: ACanvas.SetDash({8, 7, 2, 7}, 0); break;
    case toolkit::psDashDotDot: ACanvas.SetDash({8, 4, 2, 4, 2, 4}, 0); break;
    // Leaves the canvas's dash pattern as it was; a clear line is suppressed by the caller, not
    // here.
    case toolkit::psClear: break;
  }
}

// Prints a box, or a single line when one side is at most 1: width 1 gives a vertical line, height
// 1 a horizontal one. The path is built first, then painted according to which of outline and
// filling is visible.
void TPRRect::PrintTo(TPRCanvas& ACanvas, const TRect& ARect) {
  pdf::TPdfCanvas& canvas = detail::CanvasOf(ACanvas, "PrintTo");
  const int32_t width = Width();
  const int32_t height = Height();
  const bool lineVisible = LineColor() != toolkit::clNone && LineStyle() != toolkit::psClear;
  // A line has no area, so a fill colour alone does not make it print.
  const bool filled = FillColor() != toolkit::clNone && width > 1 && height > 1;
  if (width <= 1 && height <= 1) return;
  if (!lineVisible && !filled) return;

  const int32_t pageHeight = PageHeightFor(*this, canvas);
  const auto left = static_cast<float>(ARect.Left);
  const auto yTop = static_cast<float>(pageHeight - ARect.Top);
  // The last row and column lie one inside Bottom and Right. On a page 842 high, Top 100 and
  // height 50 give yTop 742 and yBottom 693. A horizontal line has no lower edge, so it takes no
  // correction.
  const auto yBottom = static_cast<float>(height > 1 ? pageHeight - ARect.Bottom + 1 : pageHeight - ARect.Bottom);
  const auto xRight = static_cast<float>(ARect.Right - 1);

  SetDashByStyle(canvas, LineStyle());
  canvas.MoveTo(left, yTop);
  if (width > 1) {
    canvas.LineTo(xRight, yTop);
    if (height > 1) canvas.LineTo(xRight, yBottom);
  }
  if (height > 1) canvas.LineTo(left, yBottom);
  if (filled) canvas.SetRGBFillColor(FillColor());
  if (LineColor() != toolkit::clNone) {
    canvas.SetRGBStrokeColor(LineColor());
    canvas.SetLineWidth(LineWidth());
  }
  if (filled && lineVisible) {
    canvas.ClosePathFillStroke();
  } else if (filled) {
    canvas.ClosePath();
    canvas.Fill();
  } else if (width > 1 && height > 1) {
    canvas.ClosePathStroke();
  } else {
    // A lone line is stroked as an open path; closing it would run back over itself.
    canvas.Stroke();
    canvas.NewPath();
  }
}

void TPRRect::Paint(TPainter& painter) {
  const int32_t w = Width();
  const int32_t h = Height();
  if (FillColor() != toolkit::clNone) {
    painter.SetBrush(FillColor(), toolkit::bsSolid);
    painter.FillRect(toolkit::Rect(0, 0, w, h));
  }
  if (LineColor() != toolkit::clNone) {
    painter.SetPen(LineColor(), LineStyle(), RoundHalfEven(LineWidth()));
    painter.Polyline({{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}, {0, 0}});
  }
}

// ---------------------------------------------------------------- images

TPRImage::TPRImage() : picture_(std::make_unique<toolkit::TPicture>()) { Randomize(); }

TPRImage::~TPRImage() = default;

void TPRImage::SetPicture(const toolkit::TPicture& value) {
  // Checked before the assignment, so a refused graphic leaves the current picture in place. A
  // holder without a graphic passes and clears it.
  if (value.Graphic() != nullptr && value.Bitmap() == nullptr) throw Exception("only bitmap image is allowed.");
  *picture_ = value;
  Invalidate();
}

void TPRImage::SetStretch(bool value) {
  stretch_ = value;
  Invalidate();
}

// Counts upwards from start and wraps after 65534 to 0, so from a start within 0 to 65534 each
// number is tried once: 65533, 65534, 0, 1 and so on. Raises when all of them are taken.
std::string NextFreeImageName(const std::string& name, int32_t start,
                              const std::function<bool(const std::string&)>& taken) {
  constexpr int32_t kCandidates = 65535;
  int32_t k = start;
  for (int32_t tries = 0; tries < kCandidates; ++tries) {
    std::string candidate = name + std::to_string(k);
    if (!taken(candidate)) return candidate;
    k = k >= kCandidates - 1 ? 0 : k + 1;
  }
  throw Exception("image count over max value..");
}

// Registers the graphic in the document and returns the name to draw it by. Unshared images are
// added again at every print, so a grid of 12 cells embeds 12 copies.
std::string TPRImage::PrepareImage(pdf::TPdfDoc& doc, const toolkit::TGraphic& graphic, const char* creatorName,
                                   bool freshRandomEachTry) {
  std::string name;
  if (sharedImage_) {
    name = Name();
    // The name alone decides: once it is in the document, the stored image is reused even if the
    // picture has changed since.
    if (doc.LookupXObject(name) != nullptr) return name;
  } else if (freshRandomEachTry) {
    // Draws a new number after each clash instead of counting on. Numbers can repeat, so the limit
    // counts attempts, not distinct names.
    for (int32_t tries = 0;; ++tries) {
      if (tries == 65535) throw Exception("image count over max value..");
      std::string candidate = Name() + std::to_string(RandomBelow(65535));
      if (doc.LookupXObject(candidate) == nullptr) {
        name = std::move(candidate);
        break;
      }
    }
  } else {
    name = NextFreeImageName(Name(), RandomBelow(65534),
                             [&doc](const std::string& candidate) { return doc.LookupXObject(candidate) != nullptr; });
  }
  doc.AddImage(name, pdf::CreatePdfImage(graphic, creatorName));
  return name;
}

void TPRImage::PrintTo(TPRCanvas& ACanvas, const TRect& ARect) {
  const toolkit::TBitmap* bitmap = picture_->Bitmap();
  if (bitmap == nullptr || bitmap->Empty()) return;
  PrintGraphic(ACanvas, ARect, *bitmap, "Pdf-Bitmap", false);
}

void TPRImage::PrintGraphic(TPRCanvas& ACanvas, const TRect& ARect, const toolkit::TGraphic& graphic,
                            const char* creatorName, bool freshRandomEachTry) {
  pdf::TPdfCanvas& canvas = detail::CanvasOf(ACanvas, "PrintTo");
  // Must come before drawing, which refers to the image only by this name.
  const std::string name = PrepareImage(canvas.GetDoc(), graphic, creatorName, freshRandomEachTry);
  const int32_t pageHeight = PageHeightFor(*this, canvas);
  if (stretch_) {
    DrawStretched(canvas, ARect, pageHeight, graphic, name);
    return;
  }
  const auto left = static_cast<float>(ARect.Left);
  const int32_t pw = graphic.Width();
  const int32_t ph = graphic.Height();
  // Unstretched, the picture keeps its own size with its top left corner on the item's; the second
  // rectangle is the item's box. On a page 842 high with Top 100, a picture 60 high has its lower
  // edge at 682, and an item 40 high has its at 702.
  canvas.DrawXObjectEx(left, static_cast<float>(pageHeight - ARect.Top - ph), static_cast<float>(pw),
                       static_cast<float>(ph), left, static_cast<float>(pageHeight - ARect.Top - Height()),
                       static_cast<float>(Width()), static_cast<float>(Height()), name);
}

// Fills the whole item without regard to the picture's proportions; descendants override this to
// place it differently.
void TPRImage::DrawStretched(pdf::TPdfCanvas& canvas, const TRect& ARect, int32_t pageHeight, const toolkit::TGraphic&,
                             const std::string& name) {
  canvas.DrawXObject(static_cast<float>(ARect.Left), static_cast<float>(pageHeight - ARect.Bottom),
                     static_cast<float>(Width()), static_cast<float>(Height()), name);
}

void TPRImage::PaintPlaceholder(TPainter& painter) {
  detail::PaintDottedFrame(painter, Width(), Height(), toolkit::clBlue);
  detail::PaintName(painter, Name(), 4, 4);
}

void TPRImage::Paint(TPainter& painter) {
  if (picture_->Empty()) {
    PaintPlaceholder(painter);
    return;
  }
  const toolkit::TPainterPicture pixels = ToPainterPicture(*picture_->Graphic());
  if (stretch_) {
    painter.StretchDraw(ClientRect(), pixels);
  } else {
    painter.StretchDraw(toolkit::Bounds(0, 0, pixels.Width, pixels.Height), pixels);
  }
}

// Converts a graphic into the packed RGB pixels the painter takes. An empty graphic gives a
// default result with no pixels copied.
toolkit::TPainterPicture ToPainterPicture(const toolkit::TGraphic& graphic) {
  toolkit::TPainterPicture result;
  if (graphic.Empty()) return result;
  std::unique_ptr<toolkit::TBitmap> bitmap = graphic.ToBitmap();
  // The copying loop steps three bytes per pixel, so the format has to be fixed before any row is
  // read.
  bitmap->SetPixelFormat(toolkit::TPixelFormat::pf24bit);
  result.Width = bitmap->Width();
  result.Height = bitmap->Height();
  // Widened before multiplying, so a large picture does not overflow 32 bits.
  result.Rgb.resize(static_cast<size_t>(result.Width) * static_cast<size_t>(result.Height) * 3);
  uint8_t* out = result.Rgb.data();
  for (int32_t y = 0; y < result.Height; ++y) {
    // Each row is fetched anew, so the copy does not depend on how rows are padded or ordered in
    // memory.
    const uint8_t* row = bitmap->ScanLine(y);
    for (int32_t x = 0; x < result.Width; ++x, out += 3, row += 3) {
      // Bitmap rows store blue, green, red, while the painter's buffer wants red first, so the
      // outer two bytes change places.
      out[0] = row[2];
      out[1] = row[1];
      out[2] = row[0];
    }
  }
  return result;
}

}  // namespace kestravo::layout
