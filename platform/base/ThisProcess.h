// The id of this process, for what is asked on every command or line (the tuner's trace
// and seek owner, whether a shared log's descriptors are this process's own): glibc asks
// the kernel on each getpid(), so it is read once, and read again in the child of a fork.
#pragma once

#include <sys/types.h>

namespace tessaro::base {

pid_t thisProcess();

}  // namespace tessaro::base
