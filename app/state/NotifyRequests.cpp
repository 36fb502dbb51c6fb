/*
 * Posts the request and returns without waiting for the main window to handle it.
 */
#include "app/state/NotifyRequests.h"

#include "app/state/ControlGlobals.h"
#include "platform/window/Window.h"

BOOL PostNotifyRequest(NOTIFY_REQUEST eRequest) {
    HWND hwnd = g_hMainWnd;
    if (!hwnd) return FALSE;
    return PostMessageW(hwnd, WM_NOTIFY_REQUEST, static_cast<WPARAM>(eRequest), 0);
}
