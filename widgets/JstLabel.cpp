/*
 * Breaks a caption into lines greedily and works out a pixel position for every word, then paints
 * from those stored positions. Words measures the text, cutting overlong words through Pieces;
 * JustifyLines fills lines from the result and PlaceLine spaces each one. The label keeps the
 * lines made by Relayout, which has to run after a change of caption, font or size, as painting
 * and VisibleLines only read them.
 */
#include "widgets/JstLabel.h"

#include "widgets/FlatControls.h"

#include <QEvent>
#include <QPainter>
#include <QTextBoundaryFinder>

namespace kestravo::widgets {

namespace {

struct TWord {
  QString Text;
  int Width;
};

// A word wider than the box, cut between letters (never inside one) into
// pieces that fit; each piece holds at least one letter.
std::vector<TWord> Pieces(const QString& word, const QFontMetrics& metrics, int width) {
  std::vector<TWord> pieces;
  QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, word);
  int start = 0;
  int fitting = 0;  // end of the longest piece from start that fits
  for (int end = letters.toNextBoundary(); end != -1; end = letters.toNextBoundary()) {
    const int advance = metrics.horizontalAdvance(word.mid(start, end - start));
    // A cut needs at least one accepted letter, so a letter wider than the box becomes a piece of
    // its own. With 4-pixel letters and a width of 10, "abcde" gives "ab", "cd" and "e".
    if (advance > width && fitting > start) {
      pieces.push_back({word.mid(start, fitting - start), metrics.horizontalAdvance(word.mid(start, fitting - start))});
      start = fitting;
    }
    fitting = end;
  }
  if (start < word.size()) pieces.push_back({word.mid(start), metrics.horizontalAdvance(word.mid(start))});
  return pieces;
}

std::vector<TWord> Words(const QString& text, const QFontMetrics& metrics, int width) {
  std::vector<TWord> words;
  for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const int advance = metrics.horizontalAdvance(word);
    if (advance <= width) {
      words.push_back({word, advance});
      continue;
    }
    // Pieces count as ordinary words from here on, so the last one can share its line with the
    // word that follows.
    for (TWord& piece : Pieces(word, metrics, width)) words.push_back(std::move(piece));
  }
  return words;
}

// Places the words of one line; a broken line of two words or more ends exactly
// at `width`, the leftover pixels going one by one to its first spaces.
TJstLine PlaceLine(const std::vector<TWord>& words, size_t first, size_t last, int space, int width, bool broken,
                   int top) {
  TJstLine line;
  line.Top = top;
  const int gaps = static_cast<int>(last - first);
  // A single word has no gap to widen, and testing for that here also keeps the divisions by gaps
  // below from dividing by zero.
  line.Stretched = broken && gaps > 0;
  int inked = 0;
  for (size_t i = first; i <= last; ++i) inked += words[i].Width;
  // Words of 20, 30 and 25 pixels in a width of 100 leave 25 for 2 gaps: 13, then 12, so they
  // start at 0, 33 and 75 and end at 100.
  const int leftover = width - inked;
  int x = 0;
  for (size_t i = first; i <= last; ++i) {
    line.Words << words[i].Text;
    line.Lefts.push_back(x);
    line.Width = x + words[i].Width;
    const int gap = static_cast<int>(i - first);
    if (line.Stretched)
      x += words[i].Width + leftover / gaps + (gap < leftover % gaps ? 1 : 0);
    else
      x += words[i].Width + space;
  }
  return line;
}

}  // namespace

int LineHeight(const QFontMetrics& metrics) { return metrics.size(Qt::TextSingleLine, QStringLiteral("Wg")).height(); }

std::vector<TJstLine> JustifyLines(const QString& text, const QFontMetrics& metrics, int width) {
  const std::vector<TWord> words = Words(text, metrics, width);
  const int space = metrics.horizontalAdvance(QLatin1Char(' '));
  const int height = LineHeight(metrics);
  std::vector<TJstLine> lines;
  size_t first = 0;
  while (first < words.size()) {
    // The first word is taken without a width test, so each pass uses up a word and the loop ends
    // even in a box of width zero.
    size_t last = first;
    int natural = words[first].Width;
    while (last + 1 < words.size() && natural + space + words[last + 1].Width <= width) {
      ++last;
      natural += space + words[last].Width;
    }
    const bool broken = last + 1 < words.size();
    lines.push_back(PlaceLine(words, first, last, space, width, broken, height * static_cast<int>(lines.size())));
    first = last + 1;
  }
  return lines;
}

TJstLabel::TJstLabel(QWidget* parent, const QString& caption, const QRect& bounds, const QFont& font,
                     const QColor& color)
    : QWidget(parent), caption_(caption) {
  // Font and bounds come first, since Relayout measures with both.
  SetTextLook(*this, bounds, font, color);
  Relayout();
}

void TJstLabel::SetCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  Relayout();
}

std::vector<TJstLine> TJstLabel::VisibleLines() const {
  std::vector<TJstLine> visible;
  for (const TJstLine& line : lines_)
    if (line.Top < height()) visible.push_back(line);
  return visible;
}

void TJstLabel::Relayout() {
  lines_ = JustifyLines(caption_, fontMetrics(), width());
  update();
}

void TJstLabel::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) Relayout();
  QWidget::changeEvent(event);
}

void TJstLabel::resizeEvent(QResizeEvent* event) {
  Relayout();
  QWidget::resizeEvent(event);
}

void TJstLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(font());
  painter.setPen(palette().color(QPalette::WindowText));
  const int ascent = fontMetrics().ascent();
  // The painter clips at the box: a line that starts inside shows its top part.
  for (const TJstLine& line : lines_) {
    // Tops grow from line to line, so nothing after this one can show.
    if (line.Top >= height()) break;
    for (qsizetype i = 0; i < line.Words.size(); ++i)
      painter.drawText(line.Lefts[static_cast<size_t>(i)], line.Top + ascent, line.Words[i]);
  }
}

}  // namespace kestravo::widgets
