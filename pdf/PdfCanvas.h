#pragma once
// The page canvas: writes the content stream of the current page of a
// document, one operator line at a time, and keeps the text state from which
// text widths are measured.

#include "pdf/PdfTypes.h"
#include "toolkit/Component.h"

#include <algorithm>
#include <array>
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
using toolkit::TColor;
using toolkit::TAlignment;
using toolkit::taLeftJustify;
using toolkit::taRightJustify;
using toolkit::taCenter;

// The text state of a canvas. The font is borrowed from the document.
class TPdfCanvasAttribute {
 public:
  float WordSpace() const { return wordSpace_; }
  float CharSpace() const { return charSpace_; }
  float FontSize() const { return fontSize_; }
  float Leading() const { return leading_; }
  uint16_t HorizontalScaling() const { return horizontalScaling_; }
  TPdfFont* Font() const { return font_; }

  // Each setter raises EPdfInvalidValue and keeps the old value when the
  // argument is out of range (NaN is always out of range).
  void SetWordSpace(float AValue);         // 0 or more
  void SetCharSpace(float AValue);         // -30 to 300
  void SetFontSize(float AValue);          // 0 to 300
  void SetHorizontalScaling(uint16_t AValue);  // 10 to 300
  void SetLeading(float AValue);           // 0 to 300
  void SetFont(TPdfFont* AFont) { font_ = AFont; }

  // Width of AText in points; 0 (minus the character spacing) without a font.
  float TextWidth(std::string_view AText) const;

 private:
  // What each byte adds to a width (word spacing aside) in this state, from
  // the font's widths table.
  const float* ByteAdvances(const uint16_t* AWidths) const;

  float wordSpace_ = 0;
  float charSpace_ = 0;
  float fontSize_ = 0;
  TPdfFont* font_ = nullptr;
  float leading_ = 0;
  uint16_t horizontalScaling_ = 0;
};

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
  void DrawXObjectEx(float X, float Y, float AWidth, float AHeight, float AClipX, float AClipY,
                     float AClipWidth, float AClipHeight, const std::string& AXObjectName);

 private:
  void StoreTextState();
  TPdfXObject& AddXObjectResource(const std::string& AXObjectName, const char* AOperation);
  // The operands, each followed by a blank, then the keyword (line feed
  // included), as one line; nothing is formatted when nothing is written.
  void WriteOperator(std::initializer_list<float> AOperands, std::string_view AKeyword);
  void WriteLine() { WriteString(line_); }
  struct TFontEntry;
  // The entry of the font registered under the name, made on first request.
  TFontEntry& FindFont(const std::string& AName);

  // A font already asked for by name (the document's fonts stay until it
  // closes, and then the page is released), with its resource key while the
  // lookups that found it still hold (page, epoch).
  struct TFontEntry {
    std::string Name;
    TPdfFont* Font = nullptr;
    std::string Key;
    const TPdfDictionary* KeyPage = nullptr;
    uint64_t KeyEpoch = 0;
    bool HasKey = false;
  };

  TPdfStream* contents_ = nullptr;
  TPdfDictionary* page_ = nullptr;
  TPdfDoc* doc_ = nullptr;
  std::unique_ptr<TPdfCanvasAttribute> attribute_;
  bool isVirtual_ = false;
  // Scratch for the operator line being built; keeps its capacity.
  std::string line_;
  // The frequent lines are written in place: Line(n) gives room for n bytes
  // at the end of the content stream (or in a buffer when the stream stands
  // elsewhere), WriteLine(end) keeps what was put there. Only with a content
  // stream and on a canvas that writes.
  std::unique_ptr<char[]> lineBytes_;
  size_t lineRoom_ = 0;
  char* lineStart_ = nullptr;
  bool lineInPlace_ = false;
  char* Line(size_t room);
  void WriteLine(const char* end);
  std::vector<TFontEntry> fontEntries_;
  // The operand texts of the last font sizes written (the text is a function
  // of the value's bits alone), filled in turn.
  struct TSizeText {
    uint32_t Bits = 0;
    uint8_t Length = 0;  // 0: empty slot
    char Text[kRealTextSize + 1];  // and the blank after it
  };
  std::array<TSizeText, 8> sizeTexts_{};
  size_t nextSizeText_ = 0;
  // Puts the operand text of the size and a blank at p; returns the end.
  char* PutSizeOperand(char* p, float ASize);
};

}  // namespace kestravo::pdf
