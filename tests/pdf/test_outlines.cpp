// Outlines: numbering of a document that uses them, counts, links and
// titles written at save time, and what readers make of the tree.

#include "pdf/PdfOutlines.h"
#include "tests/pdf/document_fixture.h"
#include "tests/support/Files.h"
#include "tests/support/PdfCheck.h"
#include "tests/support/Processes.h"

#include <gtest/gtest.h>

#include <string>

namespace kestravo::pdf {
namespace {

using testing::DocumentTest;

class OutlineTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    doc_.SetUseOutlines(true);
    doc_.StartDocument();
    doc_.AddPage();
  }
  TPdfDoc doc_;
};

TEST_F(OutlineTest, EmptyTreeNumberingAndRoot) {
  TPdfOutlineRoot& root = doc_.GetOutlineRoot();
  EXPECT_EQ(root.Dictionary()->ObjectNumber(), 2);
  EXPECT_TRUE(root.Opened());
  EXPECT_EQ(root.Doc(), &doc_);
  const std::string bytes = testsupport::ReadFileBytes(SaveChecked(doc_, "empty-outlines.pdf"));
  EXPECT_EQ(ObjectText(bytes, 1),
            "1 0 obj\r\n<<\r\n/Type /Catalog\r\n/Outlines 2 0 R\r\n/Pages 4 0 R\r\n>>\r\nendobj\r\n");
  EXPECT_EQ(ObjectText(bytes, 2), "2 0 obj\r\n<<\r\n/Type /Outlines\r\n/Count 0\r\n>>\r\nendobj\r\n");
  EXPECT_NE(ObjectText(bytes, 3).find("/Producer (Kestravo PDF ver 0.9)"), std::string::npos);
  EXPECT_NE(ObjectText(bytes, 4).find("/Type /Pages\r\n/Kids [5 0 R ]"), std::string::npos);
  EXPECT_NE(bytes.find("/Root 1 0 R\r\n/Info 3 0 R\r\n"), std::string::npos);
}

TEST_F(OutlineTest, ClosedEntryWritesItsCountNegated) {
  TPdfOutlineRoot& root = doc_.GetOutlineRoot();
  TPdfOutlineEntry& entry = TPdfOutlineEntry::CreateEntry(&root);
  EXPECT_EQ(entry.Parent(), &root);
  EXPECT_FALSE(entry.Opened());
  EXPECT_EQ(entry.Count(), 0);
  EXPECT_EQ(root.First(), nullptr);  // created, not linked
  root.SetFirst(&entry);
  root.SetLast(&entry);
  root.SetCount(1);
  entry.SetTitle("Score");
  entry.SetCount(3);
  const std::string bytes = Saved(doc_);
  EXPECT_EQ(ObjectText(bytes, 8), "8 0 obj\r\n<<\r\n/Parent 2 0 R\r\n/Count -3\r\n/Title (Score)\r\n>>\r\nendobj\r\n");
  entry.SetOpened(true);
  EXPECT_NE(ObjectText(Saved(doc_), 8).find("/Count 3\r\n"), std::string::npos);
}

TEST_F(OutlineTest, SiblingsAreLinkedBothWays) {
  TPdfOutlineRoot& root = doc_.GetOutlineRoot();
  root.AddChild("R\xE9sultat");
  TPdfOutlineEntry& second = root.AddChild("Traitement (AVK)");
  second.SetDest(&doc_.GetCanvas().GetPage());
  EXPECT_EQ(root.Count(), 2);
  const std::string path = SaveChecked(doc_, "siblings.pdf");
  const std::string bytes = testsupport::ReadFileBytes(path);
  EXPECT_EQ(ObjectText(bytes, 2),
            "2 0 obj\r\n<<\r\n/Type /Outlines\r\n/Count 2\r\n/First 8 0 R\r\n/Last 9 0 R\r\n>>\r\nendobj\r\n");
  EXPECT_EQ(ObjectText(bytes, 8),
            "8 0 obj\r\n<<\r\n/Parent 2 0 R\r\n/Count 0\r\n/Title (R\xE9sultat)\r\n/Next 9 0 R\r\n>>\r\nendobj\r\n");
  EXPECT_EQ(ObjectText(bytes, 9),
            "9 0 obj\r\n<<\r\n/Parent 2 0 R\r\n/Count 0\r\n/Title (Traitement \\(AVK\\))\r\n"
            "/Dest [5 0 R /Fit ]\r\n/Prev 8 0 R\r\n>>\r\nendobj\r\n");
  // Saving again gives the same bytes.
  EXPECT_EQ(Saved(doc_), bytes);

  const auto outline = testsupport::RunCommand("mutool show " + testsupport::QuoteArg(path) + " outline");
  EXPECT_EQ(outline.ExitCode, 0) << outline.Output;
  EXPECT_NE(outline.Output.find("Résultat"), std::string::npos) << outline.Output;
  EXPECT_NE(outline.Output.find("Traitement (AVK)"), std::string::npos) << outline.Output;
}

