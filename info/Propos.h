#pragma once
// The about window: the program's author, the author's credentials cross-fading
// one after the other, the product banner and links to the author's web site
// and e-mail address.

#include "info/InfoWindow.h"
#include "widgets/TextFader.h"

#include <memory>

namespace kestravo::info {

class TProposForm : public TInfoWindow {
  Q_OBJECT
 public:
  // The credentials start fading in at once, on `clock` when one is given
  // (tests drive it), else on a timer.
  explicit TProposForm(QWidget* parent = nullptr, std::unique_ptr<widgets::TFaderClock> clock = nullptr);

  widgets::TTextFader* TextFader1 = nullptr;
  widgets::TAsUrlLabel* AsUrlLabel1 = nullptr;  // the web site
  widgets::TAsUrlLabel* AsUrlLabel2 = nullptr;  // the e-mail address
};

}  // namespace kestravo::info
