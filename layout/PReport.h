#pragma once
// Page layouts and the report driver. A layout is a tree of controls: one
// TPRPage, panels inside it, items (labels, rectangles, pictures) inside the
// panels. On screen the tree paints a preview of itself; printed through a
// TPReport, every page becomes one PDF page of exactly its size, one layout
// pixel being one PDF point (only the y axis is turned over).
//
// Pages, panels, items and reports are components: create them owned, with
// toolkit::NewComponent<T>(owner), and place them with SetParent. The standard
// fonts must be registered (pdf::TStandardFontsRegistration) before a page is
// constructed, since every page keeps a measuring document; the image
// creators (pdf::TImageCreatorsRegistration) before pictures print.

#include "pdf/PdfDoc.h"
#include "pdf/PdfOutlines.h"
#include "toolkit/Component.h"
#include "toolkit/DateTime.h"
#include "toolkit/Graphics.h"
#include "toolkit/Painter.h"
#include "toolkit/Stream.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kestravo::layout {

using toolkit::TAlign;
using toolkit::TAlignment;
using toolkit::TColor;
using toolkit::TDateTime;
using toolkit::TObject;
using toolkit::TPenStyle;
using toolkit::TRect;

class TPRPage;

// Handed down the layout while it prints; wraps the document's canvas.
class TPRCanvas : public toolkit::TPersistent {
 public:
  std::string ClassName() const override { return "TPRCanvas"; }
  // The canvas of the page being printed (borrowed); null before the first page.
  pdf::TPdfCanvas* PdfCanvas() const { return pdfCanvas_; }
  void SetPdfCanvas(pdf::TPdfCanvas* canvas) { pdfCanvas_ = canvas; }
  // One line of text in a rectangle given in layout coordinates (y downward).
  void DrawTextInRect(const TRect& ARect, const std::string& AText, TAlignment AAlignment, bool AClipping);

 private:
  pdf::TPdfCanvas* pdfCanvas_ = nullptr;
};

// The report side of an outline entry: refers to the document's entry.
class TPROutlineEntry : public toolkit::TObject, public pdf::TPdfOutlineCompanion {
 public:
  std::string ClassName() const override { return "TPROutlineEntry"; }
  pdf::TPdfOutlineEntry* Data() const { return data_; }

 protected:
  explicit TPROutlineEntry(pdf::TPdfOutlineEntry* data) : data_(data) {}

 private:
  pdf::TPdfOutlineEntry* data_;
};

class TPROutlineRoot : public TPROutlineEntry {
 public:
  std::string ClassName() const override { return "TPROutlineRoot"; }
  // Creates the companion of the document's outline root; the root owns it
  // and frees it with the document.
  static TPROutlineRoot& CreateOutline(pdf::TPdfDoc& doc);

 private:
  explicit TPROutlineRoot(pdf::TPdfOutlineRoot* root) : TPROutlineEntry(root) {}
};

// Opens a document, prints page layouts into it, writes it to FileName.
class TPReport : public toolkit::TComponent, public pdf::TAbstractPReport {
 public:
  TPReport();
  ~TPReport() override;
  std::string ClassName() const override { return "TPReport"; }

