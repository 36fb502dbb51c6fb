// A window's attributes: parent and owner, rectangles, text, class name, window longs.
#include "platform/kernel/Kernel.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>
#include <cwchar>

using namespace tessaro::window;

// Moves and resizes all go through SetWindowPos, which changes the rectangle and surfaces under
// the lock, then releases it before it delivers WM_SIZE, recomposes the top-level window and
// notifies the screen. A child's stored rectangle is relative to its parent, so GetWindowRect adds
// up the chain of parents, and both point conversions build on its result. The client area is the
// whole window, moved to origin 0,0. Text and window longs are read and written on the window's
// record under the same lock.
RECT tessaro::window::clientOf(const Window& w) {
    return RECT{0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top};
}

void tessaro::window::resizeSurfacesLocked(Window& w) {
    int cx = std::max<LONG>(0, w.rect.right - w.rect.left);
    int cy = std::max<LONG>(0, w.rect.bottom - w.rect.top);
    // The back surface is resized only on the thread that owns the window, or when it has no queue
    // yet; after a resize from another thread it keeps its old size until this runs on the owner.
    const bool owner = !w.queue || w.queue->threadId == GetCurrentThreadId();
    if (owner && (w.back.width() != cx || w.back.height() != cy)) w.back.resize(cx, cy);
    if (!w.parent && (w.front.width() != cx || w.front.height() != cy)) w.front.resize(cx, cy);
}

// A top-level window answers its owner here, so a non-null result does not prove that the window
// is a child.
HWND GetParent(HWND hwnd) {
    std::lock_guard g(lock());
    WindowPtr w = find(hwnd);
    if (!w) return nullptr;
    return w->parent ? w->parent : w->owner;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
    std::lock_guard g(lock());
    WindowPtr w = find(hwnd);
    if (!w) return nullptr;
    if (cmd == GW_OWNER) return w->owner;
    if (cmd == GW_CHILD) {
        for (auto& o : allWindowsLocked())
            if (o->parent == w->handle) return o->handle;
        return nullptr;
    }
    // Next and first follow the z-order, which serves windows without a parent; the last one has
    // no next and falls through to null.
    if (cmd == GW_HWNDNEXT && !w->parent) {
        auto& z = zOrder();
        auto it = std::find(z.begin(), z.end(), w->handle);
        if (it != z.end() && ++it != z.end()) return *it;
    }
    if (cmd == GW_HWNDFIRST && !w->parent && !zOrder().empty()) return zOrder().front();
    return nullptr;
}

