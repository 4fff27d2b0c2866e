#include "engine/TextField.h"

#include "toolkit/Format.h"

#include <utility>

namespace kestravo::engine {

TTextField::TTextField(std::string name, std::string text) : name_(std::move(name)), text_(std::move(text)) {}

void TTextField::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  if (OnChange) OnChange(*this);
}

std::string EmptyDateText() {
  const char sep = toolkit::FormatSettings().DateSeparator;
  return std::string("  ") + sep + "  " + sep + "    ";
}

}  // namespace kestravo::engine