  const std::string& FileName() const { return fileName_; }
  void SetFileName(const std::string& value) { fileName_ = value; }
  const std::string& Author() const { return author_; }
  void SetAuthor(const std::string& value);
  TDateTime CreationDate() const { return creationDate_; }
  void SetCreationDate(TDateTime value);
  const std::string& Creator() const { return creator_; }
  void SetCreator(const std::string& value);
  const std::string& Keywords() const { return keywords_; }
  void SetKeywords(const std::string& value);
  TDateTime ModDate() const { return modDate_; }
  void SetModDate(TDateTime value);
  const std::string& Subject() const { return subject_; }
  void SetSubject(const std::string& value);
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& value);
  pdf::TPdfPageLayout PageLayout() const { return pageLayout_; }
  void SetPageLayout(pdf::TPdfPageLayout value);
  pdf::TPdfPageMode PageMode() const { return pageMode_; }
  void SetPageMode(pdf::TPdfPageMode value);
  pdf::TPdfPageMode NonFullScreenPageMode() const { return nonFullScreenPageMode_; }
  // pmFullScreen is stored as pmUseNone.
  void SetNonFullScreenPageMode(pdf::TPdfPageMode value);
  pdf::TPdfCompressionMethod CompressionMethod() const { return compressionMethod_; }
  void SetCompressionMethod(pdf::TPdfCompressionMethod value) { compressionMethod_ = value; }
  bool UseOutlines() const { return useOutlines_; }
  void SetUseOutlines(bool value);
  pdf::TPdfViewerPreferences ViewerPreference() const { return viewerPreference_; }
  void SetViewerPreference(pdf::TPdfViewerPreferences value);

  int32_t PageCount() const { return pageCount_; }
  // Set only while a document with outlines is open; owned by the document.
  TPROutlineRoot* OutlineRoot() const { return outlineRoot_; }
  // The open document, or null.
  pdf::TPdfDoc* Doc() const { return doc_.get(); }

  // Discards an open document unwritten, then opens a new one.
  void BeginDocument();
  // Appends a page to the open document and prints the layout onto it.
  void PrintPage(TPRPage& APage);
  // Writes the open document to FileName and closes it. The file is written
  // under a temporary name in the same folder, flushed to the disk and only
  // then renamed over FileName: on any failure FileName is untouched, the
  // temporary file is removed, the error reaches the caller and the document
  // stays open.
  void EndDocument();
  // Closes the open document without writing anything.
  void AbortDocument();

  // Tests and diagnostics: the document is written through the stream the
  // filter returns, which passes the bytes on to the file. Empty: none.
  using TOutputFilter = std::function<std::unique_ptr<toolkit::TStream>(toolkit::TStream& file)>;
  void SetOutputFilterForTesting(TOutputFilter filter) { outputFilter_ = std::move(filter); }

 private:
  void CheckClosed(const char* operation) const;

  std::string fileName_ = "default.pdf";
  std::string author_;
  TDateTime creationDate_ = 0;
  std::string creator_;
  std::string keywords_;
  TDateTime modDate_ = 0;
  std::string subject_;
  std::string title_;
  pdf::TPdfPageLayout pageLayout_ = pdf::plSinglePage;
  pdf::TPdfPageMode pageMode_ = pdf::pmUseNone;
  pdf::TPdfPageMode nonFullScreenPageMode_ = pdf::pmUseNone;
  pdf::TPdfCompressionMethod compressionMethod_ = pdf::cmNone;
  bool useOutlines_ = false;
  pdf::TPdfViewerPreferences viewerPreference_;

  int32_t pageCount_ = 0;
  TPROutlineRoot* outlineRoot_ = nullptr;
  std::unique_ptr<pdf::TPdfDoc> doc_;
  std::unique_ptr<TPRCanvas> canvas_;
  TOutputFilter outputFilter_;
};

// ---------------------------------------------------------------- pages and panels

using TPRPrintPageEvent = std::function<void(TObject& Sender, TPRCanvas& ACanvas)>;
using TPRPrintPanelEvent = std::function<void(TObject& Sender, TPRCanvas& ACanvas, TRect Rect)>;
using TPRPrintChildPanelEvent =
    std::function<void(TObject& Sender, TPRCanvas& ACanvas, int32_t ACol, int32_t ARow, TRect Rect)>;

// The root of a layout: the PDF page size and the margins of aligned panels.
class TPRPage : public toolkit::TCustomPanel {
 public:
  TPRPage();
  ~TPRPage() override;
  std::string ClassName() const override { return "TPRPage"; }

  // Margins only shape the area of aligned panels; they neither clip nor
  // shift printing. A value that is negative or not below Width div 2 is ignored.
  int32_t MarginTop() const { return marginTop_; }
  void SetMarginTop(int32_t value) { SetMargin(marginTop_, value); }
  int32_t MarginLeft() const { return marginLeft_; }
  void SetMarginLeft(int32_t value) { SetMargin(marginLeft_, value); }
  int32_t MarginRight() const { return marginRight_; }
  void SetMarginRight(int32_t value) { SetMargin(marginRight_, value); }
  int32_t MarginBottom() const { return marginBottom_; }
  void SetMarginBottom(int32_t value) { SetMargin(marginBottom_, value); }

  const TPRPrintPageEvent& OnPrintPage() const { return onPrintPage_; }
  void SetOnPrintPage(TPRPrintPageEvent handler) { onPrintPage_ = std::move(handler); }

  // The private document labels measure their text on (one page, writes nothing).
  pdf::TPdfDoc& MeasureDoc() const { return *measureDoc_; }

