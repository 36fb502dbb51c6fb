// Starting and stopping a recording. Both run on the UI thread: the recording's menu bar
// and timers belong to the main window.
#include "recording/Recorder.h"

#include "app/state/AppLog.h"
#include "app/state/ControlGlobals.h"
#include "app/state/MenuBars.h"
#include "app/state/NotifyRequests.h"
#include "platform/arecorder/ARecorder.h"
#include "platform/files/Files.h"
#include "platform/kernel/Kernel.h"
#include "platform/registry/Registry.h"
#include "platform/window/Window.h"
#include "recording/RecordFile.h"
#include "settings/TessaroSettings.h"
#include "ui/support/MessageBoxes.h"

namespace {

constexpr LPCWSTR kTessaroKey = L"System\\State\\Velmora\\Tessaro";

// The path of the open recording; UI thread only.
WCHAR g_szRecordingPath[MAX_PATH];

bool OnUiThread() {
    HWND hwnd = g_hMainWnd;
    return hwnd == nullptr || GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId();
}

void SetRecordingValue(DWORD dwValue) {
    const HRESULT hr = RegistrySetDWORD(HKEY_LOCAL_MACHINE, kTessaroKey, L"Recording", dwValue);
    if (SUCCEEDED(hr))
        AppLog(L"Recording() RegistrySetDWORD(%d) ", static_cast<int>(dwValue));
    else
        AppLog(L"Recording() RegistrySetDWORD(%d) FAILED hr = 0x%lx ", static_cast<int>(dwValue),
               static_cast<unsigned long>(hr));
}

// An empty or unreadable battery cannot carry a recording.
bool BatteryCanRecord() {
    DWORD dwLevel = 0;
    const HRESULT hr = RegistryGetDWORD(HKEY_LOCAL_MACHINE, L"System\\State\\PeltMan", L"Pelt_Battery", &dwLevel);
    if (FAILED(hr)) {
        dwLevel = 0;
        AppLog(L"RegistryNotifyBattery() RegistryGetDWORD() FAILED hr = 0x%lx ", static_cast<unsigned long>(hr));
    }
    return dwLevel != 0;
}

// Texts of a refused start: 51 only when the store has no room, the other text for every
// other cause (a read-only or missing folder, a path too long, a file that cannot be made).
constexpr UINT kNoSpaceText = 51;
constexpr UINT kCannotRecordText = 125;

UINT RefusedStartText(DWORD dwError) { return dwError == ERROR_DISK_FULL ? kNoSpaceText : kCannotRecordText; }

bool IsFolderPath(LPCWSTR pszPath) {
    const DWORD dwAttributes = GetFileAttributesW(pszPath);
    return dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Opens the next recording file and starts capturing into it; 0, or the error when the
// library refused (a folder gone, a card removed, no permission), which leaves no file
// behind.
DWORD OpenRecording(LPCWSTR pszPath) {
    WAVEFORMATEX wfx{};
    wfx.wFormatTag = WAVE_FORMAT_PCM;
    wfx.nChannels = 2;
    wfx.nSamplesPerSec = 44100;
    wfx.nAvgBytesPerSec = 88200;
    wfx.nBlockAlign = 2;
    wfx.wBitsPerSample = 8;
    wfx.cbSize = 18;
    HANDLE hRecorder = arOpen(pszPath, &wfx);
    if (!hRecorder) {
        const DWORD dwError = GetLastError();
        AppLog(L"RecordOnOff() arOpen() FAILED error = %d, not recording", static_cast<int>(dwError));
        return dwError != 0 ? dwError : ERROR_GEN_FAILURE;
    }
    if (!arStart(hRecorder)) {
        const DWORD dwError = GetLastError();
        AppLog(L"RecordOnOff() arStart() FAILED error = %d, not recording", static_cast<int>(dwError));
        arClose();
        DeleteFileW(pszPath);
        return dwError != 0 ? dwError : ERROR_GEN_FAILURE;
    }
    return 0;
}

void Start() {
    HWND hwnd = g_hMainWnd;
    if (!BatteryCanRecord()) {
        ShowWarningBox(hwnd, 52);
        return;
    }
    // A phone that never chose a store has not created the default folder yet; a store
    // that is gone (a card pulled out) still fails here, one level only. A folder that is
    // not there cannot be queried for space either: say why instead of "no space".
    LPCWSTR pszFolder = g_TessaroSettings.GetRecordFolder();
    const DWORD dwCreateError = CreateDirectoryW(pszFolder, nullptr) ? 0 : GetLastError();
    if (!IsFolderPath(pszFolder)) {
        AppLog(L"RecordOnOff() the record folder %s is missing (error = %d), not recording", pszFolder,
               static_cast<int>(dwCreateError));
        ShowWarningBox(hwnd, RefusedStartText(dwCreateError));
        return;
    }
    if (GetFreeDiskSpace() == 0) {
        ShowWarningBox(hwnd, kNoSpaceText);
        return;
    }
    DWORD dwNumber = 0;
    if (!FindRecordFile(pszFolder, g_TessaroSettings.GetRecordingCnt(), g_szRecordingPath, MAX_PATH, &dwNumber)) {
        ShowWarningBox(hwnd, kCannotRecordText);
        return;
    }
    // The file is opened before the recording states are entered, so a file that cannot
    // be written never shows as a recording.
    if (const DWORD dwError = OpenRecording(g_szRecordingPath); dwError != 0) {
        g_szRecordingPath[0] = L'\0';
        ShowWarningBox(hwnd, RefusedStartText(dwError));
        return;
    }
    SetRecordingValue(1);
    g_Recording.dwElapsedSeconds = 0;
    g_Recording.nRecordingStatus = 1;
    // The counter goes past the number used, whatever files it skipped.
    g_TessaroSettings.m_dwRecordingCnt = dwNumber;
    g_TessaroSettings.UpdateRecordingCnt();
    ChangeMenuBar(IDM_RECORD_MENU);
    g_Recording.bShowProgressing = 1;
    SetTimer(hwnd, ID_REC_TIME_TIMER, 1000, nullptr);
    SetTimer(hwnd, ID_REC_READY_BTN_TIMER, 300, nullptr);
    SetTimer(hwnd, ID_REC_BLINK_TIMER, 500, nullptr);
    SetTimer(hwnd, ID_REC_IDLE_TIMER, 9000, IdleTimerResetProc);
}

void Stop() {
    HWND hwnd = g_hMainWnd;
    g_Recording.nRecordingStatus = 3;
    ChangeMenuBar(IDM_MAIN_MENU);
    if (hwnd) InvalidateRect(hwnd, nullptr, FALSE);
    arStop();
    if (!arClose()) AppLog(L"RecordOnOff() arClose() could not finish the file");
    g_szRecordingPath[0] = L'\0';
    SetRecordingValue(0);
    KillTimer(hwnd, ID_REC_IDLE_TIMER);
    KillTimer(hwnd, ID_REC_TIME_TIMER);
    KillTimer(hwnd, ID_REC_BLINK_TIMER);
    SetTimer(hwnd, ID_REC_READY_BTN_TIMER, 1000, nullptr);
}

}  // namespace

int RecordOnOff() {
    const int nStatus = g_Recording.nRecordingStatus;
    AppLog(L"RecordOnOff() g_Recording.nRecordingStatus  = %d", nStatus);
    if (!OnUiThread()) {
        // Only a stop is ever asked for from another thread; the UI thread makes it if
        // the recording still runs when it gets there.
        if (nStatus == 2) PostNotifyRequest(NOTIFY_RECORD_STOP);
        return 0;
    }
    if (nStatus == 2)
        Stop();
    else if (nStatus == 0)
        Start();
    return 0;
}

BOOL StopRecordingIfRunning() {
    if (g_Recording.nRecordingStatus != 2) return FALSE;
    RecordOnOff();
    return TRUE;
}
