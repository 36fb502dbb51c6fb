// Window timers on the kernel's clock. A timer fires only when the queue is otherwise
// empty, at most once per period however late the loop is; setting a running id again
// restarts it. The scan is by index, so a timer callback may set or kill timers.
#include "platform/kernel/Clock.h"
#include "platform/kernel/Kernel.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>

using namespace tessaro::window;

namespace tessaro::window {

bool takeDueTimerLocked(ThreadQueue& q, HWND filter, UINT lo, UINT hi, MSG& out, bool remove) {
    if (!(lo == 0 && hi == 0) && !(WM_TIMER >= lo && WM_TIMER <= hi)) return false;
    std::uint64_t now = tessaro::kernel::nowMs();
    // The most overdue first, so that a 1 ms timer cannot starve a slower one.
    Timer* best = nullptr;
    for (auto& t : q.timers) {
        if (t.due > now) continue;
        if (filter && t.hwnd != normalise(filter)) continue;
        if (!best || t.due < best->due) best = &t;
    }
    if (!best) return false;
    out = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), static_cast<DWORD>(now), {0, 0}};
    if (remove) best->due = now + std::max<UINT>(best->elapse, 1);
    return true;
}

std::optional<std::uint64_t> nextTimerDeadlineLocked(const ThreadQueue& q) {
    if (q.timers.empty()) return std::nullopt;
    std::uint64_t next = UINT64_MAX;
    for (auto& t : q.timers) next = std::min(next, t.due);
    return next;
}

DWORD nextTimerTimeoutLocked(const ThreadQueue& q) {
    const std::optional<std::uint64_t> next = nextTimerDeadlineLocked(q);
    if (!next) return INFINITE;
    std::uint64_t now = tessaro::kernel::nowMs();
    if (*next <= now) return 0;
    std::uint64_t d = *next - now;
    return d >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(d);
}

TIMERPROC validTimerProc(HWND hwnd, UINT_PTR id, LPARAM lParam) {
    std::lock_guard g(lock());
    auto q = currentQueue();
    for (auto& t : q->timers)
        if (t.hwnd == normalise(hwnd) && t.id == id && reinterpret_cast<LPARAM>(t.proc) == lParam) return t.proc;
    return nullptr;
}

}  // namespace tessaro::window

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    std::shared_ptr<ThreadQueue> q;
    {
        std::lock_guard g(lock());
        if (hwnd) {
            WindowPtr w = find(hwnd);
            if (!w) return 0;
            q = w->queue;
            hwnd = w->handle;
        }
    }
    if (!q) q = currentQueue();
    UINT_PTR result;
    {
        std::lock_guard g(lock());
        std::uint64_t due = tessaro::kernel::nowMs() + std::max<UINT>(elapse, 1);
        if (!hwnd) {
            // Thread timers get a fresh id.
            static UINT_PTR nextId = 0x7000;
            id = ++nextId;
        }
        auto it = std::find_if(q->timers.begin(), q->timers.end(),
                               [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
        if (it != q->timers.end()) {
            it->elapse = elapse;
            it->proc = proc;
            it->due = due;
        } else {
            q->timers.push_back(Timer{hwnd, id, elapse, proc, due});
        }
        result = hwnd ? (id ? id : 1) : id;
    }
    q->signal();
    return result;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    std::lock_guard g(lock());
    std::shared_ptr<ThreadQueue> q;
    if (hwnd) {
        WindowPtr w = find(hwnd);
        if (!w) return FALSE;
        q = w->queue;
        hwnd = w->handle;
    } else {
        q = currentQueue();
    }
    auto before = q->timers.size();
    q->timers.erase(std::remove_if(q->timers.begin(), q->timers.end(),
                                   [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; }),
                    q->timers.end());
    return q->timers.size() != before ? TRUE : FALSE;
}
