#include "control/Notifications.h"

#include "control/ControlGlobals.h"

HRESULT AddRegistryNotification() { return S_OK; }

void UnregisterWindow() {
    for (HREGNOTIFY& h : g_hNotify) {
        if (h) RegistryCloseNotification(h);
        h = nullptr;
    }
}
