#include "drivers/fmr/V4l2Device.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaro::fmr {
namespace {

class SystemV4l2Device final : public V4l2Device {
public:
    explicit SystemV4l2Device(int fd) : fd_(fd) {}
    ~SystemV4l2Device() override { ::close(fd_); }
    int ioctl(unsigned long request, void* argument) override {
        int result;
        do {
            result = ::ioctl(fd_, request, argument);
        } while (result < 0 && errno == EINTR);
        return result;
    }
    // The node is opened blocking (a hardware seek refuses a non-blocking one), so a
    // read only goes ahead when a block is waiting.
    ssize_t read(void* buffer, std::size_t bytes) override {
        pollfd waiting{fd_, POLLIN, 0};
        if (::poll(&waiting, 1, 0) <= 0 || !(waiting.revents & POLLIN)) {
            errno = EAGAIN;
            return -1;
        }
        return ::read(fd_, buffer, bytes);
    }

    unsigned settleMs() const override { return 30; }

private:
    int fd_;
};

std::mutex& openerLock() {
    static std::mutex lock;
    return lock;
}

V4l2Opener& installed() {
    static V4l2Opener opener;
    return opener;
}

}  // namespace

std::unique_ptr<V4l2Device> openSystemV4l2Device(const std::string& path, std::string* error) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *error = "cannot open " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
        ::close(fd);
        *error = path + " is not a device";
        return nullptr;
    }
    return std::make_unique<SystemV4l2Device>(fd);
}

void setV4l2Opener(V4l2Opener opener) {
    std::lock_guard guard(openerLock());
    installed() = std::move(opener);
}

V4l2Opener v4l2Opener() {
    std::lock_guard guard(openerLock());
    if (installed()) return installed();
    return openSystemV4l2Device;
}

}  // namespace tessaro::fmr
