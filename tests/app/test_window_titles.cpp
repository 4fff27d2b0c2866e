// The titles a window manager shows: the program under a real X server, its
// windows read back with xdotool.

#include "tests/support/Processes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kestravo::testsupport::QuoteArg;
using kestravo::testsupport::RunCommand;

// Starts the program, asks to quit and answers "Non", then opens the export
// dialog and cancels it; prints the name of every visible window of the
// program after each step, one "step: name" line each.
constexpr const char kScript[] = R"sh(
prog="$1"
"$prog" & pid=$!
names() {
  for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    echo "$1: $(xdotool getwindowname "$id")"
  done
}
visible() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }
# Polls until at least (or, with "only", exactly) that many windows are shown.
wait_for() {
  for i in $(seq 100); do
    if [ "${2:-}" = only ]; then [ "$(visible)" -eq "$1" ] && return 0
    else [ "$(visible)" -ge "$1" ] && return 0; fi
    sleep 0.1
  done
  return 1
}
wait_for 1 || { echo "no window"; kill "$pid"; exit 1; }
main=$(xdotool search --onlyvisible --pid "$pid" | head -1)
names main
# A right click on the background asks whether to quit.
xdotool mousemove --window "$main" 6 6 click 3
wait_for 2 && names quit
xdotool key n
wait_for 1 only || echo "quit question still shown"
# "Exporter", the third picture button.
xdotool mousemove --window "$main" 544 405 click 1
wait_for 2 && names export
# Without a window manager the new window need not have the keyboard: give it.
dialog=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -vx "$main" | head -1)
[ -n "$dialog" ] && xdotool windowfocus --sync "$dialog"
xdotool key Escape
wait_for 1 only || echo "file dialog still shown"
kill "$pid"
wait "$pid" 2>/dev/null
exit 0
)sh";

// Runs the program on a virtual X display and checks the titles that an outside X client reads
// back. The shell script drives mouse and keyboard and prints one prefixed line for each visible
// window at each step; the test then sorts those lines by prefix and compares them. The build
// directory must come from the environment, and missing X tools lead to a skip.
TEST(WindowTitles, AreExactlyTheProgramsOwnUnderAWindowSystem) {
  const char* build = std::getenv("KESTRAVO_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  const std::string program = std::string(build) + "/app/kestravo";
  if (RunCommand("command -v xvfb-run && command -v xdotool").ExitCode != 0)
    GTEST_SKIP() << "xvfb-run or xdotool is not installed";
  // The word after the bash script becomes $0, so "title-check" fills that place and the program
  // path arrives as $1, which the script reads. Forcing xcb overrides an inherited Qt platform,
  // under which xdotool might find no window.
  const std::string command =
      "cd " + QuoteArg(std::string(build)) +
      " && env -u QT_QPA_PLATFORM QT_QPA_PLATFORM=xcb LANG=fr_FR.UTF-8 ASAN_OPTIONS=detect_leaks=0 "
      "xvfb-run -a -s '-screen 0 1280x1024x24' bash -c " +
      QuoteArg(kScript) + " title-check " + QuoteArg(program) + " 2>/dev/null";
  const auto result = RunCommand(command);
  ASSERT_EQ(result.ExitCode, 0) << result.Output;

  std::vector<std::string> quit, exportDialog;
  std::istringstream lines(result.Output);
  std::string line, main;
  while (std::getline(lines, line)) {
    // rfind at position 0 matches a prefix only. Cutting exactly six or eight characters keeps a
    // title's own leading blank, as in " Créer un document PDF".
    if (line.rfind("main: ", 0) == 0) main = line.substr(6);
    if (line.rfind("quit: ", 0) == 0) quit.push_back(line.substr(6));
    if (line.rfind("export: ", 0) == 0) exportDialog.push_back(line.substr(8));
  }
  // The script exits with 0 even when a window fails to close, so that failure shows only in its
  // output.
  EXPECT_EQ(result.Output.find("still shown"), std::string::npos) << result.Output;
  EXPECT_EQ(main, "KESTRAVO Version 3.2 - © Tous droits réservés") << result.Output;
  // Each step lists all visible windows, the main one included, hence a search and not a
  // comparison of the whole list.
  EXPECT_NE(std::find(quit.begin(), quit.end(), "Confirmation"), quit.end()) << result.Output;
  EXPECT_NE(std::find(exportDialog.begin(), exportDialog.end(), " Créer un document PDF"), exportDialog.end())
      << result.Output;
}

}  // namespace
