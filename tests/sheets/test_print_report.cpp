// The print-report engine on its own: how the need-data answers make pages,
// the page and job settings handed to the printer, and a printer that cannot
// start.

#include "sheets/QuickRep.h"

#include "sheets/Impression.h"

#include "tests/sheets/PrintPageTestSupport.h"
#include "tests/support/Files.h"
#include "toolkit/CodePage.h"
#include "toolkit/Exception.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPrinter>

namespace kestravo::sheets {
namespace {

using namespace testsupport;

// A report with one labelled band that prints `records` bands (one a page).
struct TRecordsReport {
  // The handler keeps this and a reference to the label inside the report, so the object must stay
  // where it was built; a copied one would still count its calls in the original.
  explicit TRecordsReport(int records, bool printIfEmpty) {
    report.PrintIfEmpty = printIfEmpty;
    report.ReportTitle = QStringLiteral(" Aperçu avant impression");
    // At 20, 20 in the band, hence 30, 30 on paper once the 10 mm margins are added, which is
    // where the page test looks for it.
    auto& label = report.DetailBand().Add(
        std::make_unique<kestravo::sheets::TQRLabel>(QStringLiteral("Record"), QRectF(20, 20, 60, 6)));
    report.OnNeedData = [this, records, &label](QObject&, bool& moreData) {
      flags.push_back(moreData);
      // Compared before calls goes up: with 3 records the answers are true, true, true, false, and
      // with 0 the first is already false. The caption changes even on the refusing call.
      moreData = calls < records;
      label.SetCaption(QStringLiteral("Fiche%1").arg(++calls));
    };
  }
  kestravo::sheets::TQuickRep report;
  std::vector<bool> flags;
  int calls = 0;
};

// Only sets the printer up; the file is opened when painting starts, so a bad path shows up in
// PrintTo and not here.
std::unique_ptr<QPrinter> PdfPrinter(const std::string& path) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(QString::fromStdString(path));
  return printer;
}

TEST(PrintReport, NeedDataAnswersMakeThePages) {
  struct TCase {
    const char* Name;
    int Records;
    bool PrintIfEmpty;
    bool Generated;
    int Pages;
  };
  const TCase cases[] = {
      {"one record", 1, true, true, 1},
      {"three records", 3, true, true, 3},
      {"no record, print if empty", 0, true, true, 1},
      {"no record, nothing then", 0, false, false, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRecordsReport r(c.Records, c.PrintIfEmpty);
    const std::string path = MakeTestDir() + "/records.pdf";
    auto printer = PdfPrinter(path);
    EXPECT_EQ(r.report.PrintTo(*printer), c.Generated);
    // The flag is true before the first call and false before each later one.
    ASSERT_FALSE(r.flags.empty());
    EXPECT_TRUE(r.flags.front());
    for (size_t i = 1; i < r.flags.size(); ++i) EXPECT_FALSE(r.flags[i]);
    // One call for each record and a last one answered with false: 3 records give 4 calls, none
    // gives 1.
    EXPECT_EQ(static_cast<int>(r.flags.size()), c.Records + 1);
    if (!c.Generated) continue;
    const TPdfPages pages = ReadPdfPages(path);
    EXPECT_EQ(pages.Count, c.Pages);
    // Each record's band shows the caption set before it was printed.
    if (c.Records > 0) {
      // By now the handler's last call has renamed the label to Fiche2 or later; finding Fiche1
      // shows that the band was drawn before the next question was asked.
      EXPECT_FALSE(WordsIn(pages, QStringLiteral("Fiche1"), QRectF(30, 30, 60, 6)).empty());
    }
  }
}

TEST(PrintReport, PageAndJobSettingsReachThePrinter) {
  kestravo::sheets::TQuickRep report;
  report.ReportTitle = QStringLiteral(" Aperçu avant impression");
  QPrinter printer(QPrinter::HighResolution);
  printer.setCopyCount(3);
  printer.setDuplex(QPrinter::DuplexLongSide);
  report.ConfigurePrinter(printer);
  EXPECT_EQ(printer.docName(), QStringLiteral(" Aperçu avant impression"));
  EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
  EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
  EXPECT_EQ(printer.pageLayout().margins(QPageLayout::Millimeter), QMarginsF(10, 10, 10, 10));
  // With full page on, Qt puts the painter's origin at the paper's corner, so the drawing code has
  // to add the 10 mm itself.
  EXPECT_TRUE(printer.fullPage());
  EXPECT_EQ(printer.copyCount(), 1);
  EXPECT_EQ(printer.duplex(), QPrinter::DuplexNone);
  EXPECT_EQ(printer.printRange(), QPrinter::AllPages);
}

// The report the window prints with, not a stand-in: its own title, paper,
// margins and job settings, whatever the printer held before.
TEST(PrintReport, TheProgramsReportHandsItsOwnSettingsToThePrinter) {
  kestravo::sheets::TQuickReportImage report;
  EXPECT_EQ(report.ReportTitle.toStdString(), " Aperçu avant impression");
  EXPECT_EQ(report.Page.Paper, QPageSize::A4);
  EXPECT_EQ(report.Page.Orientation, QPageLayout::Portrait);  // the job's orientation comes from it
  EXPECT_EQ(report.Page.MarginsMm, QMarginsF(10, 10, 10, 10));
  EXPECT_EQ(report.Page.Columns, 1);
  EXPECT_EQ(report.Page.ColumnSpaceMm, 0.0);
  EXPECT_EQ(report.PrinterSettings.Copies, 1);
  EXPECT_EQ(report.PrinterSettings.Duplex, QPrinter::DuplexNone);
  EXPECT_EQ(report.PrinterSettings.PaperSource, QPrinter::Auto);
  EXPECT_TRUE(report.PrintIfEmpty);
  EXPECT_FALSE(report.ShowProgress);
  EXPECT_EQ(report.DefaultFontName, QStringLiteral("Arial"));
  EXPECT_EQ(report.DefaultFontSize, 10.0);
  EXPECT_EQ(report.DetailBand().Name(), QStringLiteral("DetailBand1"));
  // The width is 210 less two margins of 10. The height is more than the 277 mm between the
  // margins: the band ends at 296.3 mm, past the bottom margin but within the 297 mm paper.
  EXPECT_EQ(report.DetailBand().Size(), QSizeF(190.0, 286.3));
  EXPECT_EQ(report.DetailBand().Color, toolkit::clWhite);
  EXPECT_FALSE(report.DetailBand().Frame);

  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  // The settings from here on start away from what the report asks for, so one that
  // ConfigurePrinter leaves alone fails its check.
  printer.setDocName(QStringLiteral("autre"));
  printer.setPageOrientation(QPageLayout::Landscape);
  printer.setPageSize(QPageSize(QPageSize::Letter));
  printer.setCopyCount(2);
  printer.setDuplex(QPrinter::DuplexShortSide);
  printer.setPaperSource(QPrinter::Manual);
  printer.setPrintRange(QPrinter::PageRange);
  report.ConfigurePrinter(printer);
  // The job handed to the spooler, without a spooler.
  const kestravo::sheets::TPrintJob job = report.PrintJob(QStringLiteral("Cabinet"), QStringLiteral("/tmp/page.pdf"));
  // The queue and file are the two arguments; the rest has to come from the report, as PrintJob is
  // not given the printer.
  EXPECT_EQ(job.Queue, QStringLiteral("Cabinet"));
  EXPECT_EQ(job.FileName, QStringLiteral("/tmp/page.pdf"));
  EXPECT_EQ(job.Title.toStdString(), " Aperçu avant impression");
  EXPECT_EQ(job.Media, QStringLiteral("A4"));
  EXPECT_FALSE(job.Landscape);
  EXPECT_EQ(job.Copies, 1);
  EXPECT_EQ(job.Duplex, QPrinter::DuplexNone);
  EXPECT_EQ(printer.docName().toStdString(), " Aperçu avant impression");
  EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
  EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
  // The whole paper, margins included. A left-over Letter sheet would be 215.9 mm wide and a
  // left-over landscape would swap the sides, both far beyond the 0.1 tolerance.
  const QRectF paper = printer.pageLayout().fullRect(QPageLayout::Millimeter);
  EXPECT_NEAR(paper.width(), 210.0, 0.1);
  EXPECT_NEAR(paper.height(), 297.0, 0.1);
  EXPECT_EQ(printer.pageLayout().margins(QPageLayout::Millimeter), QMarginsF(10, 10, 10, 10));
  EXPECT_EQ(printer.copyCount(), 1);
  EXPECT_EQ(printer.duplex(), QPrinter::DuplexNone);
  EXPECT_EQ(printer.paperSource(), QPrinter::Auto);
  EXPECT_EQ(printer.printRange(), QPrinter::AllPages);
}

// The missing folder keeps the PDF file from being opened. One record makes sure that there is a
// page to print, so the failure comes from the printer and not from an empty report.
TEST(PrintReport, APrinterThatCannotStartRaisesAFrenchMessage) {
  TRecordsReport r(1, true);
  const std::string path = MakeTestDir() + "/no such folder/page.pdf";
  auto printer = PdfPrinter(path);
  try {
    r.report.PrintTo(*printer);
    // Reached only when PrintTo returns normally; without it a missing exception would let the
    // test pass.
    ADD_FAILURE() << "no exception";
  } catch (const toolkit::Exception& e) {
    // The message is held in the ANSI code page, so the UTF-8 literal with its accents is
    // converted before comparing.
    EXPECT_EQ(e.Message(), toolkit::Utf8ToAnsi("Impression impossible : la page ne peut pas être préparée."));
  }
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path)));
}

}  // namespace
}  // namespace kestravo::sheets
