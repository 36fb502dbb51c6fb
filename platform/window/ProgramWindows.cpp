/*
 * Both functions walk the program's window list under the window system's lock. Closing gathers
 * handles there and posts only after the lock is released, so no post runs with it held; counting
 * reads everything in one locked pass.
 */
#include "platform/window/ProgramWindows.h"

#include "platform/window/WindowSystem.h"

#include <algorithm>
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

WindowCounts windowCounts() {
    WindowCounts counts;
    std::lock_guard g(lock());
    std::vector<ThreadQueue*> queues;
    for (const WindowPtr& w : allWindowsLocked()) {
        ++counts.windows;
        ThreadQueue* q = w->queue.get();
        // Windows of one thread share a queue: three windows on a queue with two timers must count
        // two timers, not six.
        if (q && std::find(queues.begin(), queues.end(), q) == queues.end()) queues.push_back(q);
    }
    for (ThreadQueue* q : queues) counts.timers += q->timers.size();
    return counts;
}

}  // namespace tessaro::window
