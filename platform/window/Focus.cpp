// Capture, focus, activation and the foreground. The active window of this program gets
// WM_ACTIVATE with the window on the other side of the change (null when a window of
// another program takes over), then the focus moves with WM_KILLFOCUS/WM_SETFOCUS.
#include "platform/kernel/Kernel.h"
#include "platform/window/PeerChannel.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>
#include <vector>

using namespace tessaro::window;

namespace {

HWND g_capture = nullptr;
HWND g_focus = nullptr;
HWND g_active = nullptr;

bool activatableLocked(const Window& w) {
    return !w.parent && w.visible && !w.destroying && w.kind != WindowKind::MenuBar &&
           !(w.exStyle & WS_EX_NOACTIVATE);
}

// Whether `owner` is w's owner, or its owner's owner, and so on.
bool ownedByLocked(const Window& w, HWND owner) {
    HWND o = w.owner;
    for (int depth = 0; o && depth < 32; ++depth) {
        if (o == owner) return true;
        WindowPtr next = find(o);
        o = next ? next->owner : nullptr;
    }
    return false;
}

// Activation and focus news goes straight to a window of this thread and is posted to a
// window of another thread, which may be busy or waiting: it must never hold this one up.
void tell(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowPtr w = findLocked(hwnd);
    if (!w) return;
    if (w->queue->threadId == GetCurrentThreadId()) SendMessageW(hwnd, msg, wParam, lParam);
    else PostMessageW(hwnd, msg, wParam, lParam);
}

void moveFocus(HWND to) {
    HWND from;
    {
        std::lock_guard g(lock());
        from = g_focus;
        if (from == to) return;
        g_focus = to;
    }
    if (from && IsWindow(from)) tell(from, WM_KILLFOCUS, reinterpret_cast<WPARAM>(to), 0);
    if (to) tell(to, WM_SETFOCUS, reinterpret_cast<WPARAM>(from), 0);
}

}  // namespace

