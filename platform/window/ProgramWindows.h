// What the phone asks of a whole program rather than of one window.
#pragma once

#include "platform/window/WindowTypes.h"

#include <cstddef>

namespace tessaro::window {

// Posts WM_CLOSE to each of this program's ordinary top-level windows (not its dialogs,
// message boxes or menu bars), as the phone does when it asks a program to end; each
// window then closes the way its Exit command would. Answers how many were asked.
int closeProgramWindows();

// This program's windows (controls and bars included) and running window timers.
struct WindowCounts {
    std::size_t windows = 0;
    std::size_t timers = 0;
};
WindowCounts windowCounts();

}  // namespace tessaro::window
