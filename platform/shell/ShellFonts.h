// The shell's two faces (Tahoma 15, normal and bold) and text measuring with them.
#pragma once

#include "platform/gdi/Gdi.h"

#include <string>

namespace tessaro::shell {

HFONT shellFont(bool bold);
int textWidth(const std::wstring& text, bool bold);
// Height of text broken into lines of at most `width` pixels.
int wrappedHeight(const std::wstring& text, int width, bool bold);

}  // namespace tessaro::shell
