// Free space of the store that holds a device path, and the console's "storage full"
// state (a flag file in the device folder, so every process of the phone sees it).
#include "platform/base/DeviceFolder.h"
#include "platform/files/Files.h"
#include "platform/kernel/Kernel.h"

#include <cstdio>
#include <system_error>

#include <sys/statvfs.h>

namespace tessaro::files {
namespace {
// Uses the path that does not touch the disk, so asking for the state never creates the device
// folder.
std::filesystem::path fullFlag() { return device::folderPath() / "storage-full"; }
}  // namespace

void setStorageFull(bool full) {
    std::error_code ec;
    if (full) {
        // Only the file's existence counts, so it is left empty; folder() creates the device
        // folder first if needed.
        if (std::FILE* f = std::fopen((device::folder() / "storage-full").c_str(), "w")) std::fclose(f);
    } else {
        std::filesystem::remove(fullFlag(), ec);
    }
}

bool storageFull() {
    std::error_code ec;
    // With the error code overload a failed check does not throw and counts as "not full".
    return std::filesystem::exists(fullFlag(), ec);
}

}  // namespace tessaro::files

BOOL GetDiskFreeSpaceExW(LPCWSTR lpDirectoryName, PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                         PULARGE_INTEGER lpTotalNumberOfBytes, PULARGE_INTEGER lpTotalNumberOfFreeBytes) {
    // A null name means the root of the device's tree.
    const auto host = tessaro::files::toHostPath(lpDirectoryName ? lpDirectoryName : L"\\");
    if (!host) {
        SetLastError(ERROR_BAD_PATHNAME);
        return FALSE;
    }
    struct statvfs vfs {};
    if (::statvfs(host->c_str(), &vfs) != 0) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    const bool full = tessaro::files::storageFull();
    // Block counts are in units of f_frsize. They are widened before the product: 2,000,000 blocks
    // of 4096 bytes are 8,192,000,000 bytes, too many for 32 bits.
    const ULONGLONG total = static_cast<ULONGLONG>(vfs.f_blocks) * vfs.f_frsize;
    // f_bavail leaves out the blocks reserved for privileged users, which f_bfree below includes.
    // The "full" state zeroes both but leaves the total as it is.
    const ULONGLONG avail = full ? 0 : static_cast<ULONGLONG>(vfs.f_bavail) * vfs.f_frsize;
    const ULONGLONG free = full ? 0 : static_cast<ULONGLONG>(vfs.f_bfree) * vfs.f_frsize;
    // Each result is optional; a null pointer skips it.
    if (lpFreeBytesAvailableToCaller) lpFreeBytesAvailableToCaller->QuadPart = avail;
    if (lpTotalNumberOfBytes) lpTotalNumberOfBytes->QuadPart = total;
    if (lpTotalNumberOfFreeBytes) lpTotalNumberOfFreeBytes->QuadPart = free;
    return TRUE;
}
