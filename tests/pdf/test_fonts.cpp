/*
 * Checks the standard fonts of the PDF writer, from their registration by name to a finished file.
 * Most tests use a fixture that keeps the names registered and opens a document; they ask the
 * document for fonts and compare widths, dictionaries and errors with fixed values. One shared
 * table of names drives the loops, so a row added there is covered by each of them. The last two
 * tests reach outside the library: one has PDF tools read back a file using every row of the
 * table, the other runs the width generator and compares its output with the committed source.
 */
#include "pdf/PdfDoc.h"
#include "pdf/PdfFonts.h"
#include "tests/support/Files.h"
#include "tests/support/PdfCheck.h"
#include "tests/support/Processes.h"
#include "toolkit/ClassRegistry.h"
#include "toolkit/Stream.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kestravo::pdf {
namespace {

// Name is the key for the class registry and for GetFont, ClassName the name the registered class
// reports, BaseFont the name written into the PDF.
struct FontRow {
  const char* Name;
  const char* ClassName;
  const char* BaseFont;
};

// Keep the names unique: the dictionary test works out F0 to F11 from the font count after each
// GetFont, which holds only while each row creates a new font.
const FontRow kFontRows[] = {
    {"FixedWidth", "TPdfFixedWidth", "Courier"},
    {"FixedWidth-Bold", "TPdfFixedWidthBold", "Courier-Bold"},
    {"FixedWidth-Italic", "TPdfFixedWidthItalic", "Courier-Oblique"},
    {"FixedWidth-BoldItalic", "TPdfFixedWidthBoldItalic", "Courier-BoldOblique"},
    {"Arial", "TPdfArial", "Helvetica"},
    {"Arial-Bold", "TPdfArialBold", "Helvetica-Bold"},
    {"Arial-Italic", "TPdfArialItalic", "Helvetica-Oblique"},
    {"Arial-BoldItalic", "TPdfArialBoldItalic", "Helvetica-BoldOblique"},
    {"Times-Roman", "TPdfTimesRoman", "Times-Roman"},
    {"Times-Bold", "TPdfTimesBold", "Times-Bold"},
    {"Times-Italic", "TPdfTimesItalic", "Times-Italic"},
    {"Times-BoldItalic", "TPdfTimesBoldItalic", "Times-BoldItalic"},
};

// Wraps the code in a one-character text and asks for position 1, as positions count from one. The
// explicit length lets code 0 pass as a character too.
int32_t Width(const TPdfFont& font, uint8_t code) {
  return font.GetCharWidth(std::string(1, static_cast<char>(code)), 1);
}

// Each test holds the registration itself, so one can check its removal.
class FontsTest : public ::testing::Test {
 protected:
  // Each test gets a fresh fixture and so a new document, which is why font counts and names such
  // as F0 start from nothing.
  void SetUp() override { doc.StartDocument(); }
  // Declared before the document, so it is built first and destroyed last: the names are
  // registered for as long as the document lives.
  TStandardFontsRegistration registration;
  TPdfDoc doc;
};

TEST_F(FontsTest, TwelveNamesAreRegisteredForTheLifetimeOfTheRegistration) {
  for (const FontRow& row : kFontRows) {
    // The typed lookup must be checked with ASSERT, because the next line goes through the
    // pointer.
    const auto cls = toolkit::FindClassAs<TPdfFontClass>(row.Name);
    ASSERT_NE(cls, nullptr) << row.Name;
    EXPECT_EQ(cls->ClassName(), row.ClassName);
  }
  // A PDF base font name is not a key, and the lookup neither ignores case nor trims a trailing
  // blank.
  for (const char* unknown : {"Courier", "Helvetica", "arial", "Arial ", ""})
    EXPECT_EQ(toolkit::GetClass(unknown), nullptr) << unknown;
}

// A plain TEST, not the fixture: the fixture's own registration would keep the names alive and the
// check after the reset could not pass.
TEST(FontsRegistrationTest, NamesStayUntilTheLastRegistrationEnds) {
  auto outer = std::make_unique<TStandardFontsRegistration>();
  {
    const TStandardFontsRegistration inner;
    EXPECT_NE(toolkit::GetClass("Times-Bold"), nullptr);
  }
  EXPECT_NE(toolkit::GetClass("Times-Bold"), nullptr);  // the outer one still holds them
  // Ends the last registration, so each name must now be gone.
  outer.reset();
  for (const FontRow& row : kFontRows) EXPECT_EQ(toolkit::GetClass(row.Name), nullptr) << row.Name;

  // A document cannot create a font once the names are gone.
  TPdfDoc doc;
  doc.StartDocument();
  EXPECT_THROW(doc.GetFont("Arial"), toolkit::Exception);
}

// Spot checks against fixed widths in thousandths of the font size. Code 65, the letter A, must
// give 667 in Arial and 722 in Arial-Bold.
TEST_F(FontsTest, TellingWidths) {
  // Code: Helvetica, Helvetica-Bold, Times-Roman, Times-Bold, Times-Italic, Times-BoldItalic.
  struct Row {
    uint8_t Code;
    // The columns pair with the names array below by index, so both must keep the same order.
    int32_t Widths[6];
  } const rows[] = {
      {32, {278, 278, 250, 250, 250, 250}},       {48, {556, 556, 500, 500, 500, 500}},
      {64, {1015, 975, 921, 930, 920, 832}},      {65, {667, 722, 722, 722, 611, 667}},
      {87, {944, 944, 944, 1000, 833, 889}},      {97, {556, 556, 444, 500, 500, 500}},
      {105, {222, 278, 278, 278, 278, 278}},      {109, {833, 889, 778, 833, 722, 778}},
      {133, {1000, 1000, 1000, 1000, 889, 1000}}, {233, {556, 556, 444, 444, 444, 444}},
      {128, {556, 556, 500, 500, 500, 500}},  // Euro
      {39, {191, 238, 180, 278, 214, 278}},   // quotesingle
      {96, {333, 333, 333, 333, 333, 333}},   // grave
      {255, {500, 556, 500, 500, 444, 444}},  // ydieresis
  };
  const char* names[6] = {"Arial", "Arial-Bold", "Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic"};
  for (const Row& row : rows)
    for (int f = 0; f < 6; ++f)
      EXPECT_EQ(Width(doc.GetFont(names[f]), row.Code), row.Widths[f]) << names[f] << " " << int(row.Code);
}

// Runs all 256 codes through all twelve fonts. The order of the branches matters: codes below 32
// are zero even in the Courier fonts, but from 32 on those have 600 everywhere, so they must be
// sorted out before the list of codes that are zero in the other fonts.
TEST_F(FontsTest, WidthRulesOverAllCodes) {
  const TPdfFont& arial = doc.GetFont("Arial");
  const TPdfFont& arialBold = doc.GetFont("Arial-Bold");
  const TPdfFont& arialItalic = doc.GetFont("Arial-Italic");
  const TPdfFont& arialBoldItalic = doc.GetFont("Arial-BoldItalic");
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<uint8_t>(code);
    for (const FontRow& row : kFontRows) {
      const TPdfFont& font = doc.GetFont(row.Name);
      // A prefix test: rfind from position 0 can match at the start of the text and nowhere else.
      const bool courier = std::string(row.BaseFont).rfind("Courier", 0) == 0;
      if (code < 32)
        EXPECT_EQ(Width(font, c), 0) << row.Name << " " << code;
      else if (courier)
        EXPECT_EQ(Width(font, c), 600) << row.Name << " " << code;
      else if (code == 127 || code == 129 || code == 141 || code == 143 || code == 144 || code == 157 || code == 160 ||
               code == 173)
        EXPECT_EQ(Width(font, c), 0) << row.Name << " " << code;
      else
        EXPECT_GT(Width(font, c), 0) << row.Name << " " << code;
    }
    // The slanted Arial fonts share the widths of their upright partners, code by code.
    EXPECT_EQ(Width(arialItalic, c), Width(arial, c)) << code;
    EXPECT_EQ(Width(arialBoldItalic, c), Width(arialBold, c)) << code;
  }
  // Times has a true italic with its own widths: the A is 611 against 722 in the roman.
  EXPECT_NE(Width(doc.GetFont("Times-Italic"), 'A'), Width(doc.GetFont("Times-Roman"), 'A'));
}

