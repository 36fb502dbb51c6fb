// What the desktop shows of a program of the phone: the title and the class icon of its
// main window (the first of its top-level windows still shown), so that the desktop's
// task switcher tells the radio from the check tool.
#pragma once

#include "platform/window/WindowTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessaro::shell {

struct MainWindowLook {
    std::wstring title;
    HICON icon = nullptr;
};
MainWindowLook mainWindowLook();

// The icon's pixels as 0xAARRGGBB with straight alpha (what a desktop icon is), or empty.
struct IconPixels {
    int width = 0, height = 0;
    std::vector<std::uint32_t> argb;
};
IconPixels iconPixels(HICON icon);

}  // namespace tessaro::shell
