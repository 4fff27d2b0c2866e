#pragma once
// The results window: the score's letters, factors and points, what the score
// is for and the treatment it suggests. Its content is fixed: it shows none of
// the patient's values.

#include "info/InfoWindow.h"

namespace kestravo::widgets {
class TJstLabel;
}  // namespace kestravo::widgets

namespace kestravo::info {

class TFormuleForm : public TInfoWindow {
  Q_OBJECT
 public:
  explicit TFormuleForm(QWidget* parent = nullptr);

  // The two justified paragraphs: what the score is for, what it leads to.
  widgets::TJstLabel* JstLabel1 = nullptr;
  widgets::TJstLabel* JstLabel2 = nullptr;

 private:
  void BuildScoreTable();
  void BuildRecommendations();
};

}  // namespace kestravo::info