BOOL GetClientRect(HWND hwnd, LPRECT r) {
    if (!r) return FALSE;
    std::lock_guard g(lock());
    WindowPtr w = find(hwnd);
    if (!w) return FALSE;
    *r = clientOf(*w);
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT r) {
    if (!r) return FALSE;
    std::lock_guard g(lock());
    WindowPtr w = find(hwnd);
    if (!w) return FALSE;
    RECT out = w->rect;
    // Both edges shift by the parent's left and top, so the size is kept: a child at 10,20 to
    // 60,50 in a parent at 100,200 gives 110,220 to 160,250.
    for (WindowPtr p = w->parent ? find(w->parent) : nullptr; p; p = p->parent ? find(p->parent) : nullptr) {
        out.left += p->rect.left;
        out.right += p->rect.left;
        out.top += p->rect.top;
        out.bottom += p->rect.top;
    }
    *r = out;
    return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags) {
    WindowPtr w = findLocked(hwnd);
    if (!w) return FALSE;
    bool sized;
    RECT client;
    {
        std::lock_guard g(lock());
        RECT r = w->rect;
        if (!(flags & SWP_NOMOVE)) {
            // The far edges must be set first, while r.left and r.top still hold the old position:
            // with left 10, right 60 and x 100, right becomes 150 and the width stays 50.
            r.right = x + (r.right - r.left);
            r.bottom = y + (r.bottom - r.top);
            r.left = x;
            r.top = y;
        }
        if (!(flags & SWP_NOSIZE)) {
            // Measured from the position after any move; a negative size becomes 0.
            r.right = r.left + std::max(0, cx);
            r.bottom = r.top + std::max(0, cy);
        }
        // Compared before w->rect is overwritten, since the old rectangle is needed to tell
        // whether anything changed.
        sized = (r.right - r.left) != (w->rect.right - w->rect.left) || (r.bottom - r.top) != (w->rect.bottom - w->rect.top);
        bool moved = r.left != w->rect.left || r.top != w->rect.top;
        w->rect = r;
        resizeSurfacesLocked(*w);
        client = clientOf(*w);
        if (sized || moved) addUpdateLocked(*w, nullptr, true);
    }
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, SW_SHOWNA);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    if (sized) {
        // The owner's thread gets WM_SIZE at once, while any other thread posts it and does not
        // wait. Both use the client size captured under the lock.
        if (w->queue->threadId == GetCurrentThreadId())
            callProc(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
        else
            PostMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    }
    // A child's pixels reach the screen through its top-level window's front surface, so that one
    // is rebuilt.
    if (w->parent) rebuildFront(topLevelOf(w->parent));
    notifyScreen();
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL) {
    return SetWindowPos(hwnd, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
    WindowPtr w = findLocked(hwnd);
    if (!w) return FALSE;
    {
        std::lock_guard g(lock());
        w->title = text ? text : L"";
        // A control holds its own copy of the text, which must be kept equal to the title and
        // repainted.
        if (w->control) {
            w->control->text = w->title;
            addUpdateLocked(*w, nullptr, true);
        }
    }
    // Done after the lock is released, as publishWindows takes it itself to list the titles.
    if (!w->parent) {
        publishWindows();
        notifyScreen();
    }
    return TRUE;
}

int GetWindowTextW(HWND hwnd, LPWSTR out, int max) {
    if (!out || max <= 0) return 0;
    std::lock_guard g(lock());
    WindowPtr w = find(hwnd);
    if (!w) {
        out[0] = 0;
        return 0;
    }
    // One place is kept for the terminator: with max 5, an eight-letter title yields four letters
    // and the answer 4.
    std::size_t n = std::min<std::size_t>(w->title.size(), static_cast<std::size_t>(max - 1));
    std::wmemcpy(out, w->title.data(), n);
    out[n] = 0;
    return static_cast<int>(n);
}

int GetClassNameW(HWND hwnd, LPWSTR out, int max) {
    if (!out || max <= 0) return 0;
    std::lock_guard g(lock());
    WindowPtr w = find(hwnd);
    // An unknown window leaves the caller's buffer untouched, whereas GetWindowTextW empties it.
    if (!w) return 0;
    std::size_t n = std::min<std::size_t>(w->className.size(), static_cast<std::size_t>(max - 1));
    std::wmemcpy(out, w->className.data(), n);
    out[n] = 0;
    return static_cast<int>(n);
}

LONG_PTR GetWindowLongW(HWND hwnd, int index) {
    std::lock_guard g(lock());
    WindowPtr w = find(hwnd);
    if (!w) return 0;
    bool dialog = w->kind == WindowKind::Dialog || w->kind == WindowKind::MessageBox;
    switch (index) {
    case GWL_USERDATA: return w->userData;
    // Visibility and enabling are kept as separate flags, so their style bits are put together on
    // reading.
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style | (w->visible ? WS_VISIBLE : 0) | (w->enabled ? 0 : WS_DISABLED));
    case GWL_EXSTYLE: return w->exStyle;
    case GWL_ID: return w->id;
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case DWL_MSGRESULT: return dialog ? w->msgResult : 0;
    case DWL_DLGPROC: return dialog ? reinterpret_cast<LONG_PTR>(w->dlgProc) : 0;
    case DWL_USER: return dialog ? w->dlgUser : 0;
    default: return 0;
    }
}

LONG_PTR SetWindowLongW(HWND hwnd, int index, LONG_PTR value) {
    std::lock_guard g(lock());
    WindowPtr w = find(hwnd);
    if (!w) return 0;
    bool dialog = w->kind == WindowKind::Dialog || w->kind == WindowKind::MessageBox;
    LONG_PTR old = 0;
    switch (index) {
    case GWL_USERDATA: old = w->userData; w->userData = value; break;
    // Those two bits are dropped, so writing a style neither shows nor disables a window.
    case GWL_STYLE: old = w->style; w->style = static_cast<DWORD>(value) & ~(WS_VISIBLE | WS_DISABLED); break;
    case GWL_EXSTYLE: old = w->exStyle; w->exStyle = static_cast<DWORD>(value); break;
    case GWL_ID: old = w->id; w->id = static_cast<int>(value); break;
    case GWL_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(w->proc);
        // A null procedure is ignored and the current one stays, though its address is still
        // returned.
        if (value) w->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case DWL_MSGRESULT: if (dialog) { old = w->msgResult; w->msgResult = value; } break;
    case DWL_USER: if (dialog) { old = w->dlgUser; w->dlgUser = value; } break;
    default: break;
    }
    return old;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD pid) {
    // For another program's window the process comes from the handle alone and the thread is
    // answered as 0, so 0 does not always mean that pid was left unset.
    if (!isLocal(hwnd)) {
        if (pid) *pid = processOf(hwnd);
        return 0;
    }
    std::lock_guard g(lock());
    WindowPtr w = find(hwnd);
    if (!w) return 0;
    if (pid) *pid = processOf(w->handle);
    return w->queue->threadId;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT p) {
    RECT r;
    if (!p || !GetWindowRect(hwnd, &r)) return FALSE;
    p->x += r.left;
    p->y += r.top;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT p) {
    RECT r;
    if (!p || !GetWindowRect(hwnd, &r)) return FALSE;
    p->x -= r.left;
    p->y -= r.top;
    return TRUE;
}

