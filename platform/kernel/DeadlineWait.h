// A wait that ends at a reading of the clock rather than after a timeout. A loop that
// serves timers (the window system's message wait) computes its next deadline from
// nowMs(); handing that deadline over whole loses nothing to the time between reading
// the clock and starting to wait, on the steady clock or when a test advances the virtual
// one in between.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstdint>
#include <optional>

namespace tessaro::kernel {

// As WaitForMultipleObjects, but ends with WAIT_TIMEOUT once nowMs() >= deadlineMs (at
// once for a deadline already past, after serving any signalled object). No deadline
// waits forever.
DWORD waitForMultipleUntil(DWORD count, const HANDLE* handles, BOOL waitAll, std::optional<std::uint64_t> deadlineMs);

}  // namespace tessaro::kernel
