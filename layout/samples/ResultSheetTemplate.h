/*
 * Builds a complete page tree in memory from a table of label rows and pictures computed pixel by
 * pixel. BuildResultSheet creates the page, then the panel, then the items through
 * ResultSheet::Item, which puts them on the panel; LabelRows supplies texts and boxes by index
 * range. The components belong to the sheet's owner component and the sheet's pointers only refer
 * to them. The standard fonts must be registered before the call, since it constructs a page.
 */
#pragma once
// A page laid out like the PDF result sheet (one client-aligned layout panel
// with labels, two bars and three pictures), filled with sample values and
// stand-in pictures drawn here. The layout tests, the preview test, the
// benchmark and the preview tool print or paint it.

#include "layout/PRJpegImage.h"
#include "layout/PReport.h"
#include "toolkit/Graphics.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace kestravo::layout::sample {

// The low byte of a TColor is red: 3755341 is red 77, green 77, blue 57, the same olive as the
// banner's background.
inline constexpr TColor kOlive = 3755341;
inline constexpr TColor kGold = 5755391;

struct LabelRow {
  const char* name;
  int32_t left, top, width, height;
  float size;
  bool bold;
  TAlignment alignment;
  const char* caption;  // ANSI bytes
};

// Positions relative to the panel, which sits at (33, 33) on the page.
inline const std::vector<LabelRow>& LabelRows() {
  using toolkit::taCenter;
  using toolkit::taLeftJustify;
  using toolkit::taRightJustify;
  // Row order matters, since BuildResultSheet takes rows by index: 0 to 8 before the chart, 9 to
  // 33 after it, the rest after the second bar. Adding or moving a row shifts those limits. Two
  // captions are split into adjacent literals because a hex escape takes in every hex digit that
  // follows: \xE9 directly before a or b would be read as one longer escape.
  static const std::vector<LabelRow> rows{
      {"PRLabel41", 56, 16, 660, 37, 26, false, taCenter, "Calcul du score CHADS2 VASc"},
      {"PRLabel3", 128, 87, 201, 19, 14, false, taLeftJustify, "Nom"},
      {"PRLabel9", 440, 87, 201, 19, 14, true, taRightJustify, "AURICULAIRE"},
      {"PRLabel4", 128, 111, 201, 19, 14, false, taLeftJustify, "Pr\xE9nom"},
      {"PRLabel11", 440, 111, 201, 19, 14, true, taRightJustify, "Guillaume"},
      {"PRLabel5", 128, 135, 201, 19, 14, false, taLeftJustify, "Date de naissance"},
      {"PRLabel12", 440, 135, 201, 19, 14, true, taRightJustify, "01 02 1940"},
      {"PRLabel6", 128, 159, 201, 19, 14, false, taLeftJustify, "Date de l' examen"},
      {"PRLabel13", 440, 159, 201, 19, 14, true, taRightJustify, "15 12 2026"},
      {"PRLabel40", 128, 532, 241, 23, 16, true, taLeftJustify, "Facteurs de risque majeurs"},
      {"PRLabel7", 592, 532, 49, 23, 16, true, taRightJustify, "Points"},
      {"PRLabel8", 128, 559, 241, 17, 14, false, taLeftJustify, "Insuffisance cardiaque congestive"},
      {"PRLabel59", 544, 559, 97, 17, 16, true, taRightJustify, "0"},
      {"PRLabel30", 128, 583, 241, 17, 12, false, taLeftJustify, "Hypertension art\xE9rielle"},
      {"PRLabel61", 544, 583, 97, 17, 16, true, taRightJustify, "1"},
      {"PRLabel31", 128, 607, 241, 17, 12, false, taLeftJustify, "Age sup\xE9rieur \xE0 75 ans"},
      {"PRLabel69", 544, 607, 97, 17, 16, true, taRightJustify, "0"},
      {"PRLabel33", 128, 631, 241, 17, 12, false, taLeftJustify, "Diab\xE8te sucr\xE9"},
      {"PRLabel72", 544, 631, 97, 17, 16, true, taRightJustify, "0"},
      {"PRLabel34", 128, 655, 241, 17, 12, false, taLeftJustify,
       "Accident vasculaire c\xE9r\xE9"
       "bral  embolique"},
      {"PRLabel65", 544, 655, 97, 17, 16, true, taRightJustify, "0"},
      {"PRLabel10", 128, 684, 241, 23, 16, true, taLeftJustify, "Facteurs de risque mineurs"},
      {"PRLabel15", 592, 684, 49, 23, 16, true, taRightJustify, "Points"},
      {"PRLabel35", 128, 711, 241, 17, 12, false, taLeftJustify, "Pr\xE9sence d' une pathologie vasculaire"},
      {"PRLabel67", 544, 711, 97, 17, 16, true, taRightJustify, "0"},
      {"PRLabel36", 128, 735, 241, 17, 12, false, taLeftJustify, "Age entre 65 et 75 ans"},
      {"PRLabel73", 544, 735, 97, 17, 16, true, taRightJustify, "0"},
      {"PRLabel37", 128, 759, 241, 17, 12, false, taLeftJustify, "Sexe f\xE9minin"},
      {"PRLabel63", 544, 759, 97, 17, 16, true, taRightJustify, "0"},
      {"PRLabel18", 128, 786, 241, 23, 16, true, taLeftJustify, "Score CHADS2 VASc"},
      {"PRLabel28", 544, 786, 97, 17, 16, true, taRightJustify, "1"},
      {"PRLabel19", 128, 810, 361, 23, 16, true, taLeftJustify, "Risque annuel d' \xE9v\xE8nements emboliques"},
      {"PRLabel14", 566, 810, 57, 17, 16, true, taRightJustify, "1,3"},
      {"PRLabel29", 624, 810, 17, 17, 16, true, taRightJustify, "%"},
      {"PRLabel1", 128, 1000, 473, 19, 16, false, taCenter,
       "Conception et r\xE9"
       "alisation : \xE9quipe KESTRAVO"},
      {"PRLabel2", 123, 1020, 481, 19, 16, false, taCenter, "KESTRAVO 3.2 - tous droits r\xE9serv\xE9s"},
  };
  return rows;
}

