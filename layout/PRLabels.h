#pragma once
// Page items, the base of everything a panel prints, and the labels, which
// print one line in a standard font.

#include "layout/PRPages.h"
#include "pdf/PdfCanvas.h"
#include "toolkit/Component.h"
#include "toolkit/Painter.h"

#include <cstdint>
#include <string>

namespace kestravo::layout {

class TPRItem : public toolkit::TGraphicControl {
 public:
  TPRItem();
  std::string ClassName() const override { return "TPRItem"; }
  // A panel or nil (a grid panel passes it on to its ChildPanel); anything
  // else raises "this component must set on TPRPanel".
  void SetParent(toolkit::TWinControl* parent) override;

  bool Printable() const { return printable_; }
  void SetPrintable(bool value) { printable_ = value; }

  // Draws the item onto ACanvas.PdfCanvas; ARect is its absolute rectangle.
  virtual void PrintTo(TPRCanvas& ACanvas, const TRect& ARect);
  // The page containing the item, or null.
  TPRPage* FindPage() const;

 private:
  bool printable_ = true;
};

enum TPRFontName : uint8_t { fnFixedWidth, fnArial, fnTimesRoman };

class TPRCustomLabel : public TPRItem {
 public:
  TPRCustomLabel();
  std::string ClassName() const override { return "TPRCustomLabel"; }

  TColor FontColor() const { return fontColor_; }
  // Above 268435455: EPdfInvalidValue "the color you selected is not allowed.".
  void SetFontColor(TColor value);
  TPRFontName FontName() const { return fontName_; }
  void SetFontName(TPRFontName value);
  float FontSize() const { return fontSize_; }
  // Not above 0: ignored.
  void SetFontSize(float value);
  bool FontBold() const { return fontBold_; }
  void SetFontBold(bool value);
  bool FontItalic() const { return fontItalic_; }
  void SetFontItalic(bool value);
  float CharSpace() const { return charSpace_; }
  void SetCharSpace(float value);
  float WordSpace() const { return wordSpace_; }
  // Negative: ignored.
  void SetWordSpace(float value);

  // The registered PDF font name for the current settings ("Arial-Bold", ...).
  std::string GetPdfFontName() const;

  // The preview's screen font: one PDF point is one pixel at 96 pixels per inch.
  const std::string& ScreenFontFace() const { return screenFontFace_; }
  int32_t ScreenFontSize() const { return screenFontSize_; }

 private:
  void UpdateScreenFont();

  TColor fontColor_ = 0;
  TPRFontName fontName_ = fnArial;
  float fontSize_ = 12;
  bool fontBold_ = false;
  bool fontItalic_ = false;
  float charSpace_ = 0;
  float wordSpace_ = 0;
  std::string screenFontFace_ = "Arial";
  int32_t screenFontSize_ = 9;
};

class TPRLabel : public TPRCustomLabel {
 public:
  std::string ClassName() const override { return "TPRLabel"; }

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& value);
  bool Clipping() const { return clipping_; }
  void SetClipping(bool value) { clipping_ = value; }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  bool AlignJustified() const { return alignJustified_; }
  void SetAlignJustified(bool value);

  // Width in points of the caption as printed, measured on the page's
  // MeasureDoc. Outside a page: EInvalidOperation.
  float GetTextWidth();
  // Puts font, colour and spacing into the canvas.
  void SetupCanvas(pdf::TPdfCanvas& ACanvas);

  void PrintTo(TPRCanvas& ACanvas, const TRect& ARect) override;
  void Paint(toolkit::TPainter& painter) override;

 private:
  std::string caption_;
  bool clipping_ = false;
  TAlignment alignment_ = toolkit::taLeftJustify;
  bool alignJustified_ = false;
};

}  // namespace kestravo::layout
