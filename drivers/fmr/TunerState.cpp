#include "drivers/fmr/TunerState.h"

#include "platform/base/SharedMemory.h"

#include "platform/base/ThisProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaro::fmr {

struct SharedTuner::File {
    TunerRegisters regs;
    // The boot the lock below was made in. A lock word read back from the disk after a
    // power cut or a crash of the machine may say "held" by a thread that no longer
    // exists, and no one would ever hand it on; a new boot makes the lock anew.
    std::uint64_t boot;
    pthread_mutex_t lock;
};

namespace {

constexpr std::uint32_t kMagic = 0x31524D46;  // "FMR1"
constexpr std::uint32_t kVersion = 5;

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
    return pid == base::thisProcess() || ::kill(pid, 0) == 0 || errno == EPERM;
}

std::unique_ptr<SharedTuner> SharedTuner::open(const std::filesystem::path& deviceFolder, std::string* error) {
    const auto path = deviceFolder / "FMR1.state";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = "cannot open " + path.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    // Opening is rare: the flock only orders the processes that make or check the file.
    ::flock(fd, LOCK_EX);
    const auto fail = [&](const std::string& text) -> std::unique_ptr<SharedTuner> {
        *error = text;
        ::flock(fd, LOCK_UN);
        ::close(fd);
        return nullptr;
    };
    struct stat st {};
    const bool fresh = ::fstat(fd, &st) == 0 && st.st_size < static_cast<off_t>(sizeof(File));
    // The blocks are reserved, not only the size set: on a full store this fails here
    // instead of the first touch of the mapped registers killing the program (SIGBUS).
    if (const int rc = ::posix_fallocate(fd, 0, sizeof(File)); rc != 0)
        return fail("cannot size " + path.string() + ": " + std::strerror(rc));
    void* map = ::mmap(nullptr, sizeof(File), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) return fail("cannot map " + path.string() + ": " + std::strerror(errno));
    auto* file = static_cast<File*>(map);
    // A file of another layout (or a torn first write) is a chip after reset; no process
    // of this layout uses it yet, so its lock is made anew too.
    const bool reset = fresh || file->regs.magic != kMagic || file->regs.version != kVersion;
    const std::uint64_t boot = base::bootId();
    if (reset || file->boot != boot) {
        if (!base::makeSharedRobustMutex(file->lock)) {
            ::munmap(map, sizeof(File));
            return fail("cannot make the lock of " + path.string());
        }
        file->boot = boot;
    }
    if (reset) resetRegisters(file->regs);
    ::flock(fd, LOCK_UN);
    return std::unique_ptr<SharedTuner>(new SharedTuner(fd, file));
}

SharedTuner::~SharedTuner() {
    ::munmap(file_, sizeof(File));
    ::close(fd_);
}

SharedTuner::Lock::Lock(SharedTuner& tuner) : tuner_(tuner) {
    // A holder killed mid-command leaves registers that are each whole words; the next
    // command goes on from them, as after a kill between two commands.
    if (::pthread_mutex_lock(&tuner_.file_->lock) == EOWNERDEAD) ::pthread_mutex_consistent(&tuner_.file_->lock);
}

SharedTuner::Lock::~Lock() { ::pthread_mutex_unlock(&tuner_.file_->lock); }

TunerRegisters& SharedTuner::Lock::regs() { return tuner_.file_->regs; }

TunerRegisters SharedTuner::snapshot() {
    Lock lock(*this);
    return lock.regs();
}

}  // namespace tessaro::fmr
