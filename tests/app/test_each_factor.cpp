// Each factor answered "oui" alone (and the two age groups one after the
// other) through the three outputs: "Exporter", "Imprimer" and the command
// line's --oui. The factor's points stand on the row of its own caption, every
// other row shows 0, and the score and risk are those worked out by hand from
// the score table. Rows and boxes come from the sheets' design, written here.

#include "tests/app/AppTestSupport.h"
#include "tests/app/ProgramRun.h"
#include "tests/sheets/PrintPageTestSupport.h"
#include "tests/sheets/PrintedSheetLayout.h"
#include "tests/support/Files.h"

#include "sheets/Impression.h"

#include <QPrinter>
#include <QProcess>

#include <map>

namespace kestravo::app::apptest {
namespace {

using testsupport::PrintedLabel;
using testsupport::TPdfPages;
using testsupport::TPdfWord;

// The eight rows of the sheets, top to bottom, then the score and the risk.
enum TRow { rC, rH, rA2, rD, rS2, rV, rA, rSc, rScore, rRisk, kRows };

struct TRowLayout {
  const char* Caption;  // UTF-8, as the sheet writes it
  QRectF CaptionBox;    // millimetres from the page's top-left corner
  QRectF ValueBox;
};

// The PDF sheet's boxes are in points from the panel's corner, which is 33, 33 on the page.
QRectF PdfBox(double left, double top, double width, double height) {
  constexpr double mm = 25.4 / 72.0;
  return {(left + 33) * mm, (top + 33) * mm, width * mm, height * mm};
}

const TRowLayout kPdfRows[kRows] = {
    {"Insuffisance cardiaque congestive", PdfBox(128, 559, 241, 17), PdfBox(544, 559, 97, 17)},
    {"Hypertension artérielle", PdfBox(128, 583, 241, 17), PdfBox(544, 583, 97, 17)},
    {"Age supérieur à 75 ans", PdfBox(128, 607, 241, 17), PdfBox(544, 607, 97, 17)},
    {"Diabète sucré", PdfBox(128, 631, 241, 17), PdfBox(544, 631, 97, 17)},
    {"Accident vasculaire cérébral  embolique", PdfBox(128, 655, 241, 17), PdfBox(544, 655, 97, 17)},
    {"Présence d' une pathologie vasculaire", PdfBox(128, 711, 241, 17), PdfBox(544, 711, 97, 17)},
    {"Age entre 65 et 75 ans", PdfBox(128, 735, 241, 17), PdfBox(544, 735, 97, 17)},
    {"Sexe féminin", PdfBox(128, 759, 241, 17), PdfBox(544, 759, 97, 17)},
    {"Score CHADS2 VASc", PdfBox(128, 786, 241, 23), PdfBox(544, 786, 97, 17)},
    {"Risque annuel d' évènements emboliques", PdfBox(128, 810, 361, 23), PdfBox(566, 810, 57, 17)},
};

TRowLayout Printed(const char* caption, const char* value) {
  const testsupport::TPrintedLabel& c = PrintedLabel(caption);
  return {c.Caption, c.PageBox(), PrintedLabel(value).PageBox()};
}

const TRowLayout kPrintedRows[kRows] = {
    Printed("QRLabel27", "QRLabel35"), Printed("QRLabel22", "QRLabel29"), Printed("QRLabel23", "QRLabel30"),
    Printed("QRLabel9", "QRLabel31"),  Printed("QRLabel32", "QRLabel28"), Printed("QRLabel26", "QRLabel18"),
    Printed("QRLabel7", "QRLabel10"),  Printed("QRLabel21", "QRLabel12"), Printed("QRLabel6", "QRLabel8"),
    Printed("QRLabel34", "QRLabel39"),
};

// One answer set: the buttons clicked from all "non", the command line's key,
// and the values worked out by hand.
struct TCase {
  const char* Name;
  std::vector<const char*> Clicks;  // answer buttons, in this order
  const char* Key;                  // for --oui; nullptr: the command line has no such answer set
  TRow Row;                         // the row showing points
  const char* Points;
  const char* Score;
  const char* Risk;
};

const TCase kCases[] = {
    {"HeartFailure", {"FlatRadioButton7"}, "C", rC, "1", "1", "1,3"},
    {"Hypertension", {"FlatRadioButton5"}, "H", rH, "1", "1", "1,3"},
    {"Over75", {"FlatRadioButton1"}, "A2", rA2, "2", "2", "2,2"},
    {"Diabetes", {"FlatRadioButton3"}, "D", rD, "1", "1", "1,3"},
    {"Stroke", {"FlatRadioButton9"}, "S2", rS2, "2", "2", "2,2"},
    {"VascularDisease", {"RadioButton5"}, "V", rV, "1", "1", "1,3"},
    {"From65To75", {"RadioButton1"}, "A", rA, "1", "1", "1,3"},
    {"Female", {"RadioButton3"}, "Sc", rSc, "1", "1", "1,3"},
    // The older group switches the younger one to "non"...
    {"From65To75ThenOver75", {"RadioButton1", "FlatRadioButton1"}, nullptr, rA2, "2", "2", "2,2"},
    // ... and while it is "oui", "oui" for the younger group is undone.
    {"Over75ThenFrom65To75", {"FlatRadioButton1", "RadioButton1"}, nullptr, rA2, "2", "2", "2,2"},
};

void PrintTo(const TCase& c, std::ostream* os) { *os << c.Name; }

QStringList Words(const char* caption) {
  return QString::fromUtf8(caption).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The words whose centre lies in the box, grown by a tolerance.
std::vector<TPdfWord> WordsInBox(const TPdfPages& pages, const QRectF& box, double tolerance) {
  std::vector<TPdfWord> found;
  const QRectF area = box.adjusted(-tolerance, -tolerance, tolerance, tolerance);
  for (const TPdfWord& w : pages.Words)
    if (area.contains(w.Box.center())) found.push_back(w);
  return found;
}

// Every row: its caption's words in its caption box, its value alone in its
// value box and on the caption's line.
void ExpectRows(const TPdfPages& pages, const TRowLayout (&rows)[kRows], const TCase& c, const char* output) {
  SCOPED_TRACE(output);
  ASSERT_EQ(pages.Count, 1);
  for (int row = 0; row < kRows; ++row) {
    const TRowLayout& layout = rows[row];
    SCOPED_TRACE(layout.Caption);
    QRectF caption;
    for (const QString& word : Words(layout.Caption)) {
      const auto found = testsupport::WordsIn(pages, word, layout.CaptionBox.adjusted(-0.5, -0.5, 0.5, 0.5));
      ASSERT_EQ(found.size(), 1u) << "\"" << word.toStdString() << "\" in its caption box";
      caption = caption.isNull() ? found.front().Box : caption.united(found.front().Box);
    }
    const char* expected = row == c.Row ? c.Points : row == rScore ? c.Score : row == rRisk ? c.Risk : "0";
    const auto values = WordsInBox(pages, layout.ValueBox, 0.5);
    ASSERT_EQ(values.size(), 1u) << "one value in the value box";
    EXPECT_EQ(values.front().Text.toStdString(), expected);
    // On the caption's line: less than half a row (6.3 mm on paper, 24 points on the PDF sheet) apart.
    EXPECT_LT(std::abs(values.front().Box.center().y() - caption.center().y()), 3.0);
  }
}

class EachFactor : public TMainWindowFixture, public ::testing::WithParamInterface<TCase> {
 protected:
  void SetUp() override {
    TMainWindowFixture::SetUp();
    dir = testsupport::MakeTestDir();
    // From a fresh start, every answer "non" first.
    ClickAnswer(form->FlatRadioButton6);
    for (const char* name : GetParam().Clicks)
      ClickAnswer(form->findChild<kestravo::widgets::TFlatRadioButton*>(QString::fromLatin1(name)));
  }
  std::string dir;
};

TEST_P(EachFactor, ShowsItsPointsOnItsOwnRowOfEverySheet) {
  const TCase& c = GetParam();
  ASSERT_EQ(form->EDITCHADS->text().toStdString(), c.Score);
  ASSERT_EQ(form->EDITRISQUE->text().toStdString(), c.Risk);

  // "Exporter", through its dialog.
  const std::string exported = dir + "/export.pdf";
  {
    TModalAnswerer answers([&](QWidget& modal) {
      if (!SaveAs(modal, QString::fromStdString(exported))) {
        ADD_FAILURE() << "not the file dialog";
        modal.hide();
      }
    });
    QTest::mouseClick(form->Image9, Qt::LeftButton);
  }
  ExpectRows(testsupport::ReadPdfPages(exported), kPdfRows, c, "export");

  // "Imprimer"'s sheet, printed into a PDF file.
  kestravo::sheets::TQuickReportImage report;
  const std::string printed = dir + "/print.pdf";
  {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(printed));
    report.PrintSheetTo(form->SheetSource(), printer);
  }
  ExpectRows(testsupport::ReadPdfPages(printed), kPrintedRows, c, "print");

  // The command line with the factor's key.
  if (!c.Key) return;
  if (!QFileInfo::exists(Program())) GTEST_SKIP() << "the program is not built";
  const std::string fromCommandLine = dir + "/ligne.pdf";
  const TRun run = RunProgram({"--pdf", QString::fromStdString(fromCommandLine), "--oui", QString::fromLatin1(c.Key)});
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  ExpectRows(testsupport::ReadPdfPages(fromCommandLine), kPdfRows, c, "command line");
}

INSTANTIATE_TEST_SUITE_P(Sheets, EachFactor, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace kestravo::app::apptest
