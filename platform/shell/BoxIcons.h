// The signs message boxes show beside their text, one per MB_ICON kind: images the skin
// generator draws (platform/shell/skin) and the shell's build takes in.
#pragma once

#include "platform/gdi/Gdi.h"

namespace tessaro::shell {

// Draws the sign of the box type's icon kind filling r, blended by its alpha; nothing for a
// type with no icon.
void drawBoxIcon(HDC dc, const RECT& r, UINT type);

}  // namespace tessaro::shell
