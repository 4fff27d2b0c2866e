#include "tests/support/PdfCheck.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace kestravo::testsupport {

namespace fs = std::filesystem;

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string QuoteArg(const std::string& arg) {
  std::string quoted = "'";
  for (char c : arg) {
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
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
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string OutputFolder(const std::string& relative) {
  const char* build = std::getenv("KESTRAVO_BUILD_DIR");
  const fs::path dir = (build ? fs::path(build) : fs::current_path()) / relative;
  fs::create_directories(dir);
  return dir.string();
}

std::string MakeTestDir() {
  const char* build = std::getenv("KESTRAVO_BUILD_DIR");
  fs::path base = build ? fs::path(build) / "test-output" : fs::temp_directory_path() / "kestravo-test-output";
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "test";
  for (char& c : name)
    if (c == '/' || c == ' ') c = '_';
  // One folder per test and process, so that runs at the same time keep apart;
  // the folders of this test's earlier runs, whose process has ended, go: what
  // stays is the last run's output, and nothing piles up from run to run.
  const std::string prefix = name + ".";
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(base, ignored)) {
    const std::string other = entry.path().filename().string();
    if (other.size() <= prefix.size() || other.compare(0, prefix.size(), prefix) != 0 ||
        other.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
      continue;
    const long pid = std::strtol(other.c_str() + prefix.size(), nullptr, 10);
    if (pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), ignored);
  }
  fs::path dir = base / (prefix + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string();
}

std::string CheckPdfStructure(std::string_view bytes) {
  const std::string_view eof = "%%EOF\r\n";
  if (bytes.size() < eof.size() || bytes.substr(bytes.size() - eof.size()) != eof)
    return "file does not end with %%EOF\\r\\n";
  const size_t sx = bytes.rfind("startxref\r\n");
  if (sx == std::string_view::npos) return "no startxref";
  size_t p = sx + 11;
  size_t xrefAt = 0;
  if (p >= bytes.size() || !std::isdigit(static_cast<unsigned char>(bytes[p]))) return "no startxref number";
  while (p < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[p]))) xrefAt = xrefAt * 10 + (bytes[p++] - '0');
  if (bytes.substr(p, 2) != "\r\n" || p + 2 + eof.size() != bytes.size()) return "startxref number not followed by \\r\\n%%EOF";
  if (xrefAt >= bytes.size() || bytes.substr(xrefAt, 6) != "xref\r\n") return "startxref does not point at xref";
  size_t q = xrefAt + 6;
  if (bytes.substr(q, 2) != "0 ") return "xref subsection does not start at 0";
  q += 2;
  size_t count = 0;
  while (q < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[q]))) count = count * 10 + (bytes[q++] - '0');
  if (bytes.substr(q, 2) != "\r\n") return "bad xref subsection header";
  q += 2;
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
    if (m[3] != "n") continue;
    const size_t offset = std::stoull(m[1]);
    if (offset >= bytes.size()) return "offset of object " + std::to_string(i) + " lies beyond the file";
    const std::string expect = std::to_string(i) + " 0 obj";
    if (bytes.substr(offset, expect.size()) != expect)
      return "offset of object " + std::to_string(i) + " does not start \"" + expect + "\"";
  }
  if (bytes.substr(q, 9) != "trailer\r\n") return "no trailer after the xref entries";
  const size_t sizeAt = bytes.find("/Size ", q);
  if (sizeAt == std::string_view::npos || sizeAt > sx) return "trailer has no Size";
  if (std::stoull(std::string(bytes.substr(sizeAt + 6, 12))) != count) return "trailer Size differs from the entry count";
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
  const CommandResult qpdf = RunCommand("qpdf --check " + QuoteArg(path));
  if (qpdf.ExitCode != 0)
    return ::testing::AssertionFailure() << "qpdf --check " << path << " exited " << qpdf.ExitCode << ":\n" << qpdf.Output;
  return ::testing::AssertionSuccess();
}

std::string PdfToText(const std::string& path, bool layout) {
  const CommandResult r = RunCommand(std::string("pdftotext -q -enc UTF-8 ") + (layout ? "-layout " : "") +
                                     QuoteArg(path) + " -");
  return r.Output;
}

RgbImage ReadPpm(const std::string& path) {
  const std::string bytes = ReadFileBytes(path);
  std::istringstream in(bytes);
  std::string magic;
  int w = 0, h = 0, maxval = 0;
  in >> magic >> w >> h >> maxval;
  if (magic != "P6" || maxval != 255) throw std::runtime_error("not an 8-bit P6 file: " + path);
  in.get();
  RgbImage image;
  image.Width = w;
  image.Height = h;
  image.Pixels.resize(static_cast<size_t>(w) * h * 3);
  in.read(reinterpret_cast<char*>(image.Pixels.data()), static_cast<std::streamsize>(image.Pixels.size()));
  if (!in) throw std::runtime_error("truncated PPM: " + path);
  return image;
}

RgbImage RenderPdfPage(const std::string& path, int page, int dpi) {
  const std::string prefix = path + ".render" + std::to_string(page);
  const std::string cmd = "pdftoppm -q -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " +
                          std::to_string(page) + " -singlefile " + QuoteArg(path) + " " + QuoteArg(prefix);
  const CommandResult r = RunCommand(cmd);
  if (r.ExitCode != 0) throw std::runtime_error("pdftoppm failed: " + r.Output);
  return ReadPpm(prefix + ".ppm");
}

double DarkFraction(const RgbImage& image, int left, int top, int right, int bottom, int threshold) {
  int dark = 0, total = 0;
  for (int y = std::max(0, top); y < std::min(bottom, image.Height); ++y)
    for (int x = std::max(0, left); x < std::min(right, image.Width); ++x) {
      const uint8_t* p = image.At(x, y);
      ++total;
      if ((p[0] + p[1] + p[2]) / 3 < threshold) ++dark;
    }
  return total ? static_cast<double>(dark) / total : 0.0;
}

}  // namespace kestravo::testsupport
