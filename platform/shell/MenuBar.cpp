// Soft-key menu bars: a window of class "menu_worker" owned by the window whose bar it is,
// holding the menu (first item the left key, second the right) and each key's state.
// Its procedure runs on whichever thread sends to it, so a worker greys a key without
// waiting for the owner's thread.
#include "platform/kernel/Kernel.h"
#include "platform/shell/ShellState.h"

using namespace tessaro::window;

namespace tessaro::shell {

// Returns shared ownership, so a caller can go on using the data after the lock is dropped, even
// if the window goes meanwhile. Null for a handle that is not a menu bar, including a bar whose
// kind SHCreateMenuBar has not set yet.
std::shared_ptr<MenuBarData> menuBarData(HWND bar) {
    std::lock_guard g(lock());
    WindowPtr w = find(bar);
    if (!w || w->kind != WindowKind::MenuBar) return nullptr;
    return std::static_pointer_cast<MenuBarData>(w->shellData);
}

namespace {

// Index of the top-level item with this command (or at this index), -1 if none.
int keyIndex(const MenuBarData& d, WPARAM which, bool byIndex) {
    auto items = menuItems(d.menu);
    if (!items) return -1;
    // Lookup by index accepts pop-up items, lookup by command skips them. With item 0 as command
    // 101 and item 1 a pop-up, command 101 gives 0, index 1 gives 1 and index 2 gives -1. Among
    // duplicate commands the first wins.
    if (byIndex) return which < items->size() ? static_cast<int>(which) : -1;
    for (std::size_t i = 0; i < items->size(); ++i)
        if (!((*items)[i].flags & MF_POPUP) && (*items)[i].id == which) return static_cast<int>(i);
    return -1;
}

}  // namespace

LRESULT CALLBACK menuBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case TB_SETBUTTONINFO:
    case TB_GETBUTTONINFO: {
        auto* info = reinterpret_cast<TBBUTTONINFOW*>(lParam);
        auto data = menuBarData(hwnd);
        if (!info || !data) return FALSE;
        int i = keyIndex(*data, wParam, (info->dwMask & TBIF_BYINDEX) != 0);
        if (i < 0) return FALSE;
        std::lock_guard g(lock());
        // The states may be fewer than the items if the menu has grown since the bar was made. The
        // new entries start enabled, which is also what currentView assumes for a missing one.
        if (data->states.size() <= static_cast<std::size_t>(i)) data->states.resize(static_cast<std::size_t>(i) + 1, TBSTATE_ENABLED);
        if (msg == TB_GETBUTTONINFO) {
            info->fsState = data->states[static_cast<std::size_t>(i)];
            info->idCommand = static_cast<int>(wParam);
            return i;
        }
        // The state byte is replaced whole, not merged: setting TBSTATE_ENABLED on a hidden key
        // also shows it.
        if (info->dwMask & TBIF_STATE) data->states[static_cast<std::size_t>(i)] = info->fsState;
        markDirty();
        return TRUE;
    }
    case WM_DESTROY: {
        auto data = menuBarData(hwnd);
        // The bar owns its menu from SHCreateMenuBar on, so the menu goes with the window.
        if (data && data->menu) DestroyMenu(data->menu);
        markDirty();
        return 0;
    }
    case WM_PAINT:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    default:
        return 0;
    }
}

void registerMenuBarClass() {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = menuBarProc;
        wc.lpszClassName = L"menu_worker";
        RegisterClassW(&wc);
    });
}

}  // namespace tessaro::shell

using namespace tessaro::shell;

BOOL SHCreateMenuBar(SHMENUBARINFO* mbi) {
    if (!mbi || !mbi->cbSize) return FALSE;
    start();
    // Cleared before the remaining checks, so a failure after this point leaves the caller with a
    // null bar handle.
    mbi->hwndMB = nullptr;
    HWND parent = mbi->hwndParent ? topLevelOf(mbi->hwndParent) : nullptr;
    if (!parent) return FALSE;
    HMENU menu = nullptr;
    if (!(mbi->dwFlags & SHCMBF_EMPTYBAR)) {
        // A bar that is not empty must name a menu resource through SHCMBF_HMENU; other forms are
        // refused.
        if (!(mbi->dwFlags & SHCMBF_HMENU)) return FALSE;
        menu = loadMenuResource(mbi->hInstRes, mbi->nToolBarId);
        if (!menu) return FALSE;
    } else {
        menu = CreateMenu();
    }
    registerMenuBarClass();
    RECT area = clientArea();
    // Created without WS_VISIBLE, so the bar stays off the screen until its data is attached
    // below. It sits directly under the client area, across the full screen width.
    HWND bar = CreateWindowExW(0, L"menu_worker", L"", WS_POPUP, 0, area.bottom, screenWidth(), kBarHeight, parent,
                               nullptr, mbi->hInstRes, nullptr);
    if (!bar) {
        DestroyMenu(menu);
        return FALSE;
    }
    auto data = std::make_shared<MenuBarData>();
    data->menu = menu;
    if (auto items = menuItems(menu))
        for (auto& it : *items) data->states.push_back((it.flags & MF_GRAYED) ? TBSTATE_INDETERMINATE : TBSTATE_ENABLED);
    {
        std::lock_guard g(lock());
        WindowPtr w = find(bar);
        // Kind and data are set under one lock, so no reader holding it sees a menu bar without
        // its data.
        w->kind = WindowKind::MenuBar;
        w->threadSafeProc = true;
        w->shellData = data;
    }
    publishWindows();
    // SW_SHOWNA shows the bar without activating it, so the owner stays the active window.
    if (!(mbi->dwFlags & SHCMBF_HIDDEN)) ShowWindow(bar, SW_SHOWNA);
    mbi->hwndMB = bar;
    return TRUE;
}

HRESULT SHEnableSoftkey(HWND bar, UINT uid, BOOL byIndex, BOOL enable) {
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_STATE | (byIndex ? TBIF_BYINDEX : 0u);
    info.fsState = enable ? TBSTATE_ENABLED : TBSTATE_INDETERMINATE;
    // Checked first, so that the message and its pointer do not go to a window of another kind.
    // The pointer to the local info is good because SendMessageW returns after the procedure has
    // used it.
    if (!menuBarData(bar)) return E_FAIL;
    return SendMessageW(bar, TB_SETBUTTONINFO, uid, reinterpret_cast<LPARAM>(&info)) ? S_OK : E_FAIL;
}

HWND SHFindMenuBar(HWND hwnd) {
    HWND top = topLevelOf(hwnd);
    std::lock_guard g(lock());
    HWND best = nullptr;
    std::uint64_t bestSerial = 0;
    // Several bars may belong to one window; the visible one shown last wins. currentView picks by
    // the same rule, and the two must agree or a program would change a bar other than the one on
    // screen.
    for (auto& w : allWindowsLocked())
        if (w->kind == WindowKind::MenuBar && w->owner == top && w->visible && w->shownSerial >= bestSerial) {
            best = w->handle;
            bestSerial = w->shownSerial;
        }
    return best;
}
