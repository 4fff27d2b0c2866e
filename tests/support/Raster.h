#pragma once
// RGB rasters read back from renderings, and measures of their ink.

#include <cstdint>
#include <string>
#include <vector>

namespace kestravo::testsupport {

struct RgbImage {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;  // RGB, rows from the top
  const uint8_t* At(int x, int y) const { return &Pixels[(static_cast<size_t>(y) * Width + x) * 3]; }
};
// Reads a binary PPM (P6) file.
RgbImage ReadPpm(const std::string& path);
// Fraction of pixels darker than the threshold (sum of channels / 3) in a box.
double DarkFraction(const RgbImage& image, int left, int top, int right, int bottom, int threshold = 128);

}  // namespace kestravo::testsupport
