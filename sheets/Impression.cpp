#include "sheets/Impression.h"

namespace kestravo::app {

TQuickReportImage::TQuickReportImage(QObject* parent) : QObject(parent) {
  setObjectName(QStringLiteral("QuickReportImage"));
}

void TQuickReportImage::PrintSheet(const TSheetSource&) { ++printCount_; }

}  // namespace kestravo::app
