// Update regions and painting. InvalidateRect from any thread only adds to the region
// and wakes the owner; the owner's loop produces one WM_PAINT for everything invalidated
// since its last paint. A window paints into its own pixels; EndPaint puts them, with its
// children's on top, into the picture the shell shows.
#include "platform/kernel/Kernel.h"
#include "platform/window/SurfaceDC.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>

using namespace tessaro::window;

namespace {

// Keeps for each window a short list of invalid rectangles and turns it into pixels on the screen.
// InvalidateRect adds to the list through addUpdateLocked, findPaintLocked makes a WM_PAINT while
// the list is not empty, and BeginPaint takes the list away as the clip of its drawing context.
// Drawing goes to the window's back surface; EndPaint and ReleaseDC then call rebuildFront, which
// composes the top-level window's front surface. The lists are changed under the shared lock, and
// window procedures are called outside it.
constexpr std::size_t kMaxUpdateRects = 8;

// One hidden ancestor, or a parent that can't be found, makes the window count as hidden.
bool visibleChainLocked(const Window& w) {
    if (!w.visible) return false;
    const Window* p = &w;
    while (p->parent) {
        WindowPtr up = find(p->parent);
        if (!up || !up->visible) return false;
        p = up.get();
    }
    return true;
}

RECT boundsOf(const std::vector<RECT>& rects) {
    RECT b{0, 0, 0, 0};
    for (auto& r : rects) b = rectUnion(b, r);
    return b;
}

// Draws children in list order, so a later sibling covers an earlier one, each followed by its own
// children. Offsets add up: a child at 10,20 with a child of its own at 5,5 puts that one at
// 15,25. A hidden window leaves out everything below it.
void composeChildrenLocked(const Window& top, HWND parent, int ox, int oy, Surface& out) {
    for (auto& c : allWindowsLocked()) {
        if (c->parent != parent || !c->visible) continue;
        int x = ox + c->rect.left;
        int y = oy + c->rect.top;
        out.copyFrom(c->back, RECT{0, 0, c->back.width(), c->back.height()}, x, y);
        composeChildrenLocked(top, c->handle, x, y, out);
    }
}

}  // namespace

namespace tessaro::window {

// Cuts the rectangle to the window, a null one meaning all of it, and keeps the list free of
// rectangles that lie inside another. Partly overlapping ones both stay.
void addUpdateLocked(Window& w, const RECT* r, bool erase) {
    RECT client{0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top};
    RECT add = r ? rectIntersect(*r, client) : client;
    if (rectEmpty(add)) return;
    // Noted before the containment test, so asking for an erase still counts when the area is
    // already invalid.
    w.erase = w.erase || erase;
    for (auto& have : w.update)
        if (rectContains(have, add)) return;
    w.update.erase(std::remove_if(w.update.begin(), w.update.end(), [&](const RECT& have) { return rectContains(add, have); }),
                   w.update.end());
    w.update.push_back(add);
    // The ninth rectangle folds the list into one box around them all. That may repaint more than
    // was asked, but loses nothing.
    if (w.update.size() > kMaxUpdateRects) w.update = {boundsOf(w.update)};
}

bool findPaintLocked(ThreadQueue& q, HWND filter, UINT lo, UINT hi, MSG& out) {
    if (!(lo == 0 && hi == 0) && !(WM_PAINT >= lo && WM_PAINT <= hi)) return false;
    for (auto& w : allWindowsLocked()) {
        // A window skipped because it is hidden keeps its list and is painted once it can be seen.
        if (w->queue.get() != &q || w->update.empty() || w->destroying) continue;
        if (filter && w->handle != normalise(filter)) continue;
        if (!visibleChainLocked(*w)) continue;
        out = MSG{w->handle, WM_PAINT, 0, 0, GetTickCount(), {0, 0}};
        return true;
    }
    return false;
}

// Copies the window's own pixels first and its children over them. It does nothing for a child
// window, so callers pass the result of topLevelOf. The screen is told after the lock is released.
void rebuildFront(HWND topLevel) {
    {
        std::lock_guard g(lock());
        WindowPtr top = find(topLevel);
        if (!top || top->parent) return;
        if (top->front.width() != top->back.width() || top->front.height() != top->back.height())
            top->front = Surface(top->back.width(), top->back.height());
        top->front.copyFrom(top->back, RECT{0, 0, top->back.width(), top->back.height()}, 0, 0);
        composeChildrenLocked(*top, top->handle, 0, 0, top->front);
        ++top->frontVersion;
    }
    notifyScreen();
}

}  // namespace tessaro::window

