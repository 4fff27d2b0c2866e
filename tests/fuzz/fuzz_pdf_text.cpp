// Arbitrary bytes through names, literal strings and text rectangles into a
// one-page file. Every file is checked in-process (file structure and the
// grammar of every content-stream line) and, on a sample of the inputs, by
// "qpdf --check", which must report no warning. KESTRAVO_FUZZ_QPDF_EVERY=1
// runs qpdf on every input (slow, for long runs).

#include "pdf/PdfCanvas.h"
#include "pdf/PdfDoc.h"
#include "pdf/PdfFonts.h"
#include "toolkit/Exception.h"
#include "toolkit/Stream.h"

#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace kestravo;
using namespace kestravo::pdf;

// Built during static initialisation, before libFuzzer passes in the first input, and kept until
// the process exits; nothing refers to it by name, so it is here for what its constructor does.
const TStandardFontsRegistration kFonts;

// The directory has to exist already, since nothing here creates it.
std::string WorkDir() {
  const char* work = std::getenv("KESTRAVO_FUZZ_WORK");
  return work ? work : "/tmp";
}

// The reason is printed before the file is written, so it survives even when the directory cannot
// be written to. The abort is what libFuzzer records as a crash, keeping the input that led to it.
// The file name is fixed, so a later failure replaces the file of an earlier one.
[[noreturn]] void Fail(const std::string& why, std::string_view file) {
  std::fprintf(stderr, "fuzz_pdf_text: %s\n", why.c_str());
  const std::string path = WorkDir() + "/fuzz_pdf_text-failure.pdf";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    std::fprintf(stderr, "fuzz_pdf_text: file kept as %s\n", path.c_str());
  }
  std::abort();
}

// --- structure: the offsets, entry lines, startxref and end of file ---

std::string CheckStructure(std::string_view b) {
  // An empty result means the file passed; otherwise the text names the first fault met. The size
  // is compared first because the subtraction after it would wrap round on a shorter file.
  const std::string_view eof = "%%EOF\r\n";
  if (b.size() < eof.size() || b.substr(b.size() - eof.size()) != eof) return "no %%EOF\\r\\n at the end";
  if (b.substr(0, 11) != "%PDF-1.2 \r\n") return "bad header";
  // The search runs from the end because drawn text or names could hold the same word earlier. The
  // keyword and its line end take 11 bytes, so sx + 11 is the first digit of the offset.
  const size_t sx = b.rfind("startxref\r\n");
  if (sx == std::string_view::npos) return "no startxref";
  // The slice is copied into a string because strtoul needs a terminating zero, which a view does
  // not promise; parsing stops at the first byte that is no digit.
  const size_t xref = std::strtoul(std::string(b.substr(sx + 11, 12)).c_str(), nullptr, 10);
  if (b.substr(xref, 8) != "xref\r\n0 ") return "startxref does not point at xref";
  // Skips the 8 bytes just compared, which leaves p on the entry count.
  size_t p = xref + 8;
  const size_t count = std::strtoul(std::string(b.substr(p, 12)).c_str(), nullptr, 10);
  p = b.find("\r\n", p) + 2;
  for (size_t i = 0; i < count; ++i, p += 20) {
    // Near the end of the file substr returns fewer than 20 bytes, so the length is tested before
    // the line end is looked at.
    const std::string_view line = b.substr(p, 20);
    if (line.size() != 20 || line.substr(18) != "\r\n") return "entry line " + std::to_string(i) + " not 20 bytes";
    if (i == 0) {
      if (line != "0000000000 65535 f\r\n") return "bad free head";
      continue;
    }
    const size_t offset = std::strtoul(std::string(line.substr(0, 10)).c_str(), nullptr, 10);
    // Entry i has to lead to object i, generation 0: if entry 3 begins with 0000000215, then "3 0
    // obj" must stand at byte 215. Entry 0 is the only one accepted as free.
    const std::string head = std::to_string(i) + " 0 obj\r\n";
    if (b.substr(offset, head.size()) != head) return "offset of object " + std::to_string(i) + " is wrong";
  }
  // The loop has moved p past count entries of 20 bytes, so a count that is too small shows up
  // here as a further entry where the trailer should be.
  if (b.substr(p, 9) != "trailer\r\n") return "no trailer after the entries";
  // The count includes the free entry 0, as Size does.
  if (b.find("/Size " + std::to_string(count) + "\r\n", p) == std::string_view::npos) return "Size mismatch";
  return {};
}

