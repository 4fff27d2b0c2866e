// A disk that fills up at any byte of the sheet: through the real export, the
// file being written fails after N bytes, for N over every object boundary and
// every offset of the first and last 64 bytes.

#include "tests/app/AppTestSupport.h"
#include "tests/support/Files.h"
#include "tests/support/FullDiskStream.h"
#include "tests/support/PdfCheck.h"

#include "sheets/PdfSheet.h"
#include "toolkit/Stream.h"
#include "widgets/Clipboard.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <iostream>

#include <filesystem>
#include <regex>
#include <set>

namespace kestravo::app::apptest {
namespace {

namespace fs = std::filesystem;

using testsupport::TFullDiskStream;

using testsupport::FolderEntries;

class ExportFaults : public TMainWindowFixture {
 protected:
  // One export through the button, the dialog answered with `target`; the
  // texts of the error boxes it showed.
  std::vector<QString> ExportTo(const std::string& target) {
    std::vector<QString> errors;
    TModalAnswerer answers([&](QWidget& modal) {
      if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
        errors.push_back(box->text());
        ClickButton(modal, QStringLiteral("OK"));
        return;
      }
      // Qt's own question before replacing a file belongs to the dialog: "Yes".
      auto* timer = new QTimer(&modal);
      QObject::connect(timer, &QTimer::timeout, &modal, [&modal] {
        auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (question && question->parent() == &modal && question->button(QMessageBox::Yes))
          question->button(QMessageBox::Yes)->click();
      });
      timer->start(5);
      if (!SaveAs(modal, QString::fromStdString(target))) {
        ADD_FAILURE() << "unexpected window " << modal.metaObject()->className();
        modal.hide();
      }
      timer->stop();
    });
    QTest::mouseClick(form->Image9, Qt::LeftButton);
    return errors;
  }
};

TEST_F(ExportFaults, AWriteFailingAtAnyByteLeavesTheOldFileAndTheNextExportWorks) {
  const std::string dir = testsupport::MakeTestDir();
  const std::string reference = dir + "/reference.pdf";
  ASSERT_TRUE(ExportTo(reference).empty());
  const std::string bytes = testsupport::ReadFileBytes(reference);
  const auto size = static_cast<int64_t>(bytes.size());
  ASSERT_GT(size, 1000);

  // Where the failure is worth provoking: the file's first and last 64 bytes,
  // every object's start and end, the cross-reference table and the trailer.
  std::set<int64_t> budgets;
  for (int64_t n = 0; n <= 64; ++n) budgets.insert(n);
  for (int64_t n = size - 64; n <= size - 1; ++n) budgets.insert(n);
  const std::regex boundary(R"((\d+ 0 obj|endobj|stream\r?\n|endstream|xref\r\n|trailer|startxref))");
  for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), boundary); it != std::sregex_iterator(); ++it) {
    const int64_t at = it->position();
    const int64_t end = at + it->length();
    for (int64_t n : {at - 1, at, at + 1, end - 1, end, end + 1})
      if (n >= 0 && n < size) budgets.insert(n);
  }
  ASSERT_GT(budgets.size(), 200u);

  // Over a sheet written last week, and where no file was yet.
  const std::string old = dir + "/patient.pdf";
  const std::string oldContents = "%PDF-1.2 the sheet written last week\r\n%%EOF\r\n";
  testsupport::WriteFileBytes(old, oldContents);
  const std::string absent = dir + "/nouveau.pdf";
  fs::remove(reference);
  int exports = 0;
  for (const int64_t budget : budgets) {
    SCOPED_TRACE("fails after " + std::to_string(budget) + " bytes");
    const std::string& target = (budget % 2 == 0) ? old : absent;
    form->PdfSheet().PReport1().SetOutputFilterForTesting(
        [budget](toolkit::TStream& file) { return std::make_unique<TFullDiskStream>(file, budget); });
    const std::vector<QString> errors = ExportTo(target);
    ++exports;
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], QString::fromUtf8("Erreur d'écriture dans le flux"));
    EXPECT_EQ(testsupport::ReadFileBytes(old), oldContents);
    // No temporary file, no half-written new one.
    ASSERT_EQ(FolderEntries(dir), std::vector<std::string>{"patient.pdf"});
    EXPECT_TRUE(form->isEnabled());
  }
  // The same window then writes the whole sheet, over the old one as well.
  form->PdfSheet().PReport1().SetOutputFilterForTesting({});
  EXPECT_TRUE(ExportTo(absent).empty());
  EXPECT_TRUE(testsupport::PdfIsValid(absent));
  EXPECT_TRUE(ExportTo(old).empty());
  EXPECT_TRUE(testsupport::PdfIsValid(old));
  std::cout << exports << " failed exports, " << size << " bytes per sheet\n";
}

}  // namespace
}  // namespace kestravo::app::apptest
