// Inside the kernel: how a clock deadline maps onto the host's steady clock, for the
// timed sleep of a waiter while the steady clock is in use.
#pragma once

#include <chrono>
#include <cstdint>

namespace tessaro::kernel::detail {

std::chrono::steady_clock::time_point steadyTimePointFor(std::uint64_t deadlineMs);

}  // namespace tessaro::kernel::detail
