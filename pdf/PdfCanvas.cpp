/*
 * Turns drawing calls into PDF content-stream operators for the current page. SetPage binds a page
 * and its contents stream; later calls format their operands into a reused line buffer, which
 * WriteString appends to that stream, or drops when the canvas is virtual or the page has no
 * contents. The text state lives in attribute_, is saved into a page when the canvas leaves it and
 * read back on return. Fonts and XObjects are entered in the page's resources when they are used.
 * Callers must pair GSave with GRestore and BeginText with EndText themselves.
 */
#include "pdf/PdfCanvas.h"

#include "pdf/PdfDoc.h"
#include "pdf/PdfNumbers.h"
#include "pdf/PdfText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>

namespace kestravo::pdf {

namespace {

// Keys of the text state a canvas leaves in a page ("_HScalling" as readers
// of earlier files know it).
constexpr const char* kFontKey = "_Font";
constexpr const char* kFontSizeKey = "_Font_Size";
constexpr const char* kWordSpaceKey = "_Word_Space";
constexpr const char* kCharSpaceKey = "_Char_Space";
constexpr const char* kHScalingKey = "_HScalling";
constexpr const char* kLeadingKey = "_Leading";

template <class Real>
void AppendOperand(std::string& line, Real value) {
  char buffer[kRealTextSize];
  line.append(buffer, FormatRealTo(buffer, value));
  line += ' ';
}

// Writers into a line made with room enough; each returns the new end.
constexpr size_t kOperandRoom = kRealTextSize + 1;

// N counts the literal's terminating zero, which is left out: "rg\n" has N = 4 and copies 3 bytes.
// Nothing checks the room here, so callers must reserve it through Line.
template <size_t N>
char* Put(char* p, const char (&text)[N]) {
  std::memcpy(p, text, N - 1);
  return p + N - 1;
}

char* Put(char* p, std::string_view text) {
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

template <class Real>
char* PutOperand(char* p, Real value) {
  p += FormatRealTo(p, value);
  *p++ = ' ';
  return p;
}

constexpr size_t kColorRoom = 3 * kOperandRoom;

// Red, green and blue, each byte over 255 in extended precision.
char* PutColorOperands(char* p, TColor AColor) {
  // Negative colours come out black. The low byte is red: 0x0080FF gives 255/255, 128/255 and 0.
  const TColor c = AColor <= 0 ? 0 : AColor;
  for (const int shift : {0, 8, 16}) p = PutOperand(p, static_cast<long double>((c >> shift) & 0xFF) / 255.0L);
  return p;
}

// Room for the ShowText line of a text of that size.
constexpr size_t TextOperatorRoom(size_t size) { return EscapedTextRoom(size) + 8; }

// The ShowText line of the text.
char* PutTextOperator(char* p, std::string_view text) {
  if (ContainsMultiByte(text)) {
    *p++ = '<';
    p = Put(p, TextToHex(text));
    return Put(p, "> Tj\n");
  }
  *p++ = '(';
  p = WriteEscapedText(p, text);
  return Put(p, ") Tj\n");
}

// The MediaBox number at index; none when the page's MediaBox is missing or
// shorter (a caller may have replaced it).
TPdfNumber* MediaBoxNumber(const TPdfDictionary& page, int32_t index) {
  // A MediaBox is left, bottom, right, top, so index 2 is the right edge and 3 the top. An element
  // that is not a TPdfNumber also gives null.
  const TPdfArray* mediaBox = page.GetArray("MediaBox");
  if (!mediaBox || mediaBox->ElementCount() <= index) return nullptr;
  return dynamic_cast<TPdfNumber*>(mediaBox->GetElement(index));
}

// The resource name the document gave the XObject when it was registered.
std::string XObjectName(const TPdfXObject& object) {
  const TPdfName* name = object.Dictionary().GetName("Name");
  return name ? name->Value() : std::string();
}

}  // namespace

// ---------------------------------------------------------------------------
// TPdfCanvas

TPdfCanvas::TPdfCanvas(TPdfDoc* ADoc) : doc_(ADoc), attribute_(std::make_unique<TPdfCanvasAttribute>()) {}

TPdfCanvas::~TPdfCanvas() = default;

TPdfDictionary& TPdfCanvas::GetPage() const {
  if (!page_) throw EPdfInvalidOperation("GetPage --the Page is nil");
  return *page_;
}

TPdfDoc& TPdfCanvas::GetDoc() const {
  if (!doc_) throw EPdfInvalidOperation("ERROR: GetDoc documant is nil.");
  return *doc_;
}

// Forgets the page without storing the text state in it, unlike SetPage. The font and the font
// entries go too, since they point to objects of the document that may not outlive this call;
// sizes and spacings stay until the next SetPage replaces them.
void TPdfCanvas::ReleasePage() {
  page_ = nullptr;
  contents_ = nullptr;
  attribute_->SetFont(nullptr);
  fontEntries_.clear();
}

// Needs a current page. The font is stored by name, to be looked up again through the document,
// and its key is what tells SetPage that a page has been left before.
void TPdfCanvas::StoreTextState() {
  TPdfDictionary& page = *page_;
  const TPdfCanvasAttribute& a = *attribute_;
  if (a.Font()) page.AddInternalElement(kFontKey, std::make_unique<TPdfName>(a.Font()->Name()));
  page.AddInternalElement(kFontSizeKey, std::make_unique<TPdfReal>(a.FontSize()));
  page.AddInternalElement(kWordSpaceKey, std::make_unique<TPdfReal>(a.WordSpace()));
  page.AddInternalElement(kCharSpaceKey, std::make_unique<TPdfReal>(a.CharSpace()));
  page.AddInternalElement(kHScalingKey, std::make_unique<TPdfNumber>(a.HorizontalScaling()));
  page.AddInternalElement(kLeadingKey, std::make_unique<TPdfReal>(a.Leading()));
}

void TPdfCanvas::SetPage(TPdfDictionary* APage) {
  // Must come before page_ changes, or the old page's state would land in the new one.
  if (page_) StoreTextState();
  page_ = APage;
  contents_ = APage ? APage->GetValueAs<TPdfStream>("Contents") : nullptr;
  if (!APage) return;

  TPdfCanvasAttribute& a = *attribute_;
  if (const TPdfName* font = APage->GetName(kFontKey)) {
    // A page left earlier: its state comes back without writing anything.
    a.SetFont(&GetDoc().GetFont(font->Value()));
    const auto real = [&](const char* key) {
      const TPdfReal* value = APage->GetReal(key);
      return value ? static_cast<float>(value->Value()) : 0.0f;
    };
    const TPdfNumber* scaling = APage->GetNumber(kHScalingKey);
    a.SetFontSize(real(kFontSizeKey));
    a.SetWordSpace(real(kWordSpaceKey));
    a.SetCharSpace(real(kCharSpaceKey));
    a.SetHorizontalScaling(static_cast<uint16_t>(scaling ? scaling->Value() : 100));
    a.SetLeading(real(kLeadingKey));
    return;
  }

  // SetFont returns early when font and size are unchanged. Without this reset, a new page
  // following one left in Arial 10 would get neither its Tf line nor its font resource.
  a.SetFont(nullptr);
  SetFont("Arial", 10);
  // These are the values a PDF content stream starts with, so they are set in the attribute alone
  // and no operator is written.
  a.SetCharSpace(0);
  a.SetWordSpace(0);
  a.SetHorizontalScaling(100);
  a.SetLeading(0);
}

// AValue becomes the right edge itself, which is the width as long as the box starts at 0.
void TPdfCanvas::SetPageWidth(int32_t AValue) {
  TPdfNumber* right = MediaBoxNumber(GetPage(), 2);
  if (!right) throw EPdfInvalidOperation("Can not chenge width of this page..");
  right->SetValue(AValue);
}

void TPdfCanvas::SetPageHeight(int32_t AValue) {
  TPdfNumber* top = MediaBoxNumber(GetPage(), 3);
  if (!top) throw EPdfInvalidOperation("SetPageHeight --the page has no MediaBox.");
  top->SetValue(AValue);
}

// Unlike the setters, falls back on the document's default when the MediaBox has no usable top.
int32_t TPdfCanvas::GetPageHeight() const {
  const TPdfNumber* top = MediaBoxNumber(GetPage(), 3);
  return top ? top->Value() : GetDoc().DefaultPageHeight();
}

void TPdfCanvas::WriteString(std::string_view S) {
  if (isVirtual_ || !contents_) return;
  contents_->Data().Append(S);
}

// Returns the start of the line buffer with at least room bytes. Growing at least doubles it (from
// 100, a request for 120 gives 200, one for 500 gives 500) and drops the old contents, so a line
// must ask once for all it needs. The bytes are uninitialised.
char* TPdfCanvas::Line(size_t room) {
  if (room > lineRoom_) {
    lineRoom_ = std::max(room, 2 * lineRoom_);
    lineBytes_ = std::make_unique_for_overwrite<char[]>(lineRoom_);
  }
  return lineBytes_.get();
}

// The end must come from writing into the buffer of the latest Line call, as the length is counted
// from its start.
void TPdfCanvas::WriteLine(const char* end) {
  WriteString(std::string_view(lineBytes_.get(), static_cast<size_t>(end - lineBytes_.get())));
}

void TPdfCanvas::WriteOperator(std::initializer_list<float> AOperands, std::string_view AKeyword) {
  if (isVirtual_ || !contents_) return;
  char* p = Line(AOperands.size() * kOperandRoom + AKeyword.size());
  for (const float operand : AOperands) p = PutOperand(p, operand);
  WriteLine(Put(p, AKeyword));
}

void TPdfCanvas::GSave() { WriteString("q\n"); }
void TPdfCanvas::GRestore() { WriteString("Q\n"); }

void TPdfCanvas::Concat(float A, float B, float C, float D, float E, float F) {
  WriteOperator({A, B, C, D, E, F}, "cm\n");
}

void TPdfCanvas::SetLineWidth(float AWidth) { WriteOperator({AWidth}, "w\n"); }

// An array of 3 and 2 with phase 0 writes "[3 2 ] 0 d"; an empty one writes "[] 0 d", a solid
// line.
void TPdfCanvas::SetDash(const std::vector<uint8_t>& AArray, uint8_t APhase) {
  std::string line = "[";
  // A leading 0 would mean an invisible dash: it stands for a solid line.
  if (!AArray.empty() && AArray.front() != 0)
    for (uint8_t element : AArray) line += std::to_string(element) + " ";
  line += "] " + std::to_string(APhase) + " d\n";
  WriteString(line);
}

void TPdfCanvas::MoveTo(float X, float Y) { WriteOperator({X, Y}, "m\n"); }
void TPdfCanvas::LineTo(float X, float Y) { WriteOperator({X, Y}, "l\n"); }

void TPdfCanvas::Rectangle(float X, float Y, float AWidth, float AHeight) {
  WriteOperator({X, Y, AWidth, AHeight}, "re\n");
}

void TPdfCanvas::ClosePath() { WriteString("h\n"); }
void TPdfCanvas::NewPath() { WriteString("n\n"); }
void TPdfCanvas::Stroke() { WriteString("S\n"); }
void TPdfCanvas::ClosePathStroke() { WriteString("s\n"); }
void TPdfCanvas::Fill() { WriteString("f\n"); }
void TPdfCanvas::ClosePathFillStroke() { WriteString("b\n"); }
// W only marks the path: the clip takes effect with the path-painting operator after it, so follow
// it with NewPath when nothing is to be painted.
void TPdfCanvas::Clip() { WriteString("W\n"); }

void TPdfCanvas::SetRGBFillColor(TColor AColor) {
  if (isVirtual_ || !contents_) return;
  WriteLine(Put(PutColorOperands(Line(kColorRoom + 3), AColor), "rg\n"));
}

void TPdfCanvas::SetRGBStrokeColor(TColor AColor) {
  if (isVirtual_ || !contents_) return;
  WriteLine(Put(PutColorOperands(Line(kColorRoom + 3), AColor), "RG\n"));
}

void TPdfCanvas::BeginText() { WriteString("BT\n"); }
void TPdfCanvas::EndText() { WriteString("ET\n"); }

void TPdfCanvas::MoveTextPosition(float TX, float TY) { WriteOperator({TX, TY}, "Td\n"); }

// Writes the operator only: AName goes out as given, so it must bring its leading slash, and
// neither attribute_ nor the page's resources learn of the change.
void TPdfCanvas::SetFontAndSize(std::string_view AName, float ASize) {
  line_.clear();
  line_ += AName;
  line_ += ' ';
  AppendOperand(line_, ASize);
  line_ += "Tf\n";
  WriteLine();
}

// The attribute changes even on a virtual canvas, where only the operator is dropped.
void TPdfCanvas::SetCharSpace(float ASpace) {
  if (ASpace == attribute_->CharSpace()) return;
  attribute_->SetCharSpace(ASpace);
  if (contents_) WriteOperator({ASpace}, "Tc\n");
}

void TPdfCanvas::SetWordSpace(float ASpace) {
  if (ASpace == attribute_->WordSpace()) return;
  attribute_->SetWordSpace(ASpace);
  if (contents_) WriteOperator({ASpace}, "Tw\n");
}

void TPdfCanvas::ShowText(std::string_view AText) {
  if (isVirtual_ || !contents_) return;
  WriteLine(PutTextOperator(Line(TextOperatorRoom(AText.size())), AText));
}

void TPdfCanvas::PaintXObject(std::string_view AName) {
  // Resource keys are written as escaped names; an operand spelled otherwise
  // would name nothing (or break the line for a name holding a blank).
  line_.clear();
  AppendName(line_, AName);
  line_ += " Do\n";
  WriteLine();
}

// Entries are matched by font address, so none may outlive its font.
TPdfCanvas::TFontEntry& TPdfCanvas::FindFont(TPdfFont& AFont) {
  for (TFontEntry& entry : fontEntries_)
    if (entry.Font == &AFont) return entry;
  TFontEntry& entry = fontEntries_.emplace_back();
  entry.Font = &AFont;
  return entry;
}

// Returns the name that Tf uses for the font and makes sure the page's resources hold the font
// under it. The lookup is repeated only when a revision or release count shows that something on
// the way has changed.
const std::string& TPdfCanvas::FontResourceKey(TFontEntry& AEntry, TPdfDictionary& APage) {
  TPdfFont& font = *AEntry.Font;
  TFontLookup& l = AEntry.Lookup;
  const uint64_t releases = doc_->Xref()->Releases();
  // In the order the lookup went, so that each value is read only while the
  // ones before tell that it is still where it was.
  if (AEntry.HasKey && l.Releases == releases && l.Page == &APage && l.PageRevision == APage.Revision() &&
      l.ResourcesRevision == l.Resources->Revision() && l.FontResourcesRevision == l.FontResources->Revision() &&
      l.FontRevision == font.Revision() && l.FontDictionaryRevision == l.FontDictionary->Revision() &&
      l.NameRevision == l.Name->Revision())
    return AEntry.Key;

  // Cleared first, so that an exception or the early return below leaves no outdated lookup marked
  // as valid.
  AEntry.HasKey = false;
  TPdfDictionary* dictionary = font.Dictionary();
  const TPdfName* name = dictionary ? dictionary->GetName("Name") : nullptr;
  if (!name) throw EPdfInvalidOperation("SetFont --the font has no resource name.");
  const std::string& key = name->Value();
  TPdfDictionary* resources = APage.GetDictionary("Resources");
  TPdfDictionary* fontResources = resources ? resources->GetDictionary("Font") : nullptr;
  if (fontResources && !fontResources->GetValue(key)) fontResources->AddElement(key, *dictionary);
  AEntry.Key = key;
  l.Releases = releases;
  l.Page = &APage;
  l.PageRevision = APage.Revision();
  // Missing resources may be a reference to an object registered later, which
  // no count here sees: nothing is kept, the next switch looks again.
  if (!fontResources) return AEntry.Key;
  l.Resources = resources;
  l.ResourcesRevision = resources->Revision();
  l.FontResources = fontResources;
  // Read after AddElement above, so the recorded revision already includes the entry just added.
  l.FontResourcesRevision = fontResources->Revision();
  l.FontDictionary = dictionary;
  l.FontRevision = font.Revision();
  l.FontDictionaryRevision = dictionary->Revision();
  l.Name = name;
  l.NameRevision = name->Revision();
  AEntry.HasKey = true;
  return AEntry.Key;
}

// The resource is entered even on a virtual canvas; only the Tf line depends on having somewhere
// to write. The attribute changes last, so a failed lookup leaves the previous font in force.
void TPdfCanvas::SetFont(const std::string& AName, float ASize) {
  TPdfDictionary& page = GetPage();
  TFontEntry& entry = FindFont(GetDoc().GetFont(AName));
  TPdfFont& font = *entry.Font;
  TPdfCanvasAttribute& a = *attribute_;
  if (&font == a.Font() && ASize == a.FontSize()) return;
  const std::string& key = FontResourceKey(entry, page);
  if (contents_ && !isVirtual_) {
    char* p = Line(key.size() + kOperandRoom + 8);
    *p++ = '/';
    p = Put(p, key);
    *p++ = ' ';
    p = PutOperand(p, ASize);
    WriteLine(Put(p, "Tf\n"));
  }
  a.SetFont(&font);
  a.SetFontSize(ASize);
}

float TPdfCanvas::TextWidth(std::string_view AText) const { return attribute_->TextWidth(AText); }

void TPdfCanvas::TextRect(const TPdfRect& ARect, std::string_view AText, TAlignment AAlignment, bool AClipping) {
  // Nothing but lines comes of it: with nowhere to write them, nothing to do.
  if (isVirtual_ || !contents_) return;
  const float L = ARect.Left, T = ARect.Top, R = ARect.Right, B = ARect.Bottom;
  // A left-justified line needs no width.
  const float W = AAlignment == taLeftJustify ? 0 : TextWidth(AText);
  // Whole-point shifts, ties to even (the default rounding mode).
  float d = 0;
  // In a box 200 wide, a text of width 61.4 shifts by 200 - 61 = 139 when right-justified and by
  // 69.3, rounded to 69, when centred. A text wider than the box can give a negative shift and
  // start left of it.
  if (AAlignment == taRightJustify)
    d = (R - L) - std::nearbyint(W);
  else if (AAlignment == taCenter)
    d = std::nearbyint(((R - L) - W) / 2.0f);

  // The lines of GSave, MoveTo, LineTo..., BeginText, MoveTextPosition,
  // ShowText, EndText and GRestore, written at once.
  char* p = Line(10 * kOperandRoom + 32 + TextOperatorRoom(AText.size()));
  // The room reserved above counts ten operands, eight for the corners and two for Td, and 32
  // bytes for the keywords outside the text line, which take 27 with clipping. Any operator added
  // here must be added there too.
  if (AClipping) {
    p = Put(p, "q\n");
    // The keywords are plain pointers inside the tuples, hence the explicit length of 2.
    for (const auto& [x, y, keyword] : {std::tuple{L, T, "m\n"}, {L, B, "l\n"}, {R, B, "l\n"}, {R, T, "l\n"}}) {
      p = PutOperand(p, x);
      p = PutOperand(p, y);
      p = Put(p, std::string_view(keyword, 2));
    }
    p = Put(p, "h\nW\nn\n");
  }
  p = Put(p, "BT\n");
  // The baseline lies 0.85 font sizes below the top edge.
  const float baseline =
      static_cast<float>(static_cast<long double>(T) - static_cast<long double>(attribute_->FontSize()) * 0.85L);
  // BT has just reset the text matrix, so Td places the line from the origin: a top of 700 and a
  // font size of 10 put the baseline at 691.5. The rectangle's bottom matters only for clipping.
  p = PutOperand(p, L + d);
  p = PutOperand(p, baseline);
  p = Put(p, "Td\n");
  p = PutTextOperator(p, AText);
  p = Put(p, "ET\n");
  if (AClipping) p = Put(p, "Q\n");
  WriteLine(p);
}

// Throws for an unknown name before the callers write anything, so no q is left open. The resource
// is keyed by AXObjectName while Do uses the object's own Name, so the two must agree.
TPdfXObject& TPdfCanvas::AddXObjectResource(const std::string& AXObjectName, const char* AOperation) {
  TPdfXObject* object = GetDoc().LookupXObject(AXObjectName);
  if (!object) throw EPdfInvalidValue(std::string(AOperation) + " --XObject not found: " + AXObjectName);
  TPdfDictionary* resources = PageResource(GetPage(), "XObject");
  if (resources && !resources->GetValue(AXObjectName)) resources->AddElement(AXObjectName, *object);
  return *object;
}

void TPdfCanvas::DrawXObject(float X, float Y, float AWidth, float AHeight, const std::string& AXObjectName) {
  TPdfXObject& object = AddXObjectResource(AXObjectName, "DrawXObject");
  GSave();
  // Scales the unit square, which an image fills, to the wanted size and moves it: 449 x 350 at
  // (100, 200) puts the corner (1, 1) at (549, 550).
  Concat(AWidth, 0, 0, AHeight, X, Y);
  PaintXObject(XObjectName(object));
  GRestore();
}

void TPdfCanvas::DrawXObjectEx(float X, float Y, float AWidth, float AHeight, float AClipX, float AClipY,
                               float AClipWidth, float AClipHeight, const std::string& AXObjectName) {
  TPdfXObject& object = AddXObjectResource(AXObjectName, "DrawXObjectEx");
  GSave();
  // Comes before Concat, so the clip rectangle is in the caller's units and not scaled with the
  // object. GRestore undoes both.
  Rectangle(AClipX, AClipY, AClipWidth, AClipHeight);
  Clip();
  NewPath();
  Concat(AWidth, 0, 0, AHeight, X, Y);
  PaintXObject(XObjectName(object));
  GRestore();
}

}  // namespace kestravo::pdf