// --- content streams: every line is operands, one blank each, an operator ---

bool IsDelimiter(char c) { return std::strchr("()<>[]{}/%", c) != nullptr; }
// NUL is white space in PDF. IsDelimiter says yes to it as well, because strchr also finds the
// terminating zero of its list.
bool IsWhite(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }

// Reads one operand at p; returns false on a malformed one.
bool ReadOperand(std::string_view s, size_t& p, int& operands) {
  // The caller guarantees p < s.size(). On success p is just past the operand, before the blank;
  // on failure it stays where reading stopped, and CheckContent reports that position.
  const char c = s[p];
  if (c == '(') {
    ++p;
    int depth = 1;
    while (p < s.size() && depth > 0) {
      // An escape is skipped as a pair, so an escaped parenthesis leaves the depth alone. Octal
      // escapes are refused, as no digit is in the list.
      if (s[p] == '\\') {
        if (p + 1 >= s.size() || !std::strchr("()\\rntbf", s[p + 1])) return false;
        p += 2;
        continue;
      }
      // Bare parentheses are fine while they balance: (a(b)c) takes the depth through 1, 2, 1 and
      // 0.
      if (s[p] == '(') ++depth;
      if (s[p] == ')') --depth;
      if (s[p] == '\r' || s[p] == '\n') return false;  // escaped by the writer
      ++p;
    }
    if (depth != 0 || (s[p - 1] != ')')) return false;
  } else if (c == '<') {
    ++p;
    while (p < s.size() && std::isxdigit(static_cast<unsigned char>(s[p]))) ++p;
    if (p >= s.size() || s[p] != '>') return false;
    ++p;
  } else if (c == '/') {
    ++p;
    while (p < s.size() && !IsWhite(s[p]) && !IsDelimiter(s[p])) {
      const auto u = static_cast<unsigned char>(s[p]);
      // Bytes outside the printable range may appear in a name only as # and two hex digits.
      if (u < 0x21 || u > 0x7E) return false;
      if (s[p] == '#') {
        // #00 is refused because a PDF name cannot hold a NUL. For /A#20B, p steps over "20" here
        // and the increment below brings it to B.
        if (p + 2 >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[p + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(s[p + 2])) || (s[p + 1] == '0' && s[p + 2] == '0'))
          return false;
        p += 2;
      }
      ++p;
    }
  } else if (c == '[') {
    // Holds unsigned integers only, each followed by a blank, the last one too: "[3 2 ]" and "[]"
    // pass, "[3 2]" does not.
    ++p;
    while (p < s.size() && s[p] != ']') {
      if (!std::isdigit(static_cast<unsigned char>(s[p]))) return false;
      while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p]))) ++p;
      if (p >= s.size() || s[p] != ' ') return false;
      ++p;
    }
    if (p >= s.size()) return false;
    ++p;
  } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
    if (c == '-') ++p;
    // Digits are required on both sides of the point and at most two after it: -12.25 passes,
    // while .5, 5. and 1.234 fail. An exponent fails too: in 1e5 the operand ends at the 1 and
    // CheckContent finds no blank after it.
    const size_t digits = p;
    while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p]))) ++p;
    if (p == digits) return false;
    if (p < s.size() && s[p] == '.') {
      ++p;
      const size_t decimals = p;
      while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p]))) ++p;
      if (p == decimals || p - decimals > 2) return false;
    }
  } else {
    return false;
  }
  ++operands;
  return true;
}

