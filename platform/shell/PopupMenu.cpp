// The pop-up menu of a soft key: its owner is told with WM_INITMENUPOPUP before the items
// are read, so what opens is what the owner just built.
#include "platform/shell/PopupMenu.h"

#include "platform/shell/ShellFonts.h"

#include <algorithm>

using namespace tessaro::window;

namespace tessaro::shell {
namespace {

constexpr int kItemHeight = 24;
constexpr int kSeparatorHeight = 9;

std::mutex g_popupMutex;
PopupView g_popup;

int itemHeight(const MenuItemView& it) { return (it.flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight; }

// Where a pop-up of that size stands on the screen as it is now: over the bar, at its
// soft key's side.
RECT placement(int side, int width, int height) {
    int sw = screenWidth(), sh = screenHeight();
    width = std::min(width, sw - 8);
    int bottom = sh - kBarHeight;
    int top = std::max(kBarHeight, bottom - height);
    return side == 0 ? RECT{2, top, 2 + width, bottom} : RECT{sw - 2 - width, top, sw - 2, bottom};
}

}  // namespace

PopupView popupView() {
    std::lock_guard g(g_popupMutex);
    return g_popup;
}

RECT popupItemRect(const PopupView& p, int index) {
    int y = p.rect.top + 2;
    for (int i = 0; i < static_cast<int>(p.items.size()); ++i) {
        int h = itemHeight(p.items[static_cast<std::size_t>(i)]);
        if (i == index) return RECT{p.rect.left + 2, y, p.rect.right - 2, y + h};
        y += h;
    }
    return RECT{0, 0, 0, 0};
}

bool openPopup(HWND owner, HMENU menu, int side) {
    // The owner rebuilds the menu first; this runs on the input thread and waits for it.
    int position = side;
    SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(position, FALSE));
    auto items = menuItems(menu);
    if (!items || items->empty()) return false;
    for (auto& it : *items) it.text = menuText(it.text);
    int width = 120;
    int height = 4;
    for (auto& it : *items) {
        if (!(it.flags & MF_SEPARATOR)) width = std::max(width, textWidth(it.text, false) + 32);
        height += itemHeight(it);
    }
    RECT r = placement(side, width, height);
    {
        std::lock_guard g(g_popupMutex);
        g_popup = PopupView{true, owner, menu, side, -1, std::move(*items), r};
    }
    markDirty();
    return true;
}

void placePopupOnScreen() {
    {
        std::lock_guard g(g_popupMutex);
        if (!g_popup.open) return;
        // The width the items were given when it opened; the height the items need, which
        // a short screen may have cut.
        int height = 4;
        for (const auto& it : g_popup.items) height += itemHeight(it);
        g_popup.rect = placement(g_popup.side, g_popup.rect.right - g_popup.rect.left, height);
    }
    markDirty();
}

void closePopup() {
    {
        std::lock_guard g(g_popupMutex);
        g_popup = PopupView{};
    }
    markDirty();
}

void setPopupHot(int index) {
    {
        std::lock_guard g(g_popupMutex);
        if (!g_popup.open) return;
        g_popup.hot = index;
    }
    markDirty();
}

int popupItemAt(int x, int y) {
    PopupView p = popupView();
    if (!p.open) return -1;
    for (int i = 0; i < static_cast<int>(p.items.size()); ++i)
        if (rectHas(popupItemRect(p, i), x, y)) return i;
    return -1;
}

bool popupItemChoosable(const PopupView& p, int index) {
    if (index < 0 || index >= static_cast<int>(p.items.size())) return false;
    const auto& it = p.items[static_cast<std::size_t>(index)];
    return !(it.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED | MF_POPUP));
}

void choosePopupItem(int index) {
    PopupView p = popupView();
    closePopup();
    if (!popupItemChoosable(p, index)) return;
    PostMessageW(p.owner, WM_COMMAND, MAKEWPARAM(p.items[static_cast<std::size_t>(index)].id, 0), 0);
}

}  // namespace tessaro::shell
