// The device layer under the V4L2 radio back-end: an open radio device node and the two
// calls the kernel's radio interface is made of, ioctl() and read() (RDS blocks). The
// system's layer opens /dev/radioN for real; tests put in a fake that behaves as the
// documented interface does.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>

namespace tessaro::fmr {

class V4l2Device {
public:
    virtual ~V4l2Device() = default;
    // As the system calls: 0 (or a count) on success, -1 with errno set on failure.
    virtual int ioctl(unsigned long request, void* argument) = 0;
    // Never blocks: -1 with EAGAIN when no RDS block is waiting.
    virtual ssize_t read(void* buffer, std::size_t bytes) = 0;
    // How long the chip needs after a retune before its signal reading means anything.
    virtual unsigned settleMs() const { return 0; }
};

using V4l2Opener = std::function<std::unique_ptr<V4l2Device>(const std::string& path, std::string* error)>;

// Opens a device node of the system (a character device only).
std::unique_ptr<V4l2Device> openSystemV4l2Device(const std::string& path, std::string* error);

// The layer the v4l2 back-end opens devices through; an empty function restores the
// system's.
void setV4l2Opener(V4l2Opener opener);
V4l2Opener v4l2Opener();

}  // namespace tessaro::fmr
