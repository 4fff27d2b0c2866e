#pragma once
// Where a rendering has ink, for the Qt-side tests (header only: the support
// library itself does not link Qt).

#include <QImage>
#include <QRect>

namespace kestravo::testsupport {

// The box around the pixels of an area that differ from white by more than a faint edge.
inline QRect InkOnWhite(const QImage& image, const QRect& area) {
  QRect ink;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb c = image.pixel(x, y);
      if ((255 - qRed(c)) + (255 - qGreen(c)) + (255 - qBlue(c)) > 60) ink |= QRect(x, y, 1, 1);
    }
  return ink;
}

}  // namespace kestravo::testsupport
