// KESTRAVO: the CHA2DS2-VASc score of a patient with atrial fibrillation.

#include "app/CommandLine.h"
#include "app/LowMemory.h"
#include "app/Startup.h"
#include "app/programme.h"
#include "widgets/ErrorDisplay.h"

#include <QStringList>

#include <cstdio>
#include <cstdlib>

#ifdef KESTRAVO_SANITIZER_DEFAULTS
#include "sanitizer/SanitizerDefaults.h"
#endif

namespace {

// The command line's export says nothing but its own errors.
void Silent(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

int main(int argc, char** argv) {
  kestravo::app::GuardWrites();
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const kestravo::app::TCommandLine command = kestravo::app::ParseCommandLine(arguments);
  switch (command.Kind) {
    case kestravo::app::TCommandLine::clHelp:
      std::fputs(kestravo::app::CommandLineUsage().toLocal8Bit().constData(), stdout);
      return 0;
    case kestravo::app::TCommandLine::clError:
      std::fprintf(stderr, "%s\n", command.Error.toLocal8Bit().constData());
      return 1;
    case kestravo::app::TCommandLine::clExport: {
      // No window is shown, so no display is needed.
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      // GLib's allocator aborts when memory runs out; Qt's own loop does not.
      setenv("QT_NO_GLIB", "1", 1);
      qInstallMessageHandler(Silent);
      kestravo::app::InstallLowMemoryGuards();
      kestravo::app::CheckAddressSpace();
      kestravo::widgets::TApplication application(argc, argv);
      kestravo::app::LimitCommandLineMemory();
      const auto setup = kestravo::app::PrepareApplication();
      return kestravo::app::RunCommandLineExport(command.Export);
    }
    case kestravo::app::TCommandLine::clWindow: break;
  }
  kestravo::app::InstallLowMemoryGuards();
  kestravo::widgets::TApplication application(argc, argv);
  const auto setup = kestravo::app::PrepareApplication();
  kestravo::app::TWindowSet windows;
  const kestravo::app::TQuitOnSignals quitOnSignals;
  windows.Main().show();
  // The program ends with 0 however its loop ended.
  application.exec();
  return 0;
}
