// Icons are decoded images of ICON resources, drawn with their alpha.
#pragma once

#include "platform/window/WindowTypes.h"

namespace tessaro::window {

// The bitmap behind an icon (premultiplied, for AlphaBlend), or null.
HBITMAP iconBitmap(HICON icon);
// The font static controls and the shell's dialogs write with (Tahoma, 13 pixels).
HFONT dialogFont();

}  // namespace tessaro::window