TEST_F(OutlineTest, CountsFollowOpenAndClosedEntries) {
  TPdfOutlineRoot& root = doc_.GetOutlineRoot();
  TPdfOutlineEntry& open = root.AddChild("Open");
  open.SetOpened(true);
  TPdfOutlineEntry& closed = root.AddChild("Closed");
  open.AddChild("A1");
  TPdfOutlineEntry& a2 = open.AddChild("A2");
  closed.AddChild("B1");
  closed.AddChild("B2");
  a2.AddChild("A2a");  // a2 is closed: counts for a2 only

  const struct {
    const TPdfOutlineEntry* entry;
    int32_t count;
  } expected[] = {{&root, 4}, {&open, 2}, {&closed, 2}, {&a2, 1}};
  for (const auto& e : expected) EXPECT_EQ(e.entry->Count(), e.count) << e.entry->Title();

  const std::string path = SaveChecked(doc_, "nested.pdf");
  const std::string bytes = testsupport::ReadFileBytes(path);
  EXPECT_NE(ObjectText(bytes, 2).find("/Count 4\r\n"), std::string::npos);
  EXPECT_NE(ObjectText(bytes, closed.Dictionary()->ObjectNumber()).find("/Count -2\r\n"), std::string::npos);
  EXPECT_NE(ObjectText(bytes, open.Dictionary()->ObjectNumber()).find("/Count 2\r\n"), std::string::npos);
  const std::string a2Text = ObjectText(bytes, a2.Dictionary()->ObjectNumber());
  EXPECT_NE(a2Text.find("/Parent " + std::to_string(open.Dictionary()->ObjectNumber()) + " 0 R"), std::string::npos);
  EXPECT_NE(a2Text.find("/Count -1\r\n"), std::string::npos);
  EXPECT_NE(a2Text.find("/First"), std::string::npos);

  const auto outline = testsupport::RunCommand("mutool show " + testsupport::QuoteArg(path) + " outline");
  for (const char* title : {"Open", "A1", "A2", "A2a", "Closed", "B1", "B2"})
    EXPECT_NE(outline.Output.find(title), std::string::npos) << title << "\n" << outline.Output;
}

TEST_F(OutlineTest, LongSiblingChainsAreSaved) {
  TPdfOutlineRoot& root = doc_.GetOutlineRoot();
  for (int i = 0; i < 20000; ++i) root.AddChild("Entry " + std::to_string(i));
  const std::string bytes = Saved(doc_);
  EXPECT_EQ(testsupport::CheckPdfStructure(bytes), "");
  EXPECT_NE(ObjectText(bytes, 2).find("/Count 20000\r\n"), std::string::npos);
}

TEST_F(OutlineTest, EntryNeedsAParentAndOwnsItsCompanion) {
  EXPECT_EQ(MessageOf<toolkit::Exception>([] { TPdfOutlineEntry::CreateEntry(nullptr); }),
            "CreateEntry --invalid parent.");

  struct Companion : TPdfOutlineCompanion {
    explicit Companion(bool& destroyed) : destroyed_(destroyed) {}
    ~Companion() override { destroyed_ = true; }
    bool& destroyed_;
  };
  bool destroyed = false;
  TPdfOutlineEntry& entry = doc_.GetOutlineRoot().AddChild("x");
  entry.SetCompanion(std::make_unique<Companion>(destroyed));
  EXPECT_NE(entry.Companion(), nullptr);
  doc_.CloseDocument();
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(MessageOf<EPdfInvalidOperation>([&] { doc_.GetOutlineRoot(); }), "GetOutlineRoot --document is null..");
}

}  // namespace
}  // namespace kestravo::pdf
