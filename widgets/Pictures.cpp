#include "widgets/Pictures.h"

#include "toolkit/Exception.h"

#include <QPainter>
#include <QSvgRenderer>

#include <array>
#include <map>
#include <mutex>
#include <tuple>

// The resources live in a static library: nothing would pull them into the
// program without this reference.
static void InitPictureResources() { Q_INIT_RESOURCE(pictures); }

namespace kestravo::widgets {

namespace {

struct TPictureInfo {
  const char* File;
  int Width;
  int Height;
};

constexpr std::array<TPictureInfo, kPictureCount> kPictures = {{
    {"ecg", 307, 320},
    {"button-new", 48, 48},
    {"button-print", 48, 48},
    {"button-export", 48, 48},
    {"button-results", 48, 48},
    {"button-about", 48, 48},
    {"button-help", 48, 48},
    {"button-quit", 48, 48},
    {"banner", 465, 59},
    {"trademark", 44, 37},
    {"grey-disc", 280, 280},
}};

const TPictureInfo& Info(TPicture picture) { return kPictures.at(static_cast<size_t>(picture)); }

QImage DrawPicture(TPicture picture, const QSize& size, Qt::Alignment alignment);

}  // namespace

QSize PictureSize(TPicture picture) {
  const TPictureInfo& info = Info(picture);
  return QSize(info.Width, info.Height);
}

QString PictureResource(TPicture picture) {
  return QStringLiteral(":/pictures/%1.svg").arg(QLatin1String(Info(picture).File));
}

QImage RenderPicture(TPicture picture) { return RenderPicture(picture, PictureSize(picture)); }

QImage RenderPicture(TPicture picture, const QSize& size, Qt::Alignment alignment) {
  // Each picture is drawn once per size and placing: the windows and the sheets share the copies.
  static std::mutex guard;
  static std::map<std::tuple<TPicture, int, int, int>, QImage> drawn;
  const auto key = std::make_tuple(picture, size.width(), size.height(), static_cast<int>(alignment));
  {
    const std::lock_guard<std::mutex> lock(guard);
    if (const auto found = drawn.find(key); found != drawn.end()) return found->second;
  }
  QImage image = DrawPicture(picture, size, alignment);
  const std::lock_guard<std::mutex> lock(guard);
  return drawn.emplace(key, std::move(image)).first->second;
}

namespace {

QImage DrawPicture(TPicture picture, const QSize& size, Qt::Alignment alignment) {
  static const bool initialised = (InitPictureResources(), true);
  (void)initialised;
  QSvgRenderer renderer(PictureResource(picture));
  if (!renderer.isValid())
    throw toolkit::Exception("RenderPicture --cannot read " + PictureResource(picture).toStdString());
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  // The renderer fills whatever box it is given: the box is the picture's
  // own proportions, fitted into the image.
  const QSizeF own(PictureSize(picture));
  const QSizeF fitted = own.scaled(QSizeF(size), Qt::KeepAspectRatio);
  const qreal x = alignment & Qt::AlignLeft    ? 0
                  : alignment & Qt::AlignRight ? size.width() - fitted.width()
                                               : (size.width() - fitted.width()) / 2;
  const qreal y = alignment & Qt::AlignTop      ? 0
                  : alignment & Qt::AlignBottom ? size.height() - fitted.height()
                                                : (size.height() - fitted.height()) / 2;
  renderer.render(&painter, QRectF(QPointF(x, y), fitted));
  return image;
}

}  // namespace

QPixmap PicturePixmap(TPicture picture) { return QPixmap::fromImage(RenderPicture(picture)); }

QImage OnWhite(const QImage& image) { return OnWhite(image, image.size()); }

QImage OnWhite(const QImage& image, const QSize& size) {
  QImage opaque(size, QImage::Format_RGB32);
  opaque.fill(Qt::white);
  QPainter painter(&opaque);
  painter.drawImage(0, 0, image);
  return opaque;
}

}  // namespace kestravo::widgets
