// The elapsed-time text of the recording.
#include "recording/Recorder.h"

#include "platform/kernel/WideFormat.h"

namespace {

// "0%d" below ten, "%d" otherwise.
void FormatTwoDigits(WCHAR (&szOut)[8], DWORD dwValue) {
    if (dwValue < 10)
        wsprintfW(szOut, L"0%d", static_cast<int>(dwValue));
    else
        wsprintfW(szOut, L"%d", static_cast<int>(dwValue));
}

}  // namespace

void GetRecordingTimeText(LPWSTR pszText) {
    // One read of the counter feeds all three fields, so a tick in between cannot mix two times.
    // 90061 seconds is hour 25, shown as 01, then 01 and 01.
    const DWORD dwSeconds = g_Recording.dwElapsedSeconds;
    WCHAR szHours[8], szMinutes[8], szSeconds[8];
    FormatTwoDigits(szHours, dwSeconds / 3600 % 24);
    FormatTwoDigits(szMinutes, dwSeconds / 60 % 60);
    FormatTwoDigits(szSeconds, dwSeconds % 60);
    // Nine units are eight characters and the terminator.
    wnsprintfW(pszText, 9, L"%s:%s:%s", szHours, szMinutes, szSeconds);
}
