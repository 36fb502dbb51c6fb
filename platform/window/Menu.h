// Menus as the shell reads them to draw soft keys and pop-ups.
#pragma once

#include "platform/window/WindowTypes.h"

#include <optional>
#include <string>
#include <vector>

namespace tessaro::window {

struct MenuItemView {
    std::wstring text;
    UINT id = 0;
    UINT flags = 0;  // MF_GRAYED, MF_POPUP, MF_SEPARATOR, MF_CHECKED
    HMENU popup = nullptr;
};

// A copy of the menu's items in order, or nothing for a bad handle.
std::optional<std::vector<MenuItemView>> menuItems(HMENU menu);
// Builds a menu from a resource's text; nothing when it is missing.
HMENU loadMenuResource(HINSTANCE instance, UINT id);

}  // namespace tessaro::window
