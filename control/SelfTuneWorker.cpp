// SelfTuneThread: the band scan. Each step is one seek upwards done by
// RadioInterfaceThread; the scan adds every new frequency after the presets and ends when
// the seek wraps past the top of the band, a step fails, a stop arrives, a trip round the
// band finds nothing but the weak spur, or 150 steps are used. Every ending sorts the list
// and makes its first entry current.
#include "control/Workers.h"

#include "channels/ChannelListManager.h"
#include "control/AppLog.h"
#include "control/ChannelListKeep.h"
#include "control/ControlGlobals.h"
#include "control/WorkerStart.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/Kernel.h"
#include "platform/window/Window.h"
#include "radio/TessaroDrvInterface.h"
#include "settings/TessaroSettings.h"
#include "ui/dialogs/Dialogs.h"
#include "ui/main/MainControls.h"
#include "ui/support/SoftKey.h"

namespace {

// Kept between runs, like the flags they stand beside.
bool bSelfTuneOff = false;
bool bAutoSeekStarted = false;
// A step has been requested and has not reported yet.
bool bStepInFlight = false;

void InvalidateScanDialog() {
    HWND hDlg = g_hScanDlg;
    if (hDlg) InvalidateRect(hDlg, nullptr, FALSE);
}

// A stopped run: its flags are cleared here; the Done bar comes with the common ending.
void EndStopped(bool* pbStopped) {
    *pbStopped = true;
    bSelfTuneOff = false;
    bAutoSeekStarted = false;
}

// The list is sorted and its first channel tuned before anyone is told that the run is
// over ("Done", "ScanDoneEvent"): from then on the dialogs may change the list again.
void SortAndSelect() {
    g_ChannelManager.SortChannelList(0);
    AppLog(L"before if ( g_ChannelManager.GetAllChannelCnt()) %d~~~~~~~~~~~~~~", g_ChannelManager.GetAllChannelCnt());
    CHANNELINFO first{};
    if (g_ChannelManager.GetAllChannelCnt() && g_ChannelManager.GetChannel(0, &first)) {
        g_FreqTrackbar.SetPos(static_cast<LONG>(first.dwFrequency));
        g_ChannelManager.SetCurrentChannel(-1, first.dwFrequency);
        g_TessaroDrvInterface.TuneTo(g_ChannelManager.GetCurrentFrequency());
        AppLog(L"if ( g_ChannelManager.GetAllChannelCnt()) g_dwSeekedFreq = %d ", g_dwSeekedFreq.load());
    }
}

enum class RunEnd { Finished, Exit };

// One scan run; Exit when "ExitThreadEvent" arrived during it.
RunEnd RunScan(HANDLE hExitEvent) {
    AppLog(L"~~~~~~~~~~ while () started ~~~~~~~~~~~~~~");
    RunEnd eEnd = RunEnd::Finished;
    bool bStopped = false;
    // The step before stopped on the weak spur.
    bool bLastWasSpur = false;
    ScanChangeMenuBar(IDM_SCAN_STOP_MENU);
    g_TessaroDrvInterface.TuneTo(g_TessaroSettings.GetMaxFrequency());
    for (int nStep = 0; nStep < kMaxScanSteps;) {
        AppLog(L"~~~~~~~~~~~for (%d) ", nStep);
        InvalidateScanDialog();
        if (!bSelfTuneOff) {
            ResetEvent(g_hAutoSeekDoneEvent);
            SetEvent(g_hSelfTuneSeekEvent);
            bAutoSeekStarted = true;
            bStepInFlight = true;
        }
        HANDLE waits[3] = {g_hAutoSeekDoneEvent, g_hSelfTuneOffEvent, hExitEvent};
        const DWORD dwObject = WaitForMultipleObjects(3, waits, FALSE, INFINITE);
        AppLog(L"WaitForMultipleObjects() = dwObject = %d", dwObject);
        if (dwObject == WAIT_OBJECT_0) {
            bStepInFlight = false;
            const DWORD dwFreq = g_dwSeekedFreq;
            AppLog(L"[%d]================ AutoSeekDone Event: bSelfTuneOff = %d", nStep, bSelfTuneOff);
            if (bSelfTuneOff) {
                OutputDebugStringW(L"\r\n\n[TESSARO APP] SelfTune is break; \r\n");
                EndStopped(&bStopped);
                break;
            }
            if (dwFreq == 0) {
                AppLog(L"if ( g_dwSeekedFreq == 0 ) ");
                break;
            }
            const LONG lAll = g_ChannelManager.m_dwAllChannelCount;
            const DWORD dwPresets = g_ChannelManager.m_dwPresetChannelCount;
            AppLog(L"All = %d, Preset = %d", lAll, dwPresets);
            if (lAll > static_cast<LONG>(dwPresets)) {
                CHANNELINFO first{};
                CHANNELINFO last{};
                g_ChannelManager.GetChannel(static_cast<int>(dwPresets), &first);
                g_ChannelManager.GetChannel(lAll - 1, &last);
                AppLog(L"g_dwSeekedFreq = %d < %d,", dwFreq, first.dwFrequency);
                if (dwFreq < last.dwFrequency) break;  // wrapped past the top of the band
            }
            const int nRSSI = dwFreq == kAvoidedFrequency ? g_TessaroDrvInterface.GetRSSI() : 0;
            const bool bSpur = dwFreq == kAvoidedFrequency && nRSSI <= kWeakSignal;
            if (bSpur) {
                // The weak spur is no station. Its step still counts toward the bound, and
                // a seek on from it that finds it again went round the whole band: nothing
                // else is there to find.
                AppLog(L"Freq : [%d] RSSI : [%d]", dwFreq, nRSSI);
                if (bLastWasSpur) {
                    AppLog(L"SelfTuneThread() only the weak spur on the band, the scan ends");
                    break;
                }
            } else if (g_ChannelManager.AddChannel(FALSE, 0, dwFreq, L"") == 1) {
                AppLog(L"SelfTuneThread() [%d]AddChannel OK", g_ChannelManager.m_dwAllChannelCount.load());
            }
            bLastWasSpur = bSpur;
        } else if (dwObject == WAIT_OBJECT_0 + 1) {
            bSelfTuneOff = true;
            AppLog(L"[%d] SelfTuneOffEvent break; bAutoSeekStarted = %d", nStep, bAutoSeekStarted);
            if (!bStepInFlight) {
                // Nothing to wait for: end as a stopped run at once.
                EndStopped(&bStopped);
                break;
            }
        } else {
            // Shutdown, or a wait that cannot go on (the step's event is gone): end now.
            if (dwObject == WAIT_OBJECT_0 + 2) eEnd = RunEnd::Exit;
            bStepInFlight = false;
            EndStopped(&bStopped);
            break;
        }
        AppLog(L"~~~~~~~~~~ for (%d) ended ~~~~~~~~~~~~~~", nStep);
        ++nStep;
    }
    AppLog(L"~~~~~~~~~~ out of for()  ~~~~~~~~~~~~~~");
    SortAndSelect();
    // The run's result goes to the file before "Done": a disk that fills before Exit, or a
    // kill, no longer costs the person the scan.
    KeepChannelList();
    ScanChangeMenuBar(IDM_SCAN_DONE_MENU);
    if (bStopped) {
        EnableSoftkey(g_hScanDoneBar, ID_SCAN_DONE, TRUE);
        InvalidateScanDialog();
    }
    HWND hDlg = g_hScanDlg;
    if (hDlg) KillTimer(hDlg, ID_SCAN_FRAME_TIMER);
    // Last: a dialog that waits for this closes right after, so the run touches nothing of
    // it from here on.
    if (HANDLE hDone = CreateEventW(nullptr, FALSE, FALSE, L"ScanDoneEvent")) {
        SetEvent(hDone);
        CloseHandle(hDone);
    }
    AppLog(L"~~~~~~~~~~ while () ended ~~~~~~~~~~~~~~");
    return eEnd;
}

}  // namespace

DWORD SelfTuneThread(LPVOID) {
    HANDLE hStart = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE hOff = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE hDone = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE hExit = CreateEventW(nullptr, FALSE, FALSE, L"ExitThreadEvent");
    g_hSelfTuneStartEvent = hStart;
    g_hSelfTuneOffEvent = hOff;
    g_hAutoSeekDoneEvent = hDone;
    bSelfTuneOff = false;
    bAutoSeekStarted = false;
    WorkerReady(WORKER_SELFTUNE);
    for (;;) {
        HANDLE waits[2] = {hStart, hExit};
        if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) break;
        if (RunScan(hExit) == RunEnd::Exit) break;
    }
    AppLog(L"~~~~~~~~~~ out of while()  ~~~~~~~~~~~~~~");
    g_hSelfTuneStartEvent = nullptr;
    g_hSelfTuneOffEvent = nullptr;
    CloseHandle(hStart);
    CloseHandle(hOff);
    CloseHandle(hExit);
    OutputDebugStringW(L"\r\n\r\n~~~~~~~~~~~~~ChannelWnd Exit Thread~~~~~~~~~~~~~~\r\n\r\n");
    return 1;
}
