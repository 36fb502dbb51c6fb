// Dialog text: a DIALOG line with the rectangle, then STYLE, EXSTYLE, CAPTION and FONT
// lines, then one line per control (LTEXT, CTEXT, RTEXT, ICON, PUSHBUTTON,
// DEFPUSHBUTTON, CONTROL). Rectangles are x y cx cy in dialog units.
#include "platform/resources/StyleNames.h"
#include "platform/resources/TextScanner.h"
#include "platform/resources/Templates.h"

#include <array>

namespace tessaro::resources {
namespace {

constexpr DWORD kChildVisible = 0x40000000u | 0x10000000u;  // WS_CHILD | WS_VISIBLE
constexpr DWORD kTabStop = 0x00010000u;
constexpr DWORD kDialogSetFont = 0x40u;
constexpr std::size_t kMaxControls = 256;

// Reads x, y, cx and cy in that order. The position may be negative but the size may not. On
// failure rect may be partly filled, so callers copy it out only after success.
bool readRect(TextScanner& scan, std::array<short, 4>& rect) {
    for (short& value : rect) {
        const std::optional<long> number = scan.number();
        if (!number || *number < -32768 || *number > 32767) {
            return false;
        }
        value = static_cast<short>(*number);
    }
    return rect[2] >= 0 && rect[3] >= 0;
}

bool readControlId(TextScanner& scan, int& id) {
    const std::optional<long> number = scan.number();
    // -1 is accepted because it is the customary id of static controls that the program never
    // looks up.
    if (!number || *number < -1 || *number > 0xFFFF) {
        return false;
    }
    id = static_cast<int>(*number);
    return true;
}

// Optional `| STYLE` after the rectangle adds bits to the control's default style.
bool readExtraStyle(TextScanner& scan, DWORD& style, std::string& error) {
    if (scan.atEnd()) {
        return true;
    }
    if (!scan.accept('|')) {
        error = "unexpected text after the control";
        return false;
    }
    const std::optional<DWORD> extra = readStyle(scan, error);
    if (!extra) {
        return false;
    }
    // The bits are ORed in, so a line can add to the default style but cannot take WS_VISIBLE or a
    // tab stop away.
    style |= *extra;
    if (!scan.atEnd()) {
        error = "unexpected text after the style";
        return false;
    }
    return true;
}

// The text of a control: a quoted text, or a resource number (`#` then digits is not
// needed: a bare number is a resource number, as for ICON).
bool readControlText(TextScanner& scan, DialogControl& control, std::string& error) {
    // The quoted form is tried first, and the number is read only when there is no quoted text.
    // This needs a failed quoted() to leave the number unread.
    if (std::optional<std::wstring> text = scan.quoted()) {
        control.text = std::move(*text);
        return true;
    }
    // 0 is refused because parseControl takes a zero textResource to mean that no number was
    // given.
    if (const std::optional<long> number = scan.number(); number && *number >= 1 && *number <= 0xFFFF) {
        control.textResource = static_cast<UINT>(*number);
        return true;
    }
    error = "expected a quoted text or a resource number";
    return false;
}

// One row per control keyword. A null className means that the line itself names the window class.
struct ControlKind {
    std::string_view keyword;
    const wchar_t* className;
    DWORD style;  // besides WS_CHILD | WS_VISIBLE
};

// CONTROL brings no style bits of its own, not even a tab stop, so a control that needs one must
// ask for it after the rectangle.
constexpr ControlKind kKinds[] = {
    {"LTEXT", L"STATIC", 0x0u},  // SS_LEFT
    {"CTEXT", L"STATIC", 0x1u},  // SS_CENTER
    {"RTEXT", L"STATIC", 0x2u},  // SS_RIGHT
    {"ICON", L"STATIC", 0x3u},   // SS_ICON
    {"PUSHBUTTON", L"BUTTON", kTabStop | 0x0u},
    {"DEFPUSHBUTTON", L"BUTTON", kTabStop | 0x1u},
    {"CONTROL", nullptr, 0x0u},
};

// Reads the fields in their order on the line: text, id, class name (for CONTROL only), rectangle,
// optional style. For example, PUSHBUTTON "OK" 1 10 20 50 14 gives class BUTTON, id 1 and style
// 0x50000000 | 0x00010000 = 0x50010000.
bool parseControl(const ControlKind& kind, TextScanner& scan, DialogControl& control,
                  std::string& error) {
    control.style = kChildVisible | kind.style;
    if (!readControlText(scan, control, error)) {
        return false;
    }
    // readControlText accepts both forms for any keyword, so the keyword's own rule is applied
    // here and below: ICON must have a number, CONTROL may have either, and the others must have a
    // quoted text.
    if (kind.keyword != "ICON" && kind.keyword != "CONTROL" && control.textResource) {
        error = "expected a quoted text";
        return false;
    }
    if (kind.keyword == "ICON" && !control.textResource) {
        error = "expected an icon resource number";
        return false;
    }
    if (!readControlId(scan, control.id)) {
        error = "expected a control id -1..65535";
        return false;
    }
    if (kind.className != nullptr) {
        control.className = kind.className;
    } else {
        const std::string_view className = scan.word();
        if (className.empty()) {
            error = "expected a window class name";
            return false;
        }
        // Widens the name one byte to one character, which suits ASCII class names.
        control.className.assign(className.begin(), className.end());
    }
    std::array<short, 4> rect{};
    if (!readRect(scan, rect)) {
        error = "expected the rectangle x y cx cy";
        return false;
    }
    control.x = rect[0];
    control.y = rect[1];
    control.cx = rect[2];
    control.cy = rect[3];
    return readExtraStyle(scan, control.style, error);
}

}  // namespace

// Works as a two-state reader: until started is set only a DIALOG line is accepted, and after that
// the other lines may come in any order. The dialog is built in a local and moved into the result
// at the end, so a failure leaves the result with an error and no partial template.
Parsed<DialogTemplate> parseDialog(std::string_view text) {
    Parsed<DialogTemplate> result;
    DialogTemplate dialog;
    bool started = false;
    const bool ok = forEachLine(text, [&](int number, std::string_view line) {
        TextScanner scan(line);
        const std::string_view keyword = scan.word();
        std::string error;
        auto fail = [&](std::string message) {
            result.error = {number, std::move(message)};
            return false;
        };
        // For the keywords parsed in this function. Control lines do not use it, because
        // readExtraStyle already checks that nothing is left over.
        auto finish = [&]() { return scan.atEnd() ? true : fail("unexpected text at the end of the line"); };
        if (!started) {
            if (keyword != "DIALOG") {
                return fail("a dialog template begins with DIALOG x y cx cy");
            }
            std::array<short, 4> rect{};
            if (!readRect(scan, rect)) {
                return fail("expected the rectangle x y cx cy");
            }
            dialog.x = rect[0];
            dialog.y = rect[1];
            dialog.cx = rect[2];
            dialog.cy = rect[3];
            started = true;
            return finish();
        }
        // Either line replaces the whole value, unlike a control's extra style, which is added.
        // When a line is repeated, the last one wins.
        if (keyword == "STYLE" || keyword == "EXSTYLE") {
            const std::optional<DWORD> style = readStyle(scan, error);
            if (!style) {
                return fail(error);
            }
            (keyword == "STYLE" ? dialog.style : dialog.exStyle) = *style;
            return finish();
        }
        if (keyword == "CAPTION") {
            std::optional<std::wstring> caption = scan.quoted();
            if (!caption) {
                return fail(scan.error());
            }
            dialog.caption = std::move(*caption);
            return finish();
        }
        if (keyword == "FONT") {
            const std::optional<long> size = scan.number();
            if (!size || *size < 1 || *size > 72) {
                return fail("expected a point size 1..72");
            }
            std::optional<std::wstring> face = scan.quoted();
            // The limit leaves room for a terminating null in the 32 characters of a LOGFONT face
            // name.
            if (!face || face->empty() || face->size() >= 32) {
                return fail("expected a font face name of 1..31 characters");
            }
            dialog.fontPointSize = static_cast<WORD>(*size);
            dialog.fontFace = std::move(*face);
            return finish();
        }
        for (const ControlKind& kind : kKinds) {
            if (kind.keyword != keyword) {
                continue;
            }
            // The count is tested before the push, so 256 controls are accepted and the next one
            // fails.
            if (dialog.controls.size() >= kMaxControls) {
                return fail("too many controls");
            }
            DialogControl control;
            if (!parseControl(kind, scan, control, error)) {
                return fail(error);
            }
            dialog.controls.push_back(std::move(control));
            return true;
        }
        return fail("unknown keyword '" + std::string(keyword) + "'");
    });
    if (!ok) {
        return result;
    }
    // Reached when no line failed but none was a DIALOG line either. There is no line to point at,
    // so the error carries number 0.
    if (!started) {
        result.error = {0, "empty dialog template"};
        return result;
    }
    // Done after the last line because a STYLE line may follow FONT and replaces the whole style;
    // a bit set while reading FONT would then be lost. The bit is DS_SETFONT, which says that the
    // template names a font.
    if (!dialog.fontFace.empty()) {
        dialog.style |= kDialogSetFont;
    }
    result.value = std::move(dialog);
    return result;
}

}  // namespace tessaro::resources
