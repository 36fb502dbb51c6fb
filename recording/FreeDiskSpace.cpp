// The free space of the record folder, checked before a recording and every second of it.
#include "recording/Recorder.h"

#include "app/state/AppLog.h"
#include "platform/files/Files.h"
#include "settings/TessaroSettings.h"

namespace {

constexpr int kMegabyteShift = 20;

DWORD InMegabytes(const ULARGE_INTEGER& bytes) {
    const ULONGLONG mb = bytes.QuadPart >> kMegabyteShift;
    return mb > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(mb);
}

}  // namespace

DWORD GetFreeDiskSpace() {
    ULARGE_INTEGER available{}, total{}, free{};
    // A folder that cannot be queried (a card pulled out, a folder removed) has no room.
    if (!GetDiskFreeSpaceExW(g_TessaroSettings.GetRecordFolder(), &available, &total, &free)) {
        available.QuadPart = total.QuadPart = free.QuadPart = 0;
    }
    const DWORD dAvaliable = InMegabytes(available);
    AppLog(L"GetFreeDiskSpace () dAvaliable = %d, dTotal = %d , dFree = %d ", static_cast<int>(dAvaliable),
           static_cast<int>(InMegabytes(total)), static_cast<int>(InMegabytes(free)));
    return dAvaliable;
}
