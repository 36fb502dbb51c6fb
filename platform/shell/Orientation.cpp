// The screen's orientation is device state, kept in the registry so that every program of
// the phone and the console agree on it. Turning the screen resizes the windows that fill
// the client area, keeps smaller ones inside it, and sends WM_SETTINGCHANGE to every
// top-level window.
#include "platform/kernel/Kernel.h"
#include "platform/registry/Registry.h"
#include "platform/shell/PopupMenu.h"
#include "platform/shell/ShellState.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <atomic>

using namespace tessaro::window;

namespace tessaro::shell {
namespace {

constexpr LPCWSTR kRotationKey = L"System\\GDI\\Rotation";
constexpr LPCWSTR kAngleValue = L"Angle";

// The angle in force, in degrees: 0, 90, 180 or 270. It is atomic because the size functions read
// it from different threads without a lock.
std::atomic<int> g_angle{0};
// Lets one turn run at a time, from the registry write to the last message sent.
std::mutex g_rotateMutex;

bool landscapeAngle(int a) { return a == 90 || a == 270; }

// The area between the top bar and the soft-key bar, each kBarHeight high. At 90 degrees the
// screen is 400 by 240, so the area spans x 0 to 400 and y kBarHeight to 240 - kBarHeight.
RECT areaFor(int a) {
    int w = landscapeAngle(a) ? 400 : 240;
    int h = landscapeAngle(a) ? 240 : 400;
    return RECT{0, kBarHeight, w, h - kBarHeight};
}

bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

int angle() { return g_angle.load(); }
int screenWidth() { return landscapeAngle(angle()) ? 400 : 240; }
int screenHeight() { return landscapeAngle(angle()) ? 240 : 400; }
RECT clientArea() { return areaFor(angle()); }

// Takes over the stored angle without moving a window or sending a message. A missing or invalid
// value leaves the current angle as it is.
void reloadAngle() {
    DWORD a = 0;
    if (SUCCEEDED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kRotationKey, kAngleValue, &a)) &&
        (a == 0 || a == 90 || a == 180 || a == 270))
        g_angle = static_cast<int>(a);
}

bool rotateTo(int degrees, bool store) {
    if (degrees != 0 && degrees != 90 && degrees != 180 && degrees != 270) return false;
    // A turn on another thread (the registry watcher) holds the lock while it moves this
    // thread's windows by sending to it: serve those sends while waiting, or both threads
    // wait for each other for ever.
    std::unique_lock serial(g_rotateMutex, std::try_to_lock);
    if (!serial.owns_lock()) {
        auto q = currentQueue();
        while (!serial.try_lock())
            if (!serveSentMessages(*q)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Writing the value can set off angleChanged, which calls back into rotateTo. That call waits
    // for the mutex, then finds the angle already in force and returns, so the turn is not done
    // twice.
    if (store) RegistrySetDWORD(HKEY_LOCAL_MACHINE, kRotationKey, kAngleValue, static_cast<DWORD>(degrees));
    // The new angle is in force before any window moves, so code that reacts to its move already
    // reads the new screen size.
    int old = g_angle.exchange(degrees);
    if (old == degrees) return true;
    RECT from = areaFor(old), to = areaFor(degrees);
    struct Move {
        HWND hwnd;
        RECT rect;
    };
    std::vector<Move> moves;
    std::vector<HWND> tops;
    {
        // Under the lock the new places are only worked out. Moving a window can wait for its
        // thread, which may itself need this lock.
        std::lock_guard g(lock());
        for (auto& w : allWindowsLocked()) {
            if (w->parent || w->destroying) continue;
            RECT r = w->rect;
            if (w->kind == WindowKind::MenuBar) {
                r = RECT{0, to.bottom, to.right, to.bottom + kBarHeight};
            } else if (sameRect(r, from)) {
                r = to;
            } else {
                // Other windows are cut to the new area if too large, then centred, so their old
                // position is lost. A window 200 wide turned to landscape keeps its width and gets
                // x = (400 - 200) / 2 = 100.
                LONG cx = std::min(r.right - r.left, to.right - to.left);
                LONG cy = std::min(r.bottom - r.top, to.bottom - to.top);
                LONG x = to.left + (to.right - to.left - cx) / 2;
                LONG y = to.top + (to.bottom - to.top - cy) / 2;
                r = RECT{x, y, x + cx, y + cy};
            }
            moves.push_back(Move{w->handle, r});
            if (w->kind != WindowKind::MenuBar) tops.push_back(w->handle);
        }
    }
    // Each window is moved on its own thread, which may be painting it right now.
    for (auto& m : moves) {
        RECT r = m.rect;
        HWND h = m.hwnd;
        runOnWindowThread(h, [h, r] { SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE); });
    }
    // Sent once all moves have been handed out, so a program that lays itself out again finds the
    // new sizes. IsWindow skips those destroyed in the meantime.
    for (HWND h : tops)
        if (IsWindow(h)) SendMessageW(h, WM_SETTINGCHANGE, SETTINGCHANGE_RESET, 0);
    placePopupOnScreen();
    markDirty();
    return true;
}

namespace {

// Turns to the angle stored now, not to the one this change carried: changes come in
// order but late, and a program that turned the screen twice in a row would otherwise be
// turned back for a moment by the news of its first turn.
void angleChanged(HREGNOTIFY, DWORD, const BYTE* data, const UINT size) {
    if (!data || size != sizeof(DWORD)) return;
    DWORD a = 0;
    if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kRotationKey, kAngleValue, &a))) return;
    rotateTo(static_cast<int>(a), false);
}

}  // namespace

