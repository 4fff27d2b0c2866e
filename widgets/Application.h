#pragma once
// The application's name as the operating system and the error boxes show it.

namespace kestravo::widgets {

inline constexpr char kApplicationTitle[] = "KESTRAVO 3.2";

}  // namespace kestravo::widgets
