#pragma once
// What the result sheets take from the main window: the identity exactly as
// the fields show it, the patient sheet and the live chart. The printed sheet
// draws the identity as typed; the PDF sheet converts it to the ANSI code page.

#include "engine/PatientSheet.h"

#include <QString>

class QWidget;

namespace kestravo::widgets {
class TScoreChart;
}  // namespace kestravo::widgets

namespace kestravo::sheets {

struct TSheetSource {
  QString Nom;        // EditNOM
  QString Prenom;     // EditPRENOM
  QString Naissance;  // EditNAISSANCE, separators included
  QString Examen;     // EditEXAMEN, separators included
  const engine::TPatientSheet& Sheet;
  widgets::TScoreChart& Chart1;  // the live chart
  widgets::TScoreChart& Chart2;  // the export chart
  QWidget& MainWindow;
};

}  // namespace kestravo::sheets
