// KESTRAVO: the CHA2DS2-VASc score of a patient with atrial fibrillation.

#include "app/Startup.h"
#include "app/programme.h"
#include "app/widgets/ErrorDisplay.h"

int main(int argc, char** argv) {
  kestravo::app::TApplication application(argc, argv);
  const auto setup = kestravo::app::PrepareApplication();
  kestravo::app::TWindowSet windows;
  windows.Main().show();
  // The program ends with 0 however its loop ended.
  application.exec();
  return 0;
}
