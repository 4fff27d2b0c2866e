#include "app/Startup.h"

#include "app/programme.h"
#include "app/widgets/Application.h"
#include "app/widgets/Dialogs.h"
#include "app/widgets/Locale.h"
#include "info/Propos.h"
#include "info/formules.h"
#include "pdf/PdfFonts.h"
#include "pdf/PdfImages.h"
#include "sheets/Impression.h"

#include <QApplication>

namespace kestravo::app {

TApplicationSetup::TApplicationSetup()
    : translator_(InstallFrenchTranslations()),
      fonts_(std::make_unique<pdf::TStandardFontsRegistration>()),
      imageCreators_(std::make_unique<pdf::TImageCreatorsRegistration>()) {}

TApplicationSetup::~TApplicationSetup() = default;

std::unique_ptr<TApplicationSetup> PrepareApplication() {
  QApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));
  QApplication::setApplicationVersion(QStringLiteral("3.2"));
  InstallFontSubstitutes();
  ApplyUserLocale(QLocale::system());
  return std::make_unique<TApplicationSetup>();
}

TWindowSet::TWindowSet() {
  programform_ = std::make_unique<Tprogramform>();
  programform = programform_.get();
  SetMainWindow(programform);
  QObject::connect(programform, &Tprogramform::Terminate, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
  formuleForm_ = std::make_unique<TFormuleForm>();
  FormuleForm = formuleForm_.get();
  proposForm_ = std::make_unique<TProposForm>();
  ProposForm = proposForm_.get();
  quickReportImage_ = std::make_unique<TQuickReportImage>();
  QuickReportImage = quickReportImage_.get();
}

TWindowSet::~TWindowSet() {
  QuickReportImage = nullptr;
  quickReportImage_.reset();
  ProposForm = nullptr;
  proposForm_.reset();
  FormuleForm = nullptr;
  formuleForm_.reset();
  SetMainWindow(nullptr);
  programform = nullptr;
  programform_.reset();
}

}  // namespace kestravo::app
