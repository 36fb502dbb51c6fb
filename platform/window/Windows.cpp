// Creating and destroying windows, their visibility and enabled state; the other
// attributes are in WindowAttributes.cpp.
#include "platform/kernel/Kernel.h"
#include "platform/window/PeerChannel.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>
#include <cwchar>

using namespace tessaro::window;

#define ERROR_CANNOT_FIND_WND_CLASS 1407L

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int cx, int cy, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    ensureBuiltinClasses();
    auto w = std::make_shared<Window>();
    WNDCLASSW cls{};
    {
        std::lock_guard g(lock());
        if (!lookupClassLocked(className, cls, w->className)) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        if (parent && !find(parent)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
    }
    w->handle = makeHandle();
    w->proc = cls.lpfnWndProc;
    w->instance = instance;
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->title = windowName ? windowName : L"";
    w->background = cls.hbrBackground;
    w->classIcon = cls.hIcon;
    w->queue = currentQueue();
    w->creating = true;
    bool child = (style & WS_CHILD) != 0;
    if (child) {
        w->parent = normalise(parent);
        w->id = static_cast<int>(reinterpret_cast<std::uintptr_t>(menu));
        w->kind = WindowKind::Control;
        w->rect = RECT{x, y, x + std::max(0, cx), y + std::max(0, cy)};
    } else {
        w->owner = parent ? topLevelOf(parent) : nullptr;
        if (x == CW_USEDEFAULT || cx == CW_USEDEFAULT) {
            w->rect = defaultClientRect(style);
        } else {
            w->rect = RECT{x, y, x + std::max(0, cx), y + std::max(0, cy)};
        }
    }
    if (style & WS_DISABLED) w->enabled = false;
    if (w->proc == staticWindowProc) w->control = std::make_shared<StaticData>();
    {
        std::lock_guard g(lock());
        resizeSurfacesLocked(*w);
        insertWindowLocked(w);
        if (!child) zOrder().insert(zOrder().begin(), w->handle);
    }
    HWND h = w->handle;
    CREATESTRUCTW cs{param, instance, menu, parent, w->rect.bottom - w->rect.top, w->rect.right - w->rect.left,
                     w->rect.top, w->rect.left, static_cast<LONG>(style), windowName, className, exStyle};
    if (w->control) w->control->text = w->title;
    if (callProc(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        destroyWindowHere(h);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!IsWindow(h)) return nullptr;
    RECT rc = clientOf(*w);
    callProc(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right, rc.bottom));
    {
        std::lock_guard g(lock());
        w->creating = false;
    }
    if (!child) {
        ensurePeerListener();
        publishWindows();
    }
    if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
    return h;
}

namespace tessaro::window {

// Must run on the thread that owns the window; DestroyWindow sees to that. Children and owned
// windows go first, then the window's own messages are sent, and only then is it erased.
void destroyWindowHere(HWND hwnd) {
    WindowPtr w;
    std::vector<HWND> dependants;
    {
        std::lock_guard g(lock());
        w = find(hwnd);
        // Testing and setting the flag under one lock makes a nested call, for instance from a
        // WM_DESTROY handler, return without doing the work twice.
        if (!w || w->destroying) return;
        w->destroying = true;
        for (auto& o : allWindowsLocked())
            if (o->handle != hwnd && (o->parent == hwnd || o->owner == hwnd)) dependants.push_back(o->handle);
    }
    // The handles were collected first because DestroyWindow changes the window list and calls
    // procedures, neither of which may happen during the loop over it. It is used here rather than
    // destroyWindowHere since a dependant may belong to another thread.
    for (HWND d : dependants) DestroyWindow(d);
    bool wasVisible;
    {
        std::lock_guard g(lock());
        wasVisible = w->visible;
        w->visible = false;
        // A modal loop waiting on this dialog ends with it.
        if (w->modal && !w->dialogEnded) {
            w->dialogEnded = true;
            w->queue->signal();
        }
    }
    windowGoing(hwnd);
    callProc(hwnd, WM_DESTROY, 0, 0);
    // The window is still in the table during both messages, so handlers can go on using the
    // handle.
    callProc(hwnd, WM_NCDESTROY, 0, 0);
    bool topLevel;
    HWND top = nullptr;
    {
        std::lock_guard g(lock());
        topLevel = !w->parent;
        if (!topLevel) top = w->parent;
        forgetWindowLocked(*w);
        eraseWindowLocked(hwnd);
    }
    if (!topLevel && wasVisible) {
        // The area a visible child covered has to be composed again, unless its parent has gone
        // meanwhile.
        if (IsWindow(top)) rebuildFront(topLevelOf(top));
    }
    if (topLevel) publishWindows();
    notifyScreen();
}

}  // namespace tessaro::window

