// The phone's settings the radio follows as they change: the backlight time-out and the
// system volume.
#include "app/state/AppLog.h"
#include "app/state/ControlGlobals.h"
#include "control/Notifications.h"
#include "platform/kernel/Kernel.h"
#include "settings/TessaroSettings.h"

void RegistryNotifyBacklight(HREGNOTIFY, DWORD, const BYTE*, const UINT) { g_TessaroSettings.SetBacklightTimeout(); }

void RegistryNotifySystemVolume(HREGNOTIFY, DWORD, const BYTE*, const UINT) {
    g_TessaroSettings.SetSystemVolume();
    // RadioInterfaceThread sends the volume again with the new factor.
    if (g_TessaroSettings.GetVolumeApplied()) SetEvent(g_hVolumeEvent);
    AppLog(L"RegistryNotifySystemVolume()");
}