// A stand-in chart snapshot: white, a title band, two orange bars on an axis.
inline toolkit::TBitmap ChartPicture(int32_t width = 449, int32_t height = 350) {
  toolkit::TBitmap bitmap(width, height, toolkit::TPixelFormat::pf24bit);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      toolkit::TRgb c{255, 255, 255};
      // Only the title follows the width (columns 154 to 293 at 449); the bars and the axis have
      // fixed coordinates, so a smaller bitmap cuts them off.
      if (y >= 12 && y < 30 && x >= width / 2 - 70 && x < width / 2 + 70) c = {0, 0, 0};  // title
      const bool bar1 = x >= 90 && x < 180 && y >= 150 && y < 310;
      const bool bar2 = x >= 260 && x < 350 && y >= 210 && y < 310;
      if (bar1 || bar2) {
        // Darkens downwards in integer steps: row 150 gives shade 255 and green 140, row 309 gives
        // 196 and 107. Both bars have the same colour on the same row.
        const auto shade = static_cast<uint8_t>(255 - (y - 150) * 60 / 160);
        c = {255, static_cast<uint8_t>(shade * 140 / 255), 0};
      }
      if (y == 310 && x >= 60 && x < 390) c = {0, 0, 0};  // axis
      bitmap.SetPixel(x, y, c);
    }
  }
  return bitmap;
}

// A stand-in banner: gold relief bands on olive, 465 x 89.
inline toolkit::TBitmap BannerPicture() {
  toolkit::TBitmap bitmap(465, 89, toolkit::TPixelFormat::pf24bit);
  for (int32_t y = 0; y < 89; ++y) {
    for (int32_t x = 0; x < 465; ++x) {
      toolkit::TRgb c{77, 77, 57};
      // Cells of 53 columns start at column 20, each with 40 columns of letter and 13 of gap.
      // Division rounds towards zero, so columns 0 to 19 also give letter 0; the test x >= 20
      // keeps them out.
      const int32_t letter = (x - 20) / 53;
      const int32_t inLetter = (x - 20) % 53;
      if (x >= 20 && letter < 8 && inLetter < 40 && y >= 14 && y < 75) {
        const bool stroke = inLetter < 9 || inLetter >= 31 || (y >= 40 && y < 49);
        if (stroke) {
          const auto light = static_cast<uint8_t>(std::min(255, 180 + (75 - y)));
          c = {255, light, 87};
        }
      }
      bitmap.SetPixel(x, y, c);
    }
  }
  return bitmap;
}

// A stand-in registered-trade-mark sign: a ring, 44 x 37.
inline toolkit::TBitmap TradeMarkPicture() {
  toolkit::TBitmap bitmap(44, 37, toolkit::TPixelFormat::pf24bit);
  for (int32_t y = 0; y < 37; ++y) {
    for (int32_t x = 0; x < 44; ++x) {
      const double d = std::hypot(x - 21.5, y - 18);
      const bool ring = d > 13 && d < 17;
      const bool letter = (x >= 16 && x < 19 && y >= 10 && y < 27) || (y >= 10 && y < 13 && x >= 16 && x < 26) ||
                          (y >= 17 && y < 20 && x >= 16 && x < 26) || (x >= 24 && x < 27 && y >= 10 && y < 20) ||
                          (x - 16 == y - 9 && x >= 20 && x < 28);
      bitmap.SetPixel(x, y, ring || letter ? toolkit::TRgb{140, 132, 104} : toolkit::TRgb{255, 255, 255});
    }
  }
  return bitmap;
}

