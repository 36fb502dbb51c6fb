#include "platform/window/ProgramWindows.h"

#include "platform/window/WindowSystem.h"

#include <vector>

namespace tessaro::window {

int closeProgramWindows() {
    std::vector<HWND> targets;
    {
        std::lock_guard g(lock());
        for (const WindowPtr& w : allWindowsLocked()) {
            if (w->kind == WindowKind::Normal && !w->parent && !w->destroying) targets.push_back(w->handle);
        }
    }
    int asked = 0;
    for (HWND h : targets) {
        if (PostMessageW(h, WM_CLOSE, 0, 0)) ++asked;
    }
    return asked;
}

}  // namespace tessaro::window
