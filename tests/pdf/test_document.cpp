// The document: its two states, object numbering, the file layout byte for
// byte, fonts, images, information and catalog settings.

#include "pdf/PdfBlockPool.h"
#include "pdf/PdfCanvas.h"
#include "pdf/PdfDoc.h"
#include "pdf/PdfImages.h"
#include "pdf/PdfOutlines.h"
#include "tests/pdf/document_fixture.h"
#include "tests/support/Files.h"
#include "tests/support/FullDiskStream.h"
#include "tests/support/PdfCheck.h"
#include "tests/support/Raster.h"
#include "toolkit/Graphics.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace kestravo::pdf {
namespace {

using testing::DocumentTest;
using toolkit::TMemoryStream;

// What StartDocument, one AddPage and a save must produce under the fixture's clock; several tests
// below compare whole files with it, so a layout change shows up here first. The xref offsets can
// be checked by hand: the header line is 11 bytes, so object 1 starts at 11; object 1 is 55 bytes,
// so object 2 starts at 66. Length 10 counts "/F0 10 Tf" and its newline, not the second newline
// before endstream. The table starts at 667, takes 11 + 7 * 20 = 151 bytes, and the trailer's 75
// bytes bring the file to 893.
const std::string kWorkedExample =
    "%PDF-1.2 \r\n"
    "1 0 obj\r\n<<\r\n/Type /Catalog\r\n/Pages 3 0 R\r\n>>\r\nendobj\r\n"
    "2 0 obj\r\n<<\r\n/Producer (Kestravo PDF ver 0.9)\r\n/CreationDate (D:20261215061227)\r\n"
    "/ModDate (D:20261215061227)\r\n>>\r\nendobj\r\n"
    "3 0 obj\r\n<<\r\n/Type /Pages\r\n/Kids [4 0 R ]\r\n/Count 1\r\n>>\r\nendobj\r\n"
    "4 0 obj\r\n<<\r\n/Type /Page\r\n/Parent 3 0 R\r\n/MediaBox [0 0 596 842 ]\r\n/Resources <<\r\n"
    "/Font <<\r\n/F0 6 0 R\r\n>>\r\n/XObject <<\r\n>>\r\n/ProcSet [/PDF /Text /ImageC ]\r\n>>\r\n"
    "/Contents 5 0 R\r\n>>\r\nendobj\r\n"
    "5 0 obj\r\n<<\r\n/Length 10\r\n/Filter []\r\n>>\r\nstream\r\n/F0 10 Tf\n\nendstream\r\nendobj\r\n"
    "6 0 obj\r\n<<\r\n/Type /Font\r\n/Subtype /Type1\r\n/Encoding /WinAnsiEncoding\r\n/FirstChar 32\r\n"
    "/LastChar 255\r\n/BaseFont /Helvetica\r\n/Name /F0\r\n>>\r\nendobj\r\n"
    "xref\r\n0 7\r\n0000000000 65535 f\r\n0000000011 00000 n\r\n0000000066 00000 n\r\n"
    "0000000188 00000 n\r\n0000000253 00000 n\r\n0000000442 00000 n\r\n0000000521 00000 n\r\n"
    "trailer\r\n<<\r\n/Size 7\r\n/Root 1 0 R\r\n/Info 2 0 R\r\n>>\r\nstartxref\r\n667\r\n%%EOF\r\n";

// Builds an image that has its table at hand but no object number yet; the caller owns it until it
// is moved into AddImage or RegisterXObject. Passing "Form" as the subtype gives an object that
// AddImage refuses and RegisterXObject accepts, which lets the tests tell the two checks apart.
std::unique_ptr<TPdfImage> MakeImage(TPdfXref* xref, const char* subtype = "Image") {
  auto image = std::make_unique<TPdfImage>(xref);
  TPdfDictionary& dict = image->Dictionary();
  dict.AddElement("Type", std::make_unique<TPdfName>("XObject"));
  dict.AddElement("Subtype", std::make_unique<TPdfName>(subtype));
  dict.AddElement("Width", std::make_unique<TPdfNumber>(1));
  dict.AddElement("Height", std::make_unique<TPdfNumber>(1));
  dict.AddElement("ColorSpace", std::make_unique<TPdfName>("DeviceRGB"));
  dict.AddElement("BitsPerComponent", std::make_unique<TPdfNumber>(8));
  image->Data().WriteString("\xFF\x00\x00");
  return image;
}

TEST(PdfXref, FreeHeadNumberingAndEntryLines) {
  TPdfXref xref;
  // Entry 0, the head of the free list, exists from the start, so the count is one more than the
  // number of objects added.
  EXPECT_EQ(xref.EntryCount(), 1);
  EXPECT_EQ(xref.EntryAt(0).EntryLine(), "0000000000 65535 f");
  EXPECT_EQ(xref.ObjectByNumber(0), nullptr);
  auto& first = xref.AddObject(std::make_unique<TPdfNull>());
  auto& second = xref.AddObject(std::make_unique<TPdfNull>());
  // An object's number is its index in the table, and index 0 is taken by the free head, so
  // numbering begins at 1.
  EXPECT_EQ(first.ObjectNumber(), 1);
  EXPECT_EQ(second.ObjectNumber(), 2);
  EXPECT_EQ(xref.ObjectByNumber(2), &second);
  // Numbers outside the table give null instead of throwing, both just past the end and below
  // zero.
  EXPECT_EQ(xref.ObjectByNumber(3), nullptr);
  EXPECT_EQ(xref.ObjectByNumber(-1), nullptr);
  // Not yet written: offset -1 shows as zeros.
  EXPECT_EQ(xref.EntryAt(1).EntryLine(), "0000000000 00000 n");
  // This offset already has ten digits, so it is written without padding and shows that no digit
  // is cut.
  xref.EntryAt(1).SetByteOffset(1234567890);
  EXPECT_EQ(xref.EntryAt(1).EntryLine(), "1234567890 00000 n");
  // The largest offset the type can hold, 2147483647, still fits in ten digits. Each entry line is
  // therefore 10 + 1 + 5 + 1 + 1 = 18 characters, and with its CR LF 20 bytes, the fixed width the
  // PDF format demands for xref entries.
  xref.EntryAt(2).SetByteOffset(std::numeric_limits<int32_t>::max());
  EXPECT_EQ(xref.EntryAt(2).EntryLine().size(), 18u);

  TMemoryStream stream;
  xref.WriteTo(stream);
  // The subsection header "0 3" gives the first number and the entry count, free head included:
  // two objects make three entries.
  EXPECT_EQ(stream.ToString(), "xref\r\n0 3\r\n0000000000 65535 f\r\n1234567890 00000 n\r\n2147483647 00000 n\r\n");
}

// Entries keep their place while the table grows; a released object is
// gone from the table, its entry line stays.
TEST(PdfXref, EntriesStayPutAndReleasedObjectsAreGone) {
  TPdfXref xref;
  // The null in slot 0 stands for the free head, so that an index into this vector equals the
  // object number.
  std::vector<TPdfObject*> objects{nullptr};
  objects.push_back(&xref.AddObject(std::make_unique<TPdfNumber>(1)));
  // Taken while the table has two entries and used again after 999 more were added. If growth
  // moved the entries, the write through this reference would miss the table.
  TPdfXrefEntry& first = xref.EntryAt(1);
  for (int32_t i = 2; i <= 1000; ++i) objects.push_back(&xref.AddObject(std::make_unique<TPdfNumber>(i)));
  first.SetByteOffset(11);
  EXPECT_EQ(xref.EntryAt(1).EntryLine(), "0000000011 00000 n");
  ASSERT_EQ(xref.EntryCount(), 1001);
  for (int32_t i = 1; i <= 1000; ++i) {
    ASSERT_EQ(xref.ObjectByNumber(i), objects[static_cast<size_t>(i)]) << i;
    ASSERT_EQ(xref.EntryAt(i).Value(), objects[static_cast<size_t>(i)]) << i;
  }
  // Set before the release, so that the entry line checked afterwards has a value that could be
  // lost.
  xref.EntryAt(300).SetByteOffset(77);
  xref.ReleaseObject(300);
  EXPECT_EQ(xref.ObjectByNumber(300), nullptr);
  EXPECT_EQ(xref.EntryAt(300).EntryLine(), "0000000077 00000 n");
  // The neighbour keeps its number: a release leaves a hole and does not shift later objects.
  EXPECT_EQ(xref.ObjectByNumber(301), objects[301]);
  // Neither call may change anything: 0 is the free head, and 1001 is one past the last valid
  // number, as the 1001 entries run from 0 to 1000.
  xref.ReleaseObject(0);
  xref.ReleaseObject(1001);
  EXPECT_EQ(xref.EntryAt(0).EntryLine(), "0000000000 65535 f");
  EXPECT_EQ(xref.EntryCount(), 1001);
}

TEST(PdfXref, RegistersOnlyDirectObjects) {
  TPdfXref xref;
  auto& registered = xref.AddObject(std::make_unique<TPdfNumber>(1));
  auto numbered = std::make_unique<TPdfNumber>(2);
  // An object that already has a number counts as belonging somewhere, so AddObject must refuse it
  // whatever the number is.
  numbered->AssignNumber(4);
  // Returns the message of the expected exception type; another type passes through and fails the
  // test. A call that does not throw gives "(no exception)", which matches none of the expected
  // texts.
  const auto message = [&](auto&& action) {
    try {
      action();
    } catch (const EPdfInvalidOperation& e) {
      return e.Message();
    }
    return std::string("(no exception)");
  };
  EXPECT_EQ(message([&] { xref.AddObject(std::move(numbered)); }), "AddObject --wrong object type.");
  EXPECT_EQ(message([&] { xref.AddObject(TPdfVirtualObject::CreateVirtual(1)); }), "AddObject --wrong object type.");
  EXPECT_EQ(message([&] { xref.AddObject(std::unique_ptr<TPdfObject>()); }), "AddObject --wrong object type.");
  // The free head and the one accepted object: a refusal must not use up a number, or the table
  // would have an entry without an object.
  EXPECT_EQ(xref.EntryCount(), 2);
  EXPECT_EQ(xref.ObjectByNumber(1), &registered);
}

TEST(PdfPageTree, AppendKidAndPageResource) {
  TPdfXref xref;
  auto& pages = xref.AddObject(std::make_unique<TPdfDictionary>(&xref));
  pages.AddElement("Kids", std::make_unique<TPdfArray>(&xref));
  pages.AddElement("Count", std::make_unique<TPdfNumber>(0));
  auto& kid = xref.AddObject(std::make_unique<TPdfDictionary>(&xref));
  AppendKid(pages, kid);
  // Adding the same kid twice is accepted, and Count goes up with each call: AppendKid does not
  // look for duplicates.
  AppendKid(pages, kid);
  EXPECT_EQ(pages.GetNumber("Count")->Value(), 2);
  // Index 1 is the second kid. The array hands back the registered object itself, although in a
  // file it is written as a reference such as "4 0 R".
  EXPECT_EQ(pages.GetArray("Kids")->GetElement(1), &kid);

  // A page without a Resources dictionary gives null, as does one whose Resources lack the key
  // asked for further down.
  EXPECT_EQ(PageResource(kid, "Font"), nullptr);
  // AddElement takes ownership and returns a plain pointer to what it stored, so the nested
  // dictionary can be filled after the move.
  auto* resources = kid.AddElement("Resources", std::make_unique<TPdfDictionary>(&xref));
  auto* fonts = resources->AddElement("Font", std::make_unique<TPdfDictionary>(&xref));
  EXPECT_EQ(PageResource(kid, "Font"), fonts);
  EXPECT_EQ(PageResource(kid, "XObject"), nullptr);
}

TEST_F(DocumentTest, WithoutADocumentEveryOperationIsRefused) {
  TPdfDoc doc;
  EXPECT_FALSE(doc.HasDocument());
  // Closing with nothing open does nothing and does not throw.
  doc.CloseDocument();
  TMemoryStream stream;
  // The calls are wrapped so that each runs inside MessageOf in the loop, and the operation name
  // is printed on a mismatch. The texts are compared exactly, uneven punctuation included.
  const struct {
    const char* operation;
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {"AddPage", [&] { doc.AddPage(); }, "AddPage --current pages null."},
      {"GetCanvas", [&] { doc.GetCanvas(); }, "GetCanvas --Document is null"},
      {"GetInfo", [&] { doc.GetInfo(); }, "GetInfo --this method can not use this state.."},
      {"GetRoot", [&] { doc.GetRoot(); }, "GetRoot --this method can not use this state.."},
      {"GetOutlineRoot", [&] { doc.GetOutlineRoot(); }, "GetOutlineRoot --document is null.."},
      {"GetFont", [&] { doc.GetFont("Arial"); }, "GetFont --document is null."},
      {"SaveToStream", [&] { doc.SaveToStream(stream); }, "SaveToStream --there is no document to save."},
  };
  for (const auto& c : cases) EXPECT_EQ(MessageOf<EPdfInvalidOperation>(c.call), c.message) << c.operation;
  // The refused save must fail before its first write, not after a header has gone out.
  EXPECT_EQ(stream.Size(), 0);
}

TEST_F(DocumentTest, SavingWithoutAPageIsRefusedByTheCanvas) {
  TPdfDoc doc;
  doc.StartDocument();
  TMemoryStream stream;
  // The check for a page comes before any output, hence the empty stream; the message is the one
  // the canvas gives when asked for its page.
  EXPECT_EQ(MessageOf<EPdfInvalidOperation>([&] { doc.SaveToStream(stream); }), "GetPage --the Page is nil");
  EXPECT_EQ(stream.Size(), 0);
  // A document is open here, so the refusal has another message than without one: outlines were
  // not switched on.
  EXPECT_EQ(MessageOf<EPdfInvalidOperation>([&] { doc.GetOutlineRoot(); }), "GetOutlineRoot --not use outline mode..");
}

TEST_F(DocumentTest, OnePageGivesTheWorkedExampleByteForByte) {
  TPdfDoc doc;
  doc.StartDocument();
  doc.AddPage();
  const std::string bytes = Saved(doc);
  // Compared first because a wrong length is easier to read in a failure than two long strings.
  EXPECT_EQ(bytes.size(), 893u);
  EXPECT_EQ(bytes, kWorkedExample);

  // Through a file stream as well, and the file passes the checkers.
  const std::string path = SaveChecked(doc, "one-page.pdf");
  EXPECT_EQ(testsupport::ReadFileBytes(path), kWorkedExample);
}

TEST_F(DocumentTest, DatesComeFromTheClockAndModDateIsRenewed) {
  TPdfDoc doc;
  doc.StartDocument();
  doc.AddPage();
  // The clock moves after StartDocument, which separates the two dates: CreationDate is fixed at
  // the start, ModDate is taken when saving. Parts with one digit are padded, so 1, 2, 4 and 5
  // become 01, 02, 04 and 05.
  SetNow(toolkit::EncodeDateTime(2027, 1, 2, 23, 4, 5));
  const std::string first = Saved(doc);
  EXPECT_NE(first.find("/CreationDate (D:20261215061227)\r\n/ModDate (D:20270102230405)\r\n"), std::string::npos);
  SetNow(toolkit::EncodeDateTime(2027, 1, 2, 23, 4, 6));
  const std::string second = Saved(doc);
  // Equal length shows that the second save replaced ModDate and did not add another one, since
  // the written date has a fixed width.
  EXPECT_EQ(second.size(), first.size());
  EXPECT_NE(second.find("/ModDate (D:20270102230406)"), std::string::npos);
}

TEST_F(DocumentTest, TwoPagesShareTheFirstFont) {
  TPdfDoc doc;
  doc.StartDocument();
  doc.AddPage();
  doc.AddPage();
  const std::string bytes = Saved(doc);
  EXPECT_EQ(ObjectText(bytes, 3),
            "3 0 obj\r\n<<\r\n/Type /Pages\r\n/Kids [4 0 R 7 0 R ]\r\n/Count 2\r\n>>\r\nendobj\r\n");
  // Objects 4, 5 and 6 are the first page, its contents and its font, so the second page is object
  // 7 and its contents object 8.
  const std::string page2 = ObjectText(bytes, 7);
  EXPECT_NE(page2.find("/Type /Page\r\n/Parent 3 0 R\r\n"), std::string::npos);
  EXPECT_NE(page2.find("/Font <<\r\n/F0 6 0 R\r\n>>"), std::string::npos);
  EXPECT_NE(page2.find("/Contents 8 0 R"), std::string::npos);
  // The second stream sets the font again, because text state does not carry over from one page's
  // contents to the next.
  EXPECT_NE(ObjectText(bytes, 8).find("stream\r\n/F0 10 Tf\n\nendstream"), std::string::npos);
  EXPECT_NE(ObjectText(bytes, 6).find("/BaseFont /Helvetica"), std::string::npos);
  // No object 9 means that the second page made no font of its own but refers to object 6.
  EXPECT_EQ(ObjectText(bytes, 9), "(object 9 missing)");
  // Size counts the free head too: eight objects give 9.
  EXPECT_NE(bytes.find("trailer\r\n<<\r\n/Size 9\r\n"), std::string::npos);
  SaveChecked(doc, "two-pages.pdf");
}

TEST_F(DocumentTest, SavingAgainAfterMorePagesContinuesTheNumbering) {
  TPdfDoc doc;
  doc.StartDocument();
  doc.AddPage();
  const std::string once = Saved(doc);
  EXPECT_EQ(Saved(doc), once);  // writing changes nothing
  doc.AddPage();
  const std::string twice = Saved(doc);
  // The new page becomes object 7, following the font at 6, so an earlier save neither renumbers
  // objects nor uses up numbers.
  EXPECT_NE(twice.find("/Kids [4 0 R 7 0 R ]"), std::string::npos);
  EXPECT_EQ(testsupport::CheckPdfStructure(twice), "");
}

TEST_F(DocumentTest, StartDocumentDiscardsTheOpenOne) {
  TPdfDoc doc;
  doc.StartDocument();
  doc.AddPage();
  doc.AddPage();
  doc.GetFont("Times-Bold");
  doc.StartDocument();
  // The free head, catalog, information and pages node: what StartDocument creates before there is
  // a page.
  EXPECT_EQ(doc.Xref()->EntryCount(), 4);
  EXPECT_EQ(doc.FontCount(), 0);
  EXPECT_EQ(doc.GetCanvas().Page(), nullptr);
  doc.AddPage();
  // Byte equality proves that nothing carried over: object numbers start afresh, and the default
  // font is "F0" again although two fonts existed before.
  EXPECT_EQ(Saved(doc), kWorkedExample);
}

TEST_F(DocumentTest, CloseDocumentLeavesTheCanvasWithoutAPage) {
  TPdfDoc doc;
  doc.StartDocument();
  doc.AddPage();
  // Kept across the close on purpose: the canvas outlives the document's objects, so its page and
  // contents pointers must be cleared, or they would point at freed objects.
  TPdfCanvas& canvas = doc.GetCanvas();
  doc.CloseDocument();
  EXPECT_FALSE(doc.HasDocument());
  EXPECT_EQ(doc.Xref(), nullptr);
  EXPECT_EQ(canvas.Page(), nullptr);
  EXPECT_EQ(canvas.Contents(), nullptr);
  EXPECT_EQ(MessageOf<EPdfInvalidOperation>([&] { canvas.GetPage(); }), "GetPage --the Page is nil");
  doc.CloseDocument();
}

TEST_F(DocumentTest, FontsAreReusedAndNamedInCreationOrder) {
  TPdfDoc doc;
  doc.StartDocument();
  TPdfFont& arial = doc.GetFont("Arial");
  // The same address, not just an equal font: a second request must create nothing.
  EXPECT_EQ(&doc.GetFont("Arial"), &arial);
  EXPECT_EQ(arial.Name(), "Arial");
  EXPECT_EQ(arial.Dictionary()->GetName("Name")->Value(), "F0");
  TPdfFont& timesBold = doc.GetFont("Times-Bold");
  EXPECT_EQ(timesBold.Dictionary()->GetName("Name")->Value(), "F1");
  // Objects 1 to 3 come from StartDocument and Arial is 4, so the next font is 5.
  EXPECT_EQ(timesBold.Dictionary()->ObjectNumber(), 5);
  EXPECT_EQ(doc.FontCount(), 2);

  // A known font name with no match here is refused, and the next line shows that the match is
  // sensitive to case.
  EXPECT_EQ(MessageOf<toolkit::Exception>([&] { doc.GetFont("Courier"); }), "CreateFont --InvalidFontName:Courier");
  EXPECT_EQ(MessageOf<toolkit::Exception>([&] { doc.CreateFont("arial"); }), "CreateFont --InvalidFontName:arial");
  EXPECT_EQ(doc.FontCount(), 2);
  // Still the free head plus five objects, so the two refusals left nothing in the table.
  EXPECT_EQ(doc.Xref()->EntryCount(), 6);

  // A font used before the first page takes "F0"; the page's default "Arial" is then "F1".
  doc.StartDocument();
  doc.GetFont("FixedWidth");
  doc.AddPage();
  const std::string bytes = Saved(doc);
  EXPECT_NE(bytes.find("stream\r\n/F1 10 Tf\n\nendstream"), std::string::npos);
}

TEST_F(DocumentTest, ImagesAreRegisteredOnceByName) {
  TPdfDoc doc;
  doc.StartDocument();
  doc.AddPage();
  TPdfImage& image = doc.AddImage("Im0", MakeImage(doc.Xref()));
  EXPECT_EQ(image.ObjectKind(), okIndirect);
  // A document with one page holds objects 1 to 6, so the image is the seventh. Its number is
  // assigned on registration, not when it is made.
  EXPECT_EQ(image.ObjectNumber(), 7);
  EXPECT_EQ(doc.LookupXObject("Im0"), &image);
  EXPECT_EQ(doc.LookupXObject("im0"), nullptr);
  EXPECT_EQ(image.Dictionary().GetName("Name")->Value(), "Im0");

  // Taken before the refusals below, none of which may add an entry; the count is compared again
  // after the last one.
  const int32_t entries = doc.Xref()->EntryCount();
  EXPECT_EQ(MessageOf<toolkit::Exception>([&] { doc.AddImage("Im0", MakeImage(doc.Xref())); }),
            "AddImage --the image named Im0 is already exists..");
  EXPECT_EQ(MessageOf<toolkit::Exception>([&] { doc.AddImage("Im1", MakeImage(doc.Xref(), "Form")); }),
            "AddImage --the image is not valid TPdfImage..");
  EXPECT_EQ(MessageOf<toolkit::Exception>([&] { doc.AddImage("Im1", nullptr); }),
            "AddImage --the image is not valid TPdfImage..");
  // An image with an empty dictionary: a missing Type and Subtype is refused like a wrong one.
  auto untyped = std::make_unique<TPdfImage>(doc.Xref());
  EXPECT_EQ(MessageOf<toolkit::Exception>([&] { doc.AddImage("Im1", std::move(untyped)); }),
            "AddImage --the image is not valid TPdfImage..");
  // This image passes the checks on type and name, so the refusal comes from the table. The name
  // must not stay behind, which the lookup of "Im1" verifies.
  auto numbered = MakeImage(doc.Xref());
  numbered->AssignNumber(3);
  EXPECT_EQ(MessageOf<EPdfInvalidOperation>([&] { doc.AddImage("Im1", std::move(numbered)); }),
            "AddObject --wrong object type.");
  // The explicit length of 2 keeps the null byte in the name; built from the literal alone, the
  // string would end after "I".
  EXPECT_EQ(MessageOf<EPdfInvalidValue>([&] { doc.AddImage(std::string("I\0", 2), MakeImage(doc.Xref())); }),
            "TPdfName --a name cannot hold a null byte.");
  EXPECT_EQ(doc.Xref()->EntryCount(), entries);
  EXPECT_EQ(doc.LookupXObject("Im1"), nullptr);

  // Drawing by name puts the image into the page's XObject resources, which the check on "/Im0 7 0
  // R" looks for.
  doc.GetCanvas().DrawXObject(50, 600, 200, 100, "Im0");
  const std::string path = SaveChecked(doc, "image.pdf");
  const std::string bytes = testsupport::ReadFileBytes(path);
  EXPECT_NE(bytes.find("/XObject <<\r\n/Im0 7 0 R\r\n>>"), std::string::npos);
  EXPECT_NE(ObjectText(bytes, 7).find("/Name /Im0\r\n>>\r\nstream\r\n\xFF\x00\x00\nendstream"), std::string::npos);
}

TEST_F(DocumentTest, RegisterXObjectChecks) {
  TPdfDoc doc;
  doc.StartDocument();
  // A typed null selects the overload that takes a plain pointer; the empty unique_ptr after it
  // tests the one that takes ownership.
  TPdfXObject* none = nullptr;
  EXPECT_EQ(MessageOf<EPdfInvalidValue>([&] { doc.RegisterXObject(none, "X"); }), "RegisterXObject --AObject is null");
  EXPECT_EQ(MessageOf<EPdfInvalidValue>([&] { doc.RegisterXObject(std::unique_ptr<TPdfXObject>(), "X"); }),
            "RegisterXObject --AObject is null");
  EXPECT_EQ(MessageOf<EPdfInvalidValue>([&] { doc.RegisterXObject(std::make_unique<TPdfXObject>(doc.Xref()), "X"); }),
            "RegisterXObject --not XObject");
  // Unlike the duplicate name further down, these refusals come before registration, so the count
  // stays at the four entries of a new document.
  EXPECT_EQ(doc.Xref()->EntryCount(), 4);

  // A "Form" is accepted here, while AddImage insists on "Image".
  TPdfXObject& first = doc.RegisterXObject(MakeImage(doc.Xref(), "Form"), "X1");
  EXPECT_EQ(first.ObjectNumber(), 4);
  EXPECT_EQ(doc.LookupXObject("X1"), &first);
  // Already named: counts as registered, nothing changes.
  doc.RegisterXObject(&first, "Other");
  EXPECT_EQ(first.Dictionary().GetName("Name")->Value(), "X1");
  EXPECT_EQ(doc.LookupXObject("Other"), nullptr);

  // The duplicate is refused after its registration in the table, which stays.
  EXPECT_EQ(MessageOf<EPdfInvalidValue>([&] { doc.RegisterXObject(MakeImage(doc.Xref(), "Form"), "X1"); }),
            "RegisterXObject --dupulicate name: X1");
  // The free head, the three objects of a new document, the first form at 4 and the refused one at
  // 5. AddImage differs: it finds a duplicate name before it registers anything.
  EXPECT_EQ(doc.Xref()->EntryCount(), 6);
  EXPECT_EQ(doc.Xref()->ObjectByNumber(5)->ObjectKind(), okIndirect);

  // A borrowed object must already belong to the table.
  auto stranger = MakeImage(doc.Xref());
  // Being built with the document's table is not enough: without a number the object could not be
  // referred to, and a borrowed pointer gives the document no ownership to register it with.
  EXPECT_EQ(MessageOf<EPdfInvalidOperation>([&] { doc.RegisterXObject(stranger.get(), "X2"); }),
            "RegisterXObject --object not registered.");
}

TEST_F(DocumentTest, InformationKeysMoveToTheEndAndModDateIsLast) {
  TPdfDoc doc;
  doc.StartDocument();
  doc.AddPage();
  TPdfInfo& info = doc.GetInfo();
  // A date set by the caller does not survive: the save overwrites it with the clock's.
  info.SetModDate(toolkit::EncodeDateTime(2001, 1, 1));
  info.SetTitle("R\xE9sultat (score)");
  info.SetAuthor("Dr A");
  info.SetCreator("KESTRAVO");
  info.SetSubject("CHA2DS2-VASc");
  info.SetKeywords("score");
  // The second value removes the key and appends it again, so Author ends up after Keywords and
  // not before Creator. ModDate is renewed at the save and so comes last.
  info.SetAuthor("Dr B");
  const std::string bytes = Saved(doc);
  // Parentheses delimit PDF strings, so those in the title are written with a backslash, while the
  // byte E9 goes out as it is.
  EXPECT_EQ(ObjectText(bytes, 2),
            "2 0 obj\r\n<<\r\n/Producer (Kestravo PDF ver 0.9)\r\n/CreationDate (D:20261215061227)\r\n"
            "/Title (R\xE9sultat \\(score\\))\r\n/Creator (KESTRAVO)\r\n/Subject (CHA2DS2-VASc)\r\n"
            "/Keywords (score)\r\n/Author (Dr B)\r\n/ModDate (D:20261215061227)\r\n>>\r\nendobj\r\n");
}

struct CatalogCase {
  // Serves as the suffix of the test's name and as the name of the saved PDF, so it has to be
  // unique and made of characters googletest accepts.
  const char* name;
  // Run on the catalog of a document with one page, just before it is saved.
  std::function<void(TPdfCatalog&)> settings;
  std::string expected;  // catalog keys after "Pages"
};

// googletest finds this by argument lookup, so it must stay in the namespace of CatalogCase.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const CatalogCase& c, std::ostream* os) { *os << c.name; }

// DocumentTest is already a googletest fixture, so the parameter comes in through the separate
// interface class.
class CatalogSettings : public DocumentTest, public ::testing::WithParamInterface<CatalogCase> {};

TEST_P(CatalogSettings, WrittenKeys) {
  TPdfDoc doc;
  doc.StartDocument();
  doc.AddPage();
  GetParam().settings(doc.GetRoot());
  const std::string path = SaveChecked(doc, std::string(GetParam().name) + ".pdf");
  // The whole object is compared, so a key that should not have been written fails the test as
  // surely as a missing one.
  EXPECT_EQ(ObjectText(testsupport::ReadFileBytes(path), 1),
            "1 0 obj\r\n<<\r\n/Type /Catalog\r\n/Pages 3 0 R\r\n" + GetParam().expected + ">>\r\nendobj\r\n");
}

// Unlike the information keys, a catalog key set again keeps its place. Full screen or none as the
// mode outside full screen writes no mode key, yet the call still creates the ViewerPreferences
// dictionary, which is then written empty. An empty preference set on an untouched catalog creates
// no dictionary.
INSTANTIATE_TEST_SUITE_P(
    Catalog, CatalogSettings,
    ::testing::Values(
        CatalogCase{"Nothing", [](TPdfCatalog&) {}, ""},
        CatalogCase{"LayoutReplacedInPlace",
                    [](TPdfCatalog& c) {
                      c.SetPageLayout(plSinglePage);
                      c.SetPageMode(pmUseNone);
                      // PageLayout was set first, so it stays ahead of PageMode with its new
                      // value.
                      c.SetPageLayout(plTwoColumnLeft);
                    },
                    "/PageLayout /TwoColumnLeft\r\n/PageMode /UseNone\r\n"},
        CatalogCase{"EveryLayoutAndMode",
                    [](TPdfCatalog& c) {
                      c.SetPageMode(pmUseThumbs);
                      c.SetPageLayout(plTwoColumnRight);
                      c.SetPageMode(pmFullScreen);
                    },
                    "/PageMode /FullScreen\r\n/PageLayout /TwoColumnRight\r\n"},
        CatalogCase{"OneColumnUseOutlines",
                    [](TPdfCatalog& c) {
                      c.SetPageLayout(plOneColumn);
                      c.SetPageMode(pmUseOutlines);
                    },
                    "/PageLayout /OneColumn\r\n/PageMode /UseOutlines\r\n"},
        CatalogCase{"FullScreenLeavesEmptyPreferences",
                    [](TPdfCatalog& c) { c.SetNonFullScreenPageMode(pmFullScreen); },
                    "/ViewerPreferences <<\r\n>>\r\n"},
        CatalogCase{"NonFullScreenModeSetAndRemoved",
                    [](TPdfCatalog& c) {
                      c.SetNonFullScreenPageMode(pmUseThumbs);
                      c.SetViewerPreference({vpFitWindow});
                      // The mode's value changes where it stands, ahead of FitWindow. The
                      // preference set in between adds its own key and leaves the mode alone.
                      c.SetNonFullScreenPageMode(pmUseOutlines);
                    },
                    "/ViewerPreferences <<\r\n/NonFullScreenPageMode /UseOutlines\r\n/FitWindow true\r\n>>\r\n"},
        CatalogCase{"NonFullScreenModeRemovedByUseNone",
                    [](TPdfCatalog& c) {
                      c.SetNonFullScreenPageMode(pmUseThumbs);
                      // The key is removed but its dictionary stays, hence the empty
                      // ViewerPreferences.
                      c.SetNonFullScreenPageMode(pmUseNone);
                    },
                    "/ViewerPreferences <<\r\n>>\r\n"},
        CatalogCase{"PreferencesInEnumerationOrder",
                    [](TPdfCatalog& c) {
                      // Listed in the opposite order from the output: a set has no order of
                      // insertion, so the enumeration decides.
                      c.SetViewerPreference({vpCenterWindow, vpHideToolbar});
                    },
                    "/ViewerPreferences <<\r\n/HideToolbar true\r\n/CenterWindow true\r\n>>\r\n"},
        CatalogCase{"PreferencesReplaced",
                    [](TPdfCatalog& c) {
                      c.SetViewerPreference({vpHideMenubar, vpHideWindowUI, vpFitWindow});
                      // The new set replaces the old one and is not merged with it: HideMenubar
                      // and FitWindow disappear, HideWindowUI stays.
                      c.SetViewerPreference({vpHideWindowUI});
                    },
                    "/ViewerPreferences <<\r\n/HideWindowUI true\r\n>>\r\n"},
        CatalogCase{"EmptyPreferenceSetAddsNothing", [](TPdfCatalog& c) { c.SetViewerPreference({}); }, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DocumentTest, CatalogTakesOnlyAPagesNodeAsPages) {
  TPdfDoc doc;
  doc.StartDocument();
  auto& page = doc.Xref()->AddObject(std::make_unique<TPdfDictionary>(doc.Xref()));
  page.AddElement("Type", std::make_unique<TPdfName>("Page"));
  // A dictionary whose Type is Page is ignored without an exception, so the catalog goes on
  // pointing at the real pages node.
  doc.GetRoot().SetPages(page);
  EXPECT_EQ(doc.GetRoot().Dictionary()->GetDictionary("Pages"), doc.CurrentPages());
}

TEST_F(DocumentTest, MeasuringDocumentRegistersButWritesNothing) {
  TPdfDoc doc;
  TPdfCanvas& canvas = doc.StartMeasuringDocument();
  EXPECT_EQ(&canvas, &doc.GetCanvas());
  // The canvas comes with a page already in place; no AddPage is needed before setting fonts or
  // measuring text.
  EXPECT_TRUE(canvas.IsVirtual());
  canvas.SetFont("Times-Bold", 12);
  canvas.TextRect(MakePdfRect(0, 100, 100, 0), "AB", taLeftJustify, true);
  // Just the default font line of the new page: neither the change to Times-Bold nor the text
  // reached the contents.
  EXPECT_EQ(canvas.Contents()->Data().ToString(), "/F0 10 Tf\n");
  // The font is registered all the same, as "F1" after the default "F0", because measuring needs
  // its widths.
  EXPECT_NE(PageResource(canvas.GetPage(), "Font")->GetValue("F1"), nullptr);
  EXPECT_GT(canvas.TextWidth("AB"), 0);
}

TEST_F(DocumentTest, TextOfAPageIsReadAndDrawn) {
  TPdfDoc doc;
  doc.StartDocument();
  doc.AddPage();
  TPdfCanvas& canvas = doc.GetCanvas();
  canvas.SetFont("Arial-Bold", 24);
  // The text is given with one byte per character, E9 for the accented letter; pdftotext returns
  // UTF-8, which is what the check below expects.
  canvas.TextRect(MakePdfRect(50, 800, 400, 770), "Score CHA2DS2 VASc \xE9lev\xE9", taLeftJustify, false);
  const std::string path = SaveChecked(doc, "text.pdf");
  EXPECT_NE(testsupport::PdfToText(path).find("Score CHA2DS2 VASc élevé"), std::string::npos);
  const testsupport::RgbImage page = testsupport::RenderPdfPage(path);
  // One pixel per point, so PDF heights convert directly: the top of the text box at 800 is 842 -
  // 800 = 42 pixels down.
  ASSERT_EQ(page.Width, 596);
  // The line sits 42 to 70 pixels below the top; the rest of the page is blank.
  EXPECT_GT(testsupport::DarkFraction(page, 50, 42, 300, 70), 0.05);
  EXPECT_EQ(testsupport::DarkFraction(page, 0, 100, 596, 842), 0);
}

// A stream that reports positions beyond what an offset of 32 bits can hold.
class FarStream : public TMemoryStream {
 public:
  int64_t Seek(int64_t offset, toolkit::TSeekOrigin origin) override {
    // The data still goes to its real place; just the reported position is shifted. Position 11 is
    // reported as 4294967307, which cut to 32 bits would be 11 again, so an unchecked conversion
    // would write a plausible table and hide the loss.
    return TMemoryStream::Seek(offset, origin) + (int64_t{1} << 32);
  }
};

TEST_F(DocumentTest, OffsetsBeyondThirtyTwoBitsAreRefused) {
  TPdfDoc doc;
  doc.StartDocument();
  doc.AddPage();
  FarStream stream;
  EXPECT_EQ(MessageOf<EPdfInvalidOperation>([&] { doc.SaveToStream(stream); }), "SaveToStream --file too large.");
}

// --- saving and closing in one pass ---

class SaveAndCloseTest : public DocumentTest {
 protected:
  // Three pages of text in two fonts, a JPEG and a bitmap on each, and
  // outlines when asked; the bitmap makes the file big enough (1.2 MB) that
  // freed memory is handed back while it is written.
  static void Build(TPdfDoc& doc, bool outlines) {
    doc.SetUseOutlines(outlines);
    doc.StartDocument();
    // Three bytes a pixel give 640 * 640 * 3 = 1,228,800 bytes, which alone passes the 1,200,000
    // that a test below asserts.
    toolkit::TBitmap bitmap(640, 640);
    // A gradient, so that rows and columns differ and misplaced data would show. The casts wrap at
    // 256: column 300 gets red 44.
    for (int32_t y = 0; y < bitmap.Height(); ++y)
      for (int32_t x = 0; x < bitmap.Width(); ++x)
        bitmap.SetPixel(x, y, toolkit::TRgb{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 128});
    toolkit::TBitmap small(64, 48);
    toolkit::TJpegImage jpeg;
    jpeg.Assign(small);
    // Both images are registered once, before the first page, and each of the three pages draws
    // them by name.
    doc.AddImage("Jpeg", CreatePdfImage(jpeg, "Pdf-Jpeg"));
    doc.AddImage("Bitmap", CreatePdfImage(bitmap, "Pdf-Bitmap"));
    for (int page = 1; page <= 3; ++page) {
      doc.AddPage();
      TPdfCanvas& canvas = doc.GetCanvas();
      canvas.SetFont("Arial", 12);
      canvas.TextRect(MakePdfRect(50, 800, 400, 780), "Page " + std::to_string(page), taLeftJustify, false);
      canvas.SetFont("Arial-Bold", 16);
      canvas.TextRect(MakePdfRect(50, 760, 400, 740), "Risque \xE9lev\xE9", taCenter, false);
      canvas.DrawXObject(50, 500, 64, 48, "Jpeg");
      canvas.DrawXObject(50, 100, 320, 320, "Bitmap");
      // GetOutlineRoot throws unless outlines are switched on, so the condition is needed and not
      // just a matter of the sample's content.
      if (outlines) doc.GetOutlineRoot().AddChild("Page " + std::to_string(page)).SetDest(&canvas.GetPage());
    }
  }

  static void ExpectClosed(TPdfDoc& doc) {
    EXPECT_FALSE(doc.HasDocument());
    EXPECT_EQ(doc.Xref(), nullptr);
    // Shared by the two refused saves, and must stay empty after both.
    TMemoryStream stream;
    EXPECT_EQ(MessageOf<EPdfInvalidOperation>([&] { doc.GetCanvas(); }), "GetCanvas --Document is null");
    EXPECT_EQ(MessageOf<EPdfInvalidOperation>([&] { doc.AddPage(); }), "AddPage --current pages null.");
    EXPECT_EQ(MessageOf<EPdfInvalidOperation>([&] { doc.SaveToStream(stream); }),
              "SaveToStream --there is no document to save.");
    EXPECT_EQ(MessageOf<EPdfInvalidOperation>([&] { doc.SaveToStreamAndClose(stream); }),
              "SaveToStream --there is no document to save.");
    EXPECT_EQ(stream.Size(), 0);
  }

 private:
  // A member, so that it exists before the test body runs and until after it ends, the span in
  // which Build calls CreatePdfImage.
  TImageCreatorsRegistration creators_;
};

TEST_F(SaveAndCloseTest, WritesTheBytesOfSaveToStreamThenTheDocumentIsClosed) {
  for (const bool outlines : {false, true}) {
    SCOPED_TRACE(outlines ? "with outlines" : "without outlines");
    TPdfDoc reference;
    Build(reference, outlines);
    // SaveToStream leaves its document open and intact, which makes it the yardstick for the
    // variant that frees objects while writing.
    const std::string expected = Saved(reference);
    ASSERT_GT(expected.size(), 1'200'000u);

    TPdfDoc inMemory;
    Build(inMemory, outlines);
    TMemoryStream memory;
    inMemory.SaveToStreamAndClose(memory);
    // Not EXPECT_EQ, which would print more than a megabyte on failure; the two sizes are enough
    // to start from.
    EXPECT_TRUE(memory.ToString() == expected) << memory.Size() << " bytes, not " << expected.size();
    ExpectClosed(inMemory);

    // Through a file stream, object by object, as the report driver writes.
    TPdfDoc toFile;
    Build(toFile, outlines);
    // Taken before the close, since GetCanvas throws afterwards, to check that the canvas lets go
    // of its page here too.
    TPdfCanvas& canvas = toFile.GetCanvas();
    const std::string path = testsupport::MakeTestDir() + "/closed.pdf";
    {
      toolkit::TFileStream file(path, toolkit::TFileMode::fmCreate);
      toFile.SaveToStreamAndClose(file);
      // Closed before the file is read back, so that the comparison sees what was fully written.
      file.Close();
    }
    EXPECT_TRUE(testsupport::ReadFileBytes(path) == expected);
    EXPECT_TRUE(testsupport::PdfIsValid(path));
    ExpectClosed(toFile);
    EXPECT_EQ(canvas.Page(), nullptr);

    // The closed document starts a new one as a new document would.
    toFile.SetUseOutlines(false);
    // Outlines are switched off first because the worked example has none; object numbers and font
    // names must start over.
    toFile.StartDocument();
    toFile.AddPage();
    EXPECT_EQ(Saved(toFile), kWorkedExample);
  }
}

// Values are made in blocks kept from freed ones, per thread. The plain
// allocator, which a pause stands for, must give the same bytes: so must
// documents made again and again from what earlier ones left.
TEST_F(SaveAndCloseTest, KeptBlocksWriteWhatThePlainAllocatorWrites) {
  std::string plain;
  {
    // Declared before the document, so it is destroyed after it: the values are both made and
    // freed under the pause.
    const TPdfKeptValuesPause pause;
    TPdfDoc doc;
    Build(doc, true);
    plain = Saved(doc);
  }
  for (int round = 0; round < 3; ++round) {
    {
      // Another document's values freed first, so that blocks of every size
      // are there to be taken.
      TPdfDoc other;
      // Outlines are on in rounds 0 and 2 and off in round 1, so the blocks left behind are not
      // the same mix each time.
      Build(other, round % 2 == 0);
      // The result is not needed; saving is part of what an earlier document would have done
      // before its values are freed.
      Saved(other);
    }
    TPdfDoc doc;
    Build(doc, true);
    EXPECT_TRUE(Saved(doc) == plain) << round;
  }
}

TEST_F(SaveAndCloseTest, RefusalsLeaveTheDocumentAsItWas) {
  TPdfDoc doc;
  TMemoryStream stream;
  EXPECT_EQ(MessageOf<EPdfInvalidOperation>([&] { doc.SaveToStreamAndClose(stream); }),
            "SaveToStream --there is no document to save.");
  EXPECT_FALSE(doc.HasDocument());
  doc.StartDocument();
  // The missing page is noticed before anything is written or freed, which is why the document is
  // still open and can go on to give the worked example.
  EXPECT_EQ(MessageOf<EPdfInvalidOperation>([&] { doc.SaveToStreamAndClose(stream); }), "GetPage --the Page is nil");
  EXPECT_EQ(stream.Size(), 0);
  ASSERT_TRUE(doc.HasDocument());
  doc.AddPage();
  EXPECT_EQ(Saved(doc), kWorkedExample);
}

// Whatever the point where the output fails, the document is closed: a
// document partly freed can never be written again.
TEST_F(SaveAndCloseTest, AnOutputFailingMidWayLeavesTheDocumentClosed) {
  TPdfDoc reference;
  Build(reference, true);
  const auto size = static_cast<int64_t>(Saved(reference).size());
  // The budgets choose where the output breaks: at the first byte, right after the 11-byte header,
  // further on, half way, and one byte short of the end, when nearly everything has been freed.
  for (const int64_t budget : {int64_t{0}, int64_t{11}, int64_t{700}, size / 2, size - 1}) {
    SCOPED_TRACE(budget);
    TPdfDoc doc;
    Build(doc, true);
    TMemoryStream file;
    testsupport::TFullDiskStream full(file, budget);
    // The expected text is split after the E9 escape because a hexadecimal escape takes in as many
    // hex digits as follow, and the "c" of the next word is one.
    EXPECT_EQ(MessageOf<toolkit::EWriteError>([&] { doc.SaveToStreamAndClose(full); }),
              "Erreur d'\xE9"
              "criture dans le flux");
    // The bytes up to the limit did arrive, so the failure came at the intended point and not
    // earlier.
    EXPECT_EQ(file.Size(), budget);
    ExpectClosed(doc);
  }
}

}  // namespace
}  // namespace kestravo::pdf
