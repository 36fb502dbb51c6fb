// The one input path of the phone: the SDL window and the console both come here with
// screen coordinates and keys. The shell's own pieces (soft keys, the "ok" button, the
// pop-up menu, a message box) take the pen first; everything else goes to the window
// shown, or to the window holding the capture, as pen and key messages in its client
// coordinates. A pen gesture stays with the window it started on.
#include "platform/kernel/Kernel.h"
#include "platform/shell/PopupMenu.h"
#include "platform/shell/ShellInput.h"
#include "platform/shell/ShellState.h"


using namespace tessaro::window;

namespace tessaro::shell {
namespace {

// Routes pen and key events to the shell's own pieces or to a window. penDown picks a mode from
// what lies under the pen, penMove and penUp follow that mode, and the release sets it back to
// None. A soft key, the "ok" button or a box button acts only if the pen is lifted over the piece
// it pressed, while a pop-up takes whichever item is under the pen at release. Results are posted
// as messages, not sent. The gesture's state is guarded by g_inputMutex, which is not recursive,
// so penDown, penMove and penUp unlock it before calling setPress.
enum class Mode { None, Client, SoftKey, Done, Popup, Box, Swallow };

std::mutex g_inputMutex;
Mode g_mode = Mode::None;
HWND g_target = nullptr;
HWND g_last = nullptr;
// Read only in SoftKey mode; the old value stays behind after a gesture ends.
int g_side = -1;
int g_boxId = 0;
PressState g_press;

bool onScreen(int x, int y) { return x >= 0 && y >= 0 && x < screenWidth() && y < screenHeight(); }

// A pen dragged left of or above the window gives negative coordinates, kept as 16-bit values: x =
// -3 is packed as 0xFFFD, so the receiver must read each half as signed.
LPARAM clientPoint(HWND hwnd, int x, int y) {
    POINT p{x, y};
    ScreenToClient(hwnd, &p);
    return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}

// Call with g_inputMutex held, since it reads g_target. The capture is looked up afresh for each
// event, so a window that takes it in mid-gesture gets the remaining moves and the release.
HWND penReceiver() {
    HWND cap = GetCapture();
    if (cap && IsWindow(cap)) return cap;
    return g_target;
}

// Takes g_inputMutex itself, so a caller still holding it would deadlock.
void setPress(PressState p) {
    {
        std::lock_guard g(g_inputMutex);
        g_press = p;
    }
    markDirty();
}

// Returns 0 for a point on no button; callers treat 0 as "nothing pressed".
int boxButtonAt(const MessageBoxData& box, int x, int y) {
    for (auto& [r, id] : boxLayout(box).buttons)
        if (rectHas(r, x, y)) return id;
    return 0;
}

bool repeats(int vk) { return vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN || vk == VK_RETURN; }

void activateSoftKey(int side) {
    ScreenView v = currentView();
    PopupView p = popupView();
    if (p.open) {
        closePopup();
        // The key that opened the menu only closes it. The other key closes it and then does its
        // own work, so with the left menu open, the right key can go straight to its own menu.
        if (p.side == side) return;
    }
    const SoftKey& k = v.keys[side];
    if (!k.present || !k.enabled || !v.top) return;
    // While a box is shown its keys post their id as the answer, and no pop-up is opened.
    if (v.box) {
        PostMessageW(v.top, WM_COMMAND, MAKEWPARAM(k.id, 0), 0);
        g_last = v.top;
        return;
    }
    if (k.popup) {
        openPopup(v.top, k.popup, side);
        return;
    }
    g_last = v.top;
    PostMessageW(v.top, WM_COMMAND, MAKEWPARAM(k.id, 0), 0);
}

void movePopupHot(int step) {
    PopupView p = popupView();
    int n = static_cast<int>(p.items.size());
    if (!n) return;
    int i = p.hot;
    for (int tries = 0; tries < n; ++tries) {
        // With nothing highlighted, down starts at the first item and up at the last. Otherwise
        // the index wraps: with 4 items, up from 0 gives (0 - 1 + 4) % 4 = 3. At most n tries are
        // made, so a menu with no choosable item keeps its highlight and the loop still ends.
        i = (i < 0) ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
        if (popupItemChoosable(p, i)) {
            setPopupHot(i);
            return;
        }
    }
}

// Esc closes an open pop-up menu as a tap outside it does, or answers the box on screen
// with its Cancel, else its No; a box with neither stays.
void escape() {
    if (popupView().open) {
        closePopup();
        return;
    }
    ScreenView v = currentView();
    if (!v.box) return;
    int answer = 0;
    for (auto& [text, id] : boxButtons(v.box->type))
        if (id == IDCANCEL || (id == IDNO && answer != IDCANCEL)) answer = id;
    if (!answer) return;
    {
        std::lock_guard l(g_inputMutex);
        g_last = v.top;
    }
    PostMessageW(v.top, WM_COMMAND, MAKEWPARAM(answer, 0), 0);
}

}  // namespace

PressState pressState() {
    std::lock_guard g(g_inputMutex);
    return g_press;
}

// Key presses, soft keys and box answers set this too, not just pen gestures on a window.
HWND lastInputWindow() {
    std::lock_guard g(g_inputMutex);
    return g_last;
}

InputResult penDown(int x, int y) {
    if (!onScreen(x, y)) return InputResult::OutsideScreen;
    PopupView p = popupView();
    ScreenView v = currentView();
    std::unique_lock g(g_inputMutex);
    // The default for the whole gesture: a press that finds nothing to act on stays swallowed, so
    // dragging it onto a window sends that window nothing.
    g_mode = Mode::Swallow;
    if (p.open) {
        int item = popupItemAt(x, y);
        if (item >= 0) {
            g_mode = Mode::Popup;
            g.unlock();
            setPopupHot(item);
            return InputResult::Ok;
        }
        // The menu is left open here because activateSoftKey closes it on release. Closing it now
        // would make the release find no menu and open it again.
        if (rectHas(softKeyRect(p.side), x, y)) {
            g_mode = Mode::SoftKey;
            g_side = p.side;
            g.unlock();
            setPress(PressState{p.side, false, 0});
            return InputResult::Ok;
        }
        g.unlock();
        closePopup();
        return InputResult::Ok;
    }
    // Tested before the box, so the soft keys still work while a box is shown. On a 240 by 400
    // screen the bar starts at y = 374 and x = 120 is the first column of the right key.
    if (y >= screenHeight() - kBarHeight) {
        int side = x < screenWidth() / 2 ? 0 : 1;
        if (v.keys[side].present && v.keys[side].enabled) {
            g_mode = Mode::SoftKey;
            g_side = side;
            g.unlock();
            setPress(PressState{side, false, 0});
        }
        return InputResult::Ok;
    }
    // Any press above the soft-key bar ends here while a box is up, so neither the "ok" button nor
    // the window beneath gets it.
    if (v.box) {
        int id = boxButtonAt(*v.box, x, y);
        if (id) {
            g_mode = Mode::Box;
            g_boxId = id;
            g.unlock();
            setPress(PressState{-1, false, id});
        }
        return InputResult::Ok;
    }
    if (y < kBarHeight) {
        if (v.doneButton && rectHas(doneButtonRect(), x, y)) {
            g_mode = Mode::Done;
            g.unlock();
            setPress(PressState{-1, true, 0});
        }
        return InputResult::Ok;
    }
    // A window holding the capture gets the press wherever it lands; without one, the press must
    // fall inside the base window.
    HWND target = GetCapture();
    if (!target || !IsWindow(target)) {
        RECT r{};
        target = v.base;
        if (!target || !GetWindowRect(target, &r) || !rectHas(r, x, y)) return InputResult::NoWindow;
    }
    // Returning before the mode becomes Client keeps the later moves and release from a disabled
    // window as well.
    if (!IsWindowEnabled(topLevelOf(target))) return InputResult::Refused;
    g_mode = Mode::Client;
    g_target = target;
    g_last = target;
    g.unlock();
    HWND top = topLevelOf(target);
    if (GetActiveWindow() != top) activate(top, WA_CLICKACTIVE);
    PostMessageW(target, WM_LBUTTONDOWN, MK_LBUTTON, clientPoint(target, x, y));
    return InputResult::Ok;
}

InputResult penMove(int x, int y) {
    std::unique_lock g(g_inputMutex);
    switch (g_mode) {
    case Mode::Client: {
        HWND to = penReceiver();
        g.unlock();
        if (to) PostMessageW(to, WM_MOUSEMOVE, MK_LBUTTON, clientPoint(to, x, y));
        return to ? InputResult::Ok : InputResult::NoWindow;
    }
    case Mode::Popup: {
        g.unlock();
        setPopupHot(popupItemAt(x, y));
        return InputResult::Ok;
    }
    case Mode::SoftKey: {
        int side = g_side;
        g.unlock();
        // Sliding off the key only drops the highlight; the mode stays, so sliding back lights it
        // again.
        setPress(PressState{rectHas(softKeyRect(side), x, y) ? side : -1, false, 0});
        return InputResult::Ok;
    }
    case Mode::Done:
        g.unlock();
        setPress(PressState{-1, rectHas(doneButtonRect(), x, y), 0});
        return InputResult::Ok;
    case Mode::Box: {
        int id = g_boxId;
        g.unlock();
        ScreenView v = currentView();
        // The view is read again because the box may have closed or changed since the press.
        setPress(PressState{-1, false, v.box && boxButtonAt(*v.box, x, y) == id ? id : 0});
        return InputResult::Ok;
    }
    default:
        return InputResult::Ok;
    }
}

InputResult penUp(int x, int y) {
    std::unique_lock g(g_inputMutex);
    Mode mode = g_mode;
    g_mode = Mode::None;
    int side = g_side;
    int boxId = g_boxId;
    // Must be worked out before g_target is cleared, or a release without a capture would have no
    // receiver.
    HWND to = mode == Mode::Client ? penReceiver() : nullptr;
    g_target = nullptr;
    g.unlock();
    setPress(PressState{});
    switch (mode) {
    case Mode::Client:
        if (to) PostMessageW(to, WM_LBUTTONUP, 0, clientPoint(to, x, y));
        return to ? InputResult::Ok : InputResult::NoWindow;
    case Mode::Popup: {
        int item = popupItemAt(x, y);
        PopupView p = popupView();
        if (item >= 0 && popupItemChoosable(p, item)) {
            {
                std::lock_guard l(g_inputMutex);
                g_last = p.owner;
            }
            choosePopupItem(item);
        }
        return InputResult::Ok;
    }
    case Mode::SoftKey:
        if (rectHas(softKeyRect(side), x, y)) activateSoftKey(side);
        return InputResult::Ok;
    case Mode::Done:
        if (rectHas(doneButtonRect(), x, y)) {
            ScreenView v = currentView();
            // Checked again at release, as the window on top may have changed while the button was
            // held.
            if (v.top && v.doneButton) {
                {
                    std::lock_guard l(g_inputMutex);
                    g_last = v.top;
                }
                PostMessageW(v.top, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
            }
        }
        return InputResult::Ok;
    case Mode::Box: {
        ScreenView v = currentView();
        if (v.box && boxButtonAt(*v.box, x, y) == boxId) {
            {
                std::lock_guard l(g_inputMutex);
                g_last = v.top;
            }
            PostMessageW(v.top, WM_COMMAND, MAKEWPARAM(boxId, 0), 0);
        }
        return InputResult::Ok;
    }
    default:
        return InputResult::Ok;
    }
}

InputResult keyDown(int vk, bool repeat) {
    // The phone has no Esc key: on the desktop it does what a person expects of it and
    // never reaches a program.
    if (vk == VK_ESCAPE) {
        if (!repeat) escape();
        return InputResult::Ok;
    }
    // Recorded before any routing, so the key state is right even when the press is swallowed or
    // refused.
    setKeyDown(vk, true);
    // Repeated presses arrive with repeat set and so do not start the repeat again.
    if (!repeat && repeats(vk)) startRepeat(vk);
    if (vk == VK_F1 || vk == VK_F2) return InputResult::Ok;  // soft keys act on release
    PopupView p = popupView();
    if (p.open) {
        if (vk == VK_UP) movePopupHot(-1);
        else if (vk == VK_DOWN) movePopupHot(1);
        else if (vk == VK_RETURN && !repeat) {
            if (popupItemChoosable(p, p.hot)) {
                {
                    std::lock_guard l(g_inputMutex);
                    g_last = p.owner;
                }
                choosePopupItem(p.hot);
            }
        }
        return InputResult::Ok;
    }
    ScreenView v = currentView();
    if (v.box) {
        // Return gives the box's first button as the answer. A held Return does not count, and
        // other keys are swallowed while the box is up.
        if (vk == VK_RETURN && !repeat) {
            auto buttons = boxButtons(v.box->type);
            {
                std::lock_guard l(g_inputMutex);
                g_last = v.top;
            }
            PostMessageW(v.top, WM_COMMAND, MAKEWPARAM(buttons.front().second, 0), 0);
        }
        return InputResult::Ok;
    }
    HWND to = GetFocus();
    if (!to || !IsWindow(to)) to = v.top;
    if (!to) return InputResult::NoWindow;
    if (!IsWindowEnabled(topLevelOf(to))) return InputResult::Refused;
    {
        std::lock_guard l(g_inputMutex);
        g_last = to;
    }
    // Bits 0 to 15 hold a count of 1 and bit 30 says the key was already down: 0x00000001 for a
    // first press, 0x40000001 for a repeat.
    LPARAM lp = 1 | (repeat ? (1L << 30) : 0);
    PostMessageW(to, WM_KEYDOWN, static_cast<WPARAM>(vk), lp);
    return InputResult::Ok;
}

InputResult keyUp(int vk) {
    if (vk == VK_ESCAPE) return InputResult::Ok;
    // Done before the early returns below, so a key released over a menu or box neither stays down
    // nor goes on repeating.
    setKeyDown(vk, false);
    stopRepeat(vk);
    if (vk == VK_F1 || vk == VK_F2) {
        activateSoftKey(vk == VK_F1 ? 0 : 1);
        return InputResult::Ok;
    }
    if (popupView().open) return InputResult::Ok;
    ScreenView v = currentView();
    if (v.box) return InputResult::Ok;
    HWND to = GetFocus();
    if (!to || !IsWindow(to)) to = v.top;
    if (!to) return InputResult::NoWindow;
    {
        std::lock_guard l(g_inputMutex);
        g_last = to;
    }
    // Count 1, with bit 30 (was down) and bit 31 (being released) set: the low 32 bits are
    // 0xC0000001.
    PostMessageW(to, WM_KEYUP, static_cast<WPARAM>(vk), static_cast<LPARAM>(1 | (1L << 30) | (1L << 31)));
    return InputResult::Ok;
}

// Any side other than 0 means the right key. The result is Ok even when the key is absent or
// greyed, because keyUp does not report what activateSoftKey did.
InputResult softKey(int side) {
    int vk = side == 0 ? VK_F1 : VK_F2;
    keyDown(vk);
    return keyUp(vk);
}

}  // namespace tessaro::shell
