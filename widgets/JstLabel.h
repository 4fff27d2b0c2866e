#pragma once
// A paragraph justified on both sides: broken into lines at spaces so that each
// line fits the box; every line that had to be broken is stretched to the full
// width by spreading the leftover pixels over its spaces; the last line keeps
// its natural width, left aligned. Lines below the box are cut.

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

namespace kestravo::widgets {

// One line of a justified paragraph, in the box's pixels.
struct TJstLine {
  QStringList Words;
  std::vector<int> Lefts;  // where each word starts
  int Top = 0;
  int Width = 0;           // from the first word's left to the last word's end
  bool Stretched = false;  // broken to fit, spread to the full width
};

// The lines of `text` in a box `width` pixels wide. Words are the runs of
// non-blanks; a word wider than the box is broken between letters, so nothing
// is lost past the right edge. Every line is LineHeight(metrics) high; all lines
// are returned, those below the box included.
std::vector<TJstLine> JustifyLines(const QString& text, const QFontMetrics& metrics, int width);

// The height of "Wg" in the font.
int LineHeight(const QFontMetrics& metrics);

class TJstLabel : public QWidget {
  Q_OBJECT
 public:
  TJstLabel(QWidget* parent, const QString& caption, const QRect& bounds, const QFont& font, const QColor& color);

  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& caption);

  // The lines that show: those that start inside the box.
  std::vector<TJstLine> VisibleLines() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Relayout();

  QString caption_;
  std::vector<TJstLine> lines_;
};

}  // namespace kestravo::widgets
