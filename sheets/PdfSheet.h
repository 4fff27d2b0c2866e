#pragma once
// The PDF result sheet: the page template, the report driver and the save
// dialog that "Exporter" uses. The main window owns one.

#include "sheets/SheetSource.h"

namespace kestravo::app {

class TPdfSheet {
 public:
  TPdfSheet();
  ~TPdfSheet();
  TPdfSheet(const TPdfSheet&) = delete;
  TPdfSheet& operator=(const TPdfSheet&) = delete;

  // Copies the live chart into the export chart in print colours, fills the
  // template, asks for a file name and writes the PDF file.
  void Export(const TSheetSource& source);

  // How many times Export ran.
  int ExportCount() const { return exportCount_; }

 private:
  int exportCount_ = 0;
};

}  // namespace kestravo::app
