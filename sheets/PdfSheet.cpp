#include "sheets/PdfSheet.h"

namespace kestravo::app {

TPdfSheet::TPdfSheet() = default;
TPdfSheet::~TPdfSheet() = default;

void TPdfSheet::Export(const TSheetSource&) { ++exportCount_; }

}  // namespace kestravo::app
