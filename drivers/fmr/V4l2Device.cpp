/*
 * Implements the device layer on real system calls and keeps the replaceable opener that decides
 * which layer is used. openSystemV4l2Device() checks the node, looks for a sound card beside it,
 * and hands both to a SystemV4l2Device that owns them from then on. The installed opener is shared
 * by the whole process and guarded by openerLock().
 */
#include "drivers/fmr/V4l2Device.h"

#include "drivers/fmr/AlsaCapture.h"
#include "drivers/fmr/RadioSoundCard.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace tessaro::fmr {
namespace {

// Owns the descriptor and closes it on destruction; capture_ is null when there is no sound to
// capture.
class SystemV4l2Device final : public V4l2Device {
public:
    SystemV4l2Device(int fd, std::unique_ptr<AlsaCapture> capture) : fd_(fd), capture_(std::move(capture)) {}
    ~SystemV4l2Device() override { ::close(fd_); }
    // A signal can interrupt a call before it finishes; it is repeated so that callers see only
    // real failures.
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
            // poll() does not set errno when nothing is waiting, so the documented EAGAIN is set
            // by hand.
            errno = EAGAIN;
            return -1;
        }
        return ::read(fd_, buffer, bytes);
    }

    long readAudio(std::int16_t* out, std::size_t frames) override {
        return capture_ ? static_cast<long>(capture_->read(out, frames)) : -1;
    }

    unsigned settleMs() const override { return 30; }

private:
    int fd_;
    std::unique_ptr<AlsaCapture> capture_;
};

// A function-local static is built on first use, so the lock is ready even if another static's
// constructor asks for it.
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
    // The sound card beside the tuner, when there is one; without it the device plays on
    // its own line and nothing is captured.
    std::unique_ptr<AlsaCapture> capture;
    // The node's device number, not its path, identifies the radio. A sound card that fails to
    // open does not stop the tuner from being used; its error text is dropped.
    if (const int card = soundCardOfRadio(::major(st.st_rdev), ::minor(st.st_rdev)); card >= 0) {
        std::string ignored;
        capture = AlsaCapture::open(card, &ignored);
    }
    return std::make_unique<SystemV4l2Device>(fd, std::move(capture));
}

void setV4l2Opener(V4l2Opener opener) {
    std::lock_guard guard(openerLock());
    installed() = std::move(opener);
}

// Returns a copy made under the lock, so a later setV4l2Opener() does not affect a caller that
// already has its opener.
V4l2Opener v4l2Opener() {
    std::lock_guard guard(openerLock());
    if (installed()) return installed();
    return openSystemV4l2Device;
}

}  // namespace tessaro::fmr
