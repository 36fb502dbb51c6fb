// Activation of the main window: the first deactivation after start-up is ignored; a
// later one to another program may turn the radio off and saves the channel list; every
// activation refreshes the presets and hides the input panel.
#include "ui/main/MainScreen.h"

#include "app/state/AppLog.h"
#include "app/state/MainControls.h"
#include "channels/ChannelListFile.h"
#include "control/RadioPower.h"
#include "platform/shell/Shell.h"
#include "radio/TessaroDrvInterface.h"
#include "settings/TessaroSettings.h"
#include "ui/main/MainInput.h"
#include "ui/main/MainScreenState.h"

void OnActivate(HWND hwnd, UINT nState, HWND hwndOther) {
    if (nState == WA_INACTIVE) {
        AppLog(L"OnActivate() WA_INACTIVE hWndPrevious = 0x%lx",
               static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(hwndOther)));
        if (g_bIgnoreNextDeactivate) {
            g_bIgnoreNextDeactivate = FALSE;
            return;
        }
        // A window of this program comes to the front (a dialog, a message box).
        if (hwndOther != nullptr) return;
        if (g_TessaroSettings.GetPlayInBackGround() != 0 && g_TessaroDrvInterface.IsRadioOn()) TessaroOnOff();
        SaveChannelList(g_TessaroSettings.GetXMLFileName());
    } else if (nState == WA_ACTIVE || nState == WA_CLICKACTIVE) {
        RefreshPresetButtons();
        SipShowIM(SIPF_OFF);
        InvalidateAll(hwnd);
    }
}
