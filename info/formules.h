#pragma once
// The results window: the score's letters, factors and points, what the score
// is for and the treatment it suggests. Its content is fixed: it shows none of
// the patient's values.

#include "info/InfoWindow.h"

namespace kestravo::app {

class TJstLabel;

class TFormuleForm : public TInfoWindow {
  Q_OBJECT
 public:
  explicit TFormuleForm(QWidget* parent = nullptr);

  // The two justified paragraphs: what the score is for, what it leads to.
  TJstLabel* JstLabel1 = nullptr;
  TJstLabel* JstLabel2 = nullptr;

 private:
  void BuildScoreTable();
  void BuildRecommendations();
};

}  // namespace kestravo::app
