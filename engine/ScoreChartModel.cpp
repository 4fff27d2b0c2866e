/*
 * Holds the chart's title and bars and runs OnChange after an edit, staying silent when the title
 * is unchanged or the series already empty.
 */
#include "engine/ScoreChartModel.h"

#include <utility>

namespace kestravo::engine {

TColor ScoreBarColor(int32_t score) {
  if (score <= 0) return clBarGreen;
  return score == 1 ? clBarOrange : clBarDarkRed;
}

TColor RiskBarColor(double risk) {
  // The two bars can differ in colour: score 2 is dark red, while its risk of 2.2 is orange.
  if (risk <= 0) return clBarGreen;
  return risk <= 3 ? clBarOrange : clBarDarkRed;
}

TScoreChartModel::TScoreChartModel() : title_(1) {}

void TScoreChartModel::SetTitleFirstLine(std::string line) {
  if (title_.empty()) title_.emplace_back();
  if (title_[0] == line) return;
  title_[0] = std::move(line);
  Changed();
}

void TScoreChartModel::Clear() {
  if (points_.empty()) return;
  points_.clear();
  Changed();
}

void TScoreChartModel::Add(double value, std::string label, TColor color) {
  points_.push_back(TScorePoint{value, std::move(label), color});
  Changed();
}

void TScoreChartModel::Changed() {
  if (OnChange) OnChange(*this);
}

}  // namespace kestravo::engine
