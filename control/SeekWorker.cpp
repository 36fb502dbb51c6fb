// RadioInterfaceThread: power, tune, volume, user seek and scan steps, one at a time, in
// the order of its events (the lowest signalled index first, so a power-off requested
// together with a power-on or the exit is done first).
#include "control/Workers.h"

#include "channels/ChannelListManager.h"
#include "control/AppLog.h"
#include "control/ControlGlobals.h"
#include "control/RadioPower.h"
#include "control/WorkerStart.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/Kernel.h"
#include "platform/window/Window.h"
#include "radio/TessaroDrvInterface.h"
#include "settings/TessaroSettings.h"
#include "ui/main/MainControls.h"
#include "ui/main/MainLayout.h"

namespace {

constexpr int kEventCount = 8;

void InvalidateMain() {
    HWND hwnd = g_hMainWnd;
    if (hwnd) InvalidateRect(hwnd, nullptr, FALSE);
}

void RadioOff() {
    g_TessaroDrvInterface.TurnOff();
    g_bRadioOffPending = 0;
    InvalidateMain();
}

void ApplyVolume() { g_TessaroDrvInterface.SetVolume(GetTrackbarVolumeLevel(FALSE)); }

void Tune() {
    if (g_TessaroDrvInterface.IsRadioOn()) g_TessaroDrvInterface.TuneTo(static_cast<DWORD>(g_FreqTrackbar.GetPos()));
    g_ChannelManager.SaveLastFrequency();
    InvalidateLayoutRect(LAYOUT_FREQUENCY_TEXT);
    InvalidateLayoutRect(LAYOUT_FREQUENCY_TRACKBAR);
}

// A user seek stopped on the weak spur and was sent on from there. Only this thread uses it.
bool g_bSeekingOnFromSpur = false;

void UserSeek(bool bUp) {
    const bool bFromSpur = g_bSeekingOnFromSpur;
    g_bSeekingOnFromSpur = false;
    if (g_TessaroDrvInterface.IsRadioOn()) {
        InvalidateLayoutRect(LAYOUT_SEEK_AREA);
        g_dwSeekedFreq = bUp ? g_TessaroDrvInterface.AutoSeekUp() : g_TessaroDrvInterface.AutoSeekDown();
        InvalidateLayoutRect(LAYOUT_SEEK_AREA);
        const DWORD dwFreq = g_dwSeekedFreq;
        if (dwFreq == kAvoidedFrequency && g_TessaroDrvInterface.GetRSSI() <= kWeakSignal) {
            AppLog(L"Freq : [%d] RSSI : [%d]", dwFreq, g_TessaroDrvInterface.GetRSSI());
            if (bFromSpur) {
                // Sent on from the spur, the seek went round the whole band and came back
                // to it: there is nothing else to find. Rest on the trackbar's frequency.
                AppLog(L"RadioInerfaceThread() only the weak spur on the band, the seek ends");
                SetEvent(g_hTuneEvent);
            } else {
                // The weak spur: seek on in the same direction from here.
                g_bSeekingOnFromSpur = true;
                ResetEvent(g_hAutoSeekDoneEvent);
                SetEvent(bUp ? g_hSeekUpEvent : g_hSeekDownEvent);
            }
        } else if (dwFreq != kAvoidedFrequency && !g_ChannelManager.IsAvailable(dwFreq)) {
            // A failed seek or one outside the band: back to the trackbar's frequency.
            SetEvent(g_hTuneEvent);
        } else {
            g_FreqTrackbar.SetPos(static_cast<LONG>(dwFreq));
            g_ChannelManager.SetCurrentChannel(-1, dwFreq);
            InvalidateMain();
        }
    }
    g_ChannelManager.SaveLastFrequency();
    AppLog(bUp ? L"RadioInerfaceThread() g_TessaroInterface.AutoSeekUp() = %d"
               : L"RadioInerfaceThread() g_TessaroInterface.AutoSeekDown() = %d",
           g_dwSeekedFreq.load());
}

void ScanStep() {
    if (g_TessaroDrvInterface.IsRadioOn()) {
        g_dwSeekedFreq = g_TessaroDrvInterface.AutoSeekUp();
        if (g_dwSeekedFreq == 0) g_dwSeekedFreq = g_TessaroDrvInterface.AutoSeekUp();
        SetEvent(g_hAutoSeekDoneEvent);
    } else {
        // Nothing is sought while the radio is off; the scan is told at once that the step
        // failed, so it ends instead of waiting for an answer that never comes.
        g_dwSeekedFreq = 0;
        SetEvent(g_hAutoSeekDoneEvent);
    }
    AppLog(L"RadioInerfaceThread() g_TessaroInterface.Selftune_AutoSeekUp() = %d", g_dwSeekedFreq.load());
}

}  // namespace

