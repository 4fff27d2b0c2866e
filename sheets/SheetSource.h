#pragma once
// What the result sheets take from the main window: the identity as the fields
// return it (ANSI bytes), the patient sheet and the live chart.

#include "app/engine/PatientSheet.h"

#include <string>

class QWidget;

namespace kestravo::app {

class TScoreChart;

struct TSheetSource {
  std::string Nom;        // EditNOM
  std::string Prenom;     // EditPRENOM
  std::string Naissance;  // EditNAISSANCE, separators included
  std::string Examen;     // EditEXAMEN, separators included
  const TPatientSheet& Sheet;
  TScoreChart& Chart1;    // the live chart
  TScoreChart& Chart2;    // the export chart
  QWidget& MainWindow;
};

}  // namespace kestravo::app
