/*
 * Checks what a canvas writes into a page's content stream and enters in the page's resources,
 * down to the exact bytes. The fixture tests begin with a document that has one fresh page, run a
 * drawing call and compare the text it added behind the font line the page starts with. The text
 * state sits in the canvas's attribute object; a page switch stores it in the old page's
 * dictionary, and going back reads it from there. Kept text widths, font resource keys and the
 * joined output of TextRect are compared with plain versions written out here. The last test saves
 * a drawn page and reads it back as text and as pixels.
 */
#include "pdf/PdfCanvas.h"
#include "pdf/PdfDoc.h"
#include "pdf/PdfFonts.h"
#include "tests/support/Files.h"
#include "tests/support/PdfCheck.h"
#include "tests/support/Raster.h"
#include "toolkit/CodePage.h"
#include "toolkit/Stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace kestravo::pdf {
namespace {

// Holds the font registration for the whole run. It is built before the tests start, and it has to
// be, because adding a page already selects Arial by name.
const TStandardFontsRegistration kFonts;

using testsupport::PdfIsValid;

// A canvas without a page has no content stream, and that reads as an empty string here, so
// callers need no null check of their own.
std::string Bytes(const TPdfCanvas& canvas) {
  return canvas.Contents() ? canvas.Contents()->Data().ToString() : std::string();
}

// A 2 x 1 RGB image, red then blue, registered under the name.
TPdfImage& AddTinyImage(TPdfDoc& doc, const std::string& name) {
  // The image is built completely before it is handed over: the move at the end gives it to the
  // document, and callers keep just a reference.
  auto image = std::make_unique<TPdfImage>(doc.Xref());
  TPdfDictionary& d = image->Dictionary();
  d.AddElement("Type", std::make_unique<TPdfName>("XObject"));
  d.AddElement("Subtype", std::make_unique<TPdfName>("Image"));
  d.AddElement("Width", std::make_unique<TPdfNumber>(2));
  d.AddElement("Height", std::make_unique<TPdfNumber>(1));
  d.AddElement("ColorSpace", std::make_unique<TPdfName>("DeviceRGB"));
  d.AddElement("BitsPerComponent", std::make_unique<TPdfNumber>(8));
  // Two pixels of three bytes each make six bytes. The length is given because the data holds zero
  // bytes, at the first of which a plain C string would end.
  image->Data().WriteString(std::string("\xFF\x00\x00\x00\x00\xFF", 6));
  return doc.AddImage(name, std::move(image));
}

// Writes the document and returns the bytes that reached the disk. The stream is closed before the
// file is read, so nothing can still be waiting in the stream.
std::string SaveToFile(TPdfDoc& doc, const std::string& path) {
  toolkit::TFileStream file(path, toolkit::TFileMode::fmCreate);
  doc.SaveToStream(file);
  file.Close();
  return testsupport::ReadFileBytes(path);
}

// Gives each test its own document with one open page, so the content stream already holds "/F0 10
// Tf" and the text state is Arial 10 before the test's first call.
class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.StartDocument();
    doc.AddPage();
  }
  TPdfCanvas& Canvas() { return doc.GetCanvas(); }
  // What one call appends to the current content stream.
  std::string Lines(const std::function<void(TPdfCanvas&)>& draw) {
    // The difference is found by length alone, so the call must append to the same stream. A call
    // that switches pages or writes over earlier bytes would give a wrong tail, or make substr
    // throw if the stream became shorter. Tests that do such things compare Bytes instead.
    const std::string before = Bytes(Canvas());
    draw(Canvas());
    const std::string after = Bytes(Canvas());
    return after.substr(before.size());
  }
  // The index counts from 0 in the order the pages were added. It must name an existing page,
  // since the result of the cast is dereferenced without a check.
  TPdfDictionary& PageAt(int index) {
    return *dynamic_cast<TPdfDictionary*>(doc.CurrentPages()->GetArray("Kids")->GetElement(index));
  }

  TPdfDoc doc;
};

// ---------------------------------------------------------------------------
// Operators

struct OperatorCase {
  // Printed when a case fails, since the loop below reports the same source line for all of them.
  const char* Name;
  std::function<void(TPdfCanvas&)> Draw;
  const char* Expected;
};

// The numbers pin down how operands are printed: at most two decimals, no trailing zeros, as if
// 0.005 were added and the rest cut off toward zero. So 12.346 becomes 12.351 and prints 12.35,
// while -1.234 becomes -1.229 and prints -1.22, and -40 becomes -39.995 and prints -39.99. Proper
// rounding of negative numbers would change these bytes.
TEST_F(CanvasTest, EachOperatorWritesOneLine) {
  const OperatorCase cases[] = {
      {"GSave", [](TPdfCanvas& c) { c.GSave(); }, "q\n"},
      {"GRestore", [](TPdfCanvas& c) { c.GRestore(); }, "Q\n"},
      {"Concat", [](TPdfCanvas& c) { c.Concat(200, 0, 0, 100, 50, 600); }, "200 0 0 100 50 600 cm\n"},
      {"SetLineWidth", [](TPdfCanvas& c) { c.SetLineWidth(0.5f); }, "0.5 w\n"},
      {"MoveTo", [](TPdfCanvas& c) { c.MoveTo(10, 12.346f); }, "10 12.35 m\n"},
      {"MoveToNegative", [](TPdfCanvas& c) { c.MoveTo(-1.234f, -0.004f); }, "-1.22 0 m\n"},
      {"LineTo", [](TPdfCanvas& c) { c.LineTo(1.0f / 3.0f, 2.25f); }, "0.33 2.25 l\n"},
      {"Rectangle", [](TPdfCanvas& c) { c.Rectangle(10, 20, 30.5f, -40); },
       "10 20 30.5 -39.99 re\n"},  // truncation toward zero
      {"ClosePath", [](TPdfCanvas& c) { c.ClosePath(); }, "h\n"},
      {"NewPath", [](TPdfCanvas& c) { c.NewPath(); }, "n\n"},
      {"Stroke", [](TPdfCanvas& c) { c.Stroke(); }, "S\n"},
      {"ClosePathStroke", [](TPdfCanvas& c) { c.ClosePathStroke(); }, "s\n"},
      {"Fill", [](TPdfCanvas& c) { c.Fill(); }, "f\n"},
      {"ClosePathFillStroke", [](TPdfCanvas& c) { c.ClosePathFillStroke(); }, "b\n"},
      {"Clip", [](TPdfCanvas& c) { c.Clip(); }, "W\n"},
      {"BeginText", [](TPdfCanvas& c) { c.BeginText(); }, "BT\n"},
      {"EndText", [](TPdfCanvas& c) { c.EndText(); }, "ET\n"},
      {"MoveTextPosition", [](TPdfCanvas& c) { c.MoveTextPosition(72, 700.125f); }, "72 700.13 Td\n"},
      {"SetFontAndSize", [](TPdfCanvas& c) { c.SetFontAndSize("/F7", 12.5f); }, "/F7 12.5 Tf\n"},
      {"ShowText", [](TPdfCanvas& c) { c.ShowText("Score"); }, "(Score) Tj\n"},
      {"PaintXObject", [](TPdfCanvas& c) { c.PaintXObject("Image1"); }, "/Image1 Do\n"},
      {"PaintXObjectEscaped", [](TPdfCanvas& c) { c.PaintXObject("A B"); }, "/A#20B Do\n"},
  };
  for (const OperatorCase& oc : cases) EXPECT_EQ(Lines(oc.Draw), oc.Expected) << oc.Name;
}

