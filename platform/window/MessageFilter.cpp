// Which window messages other programs may post or send to this program's windows: the
// platform's rule, and the narrower list a window may name for itself.
#include "platform/kernel/Kernel.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>

namespace tessaro::window {
namespace {


// Nothing whose parameters are pointers: another program's numbers are never
// dereferenced here.
bool pointerFree(UINT msg) {
    if (msg >= WM_APP && msg <= 0xBFFF) return true;
    return msg == WM_NULL || msg == WM_CLOSE || msg == WM_DESTROY || msg == WM_COMMAND;
}

}  // namespace

bool allowsRemoteMessage(HWND hwnd, UINT msg) {
    if (!pointerFree(msg)) return false;
    if (msg == WM_NULL) return true;
    std::lock_guard g(lock());
    WindowPtr w = find(hwnd);
    if (!w) return false;
    if (!w->remoteFiltered) return true;
    return std::find(w->remoteAllowed.begin(), w->remoteAllowed.end(), msg) != w->remoteAllowed.end();
}

}  // namespace tessaro::window

using namespace tessaro::window;

BOOL ChangeWindowMessageFilterEx(HWND hwnd, UINT msg, DWORD action, void* pChangeFilterStruct) {
    if (pChangeFilterStruct || action > MSGFLT_DISALLOW || !isLocal(hwnd)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard g(lock());
    WindowPtr w = find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    auto& allowed = w->remoteAllowed;
    allowed.erase(std::remove(allowed.begin(), allowed.end(), msg), allowed.end());
    if (action == MSGFLT_RESET) {
        w->remoteFiltered = false;
        allowed.clear();
        return TRUE;
    }
    w->remoteFiltered = true;
    if (action == MSGFLT_ALLOW) allowed.push_back(msg);
    return TRUE;
}
