/*
 * Creates the control objects that the main screen's paint and input code share, and loads their
 * values. Preset buttons are filled from the channel list, trackbars from the layout, the settings
 * and the current channel. The refresh can be repeated whenever the list changes, while the
 * trackbar setup relies on display mode, settings and current frequency being ready beforehand.
 */
#include "ui/main/MainControls.h"

#include "channels/ChannelListManager.h"
#include "settings/TessaroSettings.h"
#include "ui/main/MainLayout.h"
#include "ui/support/DisplayMode.h"

CTouchButton btnTitle;
CTouchButton btnVolume;
CTouchButton btnRew;
CTouchButton btnFF;
CTouchButton btnPlay;
CTouchButton btnStop;
CPresetButton btnChannel1;
CPresetButton btnChannel2;
CPresetButton btnChannel3;
CPresetButton btnChannel4;
CPresetButton btnChannel5;
CPresetButton btnChannel6;

CTrackbar g_FreqTrackbar;
CTrackbar g_VolumeTrackbar;

std::atomic<BOOLEAN> g_bDeleteFavoriteMode{0};

void RefreshPresetButtons() {
    CPresetButton* buttons[6] = {&btnChannel1, &btnChannel2, &btnChannel3, &btnChannel4, &btnChannel5, &btnChannel6};
    for (int n = 1; n <= 6; ++n) {
        // List slots count from 1 and the array from 0, so slot 1 fills buttons[0].
        buttons[n - 1]->m_dwFrequency = g_ChannelManager.GetFrequenccy(n);
        g_ChannelManager.GetNote(n, buttons[n - 1]->m_szNote, MAX_PATH);
    }
}

void SetupTrackbars() {
    // Any other display mode leaves both trackbars as they were.
    if (g_nDisplayMode != 0 && g_nDisplayMode != 1) return;
    const RECT& rcFreq = GetLayoutRect(LAYOUT_FREQUENCY_TRACKBAR);
    const RECT& rcVolume = GetLayoutRect(LAYOUT_VOLUME_BAR);
    LONG lMin = static_cast<LONG>(g_TessaroSettings.GetMinFrequency());
    LONG lMax = static_cast<LONG>(g_TessaroSettings.GetMaxFrequency());
    g_FreqTrackbar.Create(0, rcFreq.left, rcFreq.top, rcFreq.right, rcFreq.bottom, lMin, lMax);
    g_FreqTrackbar.SetThumbSize(27, 27);
    g_FreqTrackbar.SetRange(lMin, lMax, static_cast<LONG>(g_TessaroSettings.GetFrequencyStep()));
    g_FreqTrackbar.SetPos(static_cast<LONG>(g_ChannelManager.GetCurrentFrequency()));
    g_VolumeTrackbar.Create(1, rcVolume.left, rcVolume.top, rcVolume.right, rcVolume.bottom, 0, 5);
    if (g_nDisplayMode == 0) g_VolumeTrackbar.SetThumbSize(0, 0); else g_VolumeTrackbar.SetThumbSize(18, 11);
    // Six levels, 0 to 5; at 0 the paint switches the volume button to its mute images.
    g_VolumeTrackbar.SetRange(0, 5, 1);
    g_VolumeTrackbar.SetPos(static_cast<LONG>(g_TessaroSettings.GetRadioVolume()));
}
