// Menus: items with text, command, state and pop-ups, changed by position or command.
// Any thread may change a menu.
#include "platform/window/Menu.h"

#include "platform/kernel/Kernel.h"
#include "platform/resources/Templates.h"
#include "platform/window/Window.h"

#include <map>
#include <memory>
#include <mutex>

namespace {

// Keeps menus in one table that maps a handle value to a list of items, guarded by a single mutex.
// The public functions lock it, resolve the handle with menuOf, find an addressed item with
// locate, and read or edit the list in place. menuOf, locate and destroyTree take no lock and
// expect the caller to hold it, while build must run without it. Pop-ups are linked by handle and
// not by pointer, so a link to a destroyed menu just fails the lookup.
struct Item {
    std::wstring text;
    UINT id = 0;
    UINT flags = 0;
    HMENU popup = nullptr;
};

struct MenuData {
    std::vector<Item> items;
};

std::mutex g_menuMutex;
std::map<std::uintptr_t, std::shared_ptr<MenuData>> g_menus;
std::uintptr_t g_nextMenu = 0x4D000;

HMENU newMenu() {
    std::lock_guard g(g_menuMutex);
    // The counter only goes up, so a destroyed menu's handle is not handed out again and a stale
    // one is simply not found. The first handle is 0x4D001 << 4 = 0x4D0010.
    std::uintptr_t key = (++g_nextMenu) << 4;
    g_menus[key] = std::make_shared<MenuData>();
    return reinterpret_cast<HMENU>(key);
}

// Call with g_menuMutex held. An unknown or null handle gives null; the shared pointer keeps the
// items alive even after the table entry is erased.
std::shared_ptr<MenuData> menuOf(HMENU m) {
    auto it = g_menus.find(reinterpret_cast<std::uintptr_t>(m));
    return it == g_menus.end() ? nullptr : it->second;
}

// The index of an item by position or command (searching pop-ups for a command, like
// Windows); the menu that holds it comes back in holder.
int locate(const std::shared_ptr<MenuData>& menu, UINT which, UINT flags, std::shared_ptr<MenuData>& holder) {
    // A position counts in this menu alone and does not reach into pop-ups. MF_BYCOMMAND is zero,
    // so a missing MF_BYPOSITION means a search by command.
    if (flags & MF_BYPOSITION) {
        holder = menu;
        return which < menu->items.size() ? static_cast<int>(which) : -1;
    }
    // The menu's own items are all tried before any pop-up, so a command present on both levels
    // resolves to the outer one. Separators are skipped because their id is no command: a search
    // for 0 must not hit one appended with id 0.
    for (std::size_t i = 0; i < menu->items.size(); ++i) {
        const Item& it = menu->items[i];
        if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == which) {
            holder = menu;
            return static_cast<int>(i);
        }
    }
    for (auto& it : menu->items)
        if (it.flags & MF_POPUP) {
            auto sub = menuOf(it.popup);
            if (sub) {
                // The result is an index into holder, which may be a nested menu; callers must
                // edit holder and not the menu they started from.
                int r = locate(sub, which, flags, holder);
                if (r >= 0) return r;
            }
        }
    return -1;
}

Item makeItem(UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
    Item it;
    // Only kind and state bits are stored. InsertMenuW passes the same word that says how to
    // address the item, and MF_BYPOSITION must not end up in what GetMenuState returns.
    it.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
    if (flags & MF_POPUP) it.popup = reinterpret_cast<HMENU>(idOrPopup);
    else it.id = static_cast<UINT>(idOrPopup);
    if (!(flags & MF_SEPARATOR) && text) it.text = text;
    return it;
}

void destroyTree(HMENU m) {
    std::shared_ptr<MenuData> data;
    {
        auto it = g_menus.find(reinterpret_cast<std::uintptr_t>(m));
        if (it == g_menus.end()) return;
        data = it->second;
        // The entry goes before the pop-ups are visited, so a menu that contains itself is not
        // found the second time and the recursion ends. The local pointer keeps the items alive
        // for the loop.
        g_menus.erase(it);
    }
    for (auto& item : data->items)
        if (item.flags & MF_POPUP) destroyTree(item.popup);
}

