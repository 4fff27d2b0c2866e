/*
 * Paints a toolkit control tree through a Qt painter, either into an image at a chosen scale or
 * onto a widget at full size. Both ways go through PaintLayout, which scales the painter rather
 * than the controls, so the tree keeps its own coordinates.
 */
#include "widgets/LayoutPreview.h"

#include "toolkit/Painter.h"
#include "widgets/QtPainter.h"

#include <QPainter>

#include <cmath>

namespace kestravo::widgets {

namespace {
void PaintLayout(toolkit::TControl& root, QPainter& qpainter, double scale) {
  qpainter.scale(scale, scale);
  TQtPainter painter(qpainter);
  toolkit::PaintControlTree(root, painter);
}
}  // namespace

QImage RenderLayoutPreview(toolkit::TControl& root, double scale) {
  // At least one pixel, as a zero-sized QImage is null and cannot be painted on. A width of 101 at
  // scale 0.5 gives 51.
  const int width = std::max(1, static_cast<int>(std::lround(root.Width() * scale)));
  const int height = std::max(1, static_cast<int>(std::lround(root.Height() * scale)));
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter qpainter(&image);
  PaintLayout(root, qpainter, scale);
  qpainter.end();
  return image;
}

bool SaveLayoutPreview(toolkit::TControl& root, const QString& fileName, double scale) {
  return RenderLayoutPreview(root, scale).save(fileName, "PNG");
}

TLayoutPreview::TLayoutPreview(toolkit::TControl& root, QWidget* parent) : QWidget(parent), root_(root) {
  root_.SetOnInvalidate([this](toolkit::TControl&) {
    ++repaintRequests_;
    update();
  });
  resize(sizeHint());
}

// The handler captures this widget, so it must not stay on the root afterwards.
TLayoutPreview::~TLayoutPreview() { root_.SetOnInvalidate({}); }

QSize TLayoutPreview::sizeHint() const { return QSize(root_.Width(), root_.Height()); }

void TLayoutPreview::paintEvent(QPaintEvent*) {
  QPainter qpainter(this);
  qpainter.fillRect(rect(), Qt::white);
  PaintLayout(root_, qpainter, 1.0);
}

}  // namespace kestravo::widgets
