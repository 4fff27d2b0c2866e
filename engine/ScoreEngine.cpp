/*
 * Turns the eight oui/non pairs into points, a score and a yearly risk, then fills the result
 * fields and the chart. A click on any button leads to FlatRadioButton1Click, which reads all the
 * buttons again, so the result depends on their states and not on the sender. Checking another
 * button during a run nests a complete run before the outer one goes on.
 */
#include "engine/ScoreEngine.h"

namespace kestravo::engine {

TScoreEngine::TScoreEngine()
    : factors_{{
          {"Insuffisance cardiaque congestive", "FlatGroupBox4", FlatRadioButton7, FlatRadioButton8, false,
           &TPatientSheet::PointsC, 1},
          {"Hypertension artérielle", "FlatGroupBox3", FlatRadioButton5, FlatRadioButton6, true,
           &TPatientSheet::PointsH, 1},
          {"Age supérieur à 75 ans", "FlatGroupBox2", FlatRadioButton1, FlatRadioButton2, false,
           &TPatientSheet::PointsA2, 2},
          {"Diabète sucré", "FlatGroupBox1", FlatRadioButton3, FlatRadioButton4, false, &TPatientSheet::PointsD, 1},
          {"Accident vasculaire cérébral  embolique", "FlatGroupBox5", FlatRadioButton9, FlatRadioButton10, false,
           &TPatientSheet::PointsS2, 2},
          {"Présence d' une pathologie vasculaire", "FlatGroupBox8", RadioButton5, RadioButton6, false,
           &TPatientSheet::PointsV, 1},
          {"Age entre 65 et 75 ans ", "FlatGroupBox6", RadioButton1, RadioButton2, false, &TPatientSheet::PointsA, 1},
          {"Sexe féminin", "FlatGroupBox7", RadioButton3, RadioButton4, false, &TPatientSheet::PointsSc, 1},
      }},
      buttons_{&FlatRadioButton1, &FlatRadioButton2,  &FlatRadioButton3, &FlatRadioButton4,
               &FlatRadioButton5, &FlatRadioButton6,  &FlatRadioButton7, &FlatRadioButton8,
               &FlatRadioButton9, &FlatRadioButton10, &RadioButton1,     &RadioButton2,
               &RadioButton3,     &RadioButton4,      &RadioButton5,     &RadioButton6} {
  for (const TAnswerFactor& f : factors_) {
    TAnswerButton::Pair(f.Oui, f.Non);
    // InitChecked runs no callback, so setting the presets starts no recomputation.
    f.Oui.InitChecked(f.PresetOui);
    f.Non.InitChecked(!f.PresetOui);
  }
  // The callbacks capture this and buttons_ holds member addresses, so the engine must stay where
  // it was built.
  for (TAnswerButton* b : buttons_) b->OnClick = [this](TAnswerButton& sender) { FlatRadioButton1Click(&sender); };
}

void TScoreEngine::FlatRadioButton1Click(const void* /*Sender*/) {
  // The older age group first; forcing the younger one to "non" nests a run.
  if (FlatRadioButton1.Checked()) {
    RadioButton1.SetChecked(false);
    // The nested run finds RadioButton2 already checked and returns from this call at once, so
    // nesting stops there. A click on RadioButton1 while FlatRadioButton1 is checked is undone
    // here.
    RadioButton2.SetChecked(true);
    sheet_.PointsA2 = 2;
  }
  // Each button has its own test, with no else: a pair with neither button checked keeps its
  // previous points.
  if (FlatRadioButton2.Checked()) sheet_.PointsA2 = 0;
  if (FlatRadioButton3.Checked()) sheet_.PointsD = 1;
  if (FlatRadioButton4.Checked()) sheet_.PointsD = 0;
  if (FlatRadioButton5.Checked()) sheet_.PointsH = 1;
  if (FlatRadioButton6.Checked()) sheet_.PointsH = 0;
  if (FlatRadioButton7.Checked()) sheet_.PointsC = 1;
  if (FlatRadioButton8.Checked()) sheet_.PointsC = 0;
  if (FlatRadioButton9.Checked()) sheet_.PointsS2 = 2;
  if (FlatRadioButton10.Checked()) sheet_.PointsS2 = 0;
  // The younger group gives way to the older one, which was settled above.
  if (RadioButton1.Checked()) {
    // Acts only if neither button of the older pair is checked; the nested run then sets PointsA2
    // to 0, since its line above has passed.
    FlatRadioButton2.SetChecked(true);
    sheet_.PointsA = 1;
  }
  if (RadioButton2.Checked()) sheet_.PointsA = 0;
  if (RadioButton3.Checked()) sheet_.PointsSc = 1;
  if (RadioButton4.Checked()) sheet_.PointsSc = 0;
  if (RadioButton5.Checked()) sheet_.PointsV = 1;
  if (RadioButton6.Checked()) sheet_.PointsV = 0;
  // From the presets, checking FlatRadioButton7 gives PointsC 1 and PointsH 1: score 2, risk 2.2.
  sheet_.Score = sheet_.PointsA2 + sheet_.PointsD + sheet_.PointsH + sheet_.PointsC + sheet_.PointsS2 + sheet_.PointsA +
                 sheet_.PointsSc + sheet_.PointsV;
  // A score outside the table would keep the previous category and risk.
  if (const TRiskByScore* row = FindRiskByScore(sheet_.Score)) {
    Chart1.SetTitleFirstLine(RiskCategory(sheet_.Score));
    sheet_.RisqueAnnuel = row->RisqueAnnuel;
  }
  EDITCHADS.SetText(ScoreText(sheet_.Score));
  EDITRISQUE.SetText(RiskText(sheet_.RisqueAnnuel));
  // Clear and each Add notify separately, so a listener also sees the series empty and with one
  // bar.
  Chart1.Clear();
  Chart1.Add(sheet_.Score, "SCORE", ScoreBarColor(sheet_.Score));
  Chart1.Add(sheet_.RisqueAnnuel, "RISQUE", RiskBarColor(sheet_.RisqueAnnuel));
}

void TScoreEngine::Image5Click(const void* /*Sender*/) {
  EditNOM.SetText({});
  EditPRENOM.SetText({});
  EditNAISSANCE.SetText(EmptyDateText());
  // Each button not yet checked triggers a run, the last one ending at score 0. If all are checked
  // already, nothing runs. Hypertension goes to "non" too, unlike its preset.
  for (TAnswerButton* non : {&FlatRadioButton2, &FlatRadioButton4, &FlatRadioButton6, &FlatRadioButton8,
                             &FlatRadioButton10, &RadioButton2, &RadioButton4, &RadioButton6})
    non->SetChecked(true);
  Chart1.Clear();
  Chart1.Add(0, "SCORE", clBarGreen);
  Chart1.Add(0, "RISQUE", clBarGreen);
}

// Names must match exactly, case included; an unknown name gives nullptr, which callers have to
// test.
TAnswerButton* TScoreEngine::FindButton(std::string_view name) const {
  for (TAnswerButton* b : buttons_)
    if (b->Name() == name) return b;
  return nullptr;
}

}  // namespace kestravo::engine
