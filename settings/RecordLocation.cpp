// Where recordings go: "\My Documents", the internal storage or the storage card, each
// with a folder named after the application title.
#include "settings/TessaroSettings.h"

#include "platform/files/Files.h"
#include "platform/flashcard/FlashCard.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/WideFormat.h"
#include "platform/registry/Registry.h"
#include "settings/AppTitle.h"
#include "settings/SettingsKeys.h"

#include <cstring>
#include <cwchar>

using namespace tessaro::settings;

namespace {

// The storage folder values are written by other programs and joined into a path; only a
// plain folder name is accepted.
bool IsPlainFolderName(LPCWSTR pszName) {
    // With separators refused first, ".." can only climb a level when it is the whole name, so an
    // exact comparison is enough; a name such as "a..b" passes, and so does an empty one.
    if (std::wcschr(pszName, L'\\') != nullptr || std::wcschr(pszName, L'/') != nullptr) return false;
    return std::wcscmp(pszName, L"..") != 0;
}

}  // namespace

// Callers see either an accepted name or an empty string, never an error code, so they must test
// the first unit before joining the result into a path. pszDest needs room for at least one unit.
void CTessaroSettings::ReadStorageFolderName(LPCWSTR pszOperation, LPCWSTR pszValueName, LPWSTR pszDest,
                                             DWORD cchDest) {
    pszDest[0] = L'\0';
    const HRESULT hr = RegistryGetString(HKEY_LOCAL_MACHINE, kSDCardKey, pszValueName, pszDest, cchDest);
    if (FAILED(hr)) {
        LogRegistryFailure(pszOperation, L"RegistryGetString", hr);
        // Cleared again so that nothing a failed read may have put in the buffer is taken for a
        // name.
        pszDest[0] = L'\0';
    } else if (!IsPlainFolderName(pszDest)) {
        WCHAR szLine[2 * MAX_PATH];
        wnsprintfW(szLine, 2 * MAX_PATH, L"[TESSARO APP] CTessaroSettings::%s() %s [%s] is not a folder name, ignored\r\n",
                   pszOperation, pszValueName, pszDest);
        OutputDebugStringW(szLine);
        pszDest[0] = L'\0';
    }
}

// Looks the path up with a file search, so a missing path and a failed query both give 0. The
// search handle is closed before the answer is returned.
BOOL CTessaroSettings::IsFolder(LPCWSTR pszPath) {
    WIN32_FIND_DATAW fd = {};
    HANDLE hFind = FindFirstFileW(pszPath, &fd);
    if (hFind == INVALID_HANDLE_VALUE) return 0;
    const BOOL bFolder = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 1 : 0;
    FindClose(hFind);
    return bFolder;
}

// Compares the registered card folder name with each card the system lists. A matching name alone
// is not enough: the folder must also open as a directory, which rules out a card that is listed
// but has no usable file system.
BOOL CTessaroSettings::IsStorageCardInserted() {
    WCHAR szCardFolder[MAX_PATH];
    ReadStorageFolderName(L"IsStorageCardInserted", L"ExStorageFolder", szCardFolder, MAX_PATH);

    WIN32_FIND_DATAW fd = {};
    HANDLE hSearch = FindFirstFlashCard(&fd);
    if (hSearch == INVALID_HANDLE_VALUE) {
        OutputDebugStringW(L"CTessaroSettings::IsStorageCardInserted() Failed to FindFirstFlashCard\r\n");
        return 0;
    }

    BOOL bInserted = 0;
    // The search already delivered the first card, so the body runs before the next one is asked
    // for. A match does not end the loop, and later cards cannot set bInserted back to 0.
    do {
        // An empty (or refused) name never matches a card.
        if (szCardFolder[0] != L'\0' && std::wcscmp(fd.cFileName, szCardFolder) == 0) {
            WCHAR szPath[MAX_PATH];
            wnsprintfW(szPath, MAX_PATH, L"\\%s", fd.cFileName);
            if (IsFolder(szPath)) {
                bInserted = 1;
            } else {
                WCHAR szLine[2 * MAX_PATH];
                wnsprintfW(szLine, 2 * MAX_PATH, L"[%s] found, but invalid file system...\r\n\r\n", fd.cFileName);
                OutputDebugStringW(szLine);
            }
        }
        // Wipes the previous card's name and attributes before the next result is written into the
        // same structure.
        std::memset(&fd, 0, sizeof(fd));
    } while (FindNextFlashCard(hSearch, &fd));
    FindClose(hSearch);
    return bInserted;
}

// A failed registry write is only logged: the new location still applies to this session, but the
// next start reads whatever the registry holds.
void CTessaroSettings::SetRecordLocation(DWORD dwLocation) {
    const HRESULT hr = RegistrySetDWORD(HKEY_LOCAL_MACHINE, kTessaroKey, L"RecordLocation", dwLocation);
    if (FAILED(hr)) {
        WCHAR szLine[MAX_PATH];
        wnsprintfW(szLine, MAX_PATH, L"CTessaroSettings::SetRecordLocation() RegistrySetDWORD() FAILED hr = 0x%lx \r\n",
                   static_cast<DWORD>(hr));
        OutputDebugStringW(szLine);
    }
    // Must precede BuildRecordFolder, which picks the path from this member.
    m_dwRecLocation = dwLocation;
    BuildRecordFolder();
}

// Turns m_dwRecLocation into a full path and makes sure the folder exists. With the title "FM
// Radio", location 0 gives "\My Documents\FM Radio", and location 1 with the store name "Storage"
// gives "\Storage\FM Radio".
void CTessaroSettings::BuildRecordFolder() {
    WCHAR szTitle[MAX_PATH];
    LoadAppTitle(szTitle, MAX_PATH);

    switch (m_dwRecLocation.load()) {
    case 0:
        wnsprintfW(m_szRecordFolder, MAX_PATH, L"%s\\%s", L"\\My Documents", szTitle);
        break;
    case 1: {
        WCHAR szStore[MAX_PATH];
        // The operation name passed here appears only in the debug line, and it is the same when
        // the call comes from start-up.
        ReadStorageFolderName(L"SetRecordLocation", L"InStorageFolder", szStore, MAX_PATH);
        // Without a usable store name the recordings go where store 0 keeps them, rather
        // than into a folder at the root of the phone.
        if (szStore[0] != L'\0')
            wnsprintfW(m_szRecordFolder, MAX_PATH, L"\\%s\\%s", szStore, szTitle);
        else
            wnsprintfW(m_szRecordFolder, MAX_PATH, L"%s\\%s", L"\\My Documents", szTitle);
        break;
    }
    case 2:
        if (IsStorageCardInserted()) {
            WCHAR szStore[MAX_PATH];
            ReadStorageFolderName(L"SetRecordLocation", L"ExStorageFolder", szStore, MAX_PATH);
            wnsprintfW(m_szRecordFolder, MAX_PATH, L"\\%s\\%s", szStore, szTitle);
        } else {
            // The registry keeps 2: the card is tried again next time.
            wnsprintfW(m_szRecordFolder, MAX_PATH, L"%s\\%s", L"\\My Documents", szTitle);
            m_dwRecLocation = 0;
        }
        break;
    // An unknown location keeps the path built earlier, at the latest by the constructor.
    default:
        break;
    }
    // The call fails harmlessly when the folder already exists, so its result is not used. It
    // creates only the last path component; the store folder above it must already be there.
    CreateDirectoryW(m_szRecordFolder, nullptr);
}
