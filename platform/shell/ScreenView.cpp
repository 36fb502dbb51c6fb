// What the screen shows at this moment: the window on top, the one drawn in the client
// area, its menu bar and soft keys, and where the shell's own pieces sit.
#include "platform/shell/ShellState.h"

using namespace tessaro::window;

namespace tessaro::shell {
namespace {

// Drops the & that marks an accelerator and keeps a doubled one as a single &: "&File" gives
// "File", "A && B" gives "A & B". A lone & at the end vanishes.
std::wstring withoutPrefix(const std::wstring& s) {
    std::wstring out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == L'&') {
            if (i + 1 < s.size() && s[i + 1] == L'&') out += L'&', ++i;
            continue;
        }
        out += s[i];
    }
    return out;
}

// The caller holds lock(). Menu bars are left out, so a bar high in the z-order cannot be taken
// for the top window.
bool shownLocked(const Window& w) {
    return !w.parent && w.visible && !w.destroying && w.kind != WindowKind::MenuBar;
}

}  // namespace

std::wstring menuText(const std::wstring& s) { return withoutPrefix(s); }

// The order matters: the first button goes to the left soft key, the second to the right. Types
// without a case of their own get a single OK.
std::vector<std::pair<std::wstring, int>> boxButtons(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_YESNO: return {{L"Yes", IDYES}, {L"No", IDNO}};
    case MB_OKCANCEL: return {{L"OK", IDOK}, {L"Cancel", IDCANCEL}};
    case MB_YESNOCANCEL: return {{L"Yes", IDYES}, {L"No", IDNO}, {L"Cancel", IDCANCEL}};
    case MB_RETRYCANCEL: return {{L"Retry", IDRETRY}, {L"Cancel", IDCANCEL}};
    default: return {{L"OK", IDOK}};
    }
}

ScreenView currentView() {
    ScreenView v;
    HWND barHwnd = nullptr;
    std::shared_ptr<MenuBarData> bar;
    {
        std::lock_guard g(lock());
        // Walks from the top down. The first shown window is the top; if it is a message box, the
        // search goes on to the first window that is not one, which is drawn behind it as the
        // base. With nothing but boxes, base stays unset.
        for (HWND h : zOrder()) {
            WindowPtr w = find(h);
            if (!w || !shownLocked(*w)) continue;
            if (!v.top) {
                v.top = w->handle;
                v.title = w->title;
                v.doneButton = w->doneButton;
                v.box = w->messageBox;
                if (!v.box) {
                    v.base = w->handle;
                    break;
                }
                continue;
            }
            if (!w->messageBox) {
                v.base = w->handle;
                break;
            }
        }
        // A message box supplies its own keys, so a bar is looked up only for an ordinary top
        // window.
        if (v.top && !v.box) {
            std::uint64_t best = 0;
            for (auto& w : allWindowsLocked())
                if (w->kind == WindowKind::MenuBar && w->owner == v.top && w->visible && w->shownSerial >= best) {
                    best = w->shownSerial;
                    barHwnd = w->handle;
                    bar = std::static_pointer_cast<MenuBarData>(w->shellData);
                }
        }
    }
    v.bar = barHwnd;
    if (v.box) {
        auto buttons = boxButtons(v.box->type);
        // There are two soft keys, so the Cancel of a Yes/No/Cancel box gets none.
        for (std::size_t i = 0; i < 2 && i < buttons.size(); ++i) {
            v.keys[i].present = true;
            v.keys[i].enabled = true;
            v.keys[i].text = buttons[i].first;
            v.keys[i].id = static_cast<UINT>(buttons[i].second);
        }
        return v;
    }
    if (bar) {
        auto items = menuItems(bar->menu);
        std::vector<BYTE> states;
        {
            std::lock_guard g(lock());
            // Copied under the lock, since menuBarProc may resize or change the states from
            // another thread.
            states = bar->states;
        }
        for (std::size_t i = 0; items && i < 2 && i < items->size(); ++i) {
            const auto& it = (*items)[i];
            if (it.flags & MF_SEPARATOR) continue;
            BYTE st = i < states.size() ? states[i] : TBSTATE_ENABLED;
            v.keys[i].present = !(st & TBSTATE_HIDDEN);
            // Either side can disable the key: an item greyed in the menu stays disabled even when
            // its bar state says enabled.
            v.keys[i].enabled = (st & TBSTATE_ENABLED) && !(st & TBSTATE_INDETERMINATE) && !(it.flags & MF_GRAYED);
            v.keys[i].text = withoutPrefix(it.text);
            v.keys[i].id = it.id;
            v.keys[i].popup = (it.flags & MF_POPUP) ? it.popup : nullptr;
        }
    }
    return v;
}

RECT softKeyRect(int side) {
    int w = screenWidth(), h = screenHeight();
    // The halves meet without a gap or overlap: on a 240 wide screen the left key covers x 0 to
    // 120, the right 120 to 240.
    return side == 0 ? RECT{0, h - kBarHeight, w / 2, h} : RECT{w / 2, h - kBarHeight, w, h};
}

RECT doneButtonRect() {
    int w = screenWidth();
    // Measured from the right edge, so it follows a turn: x 156 to 190 on a 240 wide screen, 316
    // to 350 on a 400 wide one.
    return RECT{w - 84, 3, w - 50, kBarHeight - 3};
}

}  // namespace tessaro::shell
