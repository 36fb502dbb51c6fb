/*
 * Writes the list and, on failure, routes the warning by thread: shown directly on the main
 * window's own thread, otherwise posted so that the UI thread calls ShowListNotKept.
 */
#include "control/ChannelListKeep.h"

#include "channels/ChannelListFile.h"
#include "control/AppLog.h"
#include "control/ControlGlobals.h"
#include "control/Notifications.h"
#include "control/RadioPower.h"
#include "platform/kernel/Kernel.h"
#include "platform/window/Window.h"
#include "settings/TessaroSettings.h"

namespace {

bool OnUiThread(HWND hwnd) { return GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId(); }

}  // namespace

int KeepChannelList() {
    if (SaveChannelList(g_TessaroSettings.GetXMLFileName())) return 1;
    AppLog(L"KeepChannelList() the channel list could not be saved; saved again at the next change and at Exit");
    // Copied once, so the null and thread tests see the same handle.
    HWND hwnd = g_hMainWnd;
    if (!hwnd) return 0;
    if (OnUiThread(hwnd))
        ShowListNotKept();
    else
        PostNotifyRequest(NOTIFY_LIST_NOT_KEPT);
    return 0;
}

void ShowListNotKept() { ShowWarningBox(g_hMainWnd, IDS_LIST_NOT_KEPT); }
