#include "widgets/Clipboard.h"

#include "toolkit/CodePage.h"
#include "toolkit/Exception.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace kestravo::widgets {

namespace {

QClipboard& System() { return *QGuiApplication::clipboard(); }

}  // namespace

void TClipboard::SetBitmap(const QImage& bitmap) { System().setImage(bitmap); }

bool TClipboard::HasBitmap() const {
  const QMimeData* data = System().mimeData();
  return data && data->hasImage();
}

QImage TClipboard::Bitmap() const {
  const QImage image = HasBitmap() ? System().image() : QImage();
  if (image.isNull()) throw toolkit::Exception(toolkit::Utf8ToAnsi("Format de Presse-papiers non supporté"));
  return image;
}

void TClipboard::Clear() { System().clear(); }

TClipboard& Clipboard() {
  static TClipboard clipboard;
  return clipboard;
}

}  // namespace kestravo::widgets
