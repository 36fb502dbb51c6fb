// Brings a program's desktop window to the front of the desktop (X11): the phone's own
// foreground does not reach the window manager.
#pragma once

#include <sys/types.h>

namespace tessaro::desktop {

// Asks the window manager to activate every top-level window of process `pid` (by
// _NET_WM_PID) and raises them; false when there is no X display or no such window (a
// headless phone, a Wayland-only session).
bool raiseDesktopWindows(pid_t pid);

}  // namespace tessaro::desktop
