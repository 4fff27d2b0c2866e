/*
 * Quotes arguments for the shell and runs command lines through popen, collecting their output.
 */
#include "tests/support/Processes.h"

#include <sys/wait.h>
#include <cstdio>

namespace kestravo::testsupport {

std::string QuoteArg(const std::string& arg) {
  std::string quoted = "'";
  for (char c : arg) {
    // Single quotes allow no escape inside, so the quoting closes, adds \' and reopens: it's
    // becomes 'it'\''s'.
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

CommandResult RunCommand(const std::string& commandLine) {
  CommandResult result;
  FILE* pipe = ::popen((commandLine + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.Output.append(buffer, n);
  const int status = ::pclose(pipe);
  // A shell ended by a signal has no exit code and gives -1.
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace kestravo::testsupport
