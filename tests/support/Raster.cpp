/*
 * Loads a binary PPM into memory and measures how dark a box of the image is.
 */
#include "tests/support/Raster.h"

#include "tests/support/Files.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace kestravo::testsupport {

RgbImage ReadPpm(const std::string& path) {
  const std::string bytes = ReadFileBytes(path);
  std::istringstream in(bytes);
  std::string magic;
  int w = 0, h = 0, maxval = 0;
  in >> magic >> w >> h >> maxval;
  // A comment in the header stops the number parsing, leaves maxval at 0 and is refused here.
  if (magic != "P6" || maxval != 255) throw std::runtime_error("not an 8-bit P6 file: " + path);
  // Exactly one whitespace byte ends the header; skipping more could swallow pixels of value 10 or
  // 32.
  in.get();
  RgbImage image;
  image.Width = w;
  image.Height = h;
  image.Pixels.resize(static_cast<size_t>(w) * h * 3);
  in.read(reinterpret_cast<char*>(image.Pixels.data()), static_cast<std::streamsize>(image.Pixels.size()));
  if (!in) throw std::runtime_error("truncated PPM: " + path);
  return image;
}

double DarkFraction(const RgbImage& image, int left, int top, int right, int bottom, int threshold) {
  int dark = 0, total = 0;
  // Right and bottom are exclusive, and the box is clipped to the image; one wholly outside gives
  // 0.0.
  for (int y = std::max(0, top); y < std::min(bottom, image.Height); ++y)
    for (int x = std::max(0, left); x < std::min(right, image.Width); ++x) {
      const uint8_t* p = image.At(x, y);
      ++total;
      // The division drops the remainder: 127, 128, 128 gives 127, which is dark at 128.
      if ((p[0] + p[1] + p[2]) / 3 < threshold) ++dark;
    }
  return total ? static_cast<double>(dark) / total : 0.0;
}

}  // namespace kestravo::testsupport
