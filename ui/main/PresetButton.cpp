/*
 * Turns the release of a preset button into one of four actions: unbind, tune, replace or store.
 * The button's own frequency tells whether the preset is empty, while the binding itself lives in
 * the channel list, where an entry carries a preset flag, number and note. Execute reads
 * m_bLongPressed, so the release must have been handled by the button before the call. Paths that
 * change a binding end in KeepChannelList; the tuning path only moves the current channel and
 * signals g_hTuneEvent.
 */
#include "ui/main/PresetButton.h"

#include "channels/ChannelListManager.h"
#include "control/AppLog.h"
#include "control/ChannelListKeep.h"
#include "control/ControlGlobals.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/Kernel.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"
#include "settings/TessaroSettings.h"
#include "ui/main/MainControls.h"

#include <cwchar>

namespace {

constexpr UINT IDS_APP_CAPTION = 1;
constexpr UINT IDS_ALREADY_ADDED = 117;

// Takes the preset's channel off the preset; the channel itself stays in the list. A
// preset whose list entry has gone (a scan emptied the list) has nothing to unbind.
void UnbindPreset(int nPresetIndex) {
    const int i = g_ChannelManager.GetVectorListIndex(nPresetIndex);
    if (i < 0) return;
    CHANNELINFO entry{};
    if (!g_ChannelManager.GetChannel(i, &entry)) return;
    // UpdateChannel takes the whole entry, so the frequency just read is passed back unchanged
    // while flag, number and note are cleared.
    g_ChannelManager.UpdateChannel(i, FALSE, 0, entry.dwFrequency, L"");
}

// Makes an entry already in the list a preset without adding a second one for the same frequency.
// If the entry can't be read, nothing changes.
void BindEntry(int iIndex, int nPresetIndex, LPCWSTR pszNote) {
    CHANNELINFO entry{};
    if (!g_ChannelManager.GetChannel(iIndex, &entry)) return;
    g_ChannelManager.UpdateChannel(iIndex, TRUE, nPresetIndex, entry.dwFrequency, pszNote);
}

// False also when the entry can't be read.
bool IsPresetEntry(int iIndex) {
    CHANNELINFO entry{};
    return g_ChannelManager.GetChannel(iIndex, &entry) && entry.bPreset;
}

void ShowAlreadyAdded() {
    WCHAR szText[MAX_PATH];
    WCHAR szCaption[MAX_PATH];
    LoadStringW(g_hInstance, IDS_ALREADY_ADDED, szText, MAX_PATH);
    LoadStringW(g_hInstance, IDS_APP_CAPTION, szCaption, MAX_PATH);
    MessageBoxW(g_hMainWnd, szText, szCaption, MB_ICONWARNING | MB_SETFOREGROUND);
}

}  // namespace

CPresetButton::CPresetButton() : m_dwFrequency(0), m_szNote{}, m_nPresetIndex(0) {}

void CPresetButton::Execute(int nPresetIndex, BOOL bDeleteMode) {
    m_nPresetIndex = nPresetIndex;
    const DWORD dwCurrent = g_ChannelManager.GetCurrentFrequency();

    // Tested before the tap and the hold, so in delete mode a release never tunes or stores; on an
    // empty preset it does nothing.
    if (bDeleteMode) {
        if (m_dwFrequency != 0) {
            AppLog(L"Delete Current Channel to Preset Channel ");
            UnbindPreset(nPresetIndex);
            KeepChannelList();
        }
        return;
    }

    if (m_dwFrequency != 0 && !m_bLongPressed) {
        // The order matters: the current channel changes first, so that the frequency read for the
        // slider is the preset's and not the one in dwCurrent, and the event comes last, when both
        // are in place.
        g_ChannelManager.SetCurrentChannel(nPresetIndex, 0);
        g_FreqTrackbar.SetPos(static_cast<LONG>(g_ChannelManager.GetCurrentFrequency()));
        SetEvent(g_hTuneEvent);
        return;
    }

    WCHAR szRDSName[MAX_PATH];
    g_TessaroSettings.CopyRDSName(szRDSName, MAX_PATH);
    // Index of the current channel in the list, or -1 when it is not there. Sorting can move
    // entries, so d is not used after a sort.
    const int d = g_ChannelManager.IsInChannelList(dwCurrent);

    if (m_dwFrequency != 0) {
        // Held: the current channel replaces what this preset held.
        OutputDebugStringW(L"[TESSARO APP][TESSARO APP] LongPressed Set Current Channel to Preset Channel1\r\n");
        if (d == -1) {
            // The old channel gives up the preset number before the new one takes it, so two
            // entries don't claim the same preset.
            UnbindPreset(nPresetIndex);
            std::wcsncpy(m_szNote, szRDSName, MAX_PATH - 1);
            // wcsncpy writes no terminator when it copies its full count of 259 characters, so the
            // last element is set by hand.
            m_szNote[MAX_PATH - 1] = L'\0';
            g_ChannelManager.AddChannel(TRUE, nPresetIndex, dwCurrent, m_szNote);
            g_ChannelManager.SortChannelList(0);
            KeepChannelList();
        } else if (!IsPresetEntry(d)) {
            UnbindPreset(nPresetIndex);
            BindEntry(d, nPresetIndex, L"");
            KeepChannelList();
        } else {
            // The current channel already belongs to a preset, perhaps this very one; the list
            // stays as it was.
            ShowAlreadyAdded();
        }
        return;
    }

    // An empty preset stores the current channel, tapped or held.
    AppLog(L"Set Current Channel to Preset Channel1");
    // A result of 1 means a new entry was added. Otherwise, an entry found earlier that is no
    // preset yet is bound in place.
    if (g_ChannelManager.AddChannel(TRUE, nPresetIndex, dwCurrent, szRDSName) == 1) {
        m_dwFrequency = dwCurrent;
        std::wcsncpy(m_szNote, szRDSName, MAX_PATH - 1);
        m_szNote[MAX_PATH - 1] = L'\0';
        g_ChannelManager.SortChannelList(0);
        KeepChannelList();
    } else if (d >= 0 && !IsPresetEntry(d)) {
        std::wcsncpy(m_szNote, szRDSName, MAX_PATH - 1);
        m_szNote[MAX_PATH - 1] = L'\0';
        BindEntry(d, nPresetIndex, m_szNote);
        KeepChannelList();
    } else {
        ShowAlreadyAdded();
    }
}
