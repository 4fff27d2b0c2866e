#pragma once
// The printed result sheet: a one-band print report, never shown, only printed.

#include "sheets/SheetSource.h"

#include <QObject>

namespace kestravo::app {

class TQuickReportImage : public QObject {
  Q_OBJECT
 public:
  explicit TQuickReportImage(QObject* parent = nullptr);

  // Fills the value labels from source and prints the sheet at once on the
  // default printer (no preview, no printer dialog).
  void PrintSheet(const TSheetSource& source);

  // How many times PrintSheet ran.
  int PrintCount() const { return printCount_; }

 private:
  int printCount_ = 0;
};

}  // namespace kestravo::app
