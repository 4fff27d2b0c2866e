// The layout_preview tool with file names and messages outside ASCII: the
// terminal and the file system speak UTF-8, the report and its messages ANSI.

#include "tests/support/Files.h"
#include "tests/support/PdfCheck.h"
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

struct PreviewCase {
  const char* Name;
  const char* PdfName;  // under the test folder
  int ExitCode;
  const char* Message;  // the error line after "layout_preview: ", DIR standing for the folder
};

void PrintTo(const PreviewCase& c, std::ostream* os) { *os << c.Name; }

class LayoutPreviewTool : public ::testing::TestWithParam<PreviewCase> {};

TEST_P(LayoutPreviewTool, SpeaksUtf8) {
  const PreviewCase& c = GetParam();
  const char* build = std::getenv("KESTRAVO_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  const std::string tool = std::string(build) + "/app/layout_preview";
  ASSERT_TRUE(fs::exists(tool)) << tool;
  const std::string dir = testsupport::MakeTestDir();
  const std::string pdf = dir + "/" + c.PdfName;

  // Qt may add notes of its own, so the line is searched for.
  const testsupport::CommandResult run =
      testsupport::RunCommand(QuoteArg(tool) + " --pdf " + QuoteArg(pdf) + " " + QuoteArg(dir + "/preview.png"));
  EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Output;
  if (c.ExitCode == 0) {
    EXPECT_TRUE(testsupport::PdfIsValid(pdf));
    for (const auto& entry : fs::directory_iterator(dir))
      EXPECT_TRUE(entry.path().filename() == "preview.png" || entry.path() == pdf) << entry.path();
  } else {
    std::string message = c.Message;
    message.replace(message.find("DIR"), 3, dir);
    EXPECT_NE(run.Output.find("layout_preview: " + message + "\n"), std::string::npos) << run.Output;
    EXPECT_FALSE(fs::exists(pdf));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, LayoutPreviewTool,
    ::testing::Values(
        // Written under the very name given, not its bytes read as ANSI.
        PreviewCase{"AccentsAndEuro", "fiche é€.pdf", 0, ""},
        // The file stream's French message, converted for the terminal.
        PreviewCase{"MissingFolder", "absent/fiche é.pdf", 1, "Impossible de créer le fichier DIR/absent/fiche é.pdf"},
        // Refused rather than written as "fiche l.pdf".
        PreviewCase{"OutsideTheCodePage", "fiche ł.pdf", 1,
                    "DIR/fiche ł.pdf: the PDF file name has characters outside the ANSI code page"}),
    [](const ::testing::TestParamInfo<PreviewCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace kestravo
