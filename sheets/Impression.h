#pragma once
// The printed result sheet: a one-band print report, never shown, only printed.
// Its value labels are filled from the main window just before printing; its
// chart holder receives a copy of the live chart in print colours while the
// page is generated.

#include "sheets/QuickRep.h"
#include "sheets/SheetSource.h"

#include <QImage>

#include <functional>

class QPrinter;

namespace kestravo::sheets {

class TQuickReportImage : public TQuickRep {
  Q_OBJECT
 public:
  explicit TQuickReportImage(QObject* parent = nullptr);
  ~TQuickReportImage() override;

  // Fills the value labels from source and prints the sheet at once on the
  // default printer (no preview, no printer dialog, no progress window).
  // Without a default printer, and on a printer or spooler failure, raises
  // toolkit::Exception (kNoDefaultPrinterMessage for the first).
  void PrintSheet(const TSheetSource& source);
  // The same, onto a printer set up by the caller (a PDF file).
  void PrintSheetTo(const TSheetSource& source, QPrinter& printer);

  // Step 2 of the print command: the identity as typed, the points, the score
  // and the risk.
  void FillValues(const TSheetSource& source);

  // The need-data handler: carries the live chart, in print colours, into
  // QRChart1; the clipboard receives the back image, the chart gets back its
  // own copy of it.
  void QuickRepNeedData(QObject& sender, bool& MoreData);
  // Called after each step of the chart transfer with its number (1 to 6):
  // where tests let another program change the clipboard between two steps.
  std::function<void(int)> OnTransferStepForTesting;

  // A label of the band by name (QRLabel1 ... QRLabel39); raises when none.
  TQRLabel& Label(const QString& name) const;

  // How many sheets were handed to the printer.
  int PrintCount() const { return printCount_; }

  TQRBand* DetailBand1 = nullptr;
  TQRChart* QRChart1 = nullptr;
  TQRImage* QRImage1 = nullptr;  // the trade-mark sign
  TQRImage* QRImage2 = nullptr;  // the banner

 private:
  // The live chart while a print runs.
  widgets::TScoreChart* liveChart_ = nullptr;
  // The back image as it went to the clipboard: what the chart gets back.
  QImage backImageCopy_;
  int printCount_ = 0;
};

}  // namespace kestravo::sheets
