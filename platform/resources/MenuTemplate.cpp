// Menu text:  MENUITEM "text" ID [GRAYED] [CHECKED] | SEPARATOR | POPUP "text" [GRAYED] ... END
#include "platform/kernel/Text.h"
#include "platform/resources/TextScanner.h"
#include "platform/resources/Templates.h"

#include <vector>

namespace tessaro::resources {
namespace {

constexpr std::size_t kMaxDepth = 8;

// GRAYED and CHECKED, in any order, to the end of the line.
bool readItemOptions(TextScanner& scan, UINT& flags, std::string& error) {
    // An empty word with text still left means that something other than a word follows. It has to
    // end the loop as an error, since nothing would be consumed.
    while (!scan.atEnd()) {
        const std::string_view option = scan.word();
        if (option == "GRAYED") {
            flags |= kMenuGrayed;
        } else if (option == "CHECKED") {
            flags |= kMenuChecked;
        } else {
            error = option.empty() ? "unexpected text after the item"
                                   : "unknown option '" + std::string(option) + "'";
            return false;
        }
    }
    return true;
}

}  // namespace

// Keeps the open pop-ups on a stack, with new items going to its top. POPUP "File", MENUITEM
// "Open" 101, END takes levels from 1 to 2 and back to 1, leaving one top-level item that holds
// Open.
Parsed<MenuTemplate> parseMenu(std::string_view text) {
    Parsed<MenuTemplate> result;
    // levels[0] collects the top level; each open POPUP adds a level holding that pop-up.
    std::vector<MenuItem> levels(1);
    int lastLine = 0;
    const bool ok = forEachLine(text, [&](int number, std::string_view line) {
        lastLine = number;
        TextScanner scan(line);
        const std::string_view keyword = scan.word();
        auto fail = [&](std::string message) {
            result.error = {number, std::move(message)};
            return false;
        };
        if (keyword == "END") {
            if (levels.size() == 1) {
                return fail("END without POPUP");
            }
            if (!scan.atEnd()) {
                return fail("unexpected text after END");
            }
            // The finished pop-up is moved out before its level is removed, then appended to the
            // level below, its parent. Later siblings come after END in the text, so the order of
            // the menu is kept.
            MenuItem popup = std::move(levels.back());
            levels.pop_back();
            levels.back().items.push_back(std::move(popup));
            return true;
        }
        // Accepts both SEPARATOR and MENUITEM SEPARATOR. The second word is read only after
        // MENUITEM, so a POPUP line reaches quoted() with its text unread.
        if (keyword == "SEPARATOR" || (keyword == "MENUITEM" && scan.word() == "SEPARATOR")) {
            if (!scan.atEnd()) {
                return fail("unexpected text after SEPARATOR");
            }
            MenuItem separator;
            separator.flags = kMenuSeparator;
            levels.back().items.push_back(std::move(separator));
            return true;
        }
        if (keyword != "MENUITEM" && keyword != "POPUP") {
            return fail("expected MENUITEM, SEPARATOR, POPUP or END");
        }
        // (The SEPARATOR test above consumed no word of a MENUITEM with a quoted text.)
        MenuItem item;
        std::optional<std::wstring> itemText = scan.quoted();
        if (!itemText) {
            return fail(scan.error());
        }
        item.text = std::move(*itemText);
        if (keyword == "MENUITEM") {
            const std::optional<long> id = scan.number();
            if (!id || *id < 1 || *id > 0xFFFF) {
                return fail("expected a command id 1..65535");
            }
            item.id = static_cast<UINT>(*id);
        } else {
            // A pop-up takes no command id; a number after its text is refused by readItemOptions.
            item.flags |= kMenuPopup;
        }
        std::string error;
        if (!readItemOptions(scan, item.flags, error)) {
            return fail(error);
        }
        if (keyword == "POPUP") {
            // levels also counts the top level, so a size of 9 means eight pop-ups are open. Eight
            // may be nested and a ninth is refused.
            if (levels.size() > kMaxDepth) {
                return fail("pop-ups nested too deeply");
            }
            // The item itself becomes the new level, and the lines up to its END fill its items.
            levels.push_back(std::move(item));
        } else {
            levels.back().items.push_back(std::move(item));
        }
        return true;
    });
    if (!ok) {
        return result;
    }
    // Only the top level may remain. Otherwise the error names the innermost open pop-up and gives
    // the last line read, because the absent END has no line of its own.
    if (levels.size() != 1) {
        result.error = {lastLine, "POPUP \"" + text::toUtf8(levels.back().text) + "\" has no END"};
        return result;
    }
    result.value = MenuTemplate{std::move(levels.front().items)};
    return result;
}

}  // namespace tessaro::resources