TEST_F(FontsTest, CharWidthPositions) {
  const TPdfFont& arial = doc.GetFont("Arial");
  EXPECT_EQ(arial.GetCharWidth("Ai", 1), 667);
  // Position 2 picks the i, whose Arial width is 222, and not the width of both letters together.
  EXPECT_EQ(arial.GetCharWidth("Ai", 2), 222);
  EXPECT_EQ(arial.GetCharWidth("Ai", 0), 0);  // outside the text
  EXPECT_EQ(arial.GetCharWidth("Ai", 3), 0);
  EXPECT_EQ(arial.GetCharWidth("", 1), 0);
}

TEST_F(FontsTest, FontsAreReusedAndNamedInOrder) {
  TPdfFont& arial = doc.GetFont("Arial");
  // Compares addresses: a second request must return the same object, which is also why the count
  // below is 2 after three requests.
  EXPECT_EQ(&doc.GetFont("Arial"), &arial);
  TPdfFont& timesBold = doc.GetFont("Times-Bold");
  // Resource names follow the order of creation, not the font's own name.
  EXPECT_EQ(arial.Dictionary()->GetName("Name")->Value(), "F0");
  EXPECT_EQ(timesBold.Dictionary()->GetName("Name")->Value(), "F1");
  EXPECT_EQ(timesBold.Name(), "Times-Bold");
  EXPECT_EQ(doc.FontCount(), 2);
  // As an indirect object the dictionary has its own number, so pages can refer to it instead of
  // repeating it.
  EXPECT_EQ(arial.Dictionary()->ObjectKind(), okIndirect);
}