  // Prints onto the page ACanvas.PdfCanvas currently writes.
  void PrintTo(TPRCanvas& ACanvas);
  void Paint(toolkit::TPainter& painter) override;

 protected:
  void AlignControls(TRect& rect) override;

 private:
  void SetMargin(int32_t& margin, int32_t value);

  int32_t marginTop_ = 32;
  int32_t marginLeft_ = 32;
  int32_t marginRight_ = 32;
  int32_t marginBottom_ = 32;
  TPRPrintPageEvent onPrintPage_;
  std::unique_ptr<pdf::TPdfDoc> measureDoc_;
};

class TPRPanel : public toolkit::TCustomPanel {
 public:
  TPRPanel();
  std::string ClassName() const override { return "TPRPanel"; }
  // Prints the children; ARect is the panel's absolute rectangle on the page.
  virtual void PrintTo(TPRCanvas& ACanvas, const TRect& ARect);
  // The page containing the panel, or null.
  TPRPage* FindPage() const;
  void Paint(toolkit::TPainter& painter) override;

 protected:
  void PrintChildren(TPRCanvas& ACanvas, const TRect& ARect);
};

// The template panel of a grid panel.
class TPRChildPanel : public TPRPanel {
 public:
  std::string ClassName() const override { return "TPRChildPanel"; }
};

class TPRLayoutPanel : public TPRPanel {
 public:
  std::string ClassName() const override { return "TPRLayoutPanel"; }
  // Nil, a panel or a page; a grid panel passes it on to its ChildPanel;
  // anything else raises "TPRPage can not set on <class>".
  void SetParent(toolkit::TWinControl* parent) override;

  const TPRPrintPanelEvent& BeforePrint() const { return beforePrint_; }
  void SetBeforePrint(TPRPrintPanelEvent handler) { beforePrint_ = std::move(handler); }
  const TPRPrintPanelEvent& AfterPrint() const { return afterPrint_; }
  void SetAfterPrint(TPRPrintPanelEvent handler) { afterPrint_ = std::move(handler); }

  void PrintTo(TPRCanvas& ACanvas, const TRect& ARect) override;

 private:
  TPRPrintPanelEvent beforePrint_;
  TPRPrintPanelEvent afterPrint_;
};

enum TPrintDirection : uint8_t { pdHorz, pdVert };

// Repeats its ChildPanel in ColCount x RowCount cells.
class TPRGridPanel : public TPRPanel {
 public:
  TPRGridPanel();
  ~TPRGridPanel() override;
  std::string ClassName() const override { return "TPRGridPanel"; }
  // The same parents as a layout panel, without passing on to a ChildPanel.
  void SetParent(toolkit::TWinControl* parent) override;

  int32_t ColCount() const { return colCount_; }
  // Below 1, or cells narrower than 10 pixels: Exception "invalid colcount".
  void SetColCount(int32_t value);
  int32_t RowCount() const { return rowCount_; }
  // Below 1, or cells lower than 10 pixels: Exception "invalid rowcount".
  void SetRowCount(int32_t value);
  TPrintDirection PrintDirection() const { return printDirection_; }
  void SetPrintDirection(TPrintDirection value) { printDirection_ = value; }

  TPRChildPanel& ChildPanel() const { return *childPanel_; }

  const TPRPrintPanelEvent& BeforePrint() const { return beforePrint_; }
  void SetBeforePrint(TPRPrintPanelEvent handler) { beforePrint_ = std::move(handler); }
  const TPRPrintPanelEvent& AfterPrint() const { return afterPrint_; }
  void SetAfterPrint(TPRPrintPanelEvent handler) { afterPrint_ = std::move(handler); }
  const TPRPrintChildPanelEvent& BeforePrintChild() const { return beforePrintChild_; }
  void SetBeforePrintChild(TPRPrintChildPanelEvent handler) { beforePrintChild_ = std::move(handler); }
  const TPRPrintChildPanelEvent& AfterPrintChild() const { return afterPrintChild_; }
  void SetAfterPrintChild(TPRPrintChildPanelEvent handler) { afterPrintChild_ = std::move(handler); }

  void PrintTo(TPRCanvas& ACanvas, const TRect& ARect) override;
  void Paint(toolkit::TPainter& painter) override;

 protected:
  void AlignControls(TRect& rect) override;