// JPEG is lossy, so the pixels read back may differ slightly from those drawn. The finished image
// is moved into the picture, which owns it from then on.
inline toolkit::TPicture JpegOf(const toolkit::TBitmap& bitmap) {
  auto jpeg = std::make_unique<toolkit::TJpegImage>();
  jpeg->SetCompressionQuality(80);
  jpeg->Assign(bitmap);
  jpeg->Compress();
  return toolkit::TPicture(std::move(jpeg));
}

// The whole template, owned by its owner component.
struct ResultSheet {
  // Held by value, so the components end with the sheet; the pointers below must not be deleted.
  toolkit::TComponent owner;
  TPRPage* page = nullptr;
  TPRLayoutPanel* panel = nullptr;
  TPRRect* rect1 = nullptr;
  TPRRect* rect2 = nullptr;
  TPRJpegImage* chart = nullptr;
  TPRJpegImage* banner = nullptr;
  TPRImage* tradeMark = nullptr;

  // The panel must be set before the first call, as its current value becomes the parent.
  template <class T>
  T& Item(const char* name, int32_t left, int32_t top, int32_t width, int32_t height) {
    T& item = toolkit::NewComponent<T>(owner);
    item.SetName(name);
    item.SetParent(panel);
    item.SetBounds(left, top, width, height);
    return item;
  }

  // The name must be that of a label, as in the first field of LabelRow: a component of another
  // type makes the reference cast throw std::bad_cast.
  TPRLabel& Label(const std::string& name) const { return dynamic_cast<TPRLabel&>(*owner.FindComponent(name)); }
};

inline std::unique_ptr<ResultSheet> BuildResultSheet() {
  auto sheet = std::make_unique<ResultSheet>();
  sheet->page = &toolkit::NewComponent<TPRPage>(sheet->owner);
  sheet->page->SetName("PRPage1");
  sheet->page->SetBounds(0, 0, 794, 1129);
  sheet->page->SetMarginBottom(20);
  sheet->panel = &toolkit::NewComponent<TPRLayoutPanel>(sheet->owner);
  sheet->panel->SetName("PRLayoutPanel1");
  sheet->panel->SetParent(sheet->page);
  // No bounds are set: the alignment gives the panel its place on the page, from which the item
  // coordinates count.
  sheet->panel->SetAlign(toolkit::alClient);

  // A bar is fill only, psClear leaving out the outline. The olive bar covers rows 0 to 872 of the
  // panel and the gold one 880 to 1048, with 7 rows between.
  auto bar = [&](const char* name, int32_t top, int32_t height, TColor colour) {
    TPRRect& rect = sheet->Item<TPRRect>(name, 0, top, 50, height);
    rect.SetLineStyle(toolkit::psClear);
    rect.SetFillColor(colour);
    return &rect;
  };
  sheet->rect1 = bar("PRRect1", 0, 873, kOlive);
  const auto& rows = LabelRows();
  auto addLabel = [&](const LabelRow& row) {
    TPRLabel& label = sheet->Item<TPRLabel>(row.name, row.left, row.top, row.width, row.height);
    label.SetFontSize(row.size);
    label.SetFontBold(row.bold);
    label.SetAlignment(row.alignment);
    label.SetCaption(row.caption);
  };
  for (size_t i = 0; i < 9; ++i) addLabel(rows[i]);
  // The box has the picture's own size and fits between the label rows: those before end at 159 +
  // 19 = 178, those after start at 532.
  sheet->chart = &sheet->Item<TPRJpegImage>("PRJpegImage1", 162, 179, 449, 350);
  sheet->chart->SetPicture(JpegOf(ChartPicture()));
  for (size_t i = 9; i < 34; ++i) addLabel(rows[i]);
  sheet->rect2 = bar("PRRect2", 880, 169, kGold);
  sheet->banner = &sheet->Item<TPRJpegImage>("PRJpegImage2", 130, 912, 465, 81);
  // The banner is 465 x 89 in a box only 81 high, the trade mark 44 x 37 in a box of 49 x 41:
  // stretching would squeeze the one and enlarge the other.
  sheet->banner->SetStretch(false);
  sheet->banner->SetPicture(JpegOf(BannerPicture()));
  sheet->tradeMark = &sheet->Item<TPRImage>("PRImage1", 592, 924, 49, 41);
  sheet->tradeMark->SetStretch(false);
  sheet->tradeMark->SetPicture(toolkit::TPicture(std::make_unique<toolkit::TBitmap>(TradeMarkPicture())));
  for (size_t i = 34; i < rows.size(); ++i) addLabel(rows[i]);
  return sheet;
}

}  // namespace kestravo::layout::sample
