/*
 * Gives processes a number for the current boot, file-backed memory they share, and the mutexes
 * that live in it. The three functions keep no state but the cached boot number.
 */
#include "platform/base/SharedMemory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaro::base {

// The first call does the reading and every later one returns the kept result, a failed read's 0
// included.
std::uint64_t bootId() {
    static const std::uint64_t id = [] {
        char text[64] = {};
        const int fd = ::open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC);
        if (fd < 0) return std::uint64_t{0};
        const ssize_t n = ::read(fd, text, sizeof text - 1);
        ::close(fd);
        std::uint64_t hash = 1469598103934665603ull;
        for (ssize_t i = 0; i < n && text[i] != '\n'; ++i) hash = (hash ^ static_cast<unsigned char>(text[i])) * 1099511628211ull;
        return n > 0 ? hash : std::uint64_t{0};
    }();
    return id;
}

void* mapSharedFile(const std::filesystem::path& path, std::size_t bytes, mode_t mode) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode);
    if (fd < 0) return nullptr;
    struct stat st {};
    // Only a file shorter than asked is extended; a longer one keeps its size and contents.
    const bool sized = ::fstat(fd, &st) == 0 && (static_cast<std::size_t>(st.st_size) >= bytes ||
                                                 ::posix_fallocate(fd, 0, static_cast<off_t>(bytes)) == 0);
    // The mapping outlives the descriptor, so closing it right after is fine.
    void* mapped = sized ? ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    ::close(fd);
    return mapped == MAP_FAILED ? nullptr : mapped;
}

// Call it once per mutex, before any process locks it: initialising one already in use is
// undefined.
bool makeSharedRobustMutex(pthread_mutex_t& lock) {
    pthread_mutexattr_t attributes;
    if (::pthread_mutexattr_init(&attributes) != 0) return false;
    const bool made = ::pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED) == 0 &&
                      ::pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST) == 0 &&
                      ::pthread_mutex_init(&lock, &attributes) == 0;
    ::pthread_mutexattr_destroy(&attributes);
    return made;
}

}  // namespace tessaro::base
