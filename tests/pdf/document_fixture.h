#pragma once
// Shared by the document tests: the standard fonts registered, a fixed clock
// (15 December 2026, 06:12:27) and helpers that save a document and pick
// numbered objects out of the bytes.

#include "pdf/PdfDoc.h"
#include "pdf/PdfFonts.h"
#include "tests/support/Files.h"
#include "tests/support/PdfCheck.h"
#include "toolkit/DateTime.h"
#include "toolkit/Stream.h"

#include <gtest/gtest.h>

#include <string>

namespace kestravo::pdf::testing {

inline toolkit::TDateTime WorkedExampleTime() { return toolkit::EncodeDateTime(2026, 12, 15, 6, 12, 27); }

class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    toolkit::SetClockForTesting([this] { return now_; });
  }
  void TearDown() override { toolkit::SetClockForTesting({}); }

  void SetNow(toolkit::TDateTime now) { now_ = now; }

  static std::string Saved(TPdfDoc& doc) {
    toolkit::TMemoryStream stream;
    doc.SaveToStream(stream);
    return stream.ToString();
  }

  // Saves into a file of the test's folder through a file stream, as the
  // report driver does, and checks the file.
  std::string SaveChecked(TPdfDoc& doc, const std::string& fileName) {
    if (dir_.empty()) dir_ = testsupport::MakeTestDir();
    const std::string path = dir_ + "/" + fileName;
    {
      toolkit::TFileStream file(path, toolkit::TFileMode::fmCreate);
      doc.SaveToStream(file);
      file.Close();
    }
    EXPECT_TRUE(testsupport::PdfIsValid(path));
    return path;
  }

  // The numbered object "n 0 obj\r\n...\r\nendobj\r\n" of a saved file.
  static std::string ObjectText(const std::string& bytes, int n) {
    // Appended, not "\n" + ...: GCC 12 reports a false overlap inside std::string's operator+.
    std::string head = "\n";
    head += std::to_string(n) + " 0 obj\r\n";
    const size_t start = bytes.find(head);
    if (start == std::string::npos) return "(object " + std::to_string(n) + " missing)";
    const size_t end = bytes.find("endobj\r\n", start);
    return bytes.substr(start + 1, end + 8 - start - 1);
  }

  template <class E, class F>
  static std::string MessageOf(F&& action) {
    try {
      action();
    } catch (const E& e) {
      return e.Message();
    }
    return "(no exception)";
  }

 private:
  TStandardFontsRegistration fonts_;
  toolkit::TDateTime now_ = WorkedExampleTime();
  std::string dir_;
};

}  // namespace kestravo::pdf::testing
