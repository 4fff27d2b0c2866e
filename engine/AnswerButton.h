#pragma once
// One "oui" or "non" button of an answer pair, with the radio-button click
// rule: checking a button whose state changes unchecks its partner and runs
// OnClick at once, before SetChecked returns (OnClick may check other buttons,
// which nests further runs). Checking a checked button does nothing.
// Unchecking from code only changes the state: no click, the partner keeps its
// own state (so for a moment a pair may have neither button checked).

#include <functional>
#include <string>

namespace kestravo::engine {

class TAnswerButton {
 public:
  // caption is "oui" or "non".
  TAnswerButton(std::string name, std::string caption);
  TAnswerButton(const TAnswerButton&) = delete;
  TAnswerButton& operator=(const TAnswerButton&) = delete;

  // Makes the two buttons one pair (each other's partner).
  static void Pair(TAnswerButton& oui, TAnswerButton& non);

  const std::string& Name() const { return name_; }
  const std::string& Caption() const { return caption_; }
  TAnswerButton* Partner() const { return partner_; }

  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  // What a click of the user does: SetChecked(true).
  void Click() { SetChecked(true); }

  // Sets the state without the click rule: for building the presets.
  void InitChecked(bool checked) { checked_ = checked; }

  // Runs after this button became checked and its partner unchecked.
  std::function<void(TAnswerButton& sender)> OnClick;
  // Runs after every change of Checked(), for this button and, when the click
  // rule unchecks it, for the partner; both states are already final when the
  // first notification runs, and both run before OnClick.
  std::function<void(TAnswerButton& sender)> OnChange;

 private:
  std::string name_;
  std::string caption_;
  TAnswerButton* partner_ = nullptr;
  bool checked_ = false;
};

}  // namespace kestravo::engine
