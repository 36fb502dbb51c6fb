// CreateDirectoryW, RemoveDirectoryW, DeleteFileW, MoveFileW, GetFileAttributesW over the
// device's fs/ tree.
#include "platform/files/Files.h"
#include "platform/kernel/Kernel.h"

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Turns the errno of a failed host call into the last-error code the phone's programs expect;
// values without a case of their own become ERROR_GEN_FAILURE.
DWORD errnoToWin32(int err) {
    switch (err) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_ACCESS_DENIED;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOSPC: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_INVALID_NAME;
    default: return ERROR_GEN_FAILURE;
    }
}

// Lets a call set its error and return in one statement. The argument is worked out first, so
// errno is read before SetLastError runs.
BOOL failWith(DWORD error) {
    SetLastError(error);
    return FALSE;
}

}  // namespace

BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES) {
    if (!lpPathName) return failWith(ERROR_INVALID_PARAMETER);
    const auto host = tessaro::files::toHostPath(lpPathName);
    if (!host) return failWith(ERROR_BAD_PATHNAME);
    // Makes one level only, and the process's umask may narrow the mode. A file or folder already
    // there gives ERROR_ALREADY_EXISTS.
    if (::mkdir(host->c_str(), 0755) != 0) return failWith(errnoToWin32(errno));
    return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR lpPathName) {
    if (!lpPathName) return failWith(ERROR_INVALID_PARAMETER);
    const auto host = tessaro::files::toHostPath(lpPathName);
    // "\" and "\." both resolve to the root, since empty and "." components are dropped; the root
    // of the tree must not be removed.
    if (!host || *host == tessaro::files::fsRoot()) return failWith(ERROR_BAD_PATHNAME);
    // rmdir takes empty folders only: one with contents gives ERROR_ACCESS_DENIED, a plain file
    // ERROR_PATH_NOT_FOUND.
    if (::rmdir(host->c_str()) != 0) return failWith(errnoToWin32(errno));
    return TRUE;
}

BOOL DeleteFileW(LPCWSTR lpFileName) {
    if (!lpFileName) return failWith(ERROR_INVALID_PARAMETER);
    const auto host = tessaro::files::toHostPath(lpFileName);
    if (!host) return failWith(ERROR_BAD_PATHNAME);
    struct stat st {};
    // lstat looks at a symbolic link itself, matching unlink below, which removes the link and not
    // its target.
    if (::lstat(host->c_str(), &st) != 0) return failWith(errnoToWin32(errno));
    // Tested beforehand because Linux answers unlink on a folder with EISDIR, which errnoToWin32
    // would turn into ERROR_GEN_FAILURE.
    if (S_ISDIR(st.st_mode)) return failWith(ERROR_ACCESS_DENIED);
    if (::unlink(host->c_str()) != 0) return failWith(errnoToWin32(errno));
    return TRUE;
}

BOOL MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName) {
    if (!lpExistingFileName || !lpNewFileName) return failWith(ERROR_INVALID_PARAMETER);
    const auto from = tessaro::files::toHostPath(lpExistingFileName);
    const auto to = tessaro::files::toHostPath(lpNewFileName);
    if (!from || !to) return failWith(ERROR_BAD_PATHNAME);
    struct stat st {};
    // The source is checked first, so a missing source is reported as such even when the target
    // exists.
    if (::lstat(from->c_str(), &st) != 0) return failWith(errnoToWin32(errno));
    // Like the phone, MoveFile never replaces an existing file.
    if (::lstat(to->c_str(), &st) == 0) return failWith(ERROR_ALREADY_EXISTS);
    // rename would silently replace an existing target, hence the check before it; that check also
    // refuses moving a file onto its own name.
    if (std::rename(from->c_str(), to->c_str()) != 0) return failWith(errnoToWin32(errno));
    return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR lpFileName) {
    if (!lpFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    const auto host = tessaro::files::toHostPath(lpFileName);
    if (!host) {
        SetLastError(ERROR_BAD_PATHNAME);
        return INVALID_FILE_ATTRIBUTES;
    }
    struct stat st {};
    // Follows symbolic links, unlike DeleteFileW: a link to a folder counts as a folder, and a
    // dangling link as not found.
    if (::stat(host->c_str(), &st) != 0) {
        SetLastError(errnoToWin32(errno));
        return INVALID_FILE_ATTRIBUTES;
    }
    if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
    DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
    // Asks whether this process may write the file, not what its mode bits say, so the answer can
    // differ between users.
    if (::access(host->c_str(), W_OK) != 0) attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}
