/*
 * Maps the register file into the process and guards it with two locks taken in a fixed order,
 * first the mutex, then the flock. An flock belongs to the open file, so threads sharing fd_ would
 * not exclude each other without the mutex. A Lock must not be nested within a thread, and
 * snapshot() takes one too.
 */
#include "drivers/fmr/TunerState.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaro::fmr {
namespace {

constexpr std::uint32_t kMagic = 0x31524D46;  // "FMR1"
constexpr std::uint32_t kVersion = 3;

void resetRegisters(TunerRegisters& regs) {
    std::memset(&regs, 0, sizeof(regs));
    regs.band = 1;
    regs.frequency = 8750;
    regs.volume = 15;
    regs.stereo = 1;
    regs.version = kVersion;
    regs.magic = kMagic;
}

}  // namespace

bool seekInProgress(const TunerRegisters& regs) {
    if (!regs.seeking) return false;
    const auto pid = static_cast<pid_t>(regs.seekerPid);
    // Signal 0 only tests for existence; EPERM means the process exists but may not be signalled
    // by this one.
    return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM;
}

std::unique_ptr<SharedTuner> SharedTuner::open(const std::filesystem::path& deviceFolder, std::string* error) {
    const auto path = deviceFolder / "FMR1.state";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = "cannot open " + path.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    ::flock(fd, LOCK_EX);
    // Must be measured before the file is grown below, and under the flock, so a second process
    // opening it finds the registers already set up.
    struct stat st {};
    const bool fresh = ::fstat(fd, &st) == 0 && st.st_size < static_cast<off_t>(sizeof(TunerRegisters));
    // The blocks are reserved, not only the size set: on a full store this fails here
    // instead of the first touch of the mapped registers killing the program (SIGBUS).
    if (const int rc = ::posix_fallocate(fd, 0, sizeof(TunerRegisters)); rc != 0) {
        *error = "cannot size " + path.string() + ": " + std::strerror(rc);
        ::flock(fd, LOCK_UN);
        ::close(fd);
        return nullptr;
    }
    void* map = ::mmap(nullptr, sizeof(TunerRegisters), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
        *error = "cannot map " + path.string() + ": " + std::strerror(errno);
        ::flock(fd, LOCK_UN);
        ::close(fd);
        return nullptr;
    }
    auto* regs = static_cast<TunerRegisters*>(map);
    // A file of another layout (or a torn first write) is a chip after reset.
    if (fresh || regs->magic != kMagic || regs->version != kVersion) resetRegisters(*regs);
    ::flock(fd, LOCK_UN);
    // The descriptor stays open with the mapping because each later flock needs it.
    return std::unique_ptr<SharedTuner>(new SharedTuner(fd, regs));
}

SharedTuner::~SharedTuner() {
    ::munmap(regs_, sizeof(TunerRegisters));
    ::close(fd_);
}

SharedTuner::Lock::Lock(SharedTuner& tuner) : tuner_(tuner), local_(tuner.local_) {
    // A signal can interrupt the wait, in which case it is simply started again.
    while (::flock(tuner_.fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
}

// The flock goes first and the mutex after this body, so the next thread cannot lock the file only
// to have it unlocked here.
SharedTuner::Lock::~Lock() { ::flock(tuner_.fd_, LOCK_UN); }

TunerRegisters SharedTuner::snapshot() {
    Lock lock(*this);
    return lock.regs();
}

}  // namespace tessaro::fmr
