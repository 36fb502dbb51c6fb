#include "recording/RecordFile.h"

#include "app/state/AppLog.h"
#include "platform/files/Files.h"
#include "platform/kernel/WideFormat.h"

namespace {

// Numbers looked at past the counter before giving up: far more recordings than a
// folder holds, yet a bounded search.
constexpr DWORD kMaxSkipped = 100000;
// "%04d" shows the counter as a signed number; past this it would turn negative.
constexpr DWORD kLastNumber = 0x7FFFFFFFu;

}  // namespace

BOOL FindRecordFile(LPCWSTR pszFolder, DWORD dwFirst, LPWSTR pszPath, int cchPath, DWORD* pdwNumber) {
    DWORD dwNumber = dwFirst;
    for (DWORD dwTried = 0; dwTried < kMaxSkipped && dwNumber <= kLastNumber; ++dwTried, ++dwNumber) {
        if (wnsprintfW(pszPath, cchPath, L"%s\\RADIO-%04d.mp3", pszFolder, static_cast<int>(dwNumber)) < 0) {
            pszPath[0] = L'\0';
            AppLog(L"RecordOnOff() the record path does not fit %d units, not recording", cchPath - 1);
            return FALSE;
        }
        if (GetFileAttributesW(pszPath) == INVALID_FILE_ATTRIBUTES) {
            *pdwNumber = dwNumber;
            return TRUE;
        }
    }
    pszPath[0] = L'\0';
    AppLog(L"RecordOnOff() no free recording number from %d on, not recording", static_cast<int>(dwFirst));
    return FALSE;
}