TEST_F(FontsTest, UnregisteredNameIsRefused) {
  // Taken before the failing call, to show afterwards that the refused font left no object in the
  // cross-reference table.
  const int32_t objects = doc.Xref()->EntryCount();
  try {
    doc.GetFont("Courier");
    ADD_FAILURE();
  } catch (const EPdfInvalidValue&) {
    ADD_FAILURE() << "the base exception is expected";
  } catch (const EPdfInvalidOperation&) {
    ADD_FAILURE() << "the base exception is expected";
  } catch (const toolkit::Exception& e) {
    EXPECT_EQ(e.Message(), "CreateFont --InvalidFontName:Courier");
  }
  EXPECT_EQ(doc.FontCount(), 0);
  EXPECT_EQ(doc.Xref()->EntryCount(), objects);
}

TEST_F(FontsTest, WrittenDictionaryHasSevenEntriesAndNoWidths) {
  for (const FontRow& row : kFontRows) {
    TPdfFont& font = doc.GetFont(row.Name);
    const TPdfDictionary& dict = *font.Dictionary();
    toolkit::TMemoryStream out;
    font.Dictionary()->WriteValue(out);
    // The count already includes this font: after the third row it is 3, and the name must be F2.
    const std::string name = "F" + std::to_string(doc.FontCount() - 1);
    EXPECT_EQ(out.ToString(), std::string("<<\r\n/Type /Font\r\n/Subtype /Type1\r\n/Encoding /WinAnsiEncoding\r\n") +
                                  "/FirstChar 32\r\n/LastChar 255\r\n/BaseFont /" + row.BaseFont + "\r\n/Name /" +
                                  name + "\r\n>>");
    // The widths are kept in memory as an internal element.
    const TPdfArray* widths = dict.GetArray("Widths");
    ASSERT_NE(widths, nullptr);
    // One width for each code from 32 to 255: 255 - 32 + 1 = 224.
    EXPECT_EQ(widths->ElementCount(), 224);
    const auto& type1 = dynamic_cast<const TPdfType1Font&>(font);
    EXPECT_EQ(type1.FirstChar(), 32);
    EXPECT_EQ(type1.LastChar(), 255);
  }
}

