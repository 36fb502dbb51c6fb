/*
 * Loads a channel list from disk into a manager and saves it back, turning every outcome into 1 or
 * 0. The one-argument forms work on g_ChannelManager and handle the held flag, then pass on to the
 * two-argument forms, which ignore that flag. A load reads the whole file into memory before
 * parsing it; a save builds the whole document before the file is replaced.
 */
#include "channels/ChannelListFile.h"

#include "channels/AtomicFile.h"
#include "channels/ChannelListDocument.h"
#include "platform/files/Files.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/WideFormat.h"

#include <atomic>
#include <string>
#include <system_error>

namespace {

// Set by HoldChannelListFile, cleared by the next load into g_ChannelManager. The UI
// thread and the scan worker both save.
std::atomic<bool> g_bFileHeld{false};

// The path is passed twice so that a format may name it once or twice; a format with one %s leaves
// the second unused.
void LogLine(LPCWSTR pszFormat, LPCWSTR pszPath) {
    WCHAR szLine[1024];
    wnsprintfW(szLine, static_cast<int>(_countof(szLine)), pszFormat, pszPath, pszPath);
    OutputDebugStringW(szLine);
}

// Keeps a file that is not a channel list where the next save will not overwrite it.
void MoveAside(const std::filesystem::path& hostPath, LPCWSTR pszPath) {
    std::filesystem::path badPath = hostPath;
    // Appended to the whole name, so list1.xml becomes list1.xml.bad and keeps its own extension.
    badPath += ".bad";
    std::error_code error;
    std::filesystem::rename(hostPath, badPath, error);
    if (error) {
        LogLine(L"[TESSARO APP] LoadChannelList() %s is not a channel list and could not be moved to %s.bad\r\n",
                pszPath);
    } else {
        LogLine(L"[TESSARO APP] LoadChannelList() %s is not a channel list: moved to %s.bad\r\n", pszPath);
    }
}

}  // namespace

int LoadChannelList(LPCWSTR pszPath) {
    // Cleared before the read and whatever its result, so saves write again even after a load that
    // gives 0.
    g_bFileHeld = false;
    return LoadChannelList(g_ChannelManager, pszPath);
}

void HoldChannelListFile() { g_bFileHeld = true; }

int LoadChannelList(CChannelListManager& manager, LPCWSTR pszPath) {
    // What saves killed midway left beside the list goes first, whether the list exists
    // or not.
    if (pszPath) {
        if (const auto temporaries = tessaro::files::toHostPath(pszPath)) tessaro::channels::removeStaleTemporaries(*temporaries);
    }
    const DWORD dwAttributes = pszPath ? GetFileAttributesW(pszPath) : INVALID_FILE_ATTRIBUTES;
    const std::optional<std::filesystem::path> hostPath =
        dwAttributes == INVALID_FILE_ATTRIBUTES ? std::nullopt : tessaro::files::toHostPath(pszPath);
    if (!hostPath || (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        manager.ClearChannelList();
        return 0;
    }

    std::string bytes;
    const tessaro::channels::ReadStatus status = tessaro::channels::readWholeFile(*hostPath, CHANNEL_LIST_FILE_LIMIT, &bytes);
    // The file can vanish after the attribute check above; that counts as missing, with nothing to
    // move aside.
    if (status == tessaro::channels::ReadStatus::Missing || status == tessaro::channels::ReadStatus::NotAFile) {
        manager.ClearChannelList();
        return 0;
    }
    // Parsing runs only on a complete read. A refused document leaves the old channels in the
    // manager, hence the explicit clear below.
    if (status != tessaro::channels::ReadStatus::Ok ||
        !tessaro::channels::readChannelListDocument(manager, bytes.data(), bytes.size())) {
        MoveAside(*hostPath, pszPath);
        manager.ClearChannelList();
        return 0;
    }
    return 1;
}

int SaveChannelList(LPCWSTR pszPath) {
    if (g_bFileHeld) {
        LogLine(L"[TESSARO APP] SaveChannelList() %s kept: the list was never read from it\r\n", pszPath ? pszPath : L"");
        return 1;
    }
    return SaveChannelList(g_ChannelManager, pszPath);
}

int SaveChannelList(const CChannelListManager& manager, LPCWSTR pszPath) {
    const std::optional<std::filesystem::path> hostPath =
        pszPath ? tessaro::files::toHostPath(pszPath) : std::nullopt;
    // Without a host path the test stops here and no document is built.
    if (!hostPath || !tessaro::channels::replaceFile(*hostPath, tessaro::channels::writeChannelListDocument(manager))) {
        LogLine(L"[TESSARO APP] SaveChannelList() %s FAILED\r\n", pszPath ? pszPath : L"");
        return 0;
    }
    return 1;
}
