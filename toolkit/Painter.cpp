#include "toolkit/Painter.h"

namespace kestravo::toolkit {

TColor ColorToRGB(TColor color) {
  if (color >= 0) return color & 0xFFFFFF;
  switch (color & 0xFF) {
    case 0x05: return clWhite;   // window background
    case 0x08: return clBlack;   // window text
    case 0x0F: return 0xF0F0F0;  // button face
    case 0x10: return 0xA0A0A0;  // button shadow
    case 0x14: return clWhite;   // button highlight
    default: return 0xC0C0C0;
  }
}

}  // namespace kestravo::toolkit
