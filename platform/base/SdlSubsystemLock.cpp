#include "platform/base/SdlSubsystemLock.h"

namespace tessaro::base {

std::unique_lock<std::mutex> lockSdlSubsystems() {
    // Never destroyed: a detached thread may start or stop a subsystem while the process ends.
    static std::mutex* lock = new std::mutex;
    return std::unique_lock(*lock);
}

}  // namespace tessaro::base
