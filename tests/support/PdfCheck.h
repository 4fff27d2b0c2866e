#pragma once
// Written PDF files checked by our own structural check and by the external
// readers (qpdf, pdftotext, pdftoppm).

#include "tests/support/Raster.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace kestravo::testsupport {

// Checks what the readers overlook: every cross-reference offset starts
// "N 0 obj", every entry line is 20 bytes, startxref points at "xref", the
// file ends with "%%EOF\r\n", Size matches the entry count. Empty when fine.
std::string CheckPdfStructure(std::string_view bytes);

// The bytes without their modification date, which differs between two
// writings of the same sheet.
std::string WithoutModDate(const std::string& bytes);

// The structural check plus "qpdf --check" with exit code 0 (no warnings).
::testing::AssertionResult PdfIsValid(const std::string& path);

// pdftotext -enc UTF-8 (with -layout when asked) of the whole file.
std::string PdfToText(const std::string& path, bool layout = false);

// Renders one page (1-based) with pdftoppm at the resolution given.
RgbImage RenderPdfPage(const std::string& path, int page = 1, int dpi = 72);

}  // namespace kestravo::testsupport
