// A settings change (the screen turned, or the window's creation): the orientation is
// read again and both trackbars and every button are laid out for it. Nothing is
// reloaded; the paint and the hit tests read the new members of the layout from now on.
#include "ui/main/MainScreen.h"

#include "app/state/AppLog.h"
#include "app/state/ControlGlobals.h"
#include "app/state/DisplayMode.h"
#include "app/state/MainControls.h"
#include "channels/ChannelListManager.h"
#include "ui/main/MainInput.h"
#include "ui/main/MainScreenState.h"

void OnSettingChange(HWND hwnd) {
    const int nPrevious = g_nDisplayMode;
    UpdateDisplayMode();
    const int nMode = g_nDisplayMode;
    AppLog(L"OnSettingChange :: g_nDisplayMode = %d ", nMode);
    if (nMode == 1) {
        AppLog(L" OnSettingChange :: PORT -> LAND ");
    } else if (nMode == 0) {
        AppLog(L" OnSettingChange :: LAND -> PORT ");
    } else {
        return;
    }
    g_nPrevDisplayMode = nPrevious;

    const RECT& rcVolume = GetLayoutRect(LAYOUT_VOLUME_BAR);
    g_VolumeTrackbar.SetTrackRect(rcVolume.left, rcVolume.top, rcVolume.right, rcVolume.bottom);
    g_VolumeTrackbar.SetPos(g_VolumeTrackbar.GetPos());
    const RECT& rcFreq = GetLayoutRect(LAYOUT_FREQUENCY_TRACKBAR);
    g_FreqTrackbar.SetTrackRect(rcFreq.left, rcFreq.top, rcFreq.left + 228, rcFreq.top + 45);
    g_FreqTrackbar.SetPos(static_cast<LONG>(g_ChannelManager.GetCurrentFrequency()));
    LayoutMainButtons();

    // A press or a drag begun in the other orientation means nothing in this one: it ends
    // here, and its release acts on nothing.
    if (nMode != nPrevious) EndPenGesture(hwnd);
    InvalidateAll(hwnd);
}
