// The set-up script on a machine where packages are missing, run with stand-in
// commands (id, dpkg-query, apt-get, sudo) on a PATH that holds nothing else,
// so that nothing is installed and the real sudo, if any, stays out of reach.

#include "tests/support/Files.h"
#include "tests/support/Processes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

namespace kestravo {
namespace {

namespace fs = std::filesystem;
using testsupport::QuoteArg;

void WriteScript(const fs::path& path, const std::string& body) {
  testsupport::WriteFileBytes(path.string(), "#!/bin/sh\n" + body);
  fs::permissions(path, fs::perms::owner_all);
}

struct SetupCase {
  const char* Name;
  const char* UserId;
  bool HasSudo;
  int ExitCode;
  // What the stand-ins saw, in order; empty when nothing ran.
  const char* Calls;
};

void PrintTo(const SetupCase& c, std::ostream* os) { *os << c.Name; }

class SetupDebianTest : public ::testing::TestWithParam<SetupCase> {};

TEST_P(SetupDebianTest, InstallsOnlyWhereItCan) {
  const SetupCase& c = GetParam();
  const fs::path dir = testsupport::MakeTestDir();
  const fs::path bin = dir / "bin";
  const fs::path calls = dir / "calls.txt";
  fs::create_directories(bin);
  WriteScript(bin / "id", std::string("echo ") + c.UserId + "\n");
  WriteScript(bin / "dpkg-query", "exit 1\n");  // every package missing
  WriteScript(bin / "apt-get", "echo \"apt-get $1\" >> " + QuoteArg(calls.string()) + "\n");
  if (c.HasSudo) WriteScript(bin / "sudo", "echo sudo >> " + QuoteArg(calls.string()) + "\nexec \"$@\"\n");

  const char* source = std::getenv("KESTRAVO_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const testsupport::CommandResult run = testsupport::RunCommand(
      "PATH=" + QuoteArg(bin.string()) + " /bin/bash " + QuoteArg(std::string(source) + "/scripts/setup-debian.sh"));
  EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Output;
  const std::string seen = fs::exists(calls) ? testsupport::ReadFileBytes(calls.string()) : "";
  EXPECT_EQ(seen, c.Calls) << run.Output;
  if (c.ExitCode != 0) {
    // One line, naming what to run as root and every missing package.
    EXPECT_EQ(run.Output.find('\n'), run.Output.size() - 1) << run.Output;
    EXPECT_NE(run.Output.find("as root, run: apt-get update && apt-get install -y --no-install-recommends cmake "),
              std::string::npos)
        << run.Output;
    EXPECT_NE(run.Output.find(" qpdf "), std::string::npos) << run.Output;
  }
}

INSTANTIATE_TEST_SUITE_P(Users, SetupDebianTest,
                         ::testing::Values(SetupCase{"Root", "0", false, 0, "apt-get update\napt-get install\n"},
                                           SetupCase{"UserWithSudo", "1000", true, 0,
                                                     "sudo\napt-get update\nsudo\napt-get install\n"},
                                           SetupCase{"UserWithoutSudo", "1000", false, 1, ""}),
                         [](const ::testing::TestParamInfo<SetupCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace kestravo
