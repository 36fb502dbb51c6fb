/*
 * Evaluates the style expressions of dialog templates against a fixed table of names. readStyle
 * takes one term at a time from the caller's scanner, first as a number and then as a name, and
 * ORs its bits into the result. It stops after the first term with no bar behind it and leaves the
 * rest of the line to the caller.
 */
#include "platform/resources/StyleNames.h"

#include <string_view>
#include <utility>

namespace tessaro::resources {
namespace {

// The window, dialog and control style bits a template may name (Win32 values).
constexpr std::pair<std::string_view, DWORD> kStyles[] = {
    {"WS_POPUP", 0x80000000u},     {"WS_CHILD", 0x40000000u},     {"WS_VISIBLE", 0x10000000u},
    {"WS_DISABLED", 0x08000000u},  {"WS_CAPTION", 0x00C00000u},   {"WS_BORDER", 0x00800000u},
    {"WS_DLGFRAME", 0x00400000u},  {"WS_VSCROLL", 0x00200000u},   {"WS_HSCROLL", 0x00100000u},
    {"WS_SYSMENU", 0x00080000u},   {"WS_GROUP", 0x00020000u},     {"WS_TABSTOP", 0x00010000u},
    {"DS_SETFONT", 0x40u},         {"DS_MODALFRAME", 0x80u},      {"DS_SETFOREGROUND", 0x200u},
    {"DS_CENTER", 0x800u},         {"SS_LEFT", 0x0u},             {"SS_CENTER", 0x1u},
    {"SS_RIGHT", 0x2u},            {"SS_ICON", 0x3u},             {"SS_BITMAP", 0xEu},
    {"SS_NOPREFIX", 0x80u},        {"SS_CENTERIMAGE", 0x200u},    {"BS_PUSHBUTTON", 0x0u},
    {"BS_DEFPUSHBUTTON", 0x1u},    {"BS_CHECKBOX", 0x2u},         {"BS_AUTOCHECKBOX", 0x3u},
    {"BS_AUTORADIOBUTTON", 0x9u},  {"ES_LEFT", 0x0u},             {"ES_MULTILINE", 0x4u},
    {"ES_AUTOHSCROLL", 0x80u},     {"ES_READONLY", 0x800u},       {"LBS_NOTIFY", 0x1u},
    {"CBS_DROPDOWNLIST", 0x3u},    {"WS_EX_TOPMOST", 0x8u},       {"WS_EX_WINDOWEDGE", 0x100u},
    {"WS_EX_CLIENTEDGE", 0x200u},
};

}  // namespace

std::optional<DWORD> readStyle(TextScanner& scan, std::string& error) {
    DWORD style = 0;
    do {
        // A failed number() moves past blanks at most, so word() can read the same term again. The
        // continue jumps to the loop condition, which still has to consume the bar.
        if (const std::optional<long> number = scan.number(); number && *number >= 0) {
            style |= static_cast<DWORD>(*number);
            continue;
        }
        const std::string_view name = scan.word();
        if (name.empty()) {
            error = "expected a style name or number";
            return std::nullopt;
        }
        // A separate flag is needed because names such as SS_LEFT are valid yet add no bits.
        bool known = false;
        for (const auto& [styleName, bits] : kStyles) {
            if (styleName == name) {
                style |= bits;
                known = true;
                break;
            }
        }
        if (!known) {
            error = "unknown style '" + std::string(name) + "'";
            return std::nullopt;
        }
    } while (scan.accept('|'));
    // "WS_POPUP | WS_CAPTION | 0x0100" arrives here as 0x80C00100.
    return style;
}

}  // namespace tessaro::resources
