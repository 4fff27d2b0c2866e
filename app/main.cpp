// KESTRAVO: the CHA2DS2-VASc score of a patient with atrial fibrillation.

#include "app/Startup.h"
#include "app/programme.h"
#include "app/widgets/ErrorDisplay.h"

int main(int argc, char** argv) {
  kestravo::app::TApplication application(argc, argv);
  const auto setup = kestravo::app::PrepareApplication();
  kestravo::app::TWindowSet windows;
  windows.Main().show();
  const int result = application.exec();
  (void)result;
  return 0;
}
