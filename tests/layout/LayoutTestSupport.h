#pragma once
// Shared pieces of the layout tests: the registries every layout needs, page
// content split into lines, pictures to print, and a child process for the
// cases that change mounts or users.

#include "layout/PRJpegImage.h"
#include "layout/PReport.h"
#include "pdf/PdfFonts.h"
#include "pdf/PdfImages.h"
#include "pdf/PdfJpegImage.h"
#include "tests/support/ChildProcess.h"
#include "toolkit/Graphics.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace kestravo::layout::layouttest {

// Fonts and image creators for the whole test program.
class RegistryEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    fonts_ = std::make_unique<pdf::TStandardFontsRegistration>();
    images_ = std::make_unique<pdf::TImageCreatorsRegistration>();
  }
  void TearDown() override {
    images_.reset();
    fonts_.reset();
  }

 private:
  std::unique_ptr<pdf::TStandardFontsRegistration> fonts_;
  std::unique_ptr<pdf::TImageCreatorsRegistration> images_;
};

inline ::testing::Environment* const kRegistries = ::testing::AddGlobalTestEnvironment(new RegistryEnvironment);

inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The content stream of the page the document's canvas writes.
inline std::string PageContent(const pdf::TPdfDoc& doc) { return doc.GetCanvas().Contents()->Data().ToString(); }

// A 24-bit bitmap with a vertical colour ramp, so that scaling shows.
inline toolkit::TBitmap RampBitmap(int32_t width, int32_t height) {
  toolkit::TBitmap bitmap(width, height, toolkit::TPixelFormat::pf24bit);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      bitmap.SetPixel(x, y,
                      toolkit::TRgb{static_cast<uint8_t>(255 * y / std::max(1, height - 1)), 64,
                                    static_cast<uint8_t>(255 - 255 * x / std::max(1, width - 1))});
    }
  }
  return bitmap;
}

inline toolkit::TPicture BitmapPicture(int32_t width, int32_t height) {
  return toolkit::TPicture(std::make_unique<toolkit::TBitmap>(RampBitmap(width, height)));
}

inline toolkit::TPicture JpegPicture(int32_t width, int32_t height, int quality = 80) {
  auto jpeg = std::make_unique<toolkit::TJpegImage>();
  jpeg->SetCompressionQuality(quality);
  jpeg->Assign(RampBitmap(width, height));
  jpeg->Compress();
  return toolkit::TPicture(std::move(jpeg));
}

using testsupport::RunInChild;

}  // namespace kestravo::layout::layouttest
