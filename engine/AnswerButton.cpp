/*
 * Keeps the checked states of paired buttons and runs their callbacks once both states are final,
 * the partner's OnChange first.
 */
#include "engine/AnswerButton.h"

#include <utility>

namespace kestravo::engine {

TAnswerButton::TAnswerButton(std::string name, std::string caption)
    : name_(std::move(name)), caption_(std::move(caption)) {}

void TAnswerButton::Pair(TAnswerButton& oui, TAnswerButton& non) {
  oui.partner_ = &non;
  non.partner_ = &oui;
}

void TAnswerButton::SetChecked(bool checked) {
  if (checked_ == checked) return;
  checked_ = checked;
  if (!checked) {
    if (OnChange) OnChange(*this);
    return;
  }
  TAnswerButton* partner = partner_;
  // Read before the partner is cleared: a partner that was already unchecked gets no OnChange.
  const bool partnerChanged = partner != nullptr && partner->checked_;
  if (partnerChanged) partner->checked_ = false;
  if (partnerChanged && partner->OnChange) partner->OnChange(*partner);
  if (OnChange) OnChange(*this);
  if (OnClick) OnClick(*this);
}

}  // namespace kestravo::engine