// Must run without g_menuMutex: the create and append calls lock it themselves, and a std::mutex
// cannot be locked twice by one thread.
HMENU build(const std::vector<tessaro::resources::MenuItem>& items, bool popup) {
    HMENU m = popup ? CreatePopupMenu() : CreateMenu();
    for (auto& it : items) {
        if (it.flags & tessaro::resources::kMenuPopup) {
            HMENU sub = build(it.items, true);
            AppendMenuW(m, MF_POPUP | (it.flags & MF_GRAYED), reinterpret_cast<UINT_PTR>(sub), it.text.c_str());
        } else if (it.flags & tessaro::resources::kMenuSeparator) {
            AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenuW(m, MF_STRING | (it.flags & (MF_GRAYED | MF_CHECKED)), it.id, it.text.c_str());
        }
    }
    return m;
}

}  // namespace

namespace tessaro::window {

std::optional<std::vector<MenuItemView>> menuItems(HMENU menu) {
    std::lock_guard g(g_menuMutex);
    auto m = menuOf(menu);
    if (!m) return std::nullopt;
    std::vector<MenuItemView> out;
    // Copied under the lock, so the caller can walk the result while other threads edit the menu.
    // A pop-up handle in it may have gone by the time it is looked up.
    for (auto& it : m->items) out.push_back(MenuItemView{it.text, it.id, it.flags, it.popup});
    return out;
}

HMENU loadMenuResource(HINSTANCE instance, UINT id) {
    auto t = tessaro::resources::loadMenu(instance, id);
    if (!t) return nullptr;
    return build(t->items, false);
}

}  // namespace tessaro::window

HMENU CreateMenu() { return newMenu(); }
HMENU CreatePopupMenu() { return newMenu(); }

BOOL DestroyMenu(HMENU m) {
    std::lock_guard g(g_menuMutex);
    if (!menuOf(m)) return FALSE;
    destroyTree(m);
    return TRUE;
}

HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name) {
    // Only numeric resource identifiers are supported; a name given as a string yields null.
    if (!IS_INTRESOURCE(name)) return nullptr;
    return tessaro::window::loadMenuResource(instance, static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name)));
}

BOOL AppendMenuW(HMENU m, UINT flags, UINT_PTR id, LPCWSTR text) {
    std::lock_guard g(g_menuMutex);
    auto menu = menuOf(m);
    if (!menu) return FALSE;
    menu->items.push_back(makeItem(flags, id, text));
    return TRUE;
}

// The new item goes in front of the addressed one. With three items, position 1 pushes the old
// second item to index 2, and position 7 leaves at = 3, which appends.
BOOL InsertMenuW(HMENU m, UINT position, UINT flags, UINT_PTR id, LPCWSTR text) {
    std::lock_guard g(g_menuMutex);
    auto menu = menuOf(m);
    if (!menu) return FALSE;
    std::shared_ptr<MenuData> holder = menu;
    std::size_t at = menu->items.size();
    if (flags & MF_BYPOSITION) {
        // A position past the end appends, as on Windows.
        if (position < menu->items.size()) at = position;
    } else {
        // By command the item lands in whichever nested menu holds that command, and an unknown
        // command inserts nothing.
        int i = locate(menu, position, flags, holder);
        if (i < 0) return FALSE;
        at = static_cast<std::size_t>(i);
    }
    holder->items.insert(holder->items.begin() + static_cast<std::ptrdiff_t>(at), makeItem(flags, id, text));
    return TRUE;
}

// Only detaches: a pop-up removed this way stays in the table and its handle keeps working, unlike
// with DeleteMenu.
BOOL RemoveMenu(HMENU m, UINT position, UINT flags) {
    std::lock_guard g(g_menuMutex);
    auto menu = menuOf(m);
    if (!menu) return FALSE;
    std::shared_ptr<MenuData> holder;
    int i = locate(menu, position, flags, holder);
    if (i < 0) return FALSE;
    holder->items.erase(holder->items.begin() + i);
    return TRUE;
}