// A standard font's width list is made numbers only when read: read in any
// way, it holds the 224 widths, and reloading the font from its own
// dictionary gives the same table.
TEST_F(FontsTest, StandardWidthListReadsAsItsNumbers) {
  for (const char* name : {"Arial", "Times-BoldItalic"}) {
    auto& font = dynamic_cast<TPdfType1Font&>(doc.GetFont(name));
    // A copy, not a reference, so that it still holds the first table when the font is reloaded
    // below.
    const std::array<uint16_t, 256> table = font.Widths();
    TPdfArray& widths = *font.Dictionary()->GetArray("Widths");
    ASSERT_EQ(widths.ElementCount(), 224);
    EXPECT_EQ(widths.FindNameElement("A"), nullptr);
    // Element i belongs to code 32 + i, so element 33 is the width of A, code 65.
    for (int32_t i = 0; i < 224; ++i)
      ASSERT_EQ(dynamic_cast<TPdfNumber&>(*widths.GetElement(i)).Value(), table[static_cast<size_t>(32 + i)]) << i;
    font.SetDictionary(font.Dictionary());
    EXPECT_EQ(font.Widths(), table);
  }
  // Written (it never is in a file), then grown, it keeps every number first.
  TPdfArray& widths = *doc.GetFont("FixedWidth").Dictionary()->GetArray("Widths");
  // Growing the list must first turn it into real numbers; the new 7 then comes after the 224
  // widths as element 225.
  widths.AddElement(std::make_unique<TPdfNumber>(7));
  ASSERT_EQ(widths.ElementCount(), 225);
  toolkit::TMemoryStream out;
  widths.WriteValue(out);
  EXPECT_EQ(out.ToString().substr(0, 9), "[600 600 ");
  EXPECT_EQ(out.ToString().substr(out.ToString().size() - 8), " 600 7 ]");
}

TEST_F(FontsTest, SetDictionaryLoadsTheWidthList) {
  auto& font = dynamic_cast<TPdfType1Font&>(doc.GetFont("Arial"));
  // The cross-reference table takes ownership and hands back a reference; the font is later given
  // just a pointer to the dictionary.
  TPdfDictionary& custom = doc.Xref()->AddObject(std::make_unique<TPdfDictionary>(doc.Xref()));
  custom.AddElement("FirstChar", std::make_unique<TPdfNumber>(65));
  // 0x142 is 322; its low byte 0x42 is 66, the code of B, so the range is A to B.
  custom.AddElement("LastChar", std::make_unique<TPdfNumber>(0x142));  // only the low byte counts
  custom.AddElement("MissingWidth", std::make_unique<TPdfNumber>(333));
  // The low 16 bits of 0x10258 are 0x258, which is 600.
  const int32_t list[] = {500, 0x10258};  // only the low 16 bits count
  custom.AddInternalElement("Widths", TPdfArray::CreateNumberArray(doc.Xref(), list));
  font.SetDictionary(&custom);
  EXPECT_EQ(font.FirstChar(), 65);
  EXPECT_EQ(font.LastChar(), 0x42);
  EXPECT_EQ(Width(font, 'A'), 500);
  EXPECT_EQ(Width(font, 'B'), 0x258);
  // C lies after the list and code 1 before it, so both fall back to MissingWidth, 333.
  EXPECT_EQ(Width(font, 'C'), 333);
  EXPECT_EQ(Width(font, 1), 333);

  // A list running past code 255 stops there.
  TPdfDictionary& late = doc.Xref()->AddObject(std::make_unique<TPdfDictionary>(doc.Xref()));
  // From 254 there is room for two widths. The list has four, so 1 and 2 go to codes 254 and 255,
  // and 3 and 4 are dropped.
  late.AddElement("FirstChar", std::make_unique<TPdfNumber>(254));
  const int32_t tail[] = {1, 2, 3, 4};
  late.AddInternalElement("Widths", TPdfArray::CreateNumberArray(doc.Xref(), tail));
  font.SetDictionary(&late);
  EXPECT_EQ(Width(font, 254), 1);
  EXPECT_EQ(Width(font, 255), 2);
  // Zero shows two things: the surplus 3 did not wrap round to code 0, and the 333 of the
  // dictionary loaded before is not carried over.
  EXPECT_EQ(Width(font, 0), 0);
}

