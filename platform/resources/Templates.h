// Menus, dialog templates and accelerator tables as plain structures, parsed from the text
// formats of resources/README.md. The window system builds its menus, dialogs and
// accelerator tables from these. Flag and style values are the Win32 ones (MF_GRAYED,
// WS_CHILD, SS_CENTER, FVIRTKEY, ...), so they can be handed on unchanged.
#pragma once

#include "platform/base/WinTypes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::resources {

// Where a template's text is wrong: its line (1-based) and what is wrong there.
struct ParseError {
    int line = 0;
    std::string message;
};

// A parse result: the value, or the error (never both).
template <typename T>
struct Parsed {
    std::optional<T> value;
    ParseError error;
    explicit operator bool() const { return value.has_value(); }
};

// ---- Menus ------------------------------------------------------------------------------

inline constexpr UINT kMenuGrayed = 0x0001;     // MF_GRAYED
inline constexpr UINT kMenuChecked = 0x0008;    // MF_CHECKED
inline constexpr UINT kMenuPopup = 0x0010;      // MF_POPUP
inline constexpr UINT kMenuSeparator = 0x0800;  // MF_SEPARATOR

struct MenuItem {
    std::wstring text;            // as written, "&" prefixes included; empty for a separator
    UINT id = 0;                  // command id; 0 for pop-ups and separators
    UINT flags = 0;               // kMenu* bits (MF_ values)
    std::vector<MenuItem> items;  // a pop-up's items, in order
};

struct MenuTemplate {
    std::vector<MenuItem> items;  // the top level (a menu bar's soft keys), in order
};

// ---- Dialog templates -------------------------------------------------------------------

struct DialogControl {
    std::wstring className;         // L"STATIC", L"BUTTON", L"EDIT", L"LISTBOX", L"COMBOBOX", ...
    int id = -1;                    // -1: no identifier of its own
    DWORD style = 0;                // WS_CHILD | WS_VISIBLE | the class's own bits
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    std::wstring text;              // used when textResource is empty
    std::optional<UINT> textResource;    // an icon or bitmap resource number (ICON, SS_BITMAP)
};

struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    std::wstring caption;
    std::wstring fontFace;                // empty: no FONT line
    WORD fontPointSize = 0;
    std::vector<DialogControl> controls;  // in template order
};

// ---- Accelerators -----------------------------------------------------------------------

inline constexpr BYTE kAccelVirtKey = 0x01;  // FVIRTKEY (always set: keys are virtual keys)
inline constexpr BYTE kAccelShift = 0x04;    // FSHIFT
inline constexpr BYTE kAccelControl = 0x08;  // FCONTROL
inline constexpr BYTE kAccelAlt = 0x10;      // FALT

struct AcceleratorEntry {
    BYTE flags = kAccelVirtKey;  // ACCEL::fVirt
    WORD key = 0;                // virtual-key code ('A'..'Z', '0'..'9', VK_ values)
    WORD command = 0;            // ACCEL::cmd
};

struct AcceleratorTable {
    std::vector<AcceleratorEntry> entries;
};

// ---- Parsers (text is UTF-8) ------------------------------------------------------------

Parsed<MenuTemplate> parseMenu(std::string_view text);
Parsed<DialogTemplate> parseDialog(std::string_view text);
Parsed<AcceleratorTable> parseAccelerators(std::string_view text);

// The template resource `id` of this program (hInstance: NULL or its module handle),
// parsed. Nothing when the resource is missing or malformed (a malformed one is also
// reported on the debug output), so a caller can fail without effect.
std::optional<MenuTemplate> loadMenu(HINSTANCE hInstance, UINT id);
std::optional<DialogTemplate> loadDialog(HINSTANCE hInstance, UINT id);
std::optional<AcceleratorTable> loadAccelerators(HINSTANCE hInstance, UINT id);

}  // namespace tessaro::resources