BOOL InvalidateRect(HWND hwnd, const RECT* r, BOOL erase) {
    // A null window invalidates every top-level window entirely; the rectangle is not looked at.
    if (!hwnd) {
        std::vector<std::shared_ptr<ThreadQueue>> queues;
        {
            std::lock_guard g(lock());
            for (auto& w : allWindowsLocked()) {
                if (w->parent) continue;
                addUpdateLocked(*w, nullptr, erase != FALSE);
                queues.push_back(w->queue);
            }
        }
        for (auto& q : queues) q->signal();
        return TRUE;
    }
    std::shared_ptr<ThreadQueue> q;
    {
        std::lock_guard g(lock());
        WindowPtr w = find(hwnd);
        if (!w) return FALSE;
        addUpdateLocked(*w, r, erase != FALSE);
        q = w->queue;
    }
    q->signal();
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* r) {
    std::lock_guard g(lock());
    WindowPtr w = find(hwnd);
    if (!w) return FALSE;
    if (!r) {
        w->update.clear();
        w->erase = false;
        return TRUE;
    }
    // Only rectangles wholly inside the validated one go; the rest stays to be painted.
    w->update.erase(std::remove_if(w->update.begin(), w->update.end(), [&](const RECT& u) { return rectContains(*r, u); }),
                    w->update.end());
    // Validating 0,0,50,50 removes 10,10,20,20 but leaves 40,40,60,60 whole, and then the erase
    // request stays too.
    if (w->update.empty()) w->erase = false;
    return TRUE;
}

// Gives the box around all invalid rectangles, which may include parts that are valid.
BOOL GetUpdateRect(HWND hwnd, LPRECT r, BOOL) {
    std::lock_guard g(lock());
    WindowPtr w = find(hwnd);
    if (!w) return FALSE;
    RECT b = boundsOf(w->update);
    if (r) *r = b;
    return rectEmpty(b) ? FALSE : TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
    bool pending;
    {
        std::lock_guard g(lock());
        WindowPtr w = find(hwnd);
        if (!w) return FALSE;
        // Only the owning thread paints at once; for a window of another thread this returns TRUE
        // and leaves the painting to that thread's loop.
        pending = !w->update.empty() && visibleChainLocked(*w) && w->queue->threadId == GetCurrentThreadId();
    }
    if (pending) callProc(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    if (!ps) return nullptr;
    *ps = PAINTSTRUCT{};
    std::vector<RECT> clip;
    bool erase;
    WindowPtr w;
    {
        std::lock_guard g(lock());
        w = find(hwnd);
        if (!w) return nullptr;
        resizeSurfacesLocked(*w);
        // Taking the list ends the WM_PAINT reports. Whatever is invalidated while painting starts
        // a new list and brings another WM_PAINT.
        clip.swap(w->update);
        erase = w->erase;
        w->erase = false;
    }
    ps->rcPaint = boundsOf(clip);
    // Painting with nothing invalid draws nowhere (an empty clip).
    HDC dc = createSurfaceDC(w->back, clip);
    ps->hdc = dc;
    // A procedure that returns 0 for WM_ERASEBKGND has not erased, so fErase tells the painter to
    // do it.
    if (erase && dc) ps->fErase = callProc(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    // The drawing context goes before the front is composed from the pixels drawn through it.
    if (ps && ps->hdc) deleteSurfaceDC(ps->hdc);
    HWND top = topLevelOf(hwnd);
    if (top) rebuildFront(top);
    return TRUE;
}

// Draws anywhere in the window, whatever is invalid, and leaves the update list alone. The result
// is composed into the front at ReleaseDC.
HDC GetDC(HWND hwnd) {
    WindowPtr w;
    RECT all{};
    {
        std::lock_guard g(lock());
        w = find(hwnd);
        if (!w) return nullptr;
        resizeSurfacesLocked(*w);
        all = RECT{0, 0, w->back.width(), w->back.height()};
    }
    return createSurfaceDC(w->back, {all});
}

int ReleaseDC(HWND hwnd, HDC dc) {
    if (!dc) return 0;
    deleteSurfaceDC(dc);
    HWND top = topLevelOf(hwnd);
    if (top) rebuildFront(top);
    return 1;
}
