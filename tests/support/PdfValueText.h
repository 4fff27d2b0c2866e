#pragma once
// The bytes a PDF value writes, for tests that compare them with their own.

#include "pdf/PdfTypes.h"
#include "toolkit/Stream.h"

#include <string>

namespace kestravo::testsupport {

inline std::string Written(pdf::TPdfObject& value) {
  toolkit::TMemoryStream stream;
  value.WriteTo(stream);
  return stream.ToString();
}

}  // namespace kestravo::testsupport
