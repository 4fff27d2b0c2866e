// KESTRAVO: the CHA2DS2-VASc score of a patient with atrial fibrillation.

#include "app/Startup.h"
#include "app/programme.h"
#include "app/widgets/ErrorDisplay.h"

#ifdef KESTRAVO_SANITIZER_DEFAULTS
#include "tests/support/SanitizerDefaults.h"
#endif

int main(int argc, char** argv) {
  kestravo::app::TApplication application(argc, argv);
  const auto setup = kestravo::app::PrepareApplication();
  kestravo::app::TWindowSet windows;
  const kestravo::app::TQuitOnSignals quitOnSignals;
  windows.Main().show();
  // The program ends with 0 however its loop ended.
  application.exec();
  return 0;
}