TEST_F(FontsTest, EveryFontInOneFile) {
  doc.AddPage();
  TPdfCanvas& c = doc.GetCanvas();
  // Each line is 20 points high and starts 24 below the last, so the twelfth starts at 800 - 11 *
  // 24 = 536, still on the page.
  float top = 800;
  for (const FontRow& row : kFontRows) {
    c.SetFont(row.Name, 14);
    // The accents go in as single WinAnsi bytes; pdftotext returns them as UTF-8, which is how the
    // expected text below is written.
    c.TextRect(MakePdfRect(40, top, 556, top - 20), std::string("Ligne ") + row.Name + " \xE9\xE8\xE0", taLeftJustify,
               false);
    top -= 24;
  }
  const std::string path = testsupport::MakeTestDir() + "/fonts.pdf";
  {
    toolkit::TFileStream file(path, toolkit::TFileMode::fmCreate);
    doc.SaveToStream(file);
    // The file must be closed before the tools open it, or they could read an incomplete one.
    file.Close();
  }
  ASSERT_TRUE(testsupport::PdfIsValid(path));
  const std::string text = testsupport::PdfToText(path);
  for (const FontRow& row : kFontRows)
    EXPECT_NE(text.find(std::string("Ligne ") + row.Name + " éèà"), std::string::npos) << row.Name << "\n" << text;
  const testsupport::CommandResult fonts = testsupport::RunCommand("pdffonts " + testsupport::QuoteArg(path));
  ASSERT_EQ(fonts.ExitCode, 0) << fonts.Output;
  // The blank after the name keeps Helvetica from being found inside Helvetica-Bold.
  for (const FontRow& row : kFontRows)
    EXPECT_NE(fonts.Output.find(std::string(row.BaseFont) + " "), std::string::npos) << row.BaseFont;
}

// The committed tables must be what the generator makes of the metrics in pdf/afm.
TEST(FontWidthTablesTest, MatchTheGenerator) {
  const char* source = std::getenv("KESTRAVO_SOURCE_DIR");
  // Without the variable the root is found from this source's path, three folder levels up: out of
  // tests/pdf/test_fonts.cpp, then pdf, then tests.
  const std::string root =
      source ? std::string(source) : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().string();
  const std::string afm = root + "/pdf/afm";
  ASSERT_TRUE(std::filesystem::exists(afm + "/Helvetica.afm")) << "no metrics in " << afm;
  // The metrics may only be passed on with their notice.
  ASSERT_TRUE(std::filesystem::exists(afm + "/MustRead.txt")) << "no notice in " << afm;
  const testsupport::CommandResult generated = testsupport::RunCommand(
      "python3 " + testsupport::QuoteArg(root + "/scripts/gen-font-widths.py") + " " + testsupport::QuoteArg(afm));
  // The exit code comes first, so a script that fails shows its own message and not a long text
  // difference.
  ASSERT_EQ(generated.ExitCode, 0) << generated.Output;
  // Compared byte for byte: after a change to the metrics or the script, the committed source has
  // to be generated again.
  EXPECT_EQ(generated.Output, testsupport::ReadFileBytes(root + "/pdf/PdfFontWidths.cpp"));
}

}  // namespace
}  // namespace kestravo::pdf