void RequestRadioOff() {
    if (HANDLE hOff = g_hRadioOffEvent) SetEvent(hOff);
    else RadioOff();
}

DWORD RadioInterfaceThread(LPVOID) {
    std::atomic<HANDLE>* const events[kEventCount] = {&g_hRadioOffEvent,  &g_hRadioOnEvent,     &g_hTuneEvent,
                                                      &g_hVolumeEvent,    &g_hSeekUpEvent,      &g_hSeekDownEvent,
                                                      &g_hSelfTuneSeekEvent, &g_hRadioThreadExitEvent};
    HANDLE handles[kEventCount];
    for (int i = 0; i < kEventCount; ++i) {
        handles[i] = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        events[i]->store(handles[i]);
    }
    WorkerReady(WORKER_RADIO);
    for (;;) {
        const DWORD dwWait = WaitForMultipleObjects(kEventCount, handles, FALSE, INFINITE);
        if (dwWait == WAIT_OBJECT_0 + 0) {
            RadioOff();
        } else if (dwWait == WAIT_OBJECT_0 + 1) {
            // Power-on after a region change: the output, stereo and AF choices are
            // restored as the power toggle restores them.
            g_TessaroDrvInterface.TurnOn(g_TessaroSettings.GetRegion());
            g_TessaroDrvInterface.SetStereo(g_TessaroDrvInterface.IsStereo());
            g_TessaroDrvInterface.SetAF(g_TessaroSettings.GetAlternativeFrequency());
            g_TessaroDrvInterface.SetHeadset(g_TessaroDrvInterface.IsHeadset());
            g_TessaroDrvInterface.TuneTo(static_cast<DWORD>(g_FreqTrackbar.GetPos()));
            ApplyVolume();
            InvalidateMain();
        } else if (dwWait == WAIT_OBJECT_0 + 2) {
            Tune();
        } else if (dwWait == WAIT_OBJECT_0 + 3) {
            g_TessaroSettings.SetVolumeApplied(1);
            ApplyVolume();
            g_TessaroSettings.SetRadioVolume(static_cast<DWORD>(g_VolumeTrackbar.GetPos()));
            InvalidateLayoutRect(LAYOUT_VOLUME_AREA);
        } else if (dwWait == WAIT_OBJECT_0 + 4) {
            UserSeek(true);
        } else if (dwWait == WAIT_OBJECT_0 + 5) {
            UserSeek(false);
        } else if (dwWait == WAIT_OBJECT_0 + 6) {
            ScanStep();
        } else {
            // The exit event, or a failed wait.
            AppLog(L"RadioInerfaceThread() g_hRadioThreadExitEvent break;");
            break;
        }
    }
    for (int i = 0; i < kEventCount; ++i) {
        events[i]->store(nullptr);
        CloseHandle(handles[i]);
    }
    if (HANDLE hDone = g_hAutoSeekDoneEvent.exchange(nullptr)) CloseHandle(hDone);
    OutputDebugStringW(L"\r\n\r\n~~~~~~~~~~~~~MainWnd Exit Thread~~~~~~~~~~~~~~\r\n\r\n");
    return 1;
}
