// The program's start as a user meets it, each case a process of its own, the
// cases interleaved round after round so that they share the machine's state:
//   kestravo --help             the program's own start and end
//   kestravo --pdf ...          one sheet from the command line
//   window, first paint         the program's start-up until the main window
//                               has painted (and flushed) for the first time
//   window, mapped              ... until the main window is first exposed
//   minimal Qt window, paint    a plain Qt window of the same size, the same
//   minimal Qt window, mapped   two moments (bench/startup/minimal_window.cpp)
// Times are wall-clock from the spawn to the process's end; the window cases
// end the process at their moment without tearing anything down.
//   bench_startup [ROUNDS]      (default 40; under Xvfb or a display for the
//                               mapped cases to mean a mapping)

#include "app/Startup.h"
#include "app/programme.h"
#include "bench/startup/EndAtMoment.h"
#include "widgets/ErrorDisplay.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr char kWindowChild[] = "--window-child";

// What main() does for the window, up to the moment.
int RunWindowChild(int argc, char** argv, bool atPaint) {
  kestravo::widgets::TApplication application(argc, argv);
  const auto setup = kestravo::app::PrepareApplication();
  kestravo::app::TWindowSet windows;
  TEndAtMoment end(windows.Main(), atPaint);
  application.installEventFilter(&end);
  windows.Main().show();
  return application.exec();
}

struct TCase {
  const char* Name;
  std::vector<std::string> Arguments;  // the program first
  std::vector<double> Milliseconds;
};

double RunOnce(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (failed || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "failed: %s\n", arguments[0].c_str());
    std::exit(1);
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  const double at = q * static_cast<double>(values.size() - 1);
  const size_t below = static_cast<size_t>(at);
  const size_t above = std::min(below + 1, values.size() - 1);
  return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], kWindowChild) == 0)
    return RunWindowChild(argc, argv, std::strcmp(argv[2], "mapped") != 0);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
  if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::puts("no display: the window cases run offscreen, where mapping is immediate");
  }
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("bench_startup." + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string sheet = (folder / "fiche.pdf").string();
  const std::string self = fs::canonical("/proc/self/exe").string();
  std::vector<TCase> cases = {
      {"kestravo --help", {KESTRAVO_PROGRAM, "--help"}, {}},
      {"kestravo --pdf (one sheet)", {KESTRAVO_PROGRAM, "--pdf", sheet, "--nom", "Dupont", "--oui", "C,A2,Sc"}, {}},
      {"window, first paint", {self, kWindowChild, "paint"}, {}},
      {"window, mapped", {self, kWindowChild, "mapped"}, {}},
      {"minimal Qt window, first paint", {KESTRAVO_MINIMAL_WINDOW, "paint"}, {}},
      {"minimal Qt window, mapped", {KESTRAVO_MINIMAL_WINDOW, "mapped"}, {}},
  };
  // One round of each first, not counted: the files into the page cache.
  for (TCase& c : cases) RunOnce(c.Arguments);
  for (int round = 0; round < rounds; ++round)
    for (TCase& c : cases) {
      c.Milliseconds.push_back(RunOnce(c.Arguments));
      fs::remove(sheet);
    }
  fs::remove_all(folder);

  std::printf("%d rounds, wall-clock milliseconds from spawn to end\n", rounds);
  std::printf("%-32s %8s %8s %8s\n", "case", "median", "p10", "p90");
  for (const TCase& c : cases)
    std::printf("%-32s %8.1f %8.1f %8.1f\n", c.Name, Quantile(c.Milliseconds, 0.5), Quantile(c.Milliseconds, 0.1),
                Quantile(c.Milliseconds, 0.9));
  const auto median = [&cases](size_t i) { return Quantile(cases[i].Milliseconds, 0.5); };
  std::printf("one sheet / --help:                     %.2f (goal <= 1.5)\n", median(1) / median(0));
  std::printf("window first paint / minimal first paint: %.2f (goal <= 1.5)\n", median(2) / median(4));
  std::printf("window mapped / minimal mapped:           %.2f\n", median(3) / median(5));
  return 0;
}
