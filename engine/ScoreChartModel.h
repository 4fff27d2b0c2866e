#pragma once
// What the score chart shows, without any drawing: the title lines and the
// bar series "Series1". The chart widget draws from it on OnChange.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kestravo::engine {

using TColor = std::int32_t;

// Bar colours (red in the low byte).
inline constexpr TColor clBarGreen = 37120;    // 0, 145, 0
inline constexpr TColor clBarOrange = 623871;  // 255, 132, 9
inline constexpr TColor clBarDarkRed = 168;    // 168, 0, 0

// The bar colours of the recomputation: the score bar is green at 0, orange
// at 1, dark red from 2; the risk bar green at 0, orange above 0 up to 3,
// dark red above 3.
TColor ScoreBarColor(int32_t score);
TColor RiskBarColor(double risk);

struct TScorePoint {
  double Value = 0;
  std::string Label;  // ANSI
  TColor Color = clBarGreen;
  bool operator==(const TScorePoint&) const = default;
};

class TScoreChartModel {
 public:
  TScoreChartModel();
  TScoreChartModel(const TScoreChartModel&) = delete;
  TScoreChartModel& operator=(const TScoreChartModel&) = delete;

  // Title lines, ANSI. The chart starts with one empty line.
  const std::vector<std::string>& TitleLines() const { return title_; }
  void SetTitleFirstLine(std::string line);

  // The one bar series.
  const std::string& SeriesName() const { return seriesName_; }  // "Series1"
  const std::vector<TScorePoint>& Points() const { return points_; }
  void Clear();
  void Add(double value, std::string label, TColor color);

  // Runs after every change of the title or the points.
  std::function<void(TScoreChartModel& sender)> OnChange;

 private:
  void Changed();

  std::vector<std::string> title_;
  std::string seriesName_ = "Series1";
  std::vector<TScorePoint> points_;
};

}  // namespace kestravo::engine
