#include "ui/main/PresetButton.h"

#include "channels/ChannelListManager.h"
#include "control/ControlGlobals.h"
#include "platform/kernel/Kernel.h"
#include "ui/main/MainControls.h"

CPresetButton::CPresetButton() : m_dwFrequency(0), m_szNote{}, m_nPresetIndex(0) {}

void CPresetButton::Execute(int nPresetIndex, BOOL) {
    m_nPresetIndex = nPresetIndex;
    if (m_dwFrequency == 0 || m_bLongPressed) return;
    g_ChannelManager.SetCurrentChannel(nPresetIndex, 0);
    g_FreqTrackbar.SetPos(static_cast<LONG>(g_ChannelManager.GetCurrentFrequency()));
    SetEvent(g_hTuneEvent);
}
