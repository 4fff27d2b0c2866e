#include "widgets/PictureSources.h"

#include "toolkit/Exception.h"

#include <QPainter>
#include <QSvgRenderer>

// The resources live in a static library: nothing would pull them into the
// program without this reference.
static void InitPictureResources() { Q_INIT_RESOURCE(pictures); }

namespace kestravo::widgets {

namespace {

const TPictureSource& Source(TPicture picture) { return kPictureSources.at(static_cast<size_t>(picture)); }

}  // namespace

QSize PictureSize(TPicture picture) {
  const TPictureSource& source = Source(picture);
  return QSize(source.Width, source.Height);
}

QString PictureResource(TPicture picture) {
  return QStringLiteral(":/pictures/%1.svg").arg(QLatin1String(Source(picture).File));
}

QImage DrawPictureFromSource(TPicture picture, const QSize& size, Qt::Alignment alignment) {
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

}  // namespace kestravo::widgets