// A space follows every array entry, the last one too, so {16, 8} prints as "[16 8 ]", while an
// empty array has no space at all. Entries and phase are bytes, which makes 255 the largest value
// of either.
TEST_F(CanvasTest, DashArrays) {
  struct Case {
    std::vector<uint8_t> Array;
    uint8_t Phase;
    const char* Expected;
  } const cases[] = {
      {{16, 8}, 0, "[16 8 ] 0 d\n"},
      {{3}, 0, "[3 ] 0 d\n"},
      {{4, 2, 1, 2}, 5, "[4 2 1 2 ] 5 d\n"},
      {{}, 0, "[] 0 d\n"},
      {{0, 4}, 0, "[] 0 d\n"},  // a leading 0 stands for a solid line
      {{255}, 255, "[255 ] 255 d\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines([&](TPdfCanvas& cv) { cv.SetDash(c.Array, c.Phase); }), c.Expected);
}

// Lines go where the content stream stands, as any write to it would: over
// what is there when a caller moved its position back.
TEST_F(CanvasTest, LinesAreWrittenWhereTheContentStreamStands) {
  // This reference reaches the stream behind the canvas's back, so the test can move the write
  // position between two calls.
  toolkit::TMemoryStream& data = Canvas().Contents()->Data();
  ASSERT_EQ(Bytes(Canvas()), "/F0 10 Tf\n");
  // Position 3 is just behind "/F0". The nine bytes of "0 0 0 rg\n" replace the remaining seven
  // and lengthen the stream by two, which gives the odd looking "/F00 0 0 rg".
  data.SetPosition(3);
  Canvas().SetRGBFillColor(0);
  EXPECT_EQ(Bytes(Canvas()), "/F00 0 0 rg\n");
  // The text object is 24 bytes long and the stream holds 12, so writing from the start covers all
  // the old content. The position then stands at the end, and the MoveTo below appends normally.
  data.SetPosition(0);
  Canvas().TextRect(MakePdfRect(10, 20, 30, 0), "x", taLeftJustify, false);
  EXPECT_EQ(Bytes(Canvas()), "BT\n10 11.5 Td\n(x) Tj\nET\n");
  Canvas().MoveTo(1, 2);
  EXPECT_EQ(Bytes(Canvas()), "BT\n10 11.5 Td\n(x) Tj\nET\n1 2 m\n");
}

// Red is the lowest byte, then green, then blue, each divided by 255 and printed with two
// decimals. For 3755341, which is 0x394D4D, red and green are 77 / 255 = 0.302, printed 0.3, and
// blue is 57 / 255 = 0.224, printed 0.22. A negative value gives black whatever its low byte:
// -16777201 ends in 15, which would otherwise print as 0.06.
TEST_F(CanvasTest, ColourOperands) {
  struct Case {
    TColor Color;
    const char* Operands;
  } const cases[] = {
      {255, "1 0 0"},
      {0x00FF00, "0 1 0"},
      {0xFF0000, "0 0 1"},
      {128, "0.5 0 0"},
      {192 << 8, "0 0.75 0"},
      {3755341, "0.3 0.3 0.22"},  // olive (77, 77, 57)
      {5755391, "1 0.82 0.34"},   // gold (255, 209, 87)
      {0, "0 0 0"},
      {-16777201, "0 0 0"},   // a system colour
      {0x1F000000, "0 0 0"},  // only the fourth byte set
      {0x7F0000FF, "1 0 0"},  // the fourth byte never matters
      {0x1FFFFFFF, "1 1 1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Lines([&](TPdfCanvas& cv) { cv.SetRGBFillColor(c.Color); }), std::string(c.Operands) + " rg\n")
        << c.Color;
    EXPECT_EQ(Lines([&](TPdfCanvas& cv) { cv.SetRGBStrokeColor(c.Color); }), std::string(c.Operands) + " RG\n")
        << c.Color;
  }
}

// Parentheses and backslashes are escaped even where the parentheses would balance, and the five
// control characters here become two-character escapes. Other bytes pass through as they are,
// including a zero byte, so the strings that hold one are built with an explicit length.
TEST_F(CanvasTest, StringOperands) {
  struct Case {
    std::string Text;
    std::string Expected;
  } const cases[] = {
      {"", "() Tj\n"},
      {"a(b)c\\", "(a\\(b\\)c\\\\) Tj\n"},
      {"x)(", "(x\\)\\() Tj\n"},
      {"\r\n\t\b\f", "(\\r\\n\\t\\b\\f) Tj\n"},
      {"\xE9t\xE9 \x80", "(\xE9t\xE9 \x80) Tj\n"},  // WinAnsi bytes unchanged
      {std::string("a\0b", 3), std::string("(a\0b) Tj\n", 9)},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines([&](TPdfCanvas& cv) { cv.ShowText(c.Text); }), c.Expected);
}

// One double-byte character turns the whole string into hex, the plain "A" in front of it
// included: 41, then 82 A0. Text without such a character stays a literal string under the same
// code page, so the content decides and not the code page alone.
TEST_F(CanvasTest, DoubleByteTextIsWrittenInHex) {
  toolkit::SetAnsiCodePageForTesting(932);
  const std::string hiragana = "\x82\xA0";  // Shift-JIS "a"
  const std::string hex = Lines([&](TPdfCanvas& c) { c.ShowText("A" + hiragana); });
  const std::string plain = Lines([&](TPdfCanvas& c) { c.ShowText("A(b)"); });
  // The code page is set for the whole process and not for this document. It goes back to 1252
  // before the checks, so that later tests measure and write single-byte text again.
  toolkit::SetAnsiCodePageForTesting(1252);
  EXPECT_EQ(hex, "<4182A0> Tj\n");
  EXPECT_EQ(plain, "(A\\(b\\)) Tj\n");
}

// ---------------------------------------------------------------------------
// Text state

TEST(CanvasAttributeTest, SettersCheckTheirRanges) {
  // NaN compares false with everything, so a range check written as "v < low or v > high" would
  // let it through. The setters have to refuse it all the same.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* Setter;
    std::function<void(TPdfCanvasAttribute&, float)> Set;
    std::function<float(const TPdfCanvasAttribute&)> Get;
    // These lists include the limits themselves, and the refused ones hold values just past them.
    // Word spacing has no upper limit, which is why infinity is accepted there and refused for the
    // char spacing.
    std::vector<float> Accepted;
    std::vector<float> Refused;
    const char* Message;
  } const cases[] = {
      {"WordSpace",
       [](TPdfCanvasAttribute& a, float v) { a.SetWordSpace(v); },
       [](const TPdfCanvasAttribute& a) { return a.WordSpace(); },
       {0, 2.5f, 1000, inf},
       {-0.01f, nan},
       "SetWordSpace --invalid word space"},
      {"CharSpace",
       [](TPdfCanvasAttribute& a, float v) { a.SetCharSpace(v); },
       [](const TPdfCanvasAttribute& a) { return a.CharSpace(); },
       {-30, 0, 300},
       {-30.01f, 300.01f, nan, inf},
       "SetCharSpace --invalid char space"},
      {"FontSize",
       [](TPdfCanvasAttribute& a, float v) { a.SetFontSize(v); },
       [](const TPdfCanvasAttribute& a) { return a.FontSize(); },
       {0, 10, 300},
       {-1, 300.5f, nan},
       "SetFontSize --invalid font size"},
      {"Leading",
       [](TPdfCanvasAttribute& a, float v) { a.SetLeading(v); },
       [](const TPdfCanvasAttribute& a) { return a.Leading(); },
       {0, 14, 300},
       {-0.5f, 301, nan},
       "SetLeading --invalid leading"},
  };
  for (const Case& c : cases) {
    TPdfCanvasAttribute a;
    for (float v : c.Accepted) {
      c.Set(a, v);
      EXPECT_EQ(c.Get(a), v) << c.Setter;
    }
    // 7 lies in all four ranges. A setter that stored its value before checking it would show up
    // as a change from 7.
    c.Set(a, 7);
    for (float v : c.Refused) {
      try {
        c.Set(a, v);
        ADD_FAILURE() << c.Setter << " took " << v;
      } catch (const EPdfInvalidValue& e) {
        EXPECT_EQ(e.Message(), c.Message);
      }
      EXPECT_EQ(c.Get(a), 7) << c.Setter;
    }
  }

  TPdfCanvasAttribute a;
  // The horizontal scaling is a whole percentage from 10 to 300, in an unsigned type, so it has
  // its own loops instead of a row in the float table above.
  for (uint16_t v : {10, 100, 300}) {
    a.SetHorizontalScaling(v);
    EXPECT_EQ(a.HorizontalScaling(), v);
  }
  for (uint16_t v : {0, 9, 301, 65535}) {
    try {
      a.SetHorizontalScaling(v);
      ADD_FAILURE() << "took " << v;
    } catch (const EPdfInvalidValue& e) {
      EXPECT_EQ(e.Message(), "SetHorizontalScaling --invalid horizontal scaling");
    }
    // 300 is the last value the loop above set, so a refused value must leave exactly that.
    EXPECT_EQ(a.HorizontalScaling(), 300);
  }
}

// The scaling starts at 0, a value its own setter would refuse. A bare attribute object is
// therefore not ready for measuring text; selecting a fresh page is what brings it to Arial 10 at
// 100 percent.
TEST(CanvasAttributeTest, NewStateIsZeroed) {
  const TPdfCanvasAttribute a;
  EXPECT_EQ(a.Font(), nullptr);
  EXPECT_EQ(a.FontSize(), 0);
  EXPECT_EQ(a.HorizontalScaling(), 0);
  EXPECT_EQ(a.CharSpace(), 0);
  EXPECT_EQ(a.WordSpace(), 0);
  EXPECT_EQ(a.Leading(), 0);
  EXPECT_EQ(a.TextWidth("abc"), 0);  // no font: nothing has width
}

// The char spacing is added behind each byte that has a width and taken off once at the end. "AB"
// with spacing 1 is 6.67 + 1 + 6.67 + 1 - 1 = 14.34, and an empty string with spacing 1.5 gives
// -1.5. Callers that measure empty text must expect that negative width.
TEST_F(CanvasTest, TextWidths) {
  struct Case {
    const char* Font;
    float Size, CharSpace, WordSpace;
    uint16_t Scaling;
    std::string Text;
    float Expected;
  } const cases[] = {
      {"Arial", 10, 0, 0, 100, "AB", 13.34f},
      {"Arial", 10, 0, 0, 100, "", 0},
      {"Arial", 10, 1.5f, 0, 100, "", -1.5f},                        // empty: minus the char spacing
      {"Arial", 10, 1, 0, 100, "AB", 6.67f + 1 + 6.67f},             // no spacing after the last one
      {"Arial", 10, 0, 2, 100, "A B", 6.67f + 2.78f + 2 + 6.67f},    // word spacing inside
      {"Arial", 10, 0, 2, 100, "AB ", 6.67f + 6.67f + 2.78f},        // ... not after the last byte
      {"Arial", 10, 1, 0, 100, std::string("A\x01\x1F", 3), 6.67f},  // zero widths get no spacing
      {"Arial", 10, 0, 0, 50, "AB", 6.67f},
      {"Arial", 20, 0, 0, 100, "\xA0\xAD", 0},  // no-break space, soft hyphen
      {"FixedWidth", 10, 0, 0, 100, "iiiii", 30},
      {"Times-Italic", 10, 0, 0, 100, "A", 6.11f},
  };
  for (const Case& c : cases) {
    TPdfCanvas& cv = Canvas();
    cv.SetFont(c.Font, c.Size);
    cv.SetCharSpace(c.CharSpace);
    cv.SetWordSpace(c.WordSpace);
    // Set on the attribute object, as the scaling has no call on the canvas in this test. Each
    // case sets all of the state, so nothing carries over from the case before.
    cv.Attribute().SetHorizontalScaling(c.Scaling);
    EXPECT_FLOAT_EQ(cv.TextWidth(c.Text), c.Expected) << c.Font << " '" << c.Text << "'";
    EXPECT_EQ(cv.TextWidth(c.Text), cv.Attribute().TextWidth(c.Text));
  }
}

// Widths are measured from what each byte adds in the current state, kept
// for a few states across canvases and documents: every change of the state
// or of the font's widths must be seen at once, as the plain per-byte sum
// sees it.
TEST_F(CanvasTest, TextWidthsFollowEveryChangeOfStateAndWidths) {
  // The reference sum, one byte at a time. The results are compared for exact equality, so the
  // order of the float operations matters: regrouping them, or summing in double, could change the
  // last bit and fail the test.
  const auto plain = [](const TPdfCanvasAttribute& a, std::string_view text) {
    float sum = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      // GetCharWidth counts positions from 1, hence i + 1. The width is in thousandths of the font
      // size: 667 at size 10 gives 6.67.
      float t = static_cast<float>(a.Font()->GetCharWidth(text, static_cast<int32_t>(i + 1))) * a.FontSize() / 1000.0f;
      if (a.HorizontalScaling() != 100) t = static_cast<float>(a.HorizontalScaling()) * t / 100.0f;
      // The spacing depends on the scaled width being above zero, so bytes without a width, such
      // as \x01, add nothing at all.
      t = t > 0 ? t + a.CharSpace() : 0;
      if (text[i] == ' ' && a.WordSpace() > 0 && i + 1 != text.size()) t = t + a.WordSpace();
      sum = sum + t;
    }
    return sum - a.CharSpace();
  };
  // Mixes what a width table could get wrong: spaces inside the text, accented bytes above 127, a
  // control byte without a width and the highest byte value.
  const std::string text = "Score CHA2DS2-VASc : 3 (risque mod\xE9r\xE9) \x01\xFF";
  TPdfCanvas& c = Canvas();
  TPdfCanvasAttribute& a = c.Attribute();
  // More states than are kept, visited twice so that kept ones come back.
  const char* const fonts[] = {"Arial", "Arial-Bold", "Times-Roman", "FixedWidth"};
  const float sizes[] = {8, 9.5f, 16};
  const float charSpaces[] = {0, 0.25f, -0.5f};
  // Four fonts, three sizes, three char spacings and two scalings make 72 states in a pass. The
  // second pass also turns the word spacing on, so a width kept from the first pass must not hide
  // that change.
  for (int pass = 0; pass < 2; ++pass)
    for (const char* font : fonts)
      for (const float size : sizes)
        for (const float charSpace : charSpaces)
          for (const uint16_t scaling : {uint16_t{100}, uint16_t{85}}) {
            c.SetFont(font, size);
            c.SetCharSpace(charSpace);
            c.SetWordSpace(pass == 0 ? 0 : 1.5f);
            a.SetHorizontalScaling(scaling);
            ASSERT_EQ(c.TextWidth(text), plain(a, text))
                << font << " " << size << " " << charSpace << " " << scaling << " pass " << pass;
          }

  // The font given other widths: measured with the new ones.
  c.SetFont("Arial", 10);
  c.SetCharSpace(0);
  c.SetWordSpace(0);
  a.SetHorizontalScaling(100);
  // Taken before the widths are changed; the second document at the end must still give this
  // value.
  const float before = c.TextWidth("AB");
  auto& arial = dynamic_cast<TPdfType1Font&>(doc.GetFont("Arial"));
  // Added to the document's object table, which owns it from then on, so the font can point at it
  // for the rest of the test.
  TPdfDictionary& custom = doc.Xref()->AddObject(std::make_unique<TPdfDictionary>(doc.Xref()));
  custom.AddElement("FirstChar", std::make_unique<TPdfNumber>(65));
  const int32_t widths[] = {1000, 2000};
  custom.AddInternalElement("Widths", TPdfArray::CreateNumberArray(doc.Xref(), widths));
  // With FirstChar 65, A is 1000 wide and B 2000. At size 10 that is 10 + 20 = 30 where 13.34 was
  // measured a moment ago, so a width kept from before is noticed.
  arial.SetDictionary(&custom);
  EXPECT_EQ(c.TextWidth("AB"), 30);
  EXPECT_EQ(c.TextWidth("AB"), plain(a, "AB"));
  // A font without a dictionary has no widths, and text in it measures 0. The canvas still has
  // this font selected, so the change must be seen without another SetFont call.
  arial.SetDictionary(nullptr);
  EXPECT_EQ(c.TextWidth("AB"), 0);

  // Another document's Arial measures as Arial, not as the changed one.
  TPdfDoc other;
  other.StartDocument();
  other.AddPage();
  other.GetCanvas().SetFont("Arial", 10);
  // Widths kept under the font's name alone would give 30 or 0 here, because the changed font of
  // the first document is called Arial too.
  EXPECT_EQ(other.GetCanvas().TextWidth("AB"), before);
}

// The canvas compares a new spacing with its state before writing. A fresh page starts at 0, so
// setting 0 writes nothing, and a repeated 1.5 writes nothing the second time. The state must
// therefore stay in step with what the stream has been told.
TEST_F(CanvasTest, SpacingIsWrittenOnlyWhenItChanges) {
  EXPECT_EQ(Lines([](TPdfCanvas& c) { c.SetCharSpace(0); }), "");
  EXPECT_EQ(Lines([](TPdfCanvas& c) { c.SetWordSpace(0); }), "");
  EXPECT_EQ(Lines([](TPdfCanvas& c) { c.SetCharSpace(1.5f); }), "1.5 Tc\n");
  EXPECT_EQ(Lines([](TPdfCanvas& c) { c.SetCharSpace(1.5f); }), "");
  EXPECT_EQ(Lines([](TPdfCanvas& c) { c.SetWordSpace(3); }), "3 Tw\n");
  EXPECT_EQ(Lines([](TPdfCanvas& c) { c.SetWordSpace(3); }), "");

  // An invalid value raises before any line and keeps the state.
  EXPECT_THROW(Canvas().SetCharSpace(-31), EPdfInvalidValue);
  EXPECT_THROW(Canvas().SetWordSpace(-1), EPdfInvalidValue);
  EXPECT_EQ(Lines([](TPdfCanvas&) {}), "");
  EXPECT_EQ(Canvas().Attribute().CharSpace(), 1.5f);
  EXPECT_EQ(Canvas().Attribute().WordSpace(), 3);
}

// ---------------------------------------------------------------------------
// Fonts

TEST_F(CanvasTest, FreshPageSelectsArial10) {
  // The font line is written while the page is being set up, before any call from the test, and is
  // the whole content of an untouched page.
  EXPECT_EQ(Bytes(Canvas()), "/F0 10 Tf\n");
  const TPdfCanvasAttribute& a = Canvas().Attribute();
  ASSERT_NE(a.Font(), nullptr);
  EXPECT_EQ(a.Font()->Name(), "Arial");
  EXPECT_EQ(a.FontSize(), 10);
  EXPECT_EQ(a.HorizontalScaling(), 100);
  EXPECT_EQ(a.CharSpace(), 0);
  EXPECT_EQ(a.WordSpace(), 0);
  EXPECT_EQ(a.Leading(), 0);
  const TPdfDictionary* fonts = PageResource(PageAt(0), "Font");
  ASSERT_NE(fonts, nullptr);
  ASSERT_EQ(fonts->ElementCount(), 1);
  // The same object and not an equal copy: the page's entry leads to the font's own dictionary.
  EXPECT_EQ(fonts->GetValue("F0"), a.Font()->Dictionary());
}

// Resource names follow the order in which fonts are first used in the document: Arial is F0 from
// the fresh page, Times-Bold becomes F1. Changing the size or coming back to a font makes no new
// font and no new entry.
TEST_F(CanvasTest, FontsAreReusedAndNamedInCreationOrder) {
  TPdfCanvas& c = Canvas();
  EXPECT_EQ(Lines([](TPdfCanvas& cv) { cv.SetFont("Arial", 10); }), "");  // same font and size
  EXPECT_EQ(Lines([](TPdfCanvas& cv) { cv.SetFont("Arial", 14); }), "/F0 14 Tf\n");
  EXPECT_EQ(Lines([](TPdfCanvas& cv) { cv.SetFont("Times-Bold", 12); }), "/F1 12 Tf\n");
  EXPECT_EQ(Lines([](TPdfCanvas& cv) { cv.SetFont("Arial", 14); }), "/F0 14 Tf\n");
  EXPECT_EQ(Lines([](TPdfCanvas& cv) { cv.SetFont("Times-Bold", 12); }), "/F1 12 Tf\n");
  EXPECT_EQ(doc.FontCount(), 2);
  EXPECT_EQ(&doc.GetFont("Times-Bold"), c.Attribute().Font());
  const TPdfDictionary* fonts = PageResource(PageAt(0), "Font");
  ASSERT_EQ(fonts->ElementCount(), 2);
  EXPECT_EQ(fonts->GetElement(0).Key().Value(), "F0");
  EXPECT_EQ(fonts->GetElement(1).Key().Value(), "F1");
}

// What a caller changes between two font switches is seen by the next one:
// new resources get the font again, a renamed resource key is used as renamed.
TEST_F(CanvasTest, FontSwitchesFollowChangedResourcesAndNames) {
  TPdfCanvas& c = Canvas();
  // The font used next must differ from the current one in each step of this test. Selecting the
  // same font and size again writes nothing and would not look at the resources at all.
  c.SetFont("Times-Bold", 12);
  c.SetFont("Arial", 14);
  TPdfDictionary& page = PageAt(0);
  TPdfDictionary* resources = page.GetDictionary("Resources");
  ASSERT_NE(resources, nullptr);

  // The whole font resource dictionary replaced.
  resources->AddElement("Font", std::make_unique<TPdfDictionary>(doc.Xref()));
  EXPECT_EQ(Lines([](TPdfCanvas& cv) { cv.SetFont("Times-Bold", 12); }), "/F1 12 Tf\n");
  const TPdfDictionary* fonts = PageResource(page, "Font");
  // A single entry, as just the font being selected is put into the new dictionary. Arial was in
  // the old one and does not come back until it is selected again.
  ASSERT_EQ(fonts->ElementCount(), 1);
  EXPECT_EQ(fonts->GetValue("F1"), doc.GetFont("Times-Bold").Dictionary());

  // The resources themselves replaced.
  auto fresh = std::make_unique<TPdfDictionary>(doc.Xref());
  fresh->AddElement("Font", std::make_unique<TPdfDictionary>(doc.Xref()));
  page.AddElement("Resources", std::move(fresh));
  EXPECT_EQ(Lines([](TPdfCanvas& cv) { cv.SetFont("Arial", 14); }), "/F0 14 Tf\n");
  fonts = PageResource(page, "Font");
  ASSERT_EQ(fonts->ElementCount(), 1);
  EXPECT_EQ(fonts->GetValue("F0"), doc.GetFont("Arial").Dictionary());

  // One entry removed from the font resources.
  c.SetFont("Times-Bold", 12);
  PageResource(page, "Font")->RemoveElement("F0");
  EXPECT_EQ(Lines([](TPdfCanvas& cv) { cv.SetFont("Arial", 14); }), "/F0 14 Tf\n");
  EXPECT_NE(PageResource(page, "Font")->GetValue("F0"), nullptr);

  // The font's resource name changed in place.
  c.SetFont("Times-Bold", 12);
  // Changes the value inside the existing name object, so the font's dictionary keeps the same
  // elements. A kept key has to notice this as well as a replaced element.
  doc.GetFont("Arial").Dictionary()->GetName("Name")->SetValue("FA");
  EXPECT_EQ(Lines([](TPdfCanvas& cv) { cv.SetFont("Arial", 14); }), "/FA 14 Tf\n");
  EXPECT_NE(PageResource(page, "Font")->GetValue("FA"), nullptr);

  // The next page starts with its own resources.
  doc.AddPage();
  c.SetFont("Times-Bold", 12);
  EXPECT_NE(PageResource(PageAt(1), "Font")->GetValue("F1"), nullptr);
}

// The resource key of a font switch is looked up again only when something
// the last lookup went through says it has changed. After any sequence of
// changes, what the canvas writes and enters must be what the plain lookup,
// made afresh at every switch, gives.
TEST_F(CanvasTest, FontResourceKeysMatchAFreshLookupAfterAnyChange) {
  TPdfCanvas& c = Canvas();
  const char* const fonts[] = {"Arial", "Arial-Bold", "Times-Roman"};
  const struct {
    float Value;
    const char* Text;
  } sizes[] = {{8, "8"}, {10, "10"}, {12.5f, "12.5"}};
  // The fixed seed makes the sequence the same in every run, so the step number printed by a
  // failure leads back to the same state.
  std::mt19937 random(22);
  std::vector<TPdfDictionary*> pages = {&PageAt(0)};
  TPdfDictionary* page = pages[0];
  bool referencePending = false;  // a page's resources name an object not registered yet
  for (int step = 0; step < 4000; ++step) {
    const std::string tag = std::to_string(step);
    // The font to change is drawn apart from the font selected below, so a change can hit the
    // current font, the next one or neither.
    TPdfFont& someFont = doc.GetFont(fonts[random() % 3]);
    TPdfDictionary* resources = page->GetDictionary("Resources");
    TPdfDictionary* fontResources = PageResource(*page, "Font");
    // Of the eleven outcomes, 0 to 9 change something, and 10 falls to the default and leaves
    // everything as it is, so switches without a change before them are covered too.
    switch (random() % 11) {
      case 0: {  // the resources replaced, with or without font resources
        auto fresh = std::make_unique<TPdfDictionary>(doc.Xref());
        if (random() % 4 != 0) fresh->AddElement("Font", std::make_unique<TPdfDictionary>(doc.Xref()));
        page->AddElement("Resources", std::move(fresh));
        break;
      }
      case 1:  // the font resources replaced
        if (resources) resources->AddElement("Font", std::make_unique<TPdfDictionary>(doc.Xref()));
        break;
      case 2:  // one font resource removed
        if (fontResources && fontResources->ElementCount() > 0)
          fontResources->RemoveElement(
              fontResources->GetElement(static_cast<int32_t>(random() % fontResources->ElementCount())).Key().Value());
        break;
      case 3:  // a font renamed in place
        someFont.Dictionary()->GetName("Name")->SetValue("N" + tag);
        break;
      case 4:  // a font's resource name replaced by a new name value
        someFont.Dictionary()->AddElement("Name", std::make_unique<TPdfName>("R" + tag));
        break;
      case 5:  // a new page
        doc.AddPage();
        // Before the push, the number of known pages is also the index of the page just added.
        pages.push_back(&PageAt(static_cast<int32_t>(pages.size())));
        page = pages.back();
        break;
      case 6:  // back to an earlier page
        page = pages[random() % pages.size()];
        // Going back also restores that page's font and size, so what counts as the current font
        // can change here without a SetFont call.
        c.SetPage(page);
        break;
      case 7:  // the font given its dictionary again
        // The pointer stays the same, but the font has been told of a new dictionary. The lookup
        // has to give the same answer whether or not it treats this as a change.
        someFont.SetDictionary(someFont.Dictionary());
        break;
      case 8:  // changes that alter no lookup
        page->AddElement("Rotate", std::make_unique<TPdfNumber>(0));
        if (resources) resources->AddElement("Extra" + tag, std::make_unique<TPdfNull>());
        break;
      case 9:  // the resources a reference to the next object, which comes a switch or more later
        if (!referencePending) {
          page->AddElement("Resources", TPdfVirtualObject::CreateVirtual(doc.Xref()->EntryCount()));
        } else {
          auto fresh = std::make_unique<TPdfDictionary>(doc.Xref());
          fresh->AddElement("Font", std::make_unique<TPdfDictionary>(doc.Xref()));
          doc.Xref()->AddObject(std::move(fresh));
        }
        // The two halves take turns: one draw of this case leaves a reference to an object still
        // to come, the next one adds a resources dictionary to the table.
        referencePending = !referencePending;
        break;
      default: break;
    }
    const char* name = fonts[random() % 3];
    const auto& size = sizes[random() % 3];
    TPdfFont& font = doc.GetFont(name);
    // Worked out after the change and before the call, because SetFont updates the very state it
    // is compared with. Repeating the current font and size writes nothing even if the resources
    // were just replaced, so such steps end without a look at them.
    const bool same = &font == c.Attribute().Font() && size.Value == c.Attribute().FontSize();
    const std::string written = Lines([&](TPdfCanvas& cv) { cv.SetFont(name, size.Value); });
    if (same) {
      ASSERT_EQ(written, "") << step;
      continue;
    }
    // The plain lookup.
    const std::string key = font.Dictionary()->GetName("Name")->Value();
    ASSERT_EQ(written, "/" + key + " " + size.Text + " Tf\n") << step;
    // There may be no font dictionary to look into, for instance when the resources were replaced
    // without one. The written line is checked in any case, the entry just where it can exist.
    if (const TPdfDictionary* entered = PageResource(*page, "Font")) {
      ASSERT_EQ(entered->GetValue(key), font.Dictionary()) << step;
    }
  }
}

// The two failures leave different traces. An unknown name raises before anything is written or a
// font is added; a bad size raises after both.
TEST_F(CanvasTest, FontFailures) {
  TPdfCanvas& c = Canvas();
  try {
    c.SetFont("Courier", 10);
    ADD_FAILURE() << "Courier is not a registered name";
  } catch (const EPdfInvalidValue&) {
    ADD_FAILURE() << "wrong class";
  } catch (const toolkit::Exception& e) {
    EXPECT_EQ(e.Message(), "CreateFont --InvalidFontName:Courier");
  }
  EXPECT_EQ(Bytes(c), "/F0 10 Tf\n");
  EXPECT_EQ(doc.FontCount(), 1);

  // The size is checked after the line was written and the font changed.
  try {
    c.SetFont("Times-Roman", 301);
    ADD_FAILURE() << "size 301 taken";
  } catch (const EPdfInvalidValue& e) {
    EXPECT_EQ(e.Message(), "SetFontSize --invalid font size");
  }
  EXPECT_EQ(Bytes(c), "/F0 10 Tf\n/F1 301 Tf\n");
  EXPECT_EQ(c.Attribute().Font()->Name(), "Times-Roman");
  // The line says 301 and the font is already Times-Roman, but the size in the state is still 10.
  // After this exception the stream and the state no longer agree.
  EXPECT_EQ(c.Attribute().FontSize(), 10);
}

// ---------------------------------------------------------------------------
// Text in a rectangle

TEST_F(CanvasTest, TextRectShiftsByWholePointsTiesToEven) {
  // Courier at 10 points: 6 per character; the char spacing tunes the width.
  struct Case {
    const char* Name;
    float CharSpace;
    float Right;
    TAlignment Alignment;
    // Worked through for the fourth row: "AB" is 6 + 87 + 6 = 99 wide, half of the remaining 101
    // is 50.5, and the tie goes to the even 50, so x is 10 + 50 = 60. A remainder of 3.5 goes up
    // to 4 instead. In a box of 4 points the shift is (4 - 12) / 2 = -4, and the text starts left
    // of the box at 6.
    const char* Td;
  } const cases[] = {
      {"left", 0, 200, taLeftJustify, "10 791.5 Td"},
      {"right 99.5 wide in 200", 87.5f, 210, taRightJustify, "110 791.5 Td"},
      {"right 12 wide in 200", 0, 210, taRightJustify, "198 791.5 Td"},
      {"centre 99 wide in 200: 50.5", 87, 210, taCenter, "60 791.5 Td"},
      {"centre 12 wide in 17: 2.5", 0, 27, taCenter, "12 791.5 Td"},
      {"centre 12 wide in 19: 3.5", 0, 29, taCenter, "14 791.5 Td"},
      {"centre wider than the box", 0, 14, taCenter, "6 791.5 Td"},
  };
  Canvas().SetFont("FixedWidth", 10);
  for (const Case& c : cases) {
    // Set outside Lines, so that the Tc line it may write does not end up in the compared text.
    Canvas().SetCharSpace(c.CharSpace);
    const TPdfRect r = MakePdfRect(10, 800, c.Right, 780);
    EXPECT_EQ(Lines([&](TPdfCanvas& cv) { cv.TextRect(r, "AB", c.Alignment, false); }),
              std::string("BT\n") + c.Td + "\n(AB) Tj\nET\n")
        << c.Name;
  }
}

// TextRect writes its lines at once; the plain form, one operator call per
// line, is the oracle for every alignment, clipping, size and text.
TEST_F(CanvasTest, TextRectWritesWhatItsOperatorsOneByOneWrite) {
  // Right alignment rounds the text width and then subtracts it; centring rounds the halved
  // remainder. The two can differ by a point on ties, so the rounding must stay where it is. Left
  // alignment does not measure the text at all.
  const auto plain = [](TPdfCanvas& c, const TPdfRect& r, std::string_view text, TAlignment alignment, bool clipping) {
    const float w = alignment == taLeftJustify ? 0 : c.TextWidth(text);
    float d = 0;
    if (alignment == taRightJustify)
      d = (r.Right - r.Left) - std::nearbyint(w);
    else if (alignment == taCenter)
      d = std::nearbyint(((r.Right - r.Left) - w) / 2.0f);
    if (clipping) {
      c.GSave();
      c.MoveTo(r.Left, r.Top);
      // The clip path runs down the left side, along the bottom and up the right side. The order
      // does not change the clipped area, but it is part of the expected bytes.
      c.LineTo(r.Left, r.Bottom);
      c.LineTo(r.Right, r.Bottom);
      c.LineTo(r.Right, r.Top);
      c.ClosePath();
      c.Clip();
      // Clip just marks the path as the clipping path; the "n" behind it ends the path without
      // painting and puts the clip into force.
      c.NewPath();
    }
    c.BeginText();
    // The baseline lies 0.85 of the font size below the top of the box. The product is computed in
    // long double and narrowed once, since an earlier rounding to float could move a coordinate
    // across a printed hundredth.
    c.MoveTextPosition(r.Left + d, static_cast<float>(static_cast<long double>(r.Top) -
                                                      static_cast<long double>(c.Attribute().FontSize()) * 0.85L));
    c.ShowText(text);
    c.EndText();
    // The clip lasts until the state is restored, so without this Q everything drawn later on the
    // page would be cut to this box.
    if (clipping) c.GRestore();
  };
  const TPdfRect rects[] = {MakePdfRect(40, 800, 556, 780), MakePdfRect(-1.234f, 700.5f, 100.125f, 680),
                            MakePdfRect(10, 20, 30, 0), MakePdfRect(0, 0, 0, 0)};
  // Covers empty text, a single letter, an accented byte, characters that need escapes, and a line
  // far wider than the boxes that ends in bytes at the edges of the width table.
  const std::string texts[] = {"", "x", "Score CHA2DS2-VASc (r\xE9sultat) : 3", "a\\b\r\n\t(()))",
                               std::string(70, 'W') + "\x01\x7F\xFF"};
  for (const char* font : {"Arial", "Times-Bold"})
    for (const float size : {8.0f, 9.5f, 16.0f})
      for (const TPdfRect& r : rects)
        for (const std::string& text : texts)
          for (const TAlignment alignment : {taLeftJustify, taRightJustify, taCenter})
            for (const bool clipping : {false, true}) {
              // Done before either form is recorded, so both start from the same state and neither
              // output contains the font line.
              Canvas().SetFont(font, size);
              const std::string expected = Lines([&](TPdfCanvas& c) { plain(c, r, text, alignment, clipping); });
              ASSERT_EQ(Lines([&](TPdfCanvas& c) { c.TextRect(r, text, alignment, clipping); }), expected)
                  << font << " " << size << " \"" << text << "\" " << alignment << " " << clipping;
            }
}

// The baseline is 700.5 - 12 * 0.85 = 690.3. The q and Q enclose the clip as well as the text
// object, so the clip does not outlive the call.
TEST_F(CanvasTest, TextRectClipsToTheRectangle) {
  Canvas().SetFont("Arial", 12);
  const std::string lines =
      Lines([](TPdfCanvas& c) { c.TextRect(MakePdfRect(-1.234f, 700.5f, 100, 680), "Nom", taLeftJustify, true); });
  EXPECT_EQ(lines,
            "q\n-1.22 700.5 m\n-1.22 680 l\n100 680 l\n100 700.5 l\nh\nW\nn\n"
            "BT\n-1.22 690.3 Td\n(Nom) Tj\nET\nQ\n");
}

// With nothing to measure the width is 0, so centring in 50 points gives x = 25, and the baseline
// is 100 - 8.5 = 91.5. Empty text is not skipped: the text object is written with an empty string.
TEST_F(CanvasTest, TextRectWithEmptyTextStillWritesTheTextObject) {
  EXPECT_EQ(Lines([](TPdfCanvas& c) { c.TextRect(MakePdfRect(0, 100, 50, 80), "", taCenter, false); }),
            "BT\n25 91.5 Td\n() Tj\nET\n");
}

// ---------------------------------------------------------------------------
// XObjects

TEST_F(CanvasTest, DrawXObjectPlacesAndRegistersTheImage) {
  AddTinyImage(doc, "Image1");
  EXPECT_EQ(Lines([](TPdfCanvas& c) { c.DrawXObject(50, 600, 200, 100, "Image1"); }),
            "q\n200 0 0 100 50 600 cm\n/Image1 Do\nQ\n");
  // The extended form sets its clip rectangle before the matrix. In the other order the rectangle
  // would be scaled by 200 and 100 along with the image.
  EXPECT_EQ(Lines([](TPdfCanvas& c) { c.DrawXObjectEx(50, 600, 200, 100, 60, 610, 80.5f, 40, "Image1"); }),
            "q\n60 610 80.5 40 re\nW\nn\n200 0 0 100 50 600 cm\n/Image1 Do\nQ\n");
  const TPdfDictionary* xobjects = PageResource(PageAt(0), "XObject");
  ASSERT_EQ(xobjects->ElementCount(), 1);  // drawn twice, listed once
  // The page's entry is the registered image itself, found under the name that the Do operator
  // uses.
  EXPECT_EQ(xobjects->GetValue("Image1"), doc.LookupXObject("Image1"));
}

// The name is looked up before the first operator, so a failed call leaves neither an open q nor a
// resource entry behind. The lookup respects case: "image1" does not find "Image1".
TEST_F(CanvasTest, DrawingAnUnknownXObjectRaisesBeforeAnything) {
  AddTinyImage(doc, "Image1");
  const std::string before = Bytes(Canvas());
  try {
    Canvas().DrawXObject(0, 0, 10, 10, "Image2");
    ADD_FAILURE();
  } catch (const EPdfInvalidValue& e) {
    EXPECT_EQ(e.Message(), "DrawXObject --XObject not found: Image2");
  }
  try {
    Canvas().DrawXObjectEx(0, 0, 10, 10, 0, 0, 5, 5, "image1");
    ADD_FAILURE();
  } catch (const EPdfInvalidValue& e) {
    EXPECT_EQ(e.Message(), "DrawXObjectEx --XObject not found: image1");
  }
  EXPECT_EQ(Bytes(Canvas()), before);
  EXPECT_EQ(PageResource(PageAt(0), "XObject")->ElementCount(), 0);
}

// ---------------------------------------------------------------------------
// Pages

TEST_F(CanvasTest, PageSizeThroughTheMediaBox) {
  TPdfCanvas& c = Canvas();
  EXPECT_EQ(c.GetPageHeight(), 842);
  // Width and height go into the third and fourth numbers of the MediaBox; the corner at 0 0 stays
  // where it is.
  c.SetPageWidth(794);
  c.SetPageHeight(1129);
  EXPECT_EQ(c.PageHeight(), 1129);
  toolkit::TMemoryStream out;
  PageAt(0).GetArray("MediaBox")->WriteValue(out);
  EXPECT_EQ(out.ToString(), "[0 0 794 1129 ]");
}

// Reading the height falls back to 842 when there is no MediaBox, while setting a size raises.
// Neither creates the missing array, which the check on the bare page confirms.
TEST_F(CanvasTest, PageWithoutMediaBox) {
  TPdfDictionary& bare = doc.Xref()->AddObject(std::make_unique<TPdfDictionary>(doc.Xref()));
  TPdfCanvas& c = Canvas();
  c.SetPage(&bare);
  EXPECT_EQ(c.GetPageHeight(), 842);
  try {
    c.SetPageWidth(100);
    ADD_FAILURE();
  } catch (const EPdfInvalidOperation& e) {
    EXPECT_EQ(e.Message(), "Can not chenge width of this page..");
  }
  try {
    c.SetPageHeight(100);
    ADD_FAILURE();
  } catch (const EPdfInvalidOperation& e) {
    EXPECT_EQ(e.Message(), "SetPageHeight --the page has no MediaBox.");
  }
  EXPECT_EQ(bare.GetValue("MediaBox"), nullptr);

  // A MediaBox too short to hold the corner is treated as missing.
  TPdfDictionary& shortBox = doc.Xref()->AddObject(std::make_unique<TPdfDictionary>(doc.Xref()));
  const int32_t origin[] = {0, 0};
  shortBox.AddElement("MediaBox", TPdfArray::CreateNumberArray(doc.Xref(), origin));
  c.SetPage(&shortBox);
  EXPECT_EQ(c.GetPageHeight(), 842);
  EXPECT_THROW(c.SetPageWidth(100), EPdfInvalidOperation);
  EXPECT_THROW(c.SetPageHeight(100), EPdfInvalidOperation);
  EXPECT_EQ(shortBox.GetArray("MediaBox")->ElementCount(), 2);
}

// Drawing calls on a canvas without a page are dropped silently, but calls that need the page or
// the document raise. SetFont is among the latter, unlike SetCharSpace, which still updates the
// state.
TEST(CanvasWithoutPageTest, DropsLinesAndRefusesPageOperations) {
  TPdfCanvas orphan(nullptr);
  EXPECT_EQ(orphan.Page(), nullptr);
  EXPECT_EQ(orphan.Contents(), nullptr);
  orphan.GSave();
  orphan.ShowText("x");
  orphan.SetCharSpace(2);  // state only
  EXPECT_EQ(orphan.Attribute().CharSpace(), 2);
  const auto expectNoPage = [](const std::function<void()>& f) {
    try {
      f();
      ADD_FAILURE();
    } catch (const EPdfInvalidOperation& e) {
      EXPECT_EQ(e.Message(), "GetPage --the Page is nil");
    }
  };
  expectNoPage([&] { orphan.GetPage(); });
  expectNoPage([&] { orphan.SetPageWidth(1); });
  expectNoPage([&] { orphan.SetPageHeight(1); });
  expectNoPage([&] { orphan.GetPageHeight(); });
  expectNoPage([&] { orphan.SetFont("Arial", 10); });
  try {
    orphan.GetDoc();
    ADD_FAILURE();
  } catch (const EPdfInvalidOperation& e) {
    EXPECT_EQ(e.Message(), "ERROR: GetDoc documant is nil.");
  }
}

// The values differ from the defaults of a fresh page, so a setting that was not stored, or not
// read back, shows up as its default.
TEST_F(CanvasTest, PageSwitchStoresAndRestoresTheTextState) {
  TPdfCanvas& c = Canvas();
  c.SetFont("Times-Bold", 14);
  c.SetCharSpace(2);
  c.SetWordSpace(1.5f);
  c.Attribute().SetHorizontalScaling(90);
  c.Attribute().SetLeading(16);
  const std::string firstPage = Bytes(c);
  doc.AddPage();

  // The new page starts from the defaults and its content with the font line.
  EXPECT_EQ(Bytes(c), "/F0 10 Tf\n");
  EXPECT_EQ(c.Attribute().Font()->Name(), "Arial");
  EXPECT_EQ(c.Attribute().CharSpace(), 0);
  EXPECT_EQ(c.Attribute().HorizontalScaling(), 100);
  // The new page's stream has been told of no spacing, and the state says 0 as well. Had the 2 of
  // the first page carried over, this call would write a Tc line.
  EXPECT_EQ(Lines([](TPdfCanvas& cv) { cv.SetCharSpace(0); }), "");

  TPdfDictionary& left = PageAt(0);
  EXPECT_EQ(left.GetName("_Font")->Value(), "Times-Bold");
  EXPECT_EQ(left.GetReal("_Font_Size")->Value(), 14);
  EXPECT_EQ(left.GetReal("_Char_Space")->Value(), 2);
  EXPECT_EQ(left.GetReal("_Word_Space")->Value(), 1.5);
  EXPECT_EQ(left.GetNumber("_HScalling")->Value(), 90);
  EXPECT_EQ(left.GetReal("_Leading")->Value(), 16);

  // Going back restores the state and writes nothing.
  c.SetPage(&left);
  // The stream of the first page already contains the operators that led to this state, so writing
  // them again would be needless and would change its bytes.
  EXPECT_EQ(Bytes(c), firstPage);
  EXPECT_EQ(c.Attribute().Font()->Name(), "Times-Bold");
  EXPECT_EQ(c.Attribute().FontSize(), 14);
  EXPECT_EQ(c.Attribute().CharSpace(), 2);
  EXPECT_EQ(c.Attribute().WordSpace(), 1.5f);
  EXPECT_EQ(c.Attribute().HorizontalScaling(), 90);
  EXPECT_EQ(c.Attribute().Leading(), 16);
  // Leaving the second page stored its state in the same way, although nothing had been changed on
  // it.
  EXPECT_EQ(PageAt(1).GetName("_Font")->Value(), "Arial");

  // The saved state stays in memory only.
  const std::string path = testsupport::MakeTestDir() + "/pages.pdf";
  const std::string file = SaveToFile(doc, path);
  EXPECT_EQ(file.find("_Font"), std::string::npos);
  EXPECT_EQ(file.find("_HScalling"), std::string::npos);
  EXPECT_TRUE(PdfIsValid(path));
}

// The font is set to the same value on all three pages, and the line is still written each time,
// because a content stream does not inherit the font from the page before. The baseline is 800 -
// 20 * 0.85 = 783.
TEST(CanvasDocumentTest, EveryPageBeginsWithTheDefaultFont) {
  TPdfDoc doc;
  doc.StartDocument();
  for (int i = 0; i < 3; ++i) {
    doc.AddPage();
    doc.GetCanvas().SetFont("Times-Italic", 20);
    doc.GetCanvas().TextRect(MakePdfRect(50, 800, 300, 770), "Page", taLeftJustify, false);
  }
  const TPdfArray& kids = *doc.CurrentPages()->GetArray("Kids");
  for (int i = 0; i < 3; ++i) {
    const auto& page = dynamic_cast<TPdfDictionary&>(*kids.GetElement(i));
    const auto& contents = *page.GetValueAs<TPdfStream>("Contents");
    EXPECT_EQ(contents.Data().ToString(), "/F0 10 Tf\n/F1 20 Tf\nBT\n50 783 Td\n(Page) Tj\nET\n") << i;
  }
  // The pages share the fonts: three pages in Arial and Times-Italic still make two fonts in the
  // document.
  EXPECT_EQ(doc.FontCount(), 2);
}

// A reference to the canvas taken before closing can still be used, but the page, the contents and
// the font are gone. Text is dropped as on a canvas that never had a page.
TEST(CanvasDocumentTest, ClosingTheDocumentLeavesTheCanvasWithoutPage) {
  TPdfDoc doc;
  doc.StartDocument();
  doc.AddPage();
  TPdfCanvas& canvas = doc.GetCanvas();
  doc.CloseDocument();
  EXPECT_EQ(canvas.Page(), nullptr);
  EXPECT_EQ(canvas.Contents(), nullptr);
  EXPECT_EQ(canvas.Attribute().Font(), nullptr);
  EXPECT_THROW(canvas.GetPage(), EPdfInvalidOperation);
  canvas.ShowText("dropped");

  // A new document on the same object starts cleanly.
  doc.StartDocument();
  doc.AddPage();
  EXPECT_EQ(Bytes(doc.GetCanvas()), "/F0 10 Tf\n");
}

// The same calls go to a measuring canvas and to a real one. Resources and text state must end up
// as they would in a drawing document, as the widths depend on them, while the stream stays as it
// was.
TEST(CanvasDocumentTest, MeasuringCanvasWritesNothingButRegistersResources) {
  TPdfDoc measure;
  TPdfCanvas& m = measure.StartMeasuringDocument();
  EXPECT_TRUE(m.IsVirtual());
  AddTinyImage(measure, "Logo");

  TPdfDoc real;
  real.StartDocument();
  real.AddPage();
  TPdfCanvas& r = real.GetCanvas();
  AddTinyImage(real, "Logo");

  for (TPdfCanvas* c : {&m, &r}) {
    c->SetFont("Times-Bold", 12);
    c->SetCharSpace(0.5f);
    c->SetWordSpace(1);
    c->SetRGBFillColor(255);
    c->Rectangle(1, 2, 3, 4);
    c->Fill();
    c->TextRect(MakePdfRect(10, 100, 200, 80), "Score total", taCenter, true);
    c->DrawXObject(1, 2, 3, 4, "Logo");
    c->DrawXObjectEx(1, 2, 3, 4, 1, 2, 3, 4, "Logo");
    c->WriteString("% raw\n");
  }
  // The font line is the one from the start of the first page; none of the calls in the loop has
  // added to it.
  EXPECT_EQ(Bytes(m), "/F0 10 Tf\n");
  EXPECT_GT(Bytes(r).size(), 100u);
  EXPECT_EQ(m.TextWidth("Score total"), r.TextWidth("Score total"));
  EXPECT_EQ(m.Attribute().CharSpace(), 0.5f);

  const TPdfDictionary& mPage = m.GetPage();
  EXPECT_NE(PageResource(mPage, "Font")->GetValue("F1"), nullptr);
  EXPECT_NE(PageResource(mPage, "XObject")->GetValue("Logo"), nullptr);

  // A new page of the measuring document: still virtual, still registering.
  measure.AddPage();
  EXPECT_TRUE(m.IsVirtual());
  // Pages added later do not even get the font line, yet the default font is entered in their
  // resources.
  EXPECT_EQ(Bytes(m), "");
  EXPECT_NE(PageResource(m.GetPage(), "Font")->GetValue("F0"), nullptr);
}

// ---------------------------------------------------------------------------
// A drawn page as readers see it

TEST(CanvasFileTest, TextAndShapesReachTheReaders) {
  TPdfDoc doc;
  doc.StartDocument();
  doc.AddPage();
  TPdfCanvas& c = doc.GetCanvas();

  c.SetFont("Arial-Bold", 26);
  const TPdfRect title = MakePdfRect(50, 800, 546, 770);
  c.TextRect(title, "KESTRAVO", taLeftJustify, false);
  // Measured while the title font is still selected; after the next SetFont the same call would
  // give another width.
  const float titleWidth = c.TextWidth("KESTRAVO");

  c.SetFont("Times-Roman", 14);
  c.TextRect(MakePdfRect(50, 700, 546, 680), "Score CHADS2 VASc (r\xE9sultat)", taRightJustify, true);
  c.SetFont("FixedWidth", 12);
  c.TextRect(MakePdfRect(50, 650, 546, 630), "Risque mod\xE9r\xE9", taCenter, false);

  // A long line clipped to a 100-point box.
  c.SetFont("Arial-Bold", 20);
  // Twenty capitals of 20 points run far past the right edge at 150, so the clip has something to
  // cut.
  c.TextRect(MakePdfRect(50, 500, 150, 470), "WWWWWWWWWWWWWWWWWWWW", taLeftJustify, true);

  c.SetRGBStrokeColor(3755341);
  c.SetLineWidth(2);
  c.SetDash({6, 3}, 0);
  c.Rectangle(40, 560, 516, 160);
  c.Stroke();
  c.SetRGBFillColor(5755391);
  c.Rectangle(400, 100, 100, 50);
  c.Fill();

  const std::string path = testsupport::MakeTestDir() + "/canvas.pdf";
  SaveToFile(doc, path);
  ASSERT_TRUE(PdfIsValid(path));

  const std::string text = testsupport::PdfToText(path);
  EXPECT_NE(text.find("KESTRAVO"), std::string::npos) << text;
  EXPECT_NE(text.find("Score CHADS2 VASc (résultat)"), std::string::npos) << text;
  EXPECT_NE(text.find("Risque modéré"), std::string::npos) << text;
  EXPECT_NE(text.find("WWWW"), std::string::npos) << text;  // clipped, not cut: the text is all there

  // At 72 dpi a pixel is a point; rows count from the top of the 842-point page.
  const testsupport::RgbImage page = testsupport::RenderPdfPage(path, 1, 72);
  ASSERT_EQ(page.Width, 596);
  ASSERT_EQ(page.Height, 842);
  const int capTop = 842 - 800 + 4;  // the caps rise about 0.72 size above the baseline
  // The same 0.85 offset as in TextRect: 800 - 22.1 = 777.9, which is row 64. The capitals
  // therefore fill about rows 46 to 64.
  const int baseline = static_cast<int>(842 - (800 - 26 * 0.85));
  EXPECT_GT(testsupport::DarkFraction(page, 50, capTop, 50 + static_cast<int>(titleWidth), baseline), 0.2);
  EXPECT_EQ(testsupport::DarkFraction(page, 60, 210, 540, 275), 0.0);  // inside the frame, below the text
  EXPECT_EQ(testsupport::DarkFraction(page, 50, 300, 546, 335), 0.0);  // below the frame
  EXPECT_EQ(testsupport::DarkFraction(page, 50, 365, 546, 680), 0.0);
  // The box starts at row 342 and the baseline is 500 - 17 = 483, row 359, so rows 345 to 358 lie
  // inside the capitals. The columns keep two points away from the clip edges, where pixels may be
  // blended.
  EXPECT_GT(testsupport::DarkFraction(page, 52, 345, 148, 358), 0.2);        // the clipped line ...
  EXPECT_EQ(testsupport::DarkFraction(page, 152, 335, 546, 365), 0.0);       // ... and nothing past the clip
  EXPECT_EQ(testsupport::DarkFraction(page, 50, 10, 546, capTop - 3), 0.0);  // above the title
  // The gold box is light, so it counts as blank for the dark threshold but is not white.
  const uint8_t* gold = page.At(450, 842 - 125);
  // The centre of the box, well away from its edges. Green and blue may be off by 2 because the
  // file holds two decimals: 209 / 255 is written as 0.82, which comes back as 209.1, and 87 / 255
  // as 0.34, which comes back as 86.7.
  EXPECT_EQ(gold[0], 255);
  EXPECT_NEAR(gold[1], 209, 2);
  EXPECT_NEAR(gold[2], 87, 2);
}

}  // namespace
}  // namespace kestravo::pdf
