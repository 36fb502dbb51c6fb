// FindFirstFileW / FindNextFileW / FindClose. The search is taken whole when it starts
// (a sorted snapshot of the matching entries), so later changes to the folder do not
// disturb a search in progress.
#include "platform/files/Files.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/KernelObject.h"
#include "platform/kernel/Text.h"

#include <algorithm>
#include <cwctype>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>

namespace {

// The part of a find result that is read from the host; fill leaves the other fields, times
// included, at zero.
struct FoundEntry {
    std::wstring name;
    DWORD attributes;
    std::uint64_t size;
};

class FindSearch final : public tessaro::kernel::KernelObject {
public:
    std::vector<FoundEntry> entries;
    // Index of the entry the next FindNextFileW call hands out. It stops at entries.size(), so
    // calls past the end keep failing the same way.
    std::size_t next = 0;
};

// Only the latest * is remembered: on a mismatch it takes one more character and matching resumes
// after it. With "*.txt" and "a.b.txt", the dot at index 1 matches, 'b' against 't' fails, and the
// retries move on until ".txt" fits from index 3.
bool wildcardMatch(std::wstring_view pattern, std::wstring_view name) {
    // Iterative * and ? matching, case-insensitive as on the phone.
    std::size_t p = 0, n = 0, starP = std::wstring_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == L'?' || std::towlower(pattern[p]) == std::towlower(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == L'*') {
            starP = p++;
            starN = n;
        } else if (starP != std::wstring_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') ++p;
    return p == pattern.size();
}

std::optional<FoundEntry> describe(const std::filesystem::path& host, std::wstring name) {
    struct stat st {};
    // Entries that cannot be examined, such as one deleted since the folder was listed or a link
    // whose target is gone, are left out of the results.
    if (::stat(host.c_str(), &st) != 0) return std::nullopt;
    FoundEntry entry{std::move(name), S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE,
                     S_ISDIR(st.st_mode) ? 0u : static_cast<std::uint64_t>(st.st_size)};
    return entry;
}

void fill(const FoundEntry& entry, LPWIN32_FIND_DATAW data) {
    *data = WIN32_FIND_DATAW{};
    data->dwFileAttributes = entry.attributes;
    // A size of 5 GiB, 0x140000000, becomes high 1 and low 0x40000000.
    data->nFileSizeHigh = static_cast<DWORD>(entry.size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(entry.size & 0xFFFFFFFFu);
    tessaro::text::copyTo(data->cFileName, MAX_PATH, entry.name);
}

}  // namespace

HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) {
    if (!lpFileName || !lpFindFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::wstring_view path(lpFileName);
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring_view::npos) {
        SetLastError(ERROR_BAD_PATHNAME);
        return INVALID_HANDLE_VALUE;
    }
    // \Windows\*.exe splits into \Windows and *.exe. For \a.txt the slash is at index 0 and the
    // text before it is empty, so the root is named explicitly.
    const std::wstring_view folder = slash == 0 ? std::wstring_view(L"\\") : path.substr(0, slash);
    const std::wstring_view pattern = path.substr(slash + 1);
    const auto hostFolder = tessaro::files::toHostPath(folder);
    // toHostPath has checked only the folder, so a last component of .. must be refused here or
    // the lookup would step to the parent. A path ending in a slash leaves an empty pattern and
    // fails too.
    if (!hostFolder || pattern.empty() || pattern == L"..") {
        SetLastError(ERROR_BAD_PATHNAME);
        return INVALID_HANDLE_VALUE;
    }

    auto search = std::make_shared<FindSearch>();
    if (pattern.find_first_of(L"*?") == std::wstring_view::npos) {
        if (auto entry = describe(*hostFolder / tessaro::text::toUtf8(pattern), std::wstring(pattern)))
            search->entries.push_back(*entry);
    } else {
        // A folder that cannot be opened yields no items, so the search ends in
        // ERROR_FILE_NOT_FOUND.
        std::error_code ec;
        for (const auto& item : std::filesystem::directory_iterator(*hostFolder, ec)) {
            std::wstring name = tessaro::text::toWide(item.path().filename().string());
            if (!wildcardMatch(pattern, name)) continue;
            if (auto entry = describe(item.path(), std::move(name))) search->entries.push_back(*entry);
        }
        // Directory iteration has no defined order; sorting by character code makes it repeatable,
        // with B ahead of a.
        std::sort(search->entries.begin(), search->entries.end(),
                  [](const FoundEntry& a, const FoundEntry& b) { return a.name < b.name; });
    }
    if (search->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    fill(search->entries[0], lpFindFileData);
    search->next = 1;
    return tessaro::kernel::registerObject(search);
}

BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData) {
    auto search = tessaro::kernel::lookup<FindSearch>(hFindFile);
    if (!search || !lpFindFileData) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (search->next >= search->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    fill(search->entries[search->next++], lpFindFileData);
    return TRUE;
}

BOOL FindClose(HANDLE hFindFile) {
    // The handle is looked up without asking for a FindSearch, so handles from FindFirstFlashCard
    // close here as well.
    if (!tessaro::kernel::lookupObject(hFindFile)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return CloseHandle(hFindFile);
}
