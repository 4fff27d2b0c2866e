/*
 * Builds the dictionaries of the standard Type 1 fonts, measures text with them and makes their
 * classes available by name. A live registration object keeps the names registered; a class found
 * under one constructs a font from the object table and that name. Construction adds the
 * dictionary to the table and fills a 256-entry width array, which both ways of measuring read.
 * Loading another dictionary later rebuilds that array and renews its serial, so widths cached
 * under the old serial no longer match.
 */
#include "pdf/PdfFonts.h"

#include "toolkit/ClassRegistry.h"

#include <memory>

namespace kestravo::pdf {

namespace {

constexpr TPDF_STR_TBL kType1Names[] = {
    {"Type", "Font"},
    {"Subtype", "Type1"},
    {"Encoding", "WinAnsiEncoding"},
};

// The constructor reads these rows by index, so FirstChar must stay first and LastChar second.
// Codes 32 to 255 are 224 codes, the length of TStandardWidths.
constexpr TPDF_INT_TBL kType1Numbers[] = {
    {"FirstChar", 32},
    {"LastChar", 255},
};

}  // namespace

TPdfType1Font::TPdfType1Font(TPdfXref& AXref, const std::string& AName, const char* ABaseFont,
                             const TStandardWidths& AWidths)
    : TPdfFont(AXref, AName) {
  // The object table owns the dictionary; the font only points to it.
  TPdfDictionary& dict = AXref.AddObject(std::make_unique<TPdfDictionary>(&AXref));
  AddNameEntries(dict, kType1Names);
  AddNumberEntries(dict, kType1Numbers);
  dict.AddElement("BaseFont", std::make_unique<TPdfName>(ABaseFont));
  // The widths feed the measuring table only: viewers know the metrics of
  // the standard fonts, so they are never written.
  dict.AddInternalElement("Widths", TPdfArray::CreateStaticNumberArray(&AXref, AWidths));
  // What SetDictionary would read back from the dictionary just built.
  TPdfFont::SetDictionary(&dict);
  firstChar_ = static_cast<uint8_t>(kType1Numbers[0].Value);
  lastChar_ = static_cast<uint8_t>(kType1Numbers[1].Value);
  // Element 0 lands on code 32 and element 223 on code 255; codes 0 to 31 keep the zero they were
  // initialised with.
  for (size_t i = 0; i < AWidths.size() && firstChar_ + i < widths_.size(); ++i)
    widths_[firstChar_ + i] = static_cast<uint16_t>(AWidths[i] & 0xFFFF);
  // The address stands for the content, so AWidths must be a static table that never changes, not
  // a temporary.
  SetWidthsSource(&AWidths);
}

const uint16_t* TPdfType1Font::ByteWidths() const { return widths_.data(); }

// Starts from zero so that nothing of the previous dictionary survives; null leaves every width
// and both codes at 0.
void TPdfType1Font::SetDictionary(TPdfDictionary* ADictionary) {
  TPdfFont::SetDictionary(ADictionary);
  widths_.fill(0);
  firstChar_ = 0;
  lastChar_ = 0;
  // Also on the way out below: the table has changed whatever happens next.
  struct TRenew {
    TPdfType1Font& font;
    ~TRenew() { font.RenewWidthsSerial(); }
  } renew{*this};
  if (!ADictionary) return;

  // Must precede the Widths loop, which overwrites it. With MissingWidth 500, FirstChar 32 and two
  // widths, codes 32 and 33 get their own and all others 500.
  if (const TPdfNumber* missing = ADictionary->GetNumber("MissingWidth"))
    widths_.fill(static_cast<uint16_t>(missing->Value()));
  if (const TPdfNumber* first = ADictionary->GetNumber("FirstChar"))
    firstChar_ = static_cast<uint8_t>(first->Value() & 0xFF);
  // Only stored: it does not bound the loop below.
  if (const TPdfNumber* last = ADictionary->GetNumber("LastChar"))
    lastChar_ = static_cast<uint8_t>(last->Value() & 0xFF);
  if (const TPdfArray* widths = ADictionary->GetArray("Widths")) {
    // The element count ends the loop; codes past 255 do not exist.
    const int32_t count = widths->ElementCount();
    // With FirstChar 250 and ten widths, six are stored, for codes 250 to 255. An element that is
    // not a number leaves its code's width as it was.
    for (int32_t i = 0; i < count && firstChar_ + i < 256; ++i)
      if (const auto* width = dynamic_cast<const TPdfNumber*>(widths->GetElement(i)))
        widths_[static_cast<size_t>(firstChar_ + i)] = static_cast<uint16_t>(width->Value() & 0xFFFF);
  }
}

int32_t TPdfType1Font::GetCharWidth(std::string_view AText, int32_t APos) const {
  if (APos < 1 || static_cast<size_t>(APos) > AText.size()) return 0;
  // Where char is signed, byte 0xE9 is -23; the cast makes it index 233.
  return widths_[static_cast<uint8_t>(AText[static_cast<size_t>(APos - 1)])];
}

#define KESTRAVO_DEFINE_FONT(ClassName, BaseFont, Widths) \
  ClassName::ClassName(TPdfXref& AXref, const std::string& AName) : TPdfType1Font(AXref, AName, BaseFont, Widths) {}

// The four Courier styles share one width table, and each Helvetica oblique shares its upright's;
// only Times has a table per style.
KESTRAVO_DEFINE_FONT(TPdfFixedWidth, "Courier", kCourierWidths)
KESTRAVO_DEFINE_FONT(TPdfFixedWidthBold, "Courier-Bold", kCourierWidths)
KESTRAVO_DEFINE_FONT(TPdfFixedWidthItalic, "Courier-Oblique", kCourierWidths)
KESTRAVO_DEFINE_FONT(TPdfFixedWidthBoldItalic, "Courier-BoldOblique", kCourierWidths)
KESTRAVO_DEFINE_FONT(TPdfArial, "Helvetica", kHelveticaWidths)
KESTRAVO_DEFINE_FONT(TPdfArialBold, "Helvetica-Bold", kHelveticaBoldWidths)
KESTRAVO_DEFINE_FONT(TPdfArialItalic, "Helvetica-Oblique", kHelveticaWidths)
KESTRAVO_DEFINE_FONT(TPdfArialBoldItalic, "Helvetica-BoldOblique", kHelveticaBoldWidths)
KESTRAVO_DEFINE_FONT(TPdfTimesRoman, "Times-Roman", kTimesRomanWidths)
KESTRAVO_DEFINE_FONT(TPdfTimesBold, "Times-Bold", kTimesBoldWidths)
KESTRAVO_DEFINE_FONT(TPdfTimesItalic, "Times-Italic", kTimesItalicWidths)
KESTRAVO_DEFINE_FONT(TPdfTimesBoldItalic, "Times-BoldItalic", kTimesBoldItalicWidths)

#undef KESTRAVO_DEFINE_FONT

namespace {

template <class Font>
std::shared_ptr<const TPdfFontClass> FontClass(const char* className) {
  return std::make_shared<const TPdfFontClass>(
      className, [](TPdfXref& xref, const std::string& name) -> std::unique_ptr<TPdfFont> {
        return std::make_unique<Font>(xref, name);
      });
}

// The static local is built on the first call, so a registration object constructed during static
// initialisation still finds it ready.
toolkit::TSharedClassRegistration& FontRegistry() {
  static toolkit::TSharedClassRegistration registry([](toolkit::TClassRegistration& r) {
    r.Add("FixedWidth", FontClass<TPdfFixedWidth>("TPdfFixedWidth"));
    r.Add("FixedWidth-Bold", FontClass<TPdfFixedWidthBold>("TPdfFixedWidthBold"));
    r.Add("FixedWidth-Italic", FontClass<TPdfFixedWidthItalic>("TPdfFixedWidthItalic"));
    r.Add("FixedWidth-BoldItalic", FontClass<TPdfFixedWidthBoldItalic>("TPdfFixedWidthBoldItalic"));
    r.Add("Arial", FontClass<TPdfArial>("TPdfArial"));
    r.Add("Arial-Bold", FontClass<TPdfArialBold>("TPdfArialBold"));
    r.Add("Arial-Italic", FontClass<TPdfArialItalic>("TPdfArialItalic"));
    r.Add("Arial-BoldItalic", FontClass<TPdfArialBoldItalic>("TPdfArialBoldItalic"));
    r.Add("Times-Roman", FontClass<TPdfTimesRoman>("TPdfTimesRoman"));
    r.Add("Times-Bold", FontClass<TPdfTimesBold>("TPdfTimesBold"));
    r.Add("Times-Italic", FontClass<TPdfTimesItalic>("TPdfTimesItalic"));
    r.Add("Times-BoldItalic", FontClass<TPdfTimesBoldItalic>("TPdfTimesBoldItalic"));
  });
  return registry;
}

}  // namespace

// Each Acquire is paired with the destructor's Release; the class is not copyable, which keeps the
// two balanced.
TStandardFontsRegistration::TStandardFontsRegistration() { FontRegistry().Acquire(); }

TStandardFontsRegistration::~TStandardFontsRegistration() { FontRegistry().Release(); }

}  // namespace kestravo::pdf
