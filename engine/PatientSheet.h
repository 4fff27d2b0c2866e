#pragma once
// The patient sheet: the eight point values, their sum and the annual risk, as
// the result sheets read them; and the table of category and risk by score.

#include <array>
#include <cstdint>
#include <string>

namespace kestravo::engine {

// Fields in this order; all start at zero.
struct TPatientSheet {
  double RisqueAnnuel = 0;  // annual risk of embolic events, in percent
  int32_t PointsA2 = 0;     // "Age supérieur à 75 ans": 0 or 2
  int32_t PointsD = 0;      // "Diabète sucré": 0 or 1
  int32_t PointsH = 0;      // "Hypertension artérielle": 0 or 1
  int32_t PointsC = 0;      // "Insuffisance cardiaque congestive": 0 or 1
  int32_t PointsS2 = 0;     // "Accident vasculaire cérébral  embolique": 0 or 2
  int32_t PointsA = 0;      // "Age entre 65 et 75 ans ": 0 or 1
  int32_t PointsSc = 0;     // "Sexe féminin": 0 or 1
  int32_t PointsV = 0;      // "Présence d' une pathologie vasculaire": 0 or 1
  int32_t Score = 0;        // sum of the eight, 0 to 9
};

struct TRiskByScore {
  int32_t Score;
  const char* CategoryUtf8;  // the chart title's first line, as UTF-8 source text
  double RisqueAnnuel;
};

// One row per score, 0 to 9. The risk is not monotonic in the score (7 gives
// 9.6 after 9.8 for 6; 8 gives 6.7 like 5): these are the published rates.
const std::array<TRiskByScore, 10>& AnnualRiskByScore();

// The row of a score, or nullptr outside 0 to 9.
const TRiskByScore* FindRiskByScore(int32_t score);

// The category of a score in the ANSI code page ("Risque mod\xE9r\xE9"); empty
// outside 0 to 9.
std::string RiskCategory(int32_t score);

// The texts of the result fields, as the result sheets must print them too:
// the score in decimal, the risk in the general format with the user's
// decimal separator ("1,3" or "1.3").
std::string ScoreText(int32_t score);
std::string RiskText(double risk);

}  // namespace kestravo::engine
