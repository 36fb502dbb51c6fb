/*
 * Holds the main screen's controls and fills them from the layout table, the settings and the
 * channel list. Buttons get their rectangles and the trackbars their ranges from the orientation
 * in g_nDisplayMode, so that must be up to date first. Preset texts are copies: after a change in
 * the channel list, the buttons show the old values until a refresh runs.
 */
#include "app/state/MainControls.h"

#include "app/state/DisplayMode.h"
#include "app/state/MainLayout.h"
#include "channels/ChannelListManager.h"
#include "settings/TessaroSettings.h"

#include <algorithm>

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

namespace {

// Slot 0 holds preset 1; PresetButton makes the shift, while ClearButtonFlags walks the table
// directly.
CPresetButton* const kPresets[6] = {&btnChannel1, &btnChannel2, &btnChannel3,
                                    &btnChannel4, &btnChannel5, &btnChannel6};

// Hands over the edges as they are now; a later change of orientation reaches the button only
// through another LayoutMainButtons call.
void PlaceButton(CTouchButton& button, MAIN_LAYOUT_ELEMENT eElement) {
    const RECT& rc = GetLayoutRect(eElement);
    button.SetRect(rc.left, rc.top, rc.right, rc.bottom);
}

}  // namespace

// The comparison is made unsigned, before the cast: 20 gives 5, and 0xFFFFFFFF also gives 5, where
// a signed comparison would see -1 and let it through.
LONG VolumeBarLevel(DWORD dwStoredVolume) {
    return static_cast<LONG>(std::min<DWORD>(dwStoredVolume, static_cast<DWORD>(kVolumeBarTop)));
}

// An index outside 1..6 lands on the nearest end, so 0 gives btnChannel1 and 9 gives btnChannel6,
// and the table is never read out of bounds.
CPresetButton& PresetButton(int nPresetIndex) { return *kPresets[std::clamp(nPresetIndex, 1, 6) - 1]; }

// Only the button lookup clamps the index; the channel list gets it as passed, so callers must
// keep to 1..6.
void RefreshPresetButton(int nPresetIndex) {
    CPresetButton& button = PresetButton(nPresetIndex);
    button.m_dwFrequency = g_ChannelManager.GetFrequenccy(nPresetIndex);
    g_ChannelManager.GetNote(nPresetIndex, button.m_szNote, MAX_PATH);
}

void RefreshPresetButtons() {
    for (int n = 1; n <= 6; ++n) RefreshPresetButton(n);
}

void SetupTrackbars() {
    // With any other mode neither trackbar is touched, unlike GetLayoutRect, which falls back to
    // portrait.
    if (g_nDisplayMode != 0 && g_nDisplayMode != 1) return;
    const RECT& rcFreq = GetLayoutRect(LAYOUT_FREQUENCY_TRACKBAR);
    const RECT& rcVolume = GetLayoutRect(LAYOUT_VOLUME_BAR);
    const LONG lMin = static_cast<LONG>(g_TessaroSettings.GetMinFrequency());
    const LONG lMax = static_cast<LONG>(g_TessaroSettings.GetMaxFrequency());
    g_FreqTrackbar.Create(0, rcFreq.left, rcFreq.top, rcFreq.right, rcFreq.bottom, lMin, lMax);
    g_FreqTrackbar.SetThumbSize(27, 27);
    g_FreqTrackbar.SetRange(lMin, lMax, static_cast<LONG>(g_TessaroSettings.GetFrequencyStep()));
    g_FreqTrackbar.SetPos(static_cast<LONG>(g_ChannelManager.GetCurrentFrequency()));

    g_VolumeTrackbar.Create(1, rcVolume.left, rcVolume.top, rcVolume.right, rcVolume.bottom, 0, kVolumeBarTop);
    // The thumb has no size in portrait; only landscape gives it one.
    if (g_nDisplayMode == 0) {
        g_VolumeTrackbar.SetThumbSize(0, 0);
    } else {
        g_VolumeTrackbar.SetThumbSize(18, 11);
    }
    g_VolumeTrackbar.SetRange(0, kVolumeBarTop, 1);
    g_VolumeTrackbar.SetPos(VolumeBarLevel(g_TessaroSettings.GetRadioVolume()));
}

void LayoutMainButtons() {
    PlaceButton(btnTitle, LAYOUT_TITLE_BUTTON);
    PlaceButton(btnFF, LAYOUT_SEEK_UP_BUTTON);
    PlaceButton(btnRew, LAYOUT_SEEK_DOWN_BUTTON);
    PlaceButton(btnPlay, LAYOUT_PLAY_STOP_BUTTON);
    PlaceButton(btnStop, LAYOUT_PLAY_STOP_BUTTON);
    // Relies on the six preset elements being consecutive in the enum: n = 1 gives
    // LAYOUT_PRESET_BUTTON_1 and n = 6 gives that plus 5, LAYOUT_PRESET_BUTTON_6.
    for (int n = 1; n <= 6; ++n)
        PlaceButton(PresetButton(n), static_cast<MAIN_LAYOUT_ELEMENT>(LAYOUT_PRESET_BUTTON_1 + n - 1));
    PlaceButton(btnVolume, LAYOUT_VOLUME_BUTTON);
}

void ClearButtonFlags() {
    for (CTouchButton* button : {&btnTitle, &btnVolume, &btnRew, &btnFF, &btnPlay, &btnStop}) {
        button->m_bPressed = 0;
        button->m_bLongPressed = 0;
    }
    for (CPresetButton* button : kPresets) {
        button->m_bPressed = 0;
        button->m_bLongPressed = 0;
    }
}