BOOL DestroyWindow(HWND hwnd) {
    WindowPtr w = findLocked(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (w->queue->threadId != GetCurrentThreadId()) {
        // Only the owner's thread destroys its windows; ask it and wait for it.
        SendMessageW(w->handle, kInternalDestroy, 0, 0);
        // The result is judged by whether the handle still exists, not by the reply to the
        // message.
        return IsWindow(w->handle) ? FALSE : TRUE;
    }
    destroyWindowHere(w->handle);
    return TRUE;
}

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // The empty pair validates the update region; without it WM_PAINT would keep coming back.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        WindowPtr w = findLocked(hwnd);
        // Zero reports that the background was not erased, as for a window without a brush.
        if (!w || !w->background) return 0;
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(reinterpret_cast<HDC>(wParam), &rc, w->background);
        return 1;
    }
    case WM_SETTEXT:
        return SetWindowTextW(hwnd, reinterpret_cast<LPCWSTR>(lParam));
    case WM_GETTEXT:
        return GetWindowTextW(hwnd, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH: {
        WindowPtr w = findLocked(hwnd);
        return w ? static_cast<LRESULT>(w->title.size()) : 0;
    }
    default:
        return 0;
    }
}

BOOL IsWindow(HWND hwnd) {
    if (!hwnd) return FALSE;
    if (!isLocal(hwnd)) return remoteWindowExists(hwnd) ? TRUE : FALSE;
    std::lock_guard g(lock());
    WindowPtr w = find(hwnd);
    return w ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
    std::lock_guard g(lock());
    WindowPtr w = find(hwnd);
    // A window counts as visible only when its whole chain of parents is: a shown button in a
    // hidden dialog gives FALSE.
    while (w && w->visible) {
        if (!w->parent) return TRUE;
        w = find(w->parent);
    }
    return FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
    std::lock_guard g(lock());
    WindowPtr w = find(hwnd);
    return w && w->enabled ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hwnd, int cmd) {
    WindowPtr w = findLocked(hwnd);
    if (!w) return FALSE;
    bool show = cmd != SW_HIDE && cmd != SW_MINIMIZE;
    bool was;
    {
        std::lock_guard g(lock());
        was = w->visible;
        w->visible = show;
        if (show && !was) {
            static std::uint64_t serial = 0;
            w->shownSerial = ++serial;
            addUpdateLocked(*w, nullptr, true);
            if (!w->parent && w->kind != WindowKind::MenuBar) {
                auto& z = zOrder();
                // Removing the handle before inserting it keeps it in the list once while raising
                // it to the top.
                z.erase(std::remove(z.begin(), z.end(), w->handle), z.end());
                z.insert(z.begin(), w->handle);
            }
        }
    }
    if (was != show) {
        if (w->parent && !show) rebuildFront(topLevelOf(w->parent));
        bool activates = !w->parent && w->kind != WindowKind::MenuBar && cmd != SW_SHOWNA &&
                         cmd != SW_SHOWNOACTIVATE && !(w->exStyle & WS_EX_NOACTIVATE);
        if (show && activates && w->queue->threadId == GetCurrentThreadId()) activate(w->handle, WA_ACTIVE);
        if (!show && !w->parent) windowGoing(w->handle);
        notifyScreen();
    }
    return was ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    WindowPtr w = findLocked(hwnd);
    if (!w) return FALSE;
    bool wasDisabled;
    {
        std::lock_guard g(lock());
        wasDisabled = !w->enabled;
        w->enabled = enable != FALSE;
    }
    // Equal values mean the state changed: a disabled window being enabled compares true with
    // true, an enabled one being disabled false with false. Repeating the current state posts
    // nothing.
    if (wasDisabled == (enable != FALSE)) {
        PostMessageW(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    }
    return wasDisabled ? TRUE : FALSE;
}

namespace tessaro::window {

HWND topLevelOf(HWND h) {
    std::lock_guard g(lock());
    WindowPtr w = find(h);
    while (w && w->parent) w = find(w->parent);
    return w ? w->handle : nullptr;
}

}  // namespace tessaro::window
