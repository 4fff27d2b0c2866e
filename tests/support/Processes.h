#pragma once
// Shell commands run by tests, with their status and output.

#include <string>

namespace kestravo::testsupport {

struct CommandResult {
  int ExitCode = -1;
  std::string Output;  // stdout and stderr together
};
// Runs a shell command line; arguments must be quoted by the caller (QuoteArg).
CommandResult RunCommand(const std::string& commandLine);
std::string QuoteArg(const std::string& arg);

}  // namespace kestravo::testsupport
