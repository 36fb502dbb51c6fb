// Inside the kernel: one table lookup for the whole handle array of a wait.
#pragma once

#include "platform/kernel/KernelObject.h"

#include <cstddef>

namespace tessaro::kernel::detail {

// Fills out[0..count) and answers true, or false when any handle is bad or closed.
bool lookupMany(const HANDLE* handles, std::size_t count, std::shared_ptr<KernelObject>* out);

}  // namespace tessaro::kernel::detail
