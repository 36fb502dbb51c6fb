// The two handles of "FMR1:" the driver interface keeps for the whole process: the
// command handle (opened on first use and kept) and the signal-strength handle (opened
// for one read). Shared by every CTessaroDrvInterface of the process.
#pragma once

#include "platform/base/WinTypes.h"

namespace tessaro::radio {

// The command handle, opened now when it is empty; null when the device cannot be opened.
HANDLE commandHandle();
// Closes the command handle after a failed call, unless another thread has already
// replaced it.
void dropCommandHandle(HANDLE hFailed);
// Closes both handles, as at process start (tests).
void resetDeviceHandles();

}  // namespace tessaro::radio
