/*
 * Holds the items that sit on panels and the text labels among them. An item finds its page by
 * walking up its parents, and a label needs that page for its measuring document, whose canvas
 * supplies the text metrics. SetupCanvas puts the label's font, colour and spacing onto a canvas
 * and has to run before any text is measured or drawn. Printing, measuring and the preview all go
 * through it, so they work from the same settings.
 */
#include "layout/PRLabels.h"

#include "pdf/PdfDoc.h"
#include "pdf/PdfText.h"
#include "pdf/PdfTypes.h"
#include "toolkit/Exception.h"

namespace kestravo::layout {

using toolkit::Exception;
using toolkit::TPainter;

// ---------------------------------------------------------------- items

TPRItem::TPRItem() { SetBounds(0, 0, 100, 30); }

void TPRItem::SetParent(toolkit::TWinControl* parent) {
  // A grid panel is itself a TPRPanel and would pass the check below, but it prints nothing except
  // its ChildPanel. Without this swap the item would never reach the PDF.
  if (auto* grid = dynamic_cast<TPRGridPanel*>(parent)) parent = &grid->ChildPanel();
  if (parent != nullptr && dynamic_cast<TPRPanel*>(parent) == nullptr) {
    throw Exception("this component must set on TPRPanel");
  }
  TGraphicControl::SetParent(parent);
}

void TPRItem::PrintTo(TPRCanvas&, const TRect&) {}

// Only the direct parent is looked at here; the panel carries the search on through nested panels
// up to the page.
TPRPage* TPRItem::FindPage() const {
  if (auto* panel = dynamic_cast<TPRPanel*>(Parent())) return panel->FindPage();
  return nullptr;
}

// ---------------------------------------------------------------- labels

TPRCustomLabel::TPRCustomLabel() = default;

void TPRCustomLabel::SetFontColor(TColor value) {
  if (value > 268435455) throw pdf::EPdfInvalidValue("the color you selected is not allowed.");
  if (value == fontColor_) return;
  fontColor_ = value;
  Invalidate();
}

void TPRCustomLabel::SetFontName(TPRFontName value) {
  if (value == fontName_) return;
  fontName_ = value;
  UpdateScreenFont();
}

void TPRCustomLabel::SetFontSize(float value) {
  // Written as a negation so that NaN, which fails every comparison, is ignored as well.
  if (!(value > 0) || value == fontSize_) return;
  fontSize_ = value;
  UpdateScreenFont();
}

void TPRCustomLabel::SetFontBold(bool value) {
  if (value == fontBold_) return;
  fontBold_ = value;
  UpdateScreenFont();
}

void TPRCustomLabel::SetFontItalic(bool value) {
  if (value == fontItalic_) return;
  fontItalic_ = value;
  UpdateScreenFont();
}

void TPRCustomLabel::SetCharSpace(float value) {
  if (value == charSpace_) return;
  charSpace_ = value;
  Invalidate();
}

void TPRCustomLabel::SetWordSpace(float value) {
  if (!(value >= 0) || value == wordSpace_) return;
  wordSpace_ = value;
  Invalidate();
}

void TPRCustomLabel::UpdateScreenFont() {
  static const char* const kFaces[] = {"Courier New", "Arial", "Times New Roman"};
  // The enum value is the index, so the order of TPRFontName must match this table and the one in
  // GetPdfFontName.
  screenFontFace_ = kFaces[fontName_];
  // Rounds halves to the even number: 12 gives 9, 10 gives 7.5 and so 8, 14 gives 10.5 and so 10.
  screenFontSize_ = RoundHalfEven(static_cast<double>(fontSize_) * 0.75);
  Invalidate();
}

std::string TPRCustomLabel::GetPdfFontName() const {
  static const char* const kFamilies[] = {"FixedWidth", "Arial", "Times"};
  std::string name = kFamilies[fontName_];
  // The plain Times face has a suffix of its own, while plain Arial and FixedWidth go by the bare
  // family name.
  if (fontName_ == fnTimesRoman && !fontBold_ && !fontItalic_) return "Times-Roman";
  if (fontBold_ && fontItalic_) return name + "-BoldItalic";
  if (fontBold_) return name + "-Bold";
  if (fontItalic_) return name + "-Italic";
  return name;
}

void TPRLabel::SetCaption(const std::string& value) {
  if (value == caption_) return;
  caption_ = value;
  Invalidate();
}

void TPRLabel::SetAlignment(TAlignment value) {
  alignment_ = value;
  Invalidate();
}

void TPRLabel::SetAlignJustified(bool value) {
  alignJustified_ = value;
  Invalidate();
}

void TPRLabel::SetupCanvas(pdf::TPdfCanvas& ACanvas) {
  ACanvas.SetFont(GetPdfFontName(), FontSize());
  ACanvas.SetRGBFillColor(FontColor());
  ACanvas.SetWordSpace(WordSpace());
  if (!alignJustified_) {
    ACanvas.SetCharSpace(CharSpace());
    return;
  }
  // Justified text ignores the CharSpace property and spreads the spare width over the gaps
  // between characters. A label 200 wide with 11 characters measuring 150 gets 50 / 10 = 5 per
  // gap. With fewer than two characters there is no gap to divide by, and text wider than the
  // label keeps spacing 0 instead of being squeezed.
  ACanvas.SetCharSpace(0);
  const float width = ACanvas.TextWidth(caption_);
  const int32_t count = pdf::CharacterCount(caption_);
  const float space = count < 2 ? 0.0f : (static_cast<float>(Width()) - width) / static_cast<float>(count - 1);
  if (space > 0) ACanvas.SetCharSpace(space);
}

float TPRLabel::GetTextWidth() {
  TPRPage* page = FindPage();
  if (page == nullptr) throw toolkit::EInvalidOperation("GetTextWidth --the label is not inside a page.");
  // This canvas is shared by every label on the page, so its state is whatever the last label set;
  // set it up again before each measurement.
  pdf::TPdfCanvas& canvas = page->MeasureDoc().GetCanvas();
  SetupCanvas(canvas);
  return canvas.TextWidth(caption_);
}

void TPRLabel::PrintTo(TPRCanvas& ACanvas, const TRect& ARect) {
  if (caption_.empty()) return;
  SetupCanvas(detail::CanvasOf(ACanvas, "PrintTo"));
  ACanvas.DrawTextInRect(ARect, caption_, alignment_, clipping_);
}

void TPRLabel::Paint(TPainter& painter) {
  if (caption_.empty()) return;
  TPRPage* page = FindPage();
  if (page == nullptr) return;  // no metrics to place the text with
  pdf::TPdfCanvas& canvas = page->MeasureDoc().GetCanvas();
  SetupCanvas(canvas);
  const double width = canvas.TextWidth(caption_);
  double x = 0;
  if (alignment_ == toolkit::taRightJustify) x = Width() - RoundHalfEven(width);
  if (alignment_ == toolkit::taCenter) x = RoundHalfEven((Width() - width) / 2);

  std::string text = caption_;
  // The loop below draws byte by byte, so a closing line break would otherwise be sent to the
  // painter as two characters.
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
  const pdf::TPdfFont* font = canvas.Attribute().Font();
  const double size = canvas.Attribute().FontSize();
  const double charSpace = canvas.Attribute().CharSpace();
  painter.SetFont(ScreenFontFace(), ScreenFontSize(), FontBold(), FontItalic(), FontColor());
  painter.SetTransparentText(true);
  for (size_t i = 0; i < text.size(); ++i) {
    // Only the drawn position is rounded; x keeps its fraction, so rounding errors do not add up
    // along the line.
    painter.TextOut(RoundHalfEven(x), 0, std::string(1, text[i]));
    // Character positions count from 1 here, and widths are in thousandths of the font size: 500
    // at size 12 advances x by 6.
    const int32_t glyph = font != nullptr ? font->GetCharWidth(text, static_cast<int32_t>(i + 1)) : 0;
    x += glyph * size / 1000 + charSpace;
    if (text[i] == ' ') x += WordSpace();
  }
}

}  // namespace kestravo::layout
