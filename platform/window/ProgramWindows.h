// What the phone asks of a whole program rather than of one window.
#pragma once

#include "platform/window/WindowTypes.h"

namespace tessaro::window {

// Posts WM_CLOSE to each of this program's ordinary top-level windows (not its dialogs,
// message boxes or menu bars), as the phone does when it asks a program to end; each
// window then closes the way its Exit command would. Answers how many were asked.
int closeProgramWindows();

}  // namespace tessaro::window
