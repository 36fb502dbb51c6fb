// The end of a program: at_quick_exit handlers, then the process is gone. Static objects
// are not destroyed: other threads may still use them while the process ends.
#include "platform/kernel/Kernel.h"

#include <cstdio>
#include <cstdlib>

void ExitProcess(UINT uExitCode) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::quick_exit(static_cast<int>(uExitCode));
}
