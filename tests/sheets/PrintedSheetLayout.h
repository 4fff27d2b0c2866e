/*
 * One table of label rectangles and a few constant boxes serve two kinds of checks: tests look for
 * words inside a label's box, and ExpectInkAsDesigned paints the boxes into a mask and holds a
 * rendered page against it. Coordinates are kept relative to the band and shifted by 10 mm on both
 * axes on the way to the page, by PageBox for labels and by PageBoxOf for the plain arrays.
 */
#pragma once
// The printed sheet's labels as the design gives them, written out here and
// never read from the report: millimetres from the band's top-left corner,
// the band's corner being 10 mm from the paper's; and a check of a picture of
// the page against them.

#include "tests/sheets/PrintPageTestSupport.h"

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <string_view>
#include <vector>

namespace kestravo::testsupport {

enum class TSheetAlign { Left, Right, Centre };

struct TPrintedLabel {
  const char* Name;
  // The table fills these by position, so their order must stay. QRLabel2 at 116.4, 23.0 becomes
  // 126.4, 33.0 through PageBox, its size unchanged.
  double Left, Top, Width, Height;
  TSheetAlign Align;
  const char* Caption;  // UTF-8; nullptr for a value label
  QRectF BandBox() const { return {Left, Top, Width, Height}; }
  QRectF PageBox() const { return BandBox().translated(10.0, 10.0); }
};

inline const std::vector<TPrintedLabel>& PrintedSheetLabels() {
  using A = TSheetAlign;
  // Built on the first call and kept, so references handed out stay valid. Names must be unique,
  // as PrintedLabel returns the first match. A new row with a null caption also needs an entry in
  // the fresh-start test's value map, whose at() throws for an unknown name.
  static const std::vector<TPrintedLabel> labels = {
      {"QRLabel1", 14.8, 4.2, 173.8, 9.8, A::Centre, "Calcul du score CHADS2 VASc"},
      {"QRLabel14", 33.9, 23.0, 53.2, 5.0, A::Left, "Nom"},
      {"QRLabel2", 116.4, 23.0, 53.2, 5.3, A::Right, nullptr},
      {"QRLabel15", 33.9, 29.4, 53.2, 5.0, A::Left, "Prénom"},
      {"QRLabel3", 116.4, 29.4, 53.2, 5.3, A::Right, nullptr},
      {"QRLabel16", 33.9, 35.7, 53.2, 5.0, A::Left, "Date de naissance"},
      {"QRLabel4", 116.4, 35.7, 53.2, 5.3, A::Right, nullptr},
      {"QRLabel17", 33.9, 42.1, 53.2, 5.0, A::Left, "Date de l' examen"},
      {"QRLabel5", 116.4, 42.1, 53.2, 5.3, A::Right, nullptr},
      {"QRLabel19", 33.9, 139.4, 59.5, 5.3, A::Left, "Facteurs de risque majeurs"},
      {"QRLabel33", 146.1, 139.4, 23.5, 5.3, A::Right, "Points"},
      {"QRLabel35", 154.5, 145.8, 15.1, 5.3, A::Right, nullptr},
      {"QRLabel27", 33.9, 147.9, 68.0, 5.0, A::Left, "Insuffisance cardiaque congestive"},
      {"QRLabel29", 154.5, 152.1, 15.1, 5.3, A::Right, nullptr},
      {"QRLabel22", 33.9, 154.3, 53.2, 5.0, A::Left, "Hypertension artérielle"},
      {"QRLabel30", 154.5, 158.5, 15.1, 5.3, A::Right, nullptr},
      {"QRLabel23", 33.9, 160.6, 48.9, 5.0, A::Left, "Age supérieur à 75 ans"},
      {"QRLabel31", 154.5, 164.8, 15.1, 5.3, A::Right, nullptr},
      {"QRLabel9", 33.9, 167.0, 53.2, 5.0, A::Left, "Diabète sucré"},
      {"QRLabel28", 154.5, 171.2, 15.1, 5.3, A::Right, nullptr},
      {"QRLabel32", 33.9, 173.3, 76.5, 5.0, A::Left, "Accident vasculaire cérébral embolique"},
      {"QRLabel25", 33.9, 182.3, 65.9, 5.3, A::Left, "Facteurs de risque mineurs"},
      {"QRLabel36", 146.1, 182.3, 23.5, 5.3, A::Right, "Points"},
      {"QRLabel26", 33.9, 188.9, 76.5, 5.3, A::Left, "Présence d' une pathologie vasculaire"},
      {"QRLabel18", 148.2, 188.9, 21.4, 5.3, A::Right, nullptr},
      {"QRLabel7", 33.9, 195.3, 44.7, 5.3, A::Left, "Age entre 65 et 75 ans"},
      {"QRLabel10", 148.2, 195.3, 21.4, 5.3, A::Right, nullptr},
      {"QRLabel21", 33.9, 201.6, 27.8, 5.3, A::Left, "Sexe féminin"},
      {"QRLabel12", 148.2, 201.6, 21.4, 5.3, A::Right, nullptr},
      {"QRLabel6", 33.9, 211.4, 44.7, 5.3, A::Left, "Score CHADS2 VASc"},
      {"QRLabel8", 154.5, 211.4, 15.1, 5.3, A::Right, nullptr},
      {"QRLabel34", 33.9, 217.8, 87.0, 5.3, A::Left, "Risque annuel d' évènements emboliques"},
      {"QRLabel39", 148.2, 217.8, 15.1, 5.3, A::Right, nullptr},
      {"QRLabel37", 163.0, 217.8, 6.6, 5.3, A::Right, "%"},
  };
  return labels;
}

// An unknown name gives a label with an empty name, a zero-sized box and a null caption instead of
// a failure, so a caller must look at the result before using its box.
inline const TPrintedLabel& PrintedLabel(std::string_view name) {
  for (const TPrintedLabel& label : PrintedSheetLabels())
    if (name == label.Name) return label;
  static const TPrintedLabel none{"", 0, 0, 0, 0, TSheetAlign::Left, nullptr};
  return none;
}

// The strips, the chart holder and the pictures (millimetres from the band's corner).
inline constexpr double kOliveStrip[] = {0.3, 0.0, 13.2, 231.0};
inline constexpr double kGoldStrip[] = {0.3, 232.8, 13.2, 44.7};
inline constexpr double kChartHolder[] = {42.3, 47.4, 118.8, 92.6};
// Reaches down to 264.8 mm and so overlaps the credit line, which starts at 264.3; the mask below
// is a union, so overlaps do no harm.
inline constexpr double kBanner[] = {40.2, 241.3, 123.0, 23.5};
inline constexpr double kTradeMark[] = {156.1, 244.5, 28.3, 9.8};

// Taking the array by reference keeps its length in the type: an array of other than four numbers
// does not compile.
inline QRectF PageBoxOf(const double (&box)[4]) {
  return QRectF(box[0], box[1], box[2], box[3]).translated(10.0, 10.0);
}

// The two credit lines, whose texts are the program's own choice.
inline constexpr double kCreditLine[] = {14.8, 264.3, 173.8, 5.0};
inline constexpr double kVersionLine[] = {14.8, 269.9, 173.8, 5.0};

// A picture of the whole A4 page: ink in every label's box as designed and
// nowhere outside the boxes of the design (a label drawn elsewhere shows).
inline void ExpectInkAsDesigned(const QImage& page, const std::string& what) {
  SCOPED_TRACE(what);
  ASSERT_FALSE(page.isNull());
  const double px = page.width() / 210.0;
  QImage allowed(page.size(), QImage::Format_Grayscale8);
  // A QImage made from a size holds uninitialised pixels; 0 marks them as forbidden before allow()
  // paints the permitted areas white.
  allowed.fill(0);
  {
    QPainter painter(&allowed);
    const auto allow = [&](const QRectF& mm) {
      const QRectF grown = mm.adjusted(-0.4, -0.4, 0.4, 0.4);
      painter.fillRect(QRectF(grown.left() * px, grown.top() * px, grown.width() * px, grown.height() * px), Qt::white);
    };
    for (const TPrintedLabel& label : PrintedSheetLabels()) allow(label.PageBox());
    for (const auto* box :
         {&kOliveStrip, &kGoldStrip, &kChartHolder, &kBanner, &kTradeMark, &kCreditLine, &kVersionLine})
      allow(PageBoxOf(*box));
  }
  // Ink is demanded of the labels alone; strips, pictures and credit lines may have it but are not
  // required to.
  for (const TPrintedLabel& label : PrintedSheetLabels())
    EXPECT_GT(DarkFractionMm(page, label.PageBox(), 160), 0.01) << label.Name << ": no ink in its box";
  long outside = 0;
  QPoint first(-1, -1);
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QRgb c = page.pixel(x, y);
      // The darkest channel decides, so coloured ink counts too: gold 255, 209, 87 has a minimum
      // of 87 and is ink, though its grey value of about 205 would pass for paper.
      if (std::min({qRed(c), qGreen(c), qBlue(c)}) >= 160 || qGray(allowed.pixel(x, y)) != 0) continue;
      if (outside++ == 0) first = QPoint(x, y);
    }
  // One expectation after the scan reports once, not pixel by pixel. The position is measured from
  // the paper's corner; take off 10 mm to find it in the table.
  EXPECT_EQ(outside, 0) << "ink outside the design's boxes, first at " << first.x() / px << ", " << first.y() / px
                        << " mm";
}

}  // namespace kestravo::testsupport