BOOL DeleteMenu(HMENU m, UINT position, UINT flags) {
    std::lock_guard g(g_menuMutex);
    auto menu = menuOf(m);
    if (!menu) return FALSE;
    std::shared_ptr<MenuData> holder;
    int i = locate(menu, position, flags, holder);
    if (i < 0) return FALSE;
    // Copied, since erasing would leave a reference dangling and the pop-up's handle is still
    // needed to destroy its tree.
    Item item = holder->items[static_cast<std::size_t>(i)];
    holder->items.erase(holder->items.begin() + i);
    if (item.flags & MF_POPUP) destroyTree(item.popup);
    return TRUE;
}

int GetMenuItemCount(HMENU m) {
    std::lock_guard g(g_menuMutex);
    auto menu = menuOf(m);
    return menu ? static_cast<int>(menu->items.size()) : -1;
}

UINT GetMenuItemID(HMENU m, int pos) {
    std::lock_guard g(g_menuMutex);
    auto menu = menuOf(m);
    // A negative position is refused before the cast, which would turn it into a huge index.
    if (!menu || pos < 0 || static_cast<std::size_t>(pos) >= menu->items.size()) return 0xFFFFFFFFu;
    const Item& it = menu->items[static_cast<std::size_t>(pos)];
    return (it.flags & MF_POPUP) ? 0xFFFFFFFFu : it.id;
}

HMENU GetSubMenu(HMENU m, int pos) {
    std::lock_guard g(g_menuMutex);
    auto menu = menuOf(m);
    if (!menu || pos < 0 || static_cast<std::size_t>(pos) >= menu->items.size()) return nullptr;
    const Item& it = menu->items[static_cast<std::size_t>(pos)];
    return (it.flags & MF_POPUP) ? it.popup : nullptr;
}

UINT GetMenuState(HMENU m, UINT which, UINT flags) {
    std::lock_guard g(g_menuMutex);
    auto menu = menuOf(m);
    if (!menu) return 0xFFFFFFFFu;
    std::shared_ptr<MenuData> holder;
    int i = locate(menu, which, flags, holder);
    if (i < 0) return 0xFFFFFFFFu;
    return holder->items[static_cast<std::size_t>(i)].flags;
}

int GetMenuStringW(HMENU m, UINT which, LPWSTR out, int max, UINT flags) {
    std::lock_guard g(g_menuMutex);
    auto menu = menuOf(m);
    if (!menu) return 0;
    std::shared_ptr<MenuData> holder;
    int i = locate(menu, which, flags, holder);
    if (i < 0) return 0;
    const std::wstring& t = holder->items[static_cast<std::size_t>(i)].text;
    // Without a buffer the full length is returned. Otherwise at most max - 1 characters and a
    // terminator are written: ten characters with max 5 give four, and 4 is returned.
    if (!out || max <= 0) return static_cast<int>(t.size());
    std::size_t n = std::min<std::size_t>(t.size(), static_cast<std::size_t>(max - 1));
    t.copy(out, n);
    out[n] = 0;
    return static_cast<int>(n);
}

BOOL EnableMenuItem(HMENU m, UINT which, UINT enable) {
    std::lock_guard g(g_menuMutex);
    auto menu = menuOf(m);
    // Distinct from 0, which says the item was found and had been enabled.
    if (!menu) return -1;
    std::shared_ptr<MenuData> holder;
    int i = locate(menu, which, enable, holder);
    if (i < 0) return -1;
    Item& it = holder->items[static_cast<std::size_t>(i)];
    UINT old = it.flags & (MF_GRAYED | MF_DISABLED);
    // Both bits are replaced together and the others stay. Enabling a checked, grayed item leaves
    // it checked and returns MF_GRAYED.
    it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return static_cast<BOOL>(old);
}
