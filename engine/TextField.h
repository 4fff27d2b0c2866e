#pragma once
// The text of an edit field, held as ANSI code-page bytes. The window mirrors
// it into its widget on OnChange and writes the user's edits back through
// SetText; setting the text it already holds notifies nobody.

#include <functional>
#include <string>

namespace kestravo::engine {

class TTextField {
 public:
  explicit TTextField(std::string name, std::string text = {});
  TTextField(const TTextField&) = delete;
  TTextField& operator=(const TTextField&) = delete;

  const std::string& Name() const { return name_; }
  const std::string& Text() const { return text_; }
  void SetText(std::string text);

  std::function<void(TTextField& sender)> OnChange;

 private:
  std::string name_;
  std::string text_;
};

// The text an empty date field returns: its literals with blanks for the
// digits, "  /  /    " with the application's current date separator.
std::string EmptyDateText();

}  // namespace kestravo::engine
