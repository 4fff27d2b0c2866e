#pragma once
// Test helpers for written PDF files: our own structural check, the external
// readers (qpdf, pdftotext, pdftoppm, pdfimages) and small file utilities.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestravo::testsupport {

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, std::string_view bytes);

struct CommandResult {
  int ExitCode = -1;
  std::string Output;  // stdout and stderr together
};
// Runs a shell command line; arguments must be quoted by the caller (QuoteArg).
CommandResult RunCommand(const std::string& commandLine);
std::string QuoteArg(const std::string& arg);

// A fresh empty folder for the current test, under the build folder (or /tmp):
// test-output/<suite>.<test>.<pid>. The folders of the test's earlier runs
// whose process has ended are removed, so that only the last run's output stays.
std::string MakeTestDir();

// A folder under the build folder (or the current one) kept from run to run,
// for files a person looks at: screenshots, renderings. Created if missing.
std::string OutputFolder(const std::string& relative);

// Checks what the readers overlook: every cross-reference offset starts
// "N 0 obj", every entry line is 20 bytes, startxref points at "xref", the
// file ends with "%%EOF\r\n", Size matches the entry count. Empty when fine.
std::string CheckPdfStructure(std::string_view bytes);

// The structural check plus "qpdf --check" with exit code 0 (no warnings).
::testing::AssertionResult PdfIsValid(const std::string& path);

// pdftotext -enc UTF-8 (with -layout when asked) of the whole file.
std::string PdfToText(const std::string& path, bool layout = false);

struct RgbImage {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;  // RGB, rows from the top
  const uint8_t* At(int x, int y) const { return &Pixels[(static_cast<size_t>(y) * Width + x) * 3]; }
};
// Renders one page (1-based) with pdftoppm at the resolution given.
RgbImage RenderPdfPage(const std::string& path, int page = 1, int dpi = 72);
// Reads a binary PPM (P6) file.
RgbImage ReadPpm(const std::string& path);
// Fraction of pixels darker than the threshold (sum of channels / 3) in a box.
double DarkFraction(const RgbImage& image, int left, int top, int right, int bottom, int threshold = 128);

}  // namespace kestravo::testsupport
