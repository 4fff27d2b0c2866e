#pragma once
// Texts cross between the windows (UTF-16) and the engine and sheets (ANSI
// bytes) here, and nowhere else.

#include "toolkit/CodePage.h"
#include "toolkit/Exception.h"

#include <QString>

#include <string>

namespace kestravo::widgets {

inline QString FromAnsi(const std::string& ansi) {
  const std::u16string text = toolkit::AnsiToUtf16(ansi);
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string ToAnsi(const QString& text) {
  return toolkit::Utf16ToAnsi(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())));
}

// What an exception says, as a window or a terminal shows it: its whole
// text where the code page could not hold it.
inline QString MessageText(const toolkit::Exception& e) {
  return e.Utf8Message().empty() ? FromAnsi(e.Message()) : QString::fromStdString(e.Utf8Message());
}

}  // namespace kestravo::widgets
