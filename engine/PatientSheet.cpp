/*
 * Finds the category and yearly risk of a score and turns the results into display text.
 */
#include "engine/PatientSheet.h"

#include "toolkit/CodePage.h"
#include "toolkit/Format.h"

namespace kestravo::engine {

// Rows are found by position, so the row at index i must be the one for score i.
const std::array<TRiskByScore, 10>& AnnualRiskByScore() {
  static const std::array<TRiskByScore, 10> table = {{
      {0, "Risque faible", 0},
      {1, "Risque modéré", 1.3},
      {2, "Risque élevé", 2.2},
      {3, "Risque élevé", 3.2},
      {4, "Risque élevé", 4.0},
      {5, "Risque élevé", 6.7},
      {6, "Risque élevé", 9.8},
      {7, "Risque élevé", 9.6},
      {8, "Risque élevé", 6.7},
      {9, "Risque élevé", 15.2},
  }};
  return table;
}

const TRiskByScore* FindRiskByScore(int32_t score) {
  // The signed score is tested before the cast to size_t: -1 would otherwise become a huge index,
  // and 10 would read past the last row.
  if (score < 0 || score >= static_cast<int32_t>(AnnualRiskByScore().size())) return nullptr;
  return &AnnualRiskByScore()[static_cast<size_t>(score)];
}

std::string RiskCategory(int32_t score) {
  const TRiskByScore* row = FindRiskByScore(score);
  // Converted at each use: tests may switch the code page.
  return row == nullptr ? std::string() : toolkit::Utf8ToAnsi(row->CategoryUtf8);
}

std::string ScoreText(int32_t score) { return toolkit::IntToStr(score); }

std::string RiskText(double risk) { return toolkit::FloatToStr(risk); }

}  // namespace kestravo::engine
