// The id of this process, for the trace lines and the seek owner the tuner writes on
// every command: glibc asks the kernel on each getpid(), so it is read once, and read
// again in the child of a fork.
#pragma once

#include <sys/types.h>

namespace tessaro::fmr {

pid_t thisProcess();

}  // namespace tessaro::fmr