 private:
  int32_t colCount_ = 1;
  int32_t rowCount_ = 1;
  TPrintDirection printDirection_ = pdHorz;
  TPRChildPanel* childPanel_ = nullptr;
  TPRPrintPanelEvent beforePrint_;
  TPRPrintPanelEvent afterPrint_;
  TPRPrintChildPanelEvent beforePrintChild_;
  TPRPrintChildPanelEvent afterPrintChild_;
};

// ---------------------------------------------------------------- items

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

class TPRShape : public TPRItem {
 public:
  std::string ClassName() const override { return "TPRShape"; }

  float LineWidth() const { return lineWidth_; }
  // Negative: ignored.
  void SetLineWidth(float value);
  TColor LineColor() const { return lineColor_; }
  void SetLineColor(TColor value);
  TPenStyle LineStyle() const { return lineStyle_; }
  void SetLineStyle(TPenStyle value);
  TColor FillColor() const { return fillColor_; }
  void SetFillColor(TColor value);

  // The dash pattern of a pen style, phase 0; psClear writes nothing.
  static void SetDashByStyle(pdf::TPdfCanvas& ACanvas, TPenStyle AStyle);

 private:
  float lineWidth_ = 0;
  TColor lineColor_ = 0;
  TPenStyle lineStyle_ = toolkit::psSolid;
  TColor fillColor_ = toolkit::clNone;
};

class TPRRect : public TPRShape {
 public:
  std::string ClassName() const override { return "TPRRect"; }
  void PrintTo(TPRCanvas& ACanvas, const TRect& ARect) override;
  void Paint(toolkit::TPainter& painter) override;
};

class TPRImage : public TPRItem {
 public:
  TPRImage();
  ~TPRImage() override;
  std::string ClassName() const override { return "TPRImage"; }

  const toolkit::TPicture& Picture() const { return *picture_; }
  // Copies the picture (an empty holder clears it); a graphic that is not a
  // bitmap raises Exception "only bitmap image is allowed." and keeps the old one.
  virtual void SetPicture(const toolkit::TPicture& value);
  bool SharedImage() const { return sharedImage_; }
  void SetSharedImage(bool value) { sharedImage_ = value; }
  bool Stretch() const { return stretch_; }
  void SetStretch(bool value);

  void PrintTo(TPRCanvas& ACanvas, const TRect& ARect) override;
  void Paint(toolkit::TPainter& painter) override;

 protected:
  // Embeds the graphic under the item's Name (shared, once per document) or
  // a free generated name, then draws it: through DrawStretched when Stretch
  // is set, else at its natural size from the item's top-left corner, clipped
  // to the item. A generated name takes a fresh random number at each try
  // when freshRandomEachTry is set, else the next number.
  void PrintGraphic(TPRCanvas& ACanvas, const TRect& ARect, const toolkit::TGraphic& graphic, const char* creatorName,
                    bool freshRandomEachTry);
  // Fills the item's rectangle, whatever the picture's proportions.
  virtual void DrawStretched(pdf::TPdfCanvas& canvas, const TRect& ARect, int32_t pageHeight,
                             const toolkit::TGraphic& graphic, const std::string& name);
  // The preview of an item without a picture: its Name in a dotted frame.
  void PaintPlaceholder(toolkit::TPainter& painter);
  toolkit::TPicture& MutablePicture() { return *picture_; }

 private:
  // The XObject name for this print, the image registered under it if new.
  std::string PrepareImage(pdf::TPdfDoc& doc, const toolkit::TGraphic& graphic, const char* creatorName,
                           bool freshRandomEachTry);

  std::unique_ptr<toolkit::TPicture> picture_;
  bool sharedImage_ = true;
  bool stretch_ = true;
};

// The integer nearest to v, an exact half going to the even neighbour;
// saturated to the 32-bit range, NaN gives 0.
int32_t RoundHalfEven(double v);

// The first free name of an unshared image: name followed by a number,
// starting at start and going on by one (65534 wraps to 0), at most 65535
// tries; taken says whether a candidate is in use. Raises Exception
// "image count over max value.." when every candidate is taken.
std::string NextFreeImageName(const std::string& name, int32_t start,
                              const std::function<bool(const std::string&)>& taken);

// The graphic's pixels for a painter.
toolkit::TPainterPicture ToPainterPicture(const toolkit::TGraphic& graphic);

}  // namespace kestravo::layout
