// The device layer under the V4L2 radio back-end: an open radio device node and the two
// calls the kernel's radio interface is made of, ioctl() and read() (RDS blocks), and the
// device's sound where it has an audio capture beside its tuner. The system's layer opens
// /dev/radioN for real (and the sound card of the same USB device through ALSA); tests put
// in a fake that behaves as the documented interface does.
#pragma once

#include <cstddef>
#include <cstdint>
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
    // The device's own sound: up to `frames` interleaved stereo frames of the platform's
    // audio format that have arrived, never blocking; 0 when none are waiting, -1 when the
    // device has no audio capture (its sound goes out on a line of its own).
    virtual long readAudio(std::int16_t* out, std::size_t frames) {
        (void)out;
        (void)frames;
        return -1;
    }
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
