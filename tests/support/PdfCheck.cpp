/*
 * Checks a PDF from its end inwards: the end marker, the startxref number, the cross-reference
 * table it points to, then the trailer behind that table. Each step starts at the position the one
 * before has proved, and the first mismatch is returned as text. PdfIsValid runs this check on the
 * file's bytes before it starts qpdf; text extraction and page rendering also go through
 * RunCommand.
 */
#include "tests/support/PdfCheck.h"

#include "tests/support/Files.h"
#include "tests/support/Processes.h"

#include <cctype>
#include <regex>
#include <stdexcept>

namespace kestravo::testsupport {

std::string WithoutModDate(const std::string& bytes) {
  // Only a date of exactly 14 digits matches; one with a time zone after them stays in the bytes.
  return std::regex_replace(bytes, std::regex(R"(/ModDate \(D:\d{14}\))"), "");
}

std::string CheckPdfStructure(std::string_view bytes) {
  const std::string_view eof = "%%EOF\r\n";
  if (bytes.size() < eof.size() || bytes.substr(bytes.size() - eof.size()) != eof)
    return "file does not end with %%EOF\\r\\n";
  // The search runs from the back, so the last startxref counts.
  const size_t sx = bytes.rfind("startxref\r\n");
  if (sx == std::string_view::npos) return "no startxref";
  // 11 is the length of "startxref" and its line end.
  size_t p = sx + 11;
  size_t xrefAt = 0;
  if (p >= bytes.size() || !std::isdigit(static_cast<unsigned char>(bytes[p]))) return "no startxref number";
  while (p < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[p])))
    xrefAt = xrefAt * 10 + (bytes[p++] - '0');
  // The size comparison leaves no room for anything between the number's line and the end marker.
  if (bytes.substr(p, 2) != "\r\n" || p + 2 + eof.size() != bytes.size())
    return "startxref number not followed by \\r\\n%%EOF";
  // The range test comes first because substr throws when its start lies beyond the end.
  if (xrefAt >= bytes.size() || bytes.substr(xrefAt, 6) != "xref\r\n") return "startxref does not point at xref";
  size_t q = xrefAt + 6;
  if (bytes.substr(q, 2) != "0 ") return "xref subsection does not start at 0";
  q += 2;
  size_t count = 0;
  while (q < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[q])))
    count = count * 10 + (bytes[q++] - '0');
  if (bytes.substr(q, 2) != "\r\n") return "bad xref subsection header";
  q += 2;
  // The fields add up to 10 + 1 + 5 + 1 + 1 + 2 = 20 bytes, the step of the loop below.
  static const std::regex entry("^(\\d{10}) (\\d{5}) ([nf])\r\n$");
  for (size_t i = 0; i < count; ++i, q += 20) {
    if (q + 20 > bytes.size()) return "xref truncated";
    const std::string line(bytes.substr(q, 20));
    std::smatch m;
    if (!std::regex_match(line, m, entry)) return "entry " + std::to_string(i) + " is not a 20-byte line";
    if (i == 0) {
      if (m[3] != "f" || m[2] != "65535") return "entry 0 is not the free head";
      continue;
    }
    // A free entry's number is no object position, so only entries in use are followed.
    if (m[3] != "n") continue;
    const size_t offset = std::stoull(m[1]);
    if (offset >= bytes.size()) return "offset of object " + std::to_string(i) + " lies beyond the file";
    const std::string expect = std::to_string(i) + " 0 obj";
    // For object 12 the bytes at the offset must read "12 0 obj"; an offset one byte off fails.
    if (bytes.substr(offset, expect.size()) != expect)
      return "offset of object " + std::to_string(i) + " does not start \"" + expect + "\"";
  }
  // q now stands right behind the last entry, so a second subsection is refused here.
  if (bytes.substr(q, 9) != "trailer\r\n") return "no trailer after the xref entries";
  const size_t sizeAt = bytes.find("/Size ", q);
  if (sizeAt == std::string_view::npos || sizeAt > sx) return "trailer has no Size";
  // stoull stops at the first character that is no digit, so the 12 bytes may run past the number.
  if (std::stoull(std::string(bytes.substr(sizeAt + 6, 12))) != count)
    return "trailer Size differs from the entry count";
  return {};
}

::testing::AssertionResult PdfIsValid(const std::string& path) {
  std::string bytes;
  try {
    bytes = ReadFileBytes(path);
  } catch (const std::exception& e) {
    return ::testing::AssertionFailure() << e.what();
  }
  if (std::string problem = CheckPdfStructure(bytes); !problem.empty())
    return ::testing::AssertionFailure() << path << ": " << problem;
  // Without qpdf installed the shell exits with 127, so the check fails rather than passes.
  const CommandResult qpdf = RunCommand("qpdf --check " + QuoteArg(path));
  if (qpdf.ExitCode != 0)
    return ::testing::AssertionFailure() << "qpdf --check " << path << " exited " << qpdf.ExitCode << ":\n"
                                         << qpdf.Output;
  return ::testing::AssertionSuccess();
}

std::string PdfToText(const std::string& path, bool layout) {
  const CommandResult r =
      RunCommand(std::string("pdftotext -q -enc UTF-8 ") + (layout ? "-layout " : "") + QuoteArg(path) + " -");
  return r.Output;
}

RgbImage RenderPdfPage(const std::string& path, int page, int dpi) {
  // With -singlefile pdftoppm adds only ".ppm": page 2 of a.pdf lands in a.pdf.render2.ppm, beside
  // the PDF. Rendering that page again overwrites it.
  const std::string prefix = path + ".render" + std::to_string(page);
  const std::string cmd = "pdftoppm -q -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " +
                          std::to_string(page) + " -singlefile " + QuoteArg(path) + " " + QuoteArg(prefix);
  const CommandResult r = RunCommand(cmd);
  if (r.ExitCode != 0) throw std::runtime_error("pdftoppm failed: " + r.Output);
  return ReadPpm(prefix + ".ppm");
}

}  // namespace kestravo::testsupport
