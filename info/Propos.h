#pragma once
// The about window: the program's author, the author's credentials cross-fading
// one after the other, the product banner and links to the author's web site
// and e-mail address.

#include "app/widgets/TextFader.h"
#include "info/InfoWindow.h"

#include <memory>

namespace kestravo::app {

class TProposForm : public TInfoWindow {
  Q_OBJECT
 public:
  // The credentials start fading in at once, on `clock` when one is given
  // (tests drive it), else on a timer.
  explicit TProposForm(QWidget* parent = nullptr, std::unique_ptr<TFaderClock> clock = nullptr);

  TTextFader* TextFader1 = nullptr;
  TAsUrlLabel* AsUrlLabel1 = nullptr;  // the web site
  TAsUrlLabel* AsUrlLabel2 = nullptr;  // the e-mail address
};

}  // namespace kestravo::app
