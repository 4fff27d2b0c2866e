#pragma once
// The system clipboard as the program uses it: to carry chart pictures.

#include <QImage>

namespace kestravo::widgets {

class TClipboard {
 public:
  // Replaces the clipboard's content with the bitmap.
  void SetBitmap(const QImage& bitmap);
  bool HasBitmap() const;
  // Raises toolkit::Exception "Format de Presse-papiers non supporté" when the
  // clipboard holds no bitmap.
  QImage Bitmap() const;
  void Clear();
};

// The one clipboard of the application.
TClipboard& Clipboard();

}  // namespace kestravo::widgets
