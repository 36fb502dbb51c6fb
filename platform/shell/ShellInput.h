// What the pen is pressing on the shell's own pieces (drawn highlighted).
#pragma once

#include "platform/window/WindowTypes.h"

namespace tessaro::shell {

struct PressState {
    int softKey = -1;    // 0 left, 1 right
    bool done = false;   // the "ok" button of the top bar
    int boxButton = 0;   // answer id of the message box button under the pen
};
PressState pressState();

// The display thread sleeps until something changed.
void wakeDisplay();

// The window the last pen gesture went to (for the console's wait on its handling).
HWND lastInputWindow();

}  // namespace tessaro::shell