std::string CheckContent(std::string_view s) {
  // Only the number of operands is checked, not their kinds. An array counts as one, so "[3 2 ] 0
  // d" gives d its two. An operator the canvas newly writes must be added here, or every file
  // using it fails.
  static const std::map<std::string, int> kOperands = {
      {"q", 0},  {"Q", 0},  {"cm", 6}, {"w", 1},  {"d", 2},  {"m", 2},  {"l", 2},  {"re", 4}, {"h", 0},
      {"n", 0},  {"S", 0},  {"s", 0},  {"f", 0},  {"b", 0},  {"W", 0},  {"rg", 3}, {"RG", 3}, {"BT", 0},
      {"ET", 0}, {"Td", 2}, {"Tf", 2}, {"Tc", 1}, {"Tw", 1}, {"Tj", 1}, {"Do", 1}};
  size_t p = 0;
  while (p < s.size()) {
    int operands = 0;
    // No operand starts with a letter, so the first letter ends the operand list. A number printed
    // as nan or inf therefore ends up as an unknown operator.
    while (p < s.size() && !std::isalpha(static_cast<unsigned char>(s[p]))) {
      if (!ReadOperand(s, p, operands)) return "bad operand at byte " + std::to_string(p);
      if (p >= s.size() || s[p] != ' ') return "operand not followed by a blank at byte " + std::to_string(p);
      ++p;
    }
    const size_t start = p;
    while (p < s.size() && std::isalpha(static_cast<unsigned char>(s[p]))) ++p;
    const std::string op(s.substr(start, p - start));
    // Content that stops after an operand and its blank gives an empty operator, which is not in
    // the table and so is reported too.
    const auto it = kOperands.find(op);
    if (it == kOperands.end()) return "unknown operator '" + op + "'";
    if (it->second != operands) return "operator " + op + " with " + std::to_string(operands) + " operands";
    if (p >= s.size() || s[p] != '\n') return "line of " + op + " does not end with a line feed";
    ++p;
  }
  return {};
}

// None is kept apart from Faults so that a missing or killed qpdf is not taken for a bad document.
enum class TQpdfVerdict { Clean, Faults, None };

// libFuzzer's timeout alarm interrupts the reads and the wait; both are
// retried, and qpdf's output is read to its end so that it never writes into a
// closed pipe. Only qpdf's exit code is a verdict: a qpdf that could not start
// or died of a signal says nothing about the file.
TQpdfVerdict RunQpdfCheck(const std::string& path, std::string& output) {
  int fds[2];
  // Close-on-exec keeps the original pipe ends out of qpdf; the copies that dup2 makes on its
  // stdout and stderr do not inherit the flag and stay open.
  if (::pipe2(fds, O_CLOEXEC) != 0) return TQpdfVerdict::None;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  // argv wants writable characters, so the arguments live in local strings that outlast the spawn
  // call.
  std::string check = "--check";
  std::string program = "qpdf";
  std::string file = path;
  char* argv[] = {program.data(), check.data(), file.data(), nullptr};
  pid_t pid = -1;
  // The error comes back as the return value, not through errno.
  const int spawned = ::posix_spawnp(&pid, "qpdf", &actions, nullptr, argv, environ);
  // The parent's write end is closed next; while it stayed open, the read loop below would never
  // see the end of the output.
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (spawned != 0) {
    ::close(fds[0]);
    return TQpdfVerdict::None;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n > 0) {
      output.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return TQpdfVerdict::None;
  }
  if (!WIFEXITED(status)) return TQpdfVerdict::None;
  // qpdf exits with a non-zero code for warnings as well as for errors, so both count as faults.
  return WEXITSTATUS(status) == 0 ? TQpdfVerdict::Clean : TQpdfVerdict::Faults;
}

// False only when qpdf itself reports errors or warnings. A check without a
// verdict is tried again, then left, with a note on stderr (once).
bool QpdfIsClean(const std::string& path, std::string& output) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Drops what a failed attempt left behind, so the report belongs to the last attempt alone.
    output.clear();
    switch (RunQpdfCheck(path, output)) {
      case TQpdfVerdict::Clean: return true;
      case TQpdfVerdict::Faults: return false;
      // Leaves only the switch, so the loop goes on to the next attempt.
      case TQpdfVerdict::None: break;
    }
  }
  static bool noted = false;
  if (!noted)
    std::fprintf(stderr, "fuzz_pdf_text: qpdf gave no verdict (missing or killed); some files go unchecked by it\n");
  noted = true;
  return true;
}

