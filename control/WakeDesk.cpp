/*
 * Finds a window by a class name from the string table and notifies it if the registry flag is
 * set.
 */
#include "control/WakeDesk.h"

#include "app/state/ControlGlobals.h"
#include "platform/registry/Registry.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"

void NotifyWakeDesk() {
    WCHAR szClass[MAX_PATH];
    LoadStringW(g_hInstance, 42, szClass, MAX_PATH);
    HWND hwndWakeDesk = FindWindowW(szClass, nullptr);
    DWORD dwAlarm = 0;
    HRESULT hr = RegistryGetDWORD(HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro\\Alarm", L"RadioOn", &dwAlarm);
    // SendMessageW returns only after the window has handled the message, so PowerOn waits here
    // before TurnOn.
    if (SUCCEEDED(hr) && hwndWakeDesk && dwAlarm != 0) SendMessageW(hwndWakeDesk, WM_WAKEDESK_NOTIFY, 0, 0);
}
