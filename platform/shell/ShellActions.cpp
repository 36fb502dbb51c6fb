// What the console asks for by name: choosing a menu item and answering a message box,
// done as a person would, by tapping where they are drawn.
#include "platform/shell/PopupMenu.h"
#include "platform/shell/ShellState.h"

#include <cwctype>

using namespace tessaro::window;

namespace tessaro::shell {
namespace {

// Compares without regard to case. The length test comes first, so the loop can index b with a's
// positions.
bool sameText(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    return true;
}

// Taps the middle of the rectangle: for left 0 and right 120, x is 60. The pen is lifted only when
// penDown accepted the point, and a failed penDown is what the caller gets back.
InputResult tapAt(const RECT& r) {
    int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    InputResult res = penDown(x, y);
    if (res != InputResult::Ok) return res;
    return penUp(x, y);
}

// Taps the item of the open pop-up with this text; false when it has none.
bool tapPopupItem(const std::wstring& want, InputResult& res, std::string& why) {
    PopupView p = popupView();
    if (!p.open) return false;
    for (int i = 0; i < static_cast<int>(p.items.size()); ++i) {
        const auto& it = p.items[static_cast<std::size_t>(i)];
        if ((it.flags & MF_SEPARATOR) || !sameText(it.text, want)) continue;
        if (!popupItemChoosable(p, i)) {
            // True means the item was found, not that it was chosen. penUp ignores an item that
            // cannot be chosen and leaves the pop-up open, so it is closed here.
            why = "the menu item is greyed";
            tapAt(popupItemRect(p, i));
            closePopup();
            res = InputResult::Refused;
            return true;
        }
        res = tapAt(popupItemRect(p, i));
        return true;
    }
    return false;
}

}  // namespace

InputResult chooseMenuText(const std::wstring& text, std::string& why) {
    std::wstring want = menuText(text);
    InputResult res = InputResult::Ok;
    if (tapPopupItem(want, res, why)) return res;
    // An open pop-up without the text has to go first, or the soft-key tap below would act on it
    // instead of opening that key's own menu.
    if (popupView().open) closePopup();
    ScreenView v = currentView();
    // Labels on the soft keys win over items inside their menus. A match on a key that has a
    // pop-up just opens that pop-up.
    for (int side = 0; side < 2; ++side)
        if (v.keys[side].present && sameText(v.keys[side].text, want)) {
            if (!v.keys[side].enabled) {
                why = "the soft key is greyed";
                return InputResult::Refused;
            }
            return tapAt(softKeyRect(side));
        }
    for (int side = 0; side < 2; ++side) {
        if (!v.keys[side].present || !v.keys[side].popup || !v.keys[side].enabled) continue;
        tapAt(softKeyRect(side));
        if (tapPopupItem(want, res, why)) return res;
        // A second tap on the same key closes the pop-up it opened, so the other side starts with
        // none open.
        if (popupView().open) tapAt(softKeyRect(side));
    }
    why = "no menu item or soft key with that text is on screen";
    return InputResult::Refused;
}

InputResult answerBox(int id, std::string& why) {
    ScreenView v = currentView();
    if (!v.box) {
        why = "no message box is on screen";
        return InputResult::NoWindow;
    }
    // Tapping the drawn button sends the answer through penDown and penUp, as a pen on the screen
    // would.
    for (auto& [r, bid] : boxLayout(*v.box).buttons)
        if (bid == id) return tapAt(r);
    why = "the message box has no such button";
    return InputResult::Refused;
}

}  // namespace tessaro::shell
