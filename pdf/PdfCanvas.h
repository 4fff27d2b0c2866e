#pragma once
// The page canvas: writes the content stream of the current page of a
// document, one operator line at a time, and keeps the text state from which
// text widths are measured.

#include "pdf/PdfCanvasAttribute.h"
#include "pdf/PdfTypes.h"
#include "toolkit/Component.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestravo::pdf {

class TPdfDoc;
class TPdfFont;
class TPdfDictionary;
class TPdfStream;

// 24-bit RGB with red in the lowest byte; 0 or negative (system colours) is black.
using toolkit::taCenter;
using toolkit::taLeftJustify;
using toolkit::TAlignment;
using toolkit::taRightJustify;
using toolkit::TColor;

// One canvas per document object, created by the document's constructor.
// Every drawing operation appends one line to the current page's content
// stream; before the first page, or on a virtual (measuring) canvas, lines are
// dropped while fonts and XObjects are still entered in the page resources.
class TPdfCanvas {
 public:
  explicit TPdfCanvas(TPdfDoc* ADoc);
  ~TPdfCanvas();
  TPdfCanvas(const TPdfCanvas&) = delete;
  TPdfCanvas& operator=(const TPdfCanvas&) = delete;

  // Page switch: stores the text state in the page being left (internal
  // elements) and restores or initialises the state of APage.
  void SetPage(TPdfDictionary* APage);
  // Raises EPdfInvalidOperation "GetPage --the Page is nil" without a page.
  TPdfDictionary& GetPage() const;
  // Raises EPdfInvalidOperation "ERROR: GetDoc documant is nil." without a document.
  TPdfDoc& GetDoc() const;

  // Called by the document when it closes: drops the page, content stream and
  // font references without touching the objects (they are about to be freed)
  // and without storing anything into the page.
  void ReleasePage();

  TPdfDictionary* Page() const { return page_; }
  TPdfStream* Contents() const { return contents_; }
  TPdfDoc* Doc() const { return doc_; }
  TPdfCanvasAttribute& Attribute() { return *attribute_; }
  const TPdfCanvasAttribute& Attribute() const { return *attribute_; }

  // Once virtual, a canvas writes nothing more (the measuring document sets it
  // right after its first page was added).
  bool IsVirtual() const { return isVirtual_; }
  void SetIsVirtual(bool AValue) { isVirtual_ = AValue; }

  // MediaBox of the current page (elements 2 and 3).
  void SetPageWidth(int32_t AValue);
  void SetPageHeight(int32_t AValue);
  // Element 3 of "MediaBox", or the document's default page height without one.
  int32_t GetPageHeight() const;
  int32_t PageHeight() const { return GetPageHeight(); }

  // Appends raw bytes to the content stream (nothing when virtual or pageless).
  void WriteString(std::string_view S);

  // Operators.
  void GSave();
  void GRestore();
  void Concat(float A, float B, float C, float D, float E, float F);
  void SetLineWidth(float AWidth);
  void SetDash(const std::vector<uint8_t>& AArray, uint8_t APhase);
  void MoveTo(float X, float Y);
  void LineTo(float X, float Y);
  void Rectangle(float X, float Y, float AWidth, float AHeight);
  void ClosePath();
  void NewPath();
  void Stroke();
  void ClosePathStroke();
  void Fill();
  void ClosePathFillStroke();
  void Clip();
  void SetRGBFillColor(TColor AColor);
  void SetRGBStrokeColor(TColor AColor);
  void BeginText();
  void EndText();
  void MoveTextPosition(float TX, float TY);
  // AName includes the leading "/".
  void SetFontAndSize(std::string_view AName, float ASize);
  // Written only when the value changes; the state setter validates first.
  void SetCharSpace(float ASpace);
  void SetWordSpace(float ASpace);
  void ShowText(std::string_view AText);
  // The name is escaped as in the resource dictionary, so that both match.
  void PaintXObject(std::string_view AName);

  // AName is a registered font name ("Arial", "Times-Bold", ...). Needs a page.
  void SetFont(const std::string& AName, float ASize);
  float TextWidth(std::string_view AText) const;
  // One unwrapped line of text at the top of ARect, aligned horizontally.
  void TextRect(const TPdfRect& ARect, std::string_view AText, TAlignment AAlignment, bool AClipping);
  // Draws the XObject registered under the name, scaled to the rectangle with
  // lower-left corner (X, Y); raises EPdfInvalidValue when none is registered.
  void DrawXObject(float X, float Y, float AWidth, float AHeight, const std::string& AXObjectName);
  // The same, clipped to the rectangle (AClipX, AClipY, AClipWidth, AClipHeight).
  void DrawXObjectEx(float X, float Y, float AWidth, float AHeight, float AClipX, float AClipY, float AClipWidth,
                     float AClipHeight, const std::string& AXObjectName);

 private:
  void StoreTextState();
  TPdfXObject& AddXObjectResource(const std::string& AXObjectName, const char* AOperation);
  // The operands, each followed by a blank, then the keyword (line feed
  // included), as one line; nothing is formatted when nothing is written.
  void WriteOperator(std::initializer_list<float> AOperands, std::string_view AKeyword);
  void WriteLine() { WriteString(line_); }
  struct TFontEntry;
  // The entry of the document's font, made on first request.
  TFontEntry& FindFont(TPdfFont& AFont);
  // The resource key of the font on the current page, entered in the page's
  // font resources if missing: looked up again only when something the last
  // lookup went through says it has changed.
  const std::string& FontResourceKey(TFontEntry& AEntry, TPdfDictionary& APage);

  // What a lookup of a font's resource key went through, each value with its
  // revision then; it still holds while every one of them is unchanged.
  struct TFontLookup {
    const TPdfDictionary* Page = nullptr;
    uint32_t PageRevision = 0;
    const TPdfDictionary* Resources = nullptr;
    uint32_t ResourcesRevision = 0;
    const TPdfDictionary* FontResources = nullptr;
    uint32_t FontResourcesRevision = 0;
    const TPdfDictionary* FontDictionary = nullptr;
    uint64_t FontRevision = 0;  // of the font wrapper (its dictionary set)
    uint32_t FontDictionaryRevision = 0;
    const TPdfName* Name = nullptr;
    uint32_t NameRevision = 0;
    uint64_t Releases = 0;  // of the document's object table
  };

  // A font already asked for (the document's fonts stay until it closes,
  // and then the page is released), with its resource key while the lookup
  // that found it holds.
  struct TFontEntry {
    TPdfFont* Font = nullptr;
    std::string Key;
    bool HasKey = false;
    TFontLookup Lookup;
  };

  TPdfStream* contents_ = nullptr;
  TPdfDictionary* page_ = nullptr;
  TPdfDoc* doc_ = nullptr;
  std::unique_ptr<TPdfCanvasAttribute> attribute_;
  bool isVirtual_ = false;
  // Scratch for the operator line being built; keeps its capacity.
  std::string line_;
  // The same for lines built in place: Line(n) gives room for n bytes,
  // WriteLine(end) appends what was put there. Only with a content stream
  // and on a canvas that writes.
  std::unique_ptr<char[]> lineBytes_;
  size_t lineRoom_ = 0;
  char* Line(size_t room);
  void WriteLine(const char* end);
  std::vector<TFontEntry> fontEntries_;
};

}  // namespace kestravo::pdf
