#pragma once
// The main window: the patient's identity, the eight answers, the results, the
// score chart and the row of picture buttons with the program's commands.

#include "app/engine/ScoreEngine.h"
#include "app/widgets/FlatControls.h"
#include "app/widgets/HelpViewer.h"
#include "app/widgets/Magnetic.h"
#include "app/widgets/SaveDialog.h"
#include "app/widgets/ScoreChart.h"
#include "sheets/SheetSource.h"

#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <memory>

class QContextMenuEvent;

namespace kestravo::app {

class TPdfSheet;

class Tprogramform : public QWidget {
  Q_OBJECT

 public:
  explicit Tprogramform(QWidget* parent = nullptr);
  ~Tprogramform() override;

  // Handlers.
  void FormCreate();
  void Image5Click();      // "Nouveau"
  void Image11Click();     // "Imprimer"
  void Image9Click();      // "Exporter"
  void Image2Click();      // "Résultats"
  void Image7Click();      // "A propos"
  void Image8Click();      // "Aide"
  void PopupMenu1Popup();  // "Quitter" and the right click
  void SaveDialogPDFShow();
  // The export's steps with the file chosen by chooseFile (nothing: cancelled)
  // where "Exporter" shows SaveDialogPDF; errors go to the caller.
  void ExportPdf(const std::function<std::optional<QString>()>& chooseFile);

  THelpViewer& HelpViewer() { return help_; }
  // The state behind the widgets: answers, fields, sheet and chart content.
  TScoreEngine& Engine() { return engine_; }
  const TPatientSheet& Sheet() const { return engine_.Sheet(); }
  // What the result sheets read, taken from the fields as they are now.
  TSheetSource SheetSource();
  TPdfSheet& PdfSheet();

  // Identity fields.
  TFlatEdit* EditNOM = nullptr;
  TFlatEdit* EditPRENOM = nullptr;
  TFlatMaskEdit* EditNAISSANCE = nullptr;
  TFlatMaskEdit* EditEXAMEN = nullptr;
  // Result fields.
  TFlatEdit* EDITCHADS = nullptr;
  TFlatEdit* EDITRISQUE = nullptr;

  // The answer pairs, "oui" then "non", in the rows of the screen from top to bottom.
  TFlatGroupBox* FlatGroupBox1 = nullptr;
  TFlatGroupBox* FlatGroupBox2 = nullptr;
  TFlatGroupBox* FlatGroupBox3 = nullptr;
  TFlatGroupBox* FlatGroupBox4 = nullptr;
  TFlatGroupBox* FlatGroupBox5 = nullptr;
  TFlatGroupBox* FlatGroupBox6 = nullptr;
  TFlatGroupBox* FlatGroupBox7 = nullptr;
  TFlatGroupBox* FlatGroupBox8 = nullptr;
  TFlatRadioButton* FlatRadioButton1 = nullptr;
  TFlatRadioButton* FlatRadioButton2 = nullptr;
  TFlatRadioButton* FlatRadioButton3 = nullptr;
  TFlatRadioButton* FlatRadioButton4 = nullptr;
  TFlatRadioButton* FlatRadioButton5 = nullptr;
  TFlatRadioButton* FlatRadioButton6 = nullptr;
  TFlatRadioButton* FlatRadioButton7 = nullptr;
  TFlatRadioButton* FlatRadioButton8 = nullptr;
  TFlatRadioButton* FlatRadioButton9 = nullptr;
  TFlatRadioButton* FlatRadioButton10 = nullptr;
  TFlatRadioButton* RadioButton1 = nullptr;
  TFlatRadioButton* RadioButton2 = nullptr;
  TFlatRadioButton* RadioButton3 = nullptr;
  TFlatRadioButton* RadioButton4 = nullptr;
  TFlatRadioButton* RadioButton5 = nullptr;
  TFlatRadioButton* RadioButton6 = nullptr;

  // The live chart and, outside the visible area, the export chart and the
  // holder of its snapshot.
  TScoreChart* Chart1 = nullptr;
  TScoreChart* Chart2 = nullptr;
  TImage* ImageCopy = nullptr;
  // The file dialog of the export.
  TSaveDialog* SaveDialogPDF = nullptr;

  // Picture buttons.
  TImage* Image5 = nullptr;
  TImage* Image11 = nullptr;
  TImage* Image9 = nullptr;
  TImage* Image2 = nullptr;
  TImage* Image7 = nullptr;
  TImage* Image8 = nullptr;
  TImage* ImageQuit = nullptr;

  TAsUrlLabel* EmailLink = nullptr;
  TGradPan* FooterBand = nullptr;

  // The sixteen answer buttons in the engine's order.
  std::array<TFlatRadioButton*, 16> AnswerButtons() const;

 signals:
  // The user confirmed "Quitter": the application ends its message loop.
  void Terminate();

 protected:
  void showEvent(QShowEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void BuildLabels();
  void BuildFields();
  void BuildAnswers();
  void BuildChart();
  void BuildButtons();
  void BuildFooter();
  void BuildTabOrder();
  void BuildExport();
  static QString ExportFolder();
  void BindEngine();

  void BindField(TTextField& model, TFlatEdit& edit, bool editable);
  void MirrorChart();

  TScoreEngine engine_;
  TMagnetic* magnetic_ = nullptr;
  THelpViewer help_;
  std::unique_ptr<TPdfSheet> pdfSheet_;
};

// The four windows of the program, created in this order at start-up and
// destroyed when the message loop has ended.
class TFormuleForm;
class TProposForm;
class TQuickReportImage;

extern Tprogramform* programform;
extern TFormuleForm* FormuleForm;
extern TProposForm* ProposForm;
extern TQuickReportImage* QuickReportImage;

}  // namespace kestravo::app