namespace tessaro::window {

void activate(HWND hwnd, int how) {
    HWND old;
    {
        std::lock_guard g(lock());
        WindowPtr w = find(hwnd);
        if (!w || !activatableLocked(*w)) return;
        {
            // A window with a dialog or box of its own open hands the activation to the
            // topmost of those, as a tap on it would: it must not come in front of the
            // dialog it waits for, where its soft keys and keys would act behind it.
            for (HWND h : zOrder()) {
                WindowPtr c = find(h);
                if (c && c != w && c->enabled && activatableLocked(*c) && ownedByLocked(*c, w->handle)) {
                    w = c;
                    break;
                }
            }
        }
        hwnd = w->handle;
        auto& z = zOrder();
        z.erase(std::remove(z.begin(), z.end(), hwnd), z.end());
        z.insert(z.begin(), hwnd);
        // Windows it owns stay in front of it (a dialog whose owner it re-enabled, a box),
        // in their order: the owner never comes in front of its own dialog.
        std::vector<HWND> owned;
        for (HWND h : z) {
            WindowPtr c = find(h);
            if (c && h != hwnd && ownedByLocked(*c, hwnd)) owned.push_back(h);
        }
        if (!owned.empty()) {
            z.erase(std::remove_if(z.begin(), z.end(),
                                   [&](HWND h) { return std::find(owned.begin(), owned.end(), h) != owned.end(); }),
                    z.end());
            z.insert(z.begin(), owned.begin(), owned.end());
        }
        old = g_active;
        if (old == hwnd) return;
        g_active = hwnd;
    }
    claimForeground();
    if (old && IsWindow(old)) tell(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(hwnd));
    tell(hwnd, WM_ACTIVATE, MAKEWPARAM(how, 0), reinterpret_cast<LPARAM>(old));
    moveFocus(hwnd);
    notifyScreen();
}

void windowGoing(HWND hwnd) {
    HWND next = nullptr;
    bool wasActive;
    {
        std::lock_guard g(lock());
        WindowPtr w = find(hwnd);
        if (g_capture == hwnd) g_capture = nullptr;
        if (g_focus == hwnd) g_focus = nullptr;
        wasActive = g_active == hwnd;
        if (!wasActive) return;
        g_active = nullptr;
        // The owner comes back first, else the topmost window still shown.
        if (w && w->owner) {
            WindowPtr o = find(w->owner);
            if (o && activatableLocked(*o)) next = o->handle;
        }
        if (!next)
            for (HWND h : zOrder()) {
                WindowPtr c = find(h);
                if (h != hwnd && c && activatableLocked(*c)) {
                    next = h;
                    break;
                }
            }
    }
    if (next) activate(next, WA_ACTIVE);
    notifyScreen();
}

void deactivateForOtherProgram() {
    HWND old;
    HWND focus;
    {
        std::lock_guard g(lock());
        old = g_active;
        focus = g_focus;
        g_active = nullptr;
        g_focus = nullptr;
        g_capture = nullptr;
    }
    if (old && IsWindow(old)) tell(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
    if (focus && IsWindow(focus)) tell(focus, WM_KILLFOCUS, 0, 0);
    notifyScreen();
}

void reactivateAfterOtherProgram() {
    HWND next = nullptr;
    {
        std::lock_guard g(lock());
        if (g_active) return;
        for (HWND h : zOrder()) {
            WindowPtr w = find(h);
            if (w && activatableLocked(*w)) {
                next = h;
                break;
            }
        }
    }
    if (next) activate(next, WA_ACTIVE);
}

}  // namespace tessaro::window

HWND SetCapture(HWND hwnd) {
    std::lock_guard g(lock());
    HWND old = g_capture;
    WindowPtr w = find(hwnd);
    g_capture = w ? w->handle : nullptr;
    return old;
}

BOOL ReleaseCapture() {
    std::lock_guard g(lock());
    g_capture = nullptr;
    return TRUE;
}

HWND GetCapture() {
    std::lock_guard g(lock());
    return g_capture;
}

HWND SetFocus(HWND hwnd) {
    HWND old = GetFocus();
    if (hwnd && !IsWindow(hwnd)) return nullptr;
    moveFocus(hwnd ? normalise(hwnd) : nullptr);
    return old;
}

HWND GetFocus() {
    std::lock_guard g(lock());
    return g_focus;
}

HWND SetActiveWindow(HWND hwnd) {
    HWND old = GetActiveWindow();
    activate(topLevelOf(hwnd), WA_ACTIVE);
    return old;
}

HWND GetActiveWindow() {
    std::lock_guard g(lock());
    return g_active;
}

BOOL SetForegroundWindow(HWND hwnd) {
    bool withOwned = (reinterpret_cast<std::uintptr_t>(hwnd) & 1) != 0;
    hwnd = normalise(hwnd);
    if (!hwnd) return FALSE;
    if (!isLocal(hwnd)) return requestRemoteForeground(hwnd, withOwned) ? TRUE : FALSE;
    HWND top = topLevelOf(hwnd);
    if (!top) return FALSE;
    HWND target = top;
    if (withOwned) {
        // The owned windows come forward above their owner; the topmost of them (a
        // message box or dialog the owner is waiting on) becomes active.
        std::lock_guard g(lock());
        auto& z = zOrder();
        std::vector<HWND> owned;
        std::vector<HWND> frontier{top};
        while (!frontier.empty()) {
            HWND o = frontier.back();
            frontier.pop_back();
            for (HWND h : z) {
                WindowPtr c = find(h);
                if (c && c->owner == o && c->visible && c->kind != WindowKind::MenuBar) {
                    owned.push_back(h);
                    frontier.push_back(h);
                }
            }
        }
        z.erase(std::remove(z.begin(), z.end(), top), z.end());
        z.insert(z.begin(), top);
        for (HWND h : owned) {
            z.erase(std::remove(z.begin(), z.end(), h), z.end());
            z.insert(z.begin(), h);
        }
        if (!owned.empty()) target = owned.back();
    }
    bool already;
    {
        std::lock_guard g(lock());
        already = g_active == target;
    }
    if (already) claimForeground();
    else activate(target, WA_ACTIVE);
    notifyScreen();
    return TRUE;
}

HWND GetForegroundWindow() {
    std::lock_guard g(lock());
    return g_active;
}
