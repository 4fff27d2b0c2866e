#pragma once
// Screen previews of page layouts: rendered into an image (to look at a
// layout without printing it) or shown in a widget that repaints whenever the
// layout asks for it.

#include "toolkit/Component.h"

#include <QImage>
#include <QString>
#include <QWidget>

namespace kestravo::widgets {

// The preview of the control and its children, one layout pixel per image
// pixel times scale, on white.
QImage RenderLayoutPreview(toolkit::TControl& root, double scale = 1.0);

// Renders and writes a PNG file; false when the file cannot be written.
bool SaveLayoutPreview(toolkit::TControl& root, const QString& fileName, double scale = 1.0);

// Shows a layout's preview and takes over the root's repaint handler while it
// lives; the layout must outlive the widget.
class TLayoutPreview : public QWidget {
  Q_OBJECT

 public:
  explicit TLayoutPreview(toolkit::TControl& root, QWidget* parent = nullptr);
  ~TLayoutPreview() override;

  int RepaintRequests() const { return repaintRequests_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  toolkit::TControl& root_;
  int repaintRequests_ = 0;
};

}  // namespace kestravo::widgets
