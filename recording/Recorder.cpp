#include "recording/Recorder.h"

#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/WideFormat.h"

TESSARO_RECORDING g_Recording;

int RecordOnOff() {
    WCHAR szLine[96];
    wsprintfW(szLine, L"[TESSARO APP] RecordOnOff() g_Recording.nRecordingStatus  = %d\r\n", g_Recording.nRecordingStatus.load());
    OutputDebugStringW(szLine);
    return 0;
}

DWORD GetFreeDiskSpace() { return 0; }

void GetRecordingTimeText(LPWSTR pszText) {
    DWORD dwSeconds = g_Recording.dwElapsedSeconds;
    wsprintfW(pszText, L"%02d:%02d:%02d", static_cast<int>(dwSeconds / 3600), static_cast<int>(dwSeconds / 60 % 60),
              static_cast<int>(dwSeconds % 60));
}