// The process id keeps fuzzers running in parallel on one directory from overwriting each other's
// file.
std::string TempPath() { return WorkDir() + "/fuzz_pdf_text." + std::to_string(::getpid()) + ".pdf"; }

float AnyFloat(FuzzedDataProvider& in) {
  // Mostly page coordinates; sometimes any bit pattern (NaN, infinities, huge).
  if (in.ConsumeIntegralInRange<int>(0, 7) == 0) {
    // Once the input is used up, the draw above gives 0 and so do these bits, so the result is
    // 0.0f.
    const uint32_t bits = in.ConsumeIntegral<uint32_t>();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  return in.ConsumeFloatingPointInRange<float>(-1000.0f, 1000.0f);
}

// Names as arbitrary bytes; those PDF cannot write (a NUL) are refused on entry.
std::string AnyName(FuzzedDataProvider& in, size_t maxLength) { return in.ConsumeRandomLengthString(maxLength); }

// Draw picks an index from 0 to 4, so its range has to change along with this list.
const char* const kFontNames[] = {"Arial", "Arial-Bold", "Times-Italic", "FixedWidth-BoldItalic", "Times-Roman"};

void Draw(FuzzedDataProvider& in, TPdfDoc& doc) {
  TPdfCanvas& c = doc.GetCanvas();
  doc.GetInfo().SetTitle(in.ConsumeRandomLengthString(64));
  int images = 0;
  for (int step = 0; step < 24 && in.remaining_bytes() > 0; ++step) {
    // Each step has its own try, so a refused call ends that step only and the next one draws on
    // the same document.
    try {
      // A new case needs a higher upper bound, or it is never chosen; raising it also changes what
      // the bytes of existing corpus inputs select.
      switch (in.ConsumeIntegralInRange<int>(0, 8)) {
        case 0: {
          const bool known = in.ConsumeBool();
          const std::string name =
              known ? kFontNames[in.ConsumeIntegralInRange<size_t>(0, 4)] : in.ConsumeRandomLengthString(16);
          c.SetFont(name, AnyFloat(in));
          break;
        }
        case 1: {
          const TPdfRect r = MakePdfRect(AnyFloat(in), AnyFloat(in), AnyFloat(in), AnyFloat(in));
          const auto alignment = static_cast<TAlignment>(in.ConsumeIntegralInRange<int>(0, 2));
          c.TextRect(r, in.ConsumeRandomLengthString(80), alignment, in.ConsumeBool());
          break;
        }
        case 2:
          // If a call before EndText throws, the text object stays open in the content.
          // CheckContent does not mind, as it judges line by line and does not pair BT with ET.
          c.BeginText();
          c.MoveTextPosition(AnyFloat(in), AnyFloat(in));
          c.ShowText(in.ConsumeRandomLengthString(80));
          c.EndText();
          break;
        case 3: {
          // An image under an arbitrary name, then drawn by that or another name.
          const std::string name = AnyName(in, 16);
          auto image = std::make_unique<TPdfImage>(doc.Xref());
          TPdfDictionary& d = image->Dictionary();
          d.AddElement("Type", std::make_unique<TPdfName>("XObject"));
          d.AddElement("Subtype", std::make_unique<TPdfName>("Image"));
          d.AddElement("Width", std::make_unique<TPdfNumber>(1));
          d.AddElement("Height", std::make_unique<TPdfNumber>(1));
          d.AddElement("ColorSpace", std::make_unique<TPdfName>("DeviceRGB"));
          d.AddElement("BitsPerComponent", std::make_unique<TPdfNumber>(8));
          // One RGB pixel at 8 bits per component is exactly three bytes, matching the entries
          // above.
          image->Data().WriteString(std::string("\x10\x80\xF0", 3));
          // From the fifth on, the image is dropped at the end of the case, but its name may still
          // be drawn. A refused image does not count, because the counter moves only after
          // AddImage returns.
          if (images < 4) {
            doc.AddImage(name, std::move(image));
            ++images;
          }
          const std::string drawn = in.ConsumeBool() ? name : AnyName(in, 16);
          if (in.ConsumeBool())
            c.DrawXObject(AnyFloat(in), AnyFloat(in), AnyFloat(in), AnyFloat(in), drawn);
          else
            c.DrawXObjectEx(AnyFloat(in), AnyFloat(in), AnyFloat(in), AnyFloat(in), AnyFloat(in), AnyFloat(in),
                            AnyFloat(in), AnyFloat(in), drawn);
          break;
        }
        case 4:
          c.SetCharSpace(AnyFloat(in));
          c.SetWordSpace(AnyFloat(in));
          break;
        case 5: {
          // Names and texts as dictionary values and keys.
          const std::string key = "K" + AnyName(in, 12);
          doc.GetInfo().Dictionary()->AddElement(key, std::make_unique<TPdfName>(AnyName(in, 24)));
          doc.GetInfo().SetSubject(in.ConsumeRandomLengthString(40));
          break;
        }
        case 6:
          c.SetRGBFillColor(in.ConsumeIntegral<int32_t>());
          c.SetRGBStrokeColor(in.ConsumeIntegral<int32_t>());
          c.Rectangle(AnyFloat(in), AnyFloat(in), AnyFloat(in), AnyFloat(in));
          c.ClosePathFillStroke();
          break;
        case 7: {
          // A length of zero gives an empty dash array, a case of its own for the writer.
          std::vector<uint8_t> dash = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 4));
          c.SetDash(dash, in.ConsumeIntegral<uint8_t>());
          c.SetLineWidth(AnyFloat(in));
          c.MoveTo(AnyFloat(in), AnyFloat(in));
          c.LineTo(AnyFloat(in), AnyFloat(in));
          c.Stroke();
          break;
        }
        case 8:
          c.GSave();
          c.Concat(AnyFloat(in), AnyFloat(in), AnyFloat(in), AnyFloat(in), AnyFloat(in), AnyFloat(in));
          c.GRestore();
          break;
      }
    } catch (const toolkit::Exception&) {
      // Refused arguments (unknown font or XObject, out-of-range spacing or
      // size, duplicate or unwritable name) leave a document that must still save.
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const long qpdfEvery = [] {
    const char* every = std::getenv("KESTRAVO_FUZZ_QPDF_EVERY");
    // Text that is no number parses as 0 and, like a negative value, falls back to 16, so the
    // modulo below never divides by zero.
    const long n = every ? std::strtol(every, nullptr, 10) : 16;
    return n > 0 ? n : 16;
  }();
  static long runs = 0;

  FuzzedDataProvider in(data, size);
  // Nothing from here on is caught, unlike the steps in Draw: an exception while starting or
  // saving the document ends the process and counts as a finding.
  TPdfDoc doc;
  doc.StartDocument();
  doc.AddPage();
  Draw(in, doc);

  toolkit::TMemoryStream out;
  doc.SaveToStream(out);
  const std::string file = out.ToString();
  if (const std::string why = CheckStructure(file); !why.empty()) Fail(why, file);
  // The content is taken from the document in memory, not cut out of the saved file; Fail still
  // keeps the whole file.
  const auto* contents = doc.GetCanvas().Contents();
  if (const std::string why = CheckContent(contents->Data().Bytes()); !why.empty()) Fail(why, file);

  // The count starts at 0, so the first input of a process goes to qpdf, then with the default the
  // 17th and the 33rd. Replaying one saved input alone therefore runs qpdf on it.
  if (runs++ % qpdfEvery == 0) {
    const std::string path = TempPath();
    out.SaveToFile(path);
    std::string report;
    const bool clean = QpdfIsClean(path, report);
    // Removed before the verdict is acted on, since Fail does not return; it writes its own copy
    // from memory.
    std::remove(path.c_str());
    if (!clean) Fail("qpdf --check: " + report, file);
  }
  return 0;
}