void watchAngle() {
    static HREGNOTIFY notify = nullptr;
    NOTIFICATIONCONDITION cond{};
    cond.ctComparisonType = REG_CT_ANYCHANGE;
    cond.dwMask = 0xFFFFFFFFu;
    RegistryNotifyCallback(HKEY_LOCAL_MACHINE, kRotationKey, kAngleValue, angleChanged, 0, &cond, &notify);
}

}  // namespace tessaro::shell

using namespace tessaro::shell;

LONG ChangeDisplaySettingsEx(LPCWSTR, DEVMODEW* dm, HWND, DWORD flags, LPVOID) {
    if (!dm || dm->dmSize < sizeof(DEVMODEW)) return DISP_CHANGE_BADPARAM;
    start();
    // CDS_TEST turns nothing. It answers in dmDisplayOrientation, either with the mask of
    // supported turns or with the present one; the mask wins if both fields are asked for.
    if (flags & CDS_TEST) {
        if (dm->dmFields & DM_DISPLAYQUERYORIENTATION) {
            dm->dmDisplayOrientation = DMDO_0 | DMDO_90 | DMDO_180 | DMDO_270;
        } else if (dm->dmFields & DM_DISPLAYORIENTATION) {
            switch (angle()) {
            case 90: dm->dmDisplayOrientation = DMDO_90; break;
            case 180: dm->dmDisplayOrientation = DMDO_180; break;
            case 270: dm->dmDisplayOrientation = DMDO_270; break;
            default: dm->dmDisplayOrientation = DMDO_0; break;
            }
        }
        return DISP_CHANGE_SUCCESSFUL;
    }
    if (!(dm->dmFields & DM_DISPLAYORIENTATION)) return DISP_CHANGE_SUCCESSFUL;
    int degrees;
    switch (dm->dmDisplayOrientation) {
    case DMDO_0: degrees = 0; break;
    case DMDO_90: degrees = 90; break;
    case DMDO_180: degrees = 180; break;
    case DMDO_270: degrees = 270; break;
    default: return DISP_CHANGE_BADMODE;
    }
    // Stored, so the other programs of the phone turn too through their registry watch.
    return rotateTo(degrees, true) ? DISP_CHANGE_SUCCESSFUL : DISP_CHANGE_FAILED;
}
