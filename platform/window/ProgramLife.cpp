// The life lock: a POSIX record lock on run/<pid>.alive. Record locks belong to the
// process (a forked child does not inherit it, an exec'd one closes it with CLOEXEC), and
// F_GETLK names the holder, so a probe needs no lock of its own and cannot mistake another
// process's lock for the program's. Nothing else in the process opens that file, so no
// stray close can drop the lock.
#include "platform/window/ProgramLife.h"

#include "platform/window/PeerChannel.h"

#include <mutex>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaro::window {
namespace {

namespace fs = std::filesystem;

std::mutex g_lifeMutex;
int g_lifeFd = -1;

fs::path lockPath(DWORD pid) { return runFolder() / (std::to_string(pid) + ".alive"); }

flock wholeFile(short type) {
    flock l{};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = 0;
    l.l_len = 0;
    return l;
}

// The file at path is still the one open as fd (a cleaner may have removed it between our
// open and our lock).
bool stillThere(int fd, const fs::path& path) {
    struct stat a {}, b {};
    return ::fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void removeFilesOf(DWORD pid) {
    std::error_code ec;
    const std::string p = std::to_string(pid);
    fs::remove(runFolder() / (p + ".windows"), ec);
    // The temporaries a program killed in the middle of a listing write leaves.
    fs::remove(runFolder() / (p + ".windows.tmp-" + p), ec);
    fs::remove(runFolder() / ("foreground.tmp-" + p), ec);
    fs::remove(runFolder() / (p + ".sock"), ec);
}

}  // namespace

bool holdLifeLock() {
    std::lock_guard g(g_lifeMutex);
    if (g_lifeFd >= 0) return true;
    const fs::path path = lockPath(static_cast<DWORD>(::getpid()));
    for (int attempt = 0; attempt < 8; ++attempt) {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return false;
        flock l = wholeFile(F_WRLCK);
        // Waits only while a cleaner of a dead program with our pid holds it.
        int r;
        do r = ::fcntl(fd, F_SETLKW, &l);
        while (r != 0 && errno == EINTR);
        if (r == 0 && stillThere(fd, path)) {
            g_lifeFd = fd;
            // Files under our pid now are those of a program that had it before and was
            // killed: left there, its listing would be believed as ours until we list.
            removeFilesOf(static_cast<DWORD>(::getpid()));
            return true;
        }
        ::close(fd);
    }
    return false;
}

bool programAlive(DWORD pid) {
    if (pid == static_cast<DWORD>(::getpid())) return true;
    int fd = ::open(lockPath(pid).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    flock l = wholeFile(F_WRLCK);
    bool alive = ::fcntl(fd, F_GETLK, &l) == 0 && l.l_type != F_UNLCK && static_cast<DWORD>(l.l_pid) == pid;
    ::close(fd);
    return alive;
}

bool removeIfGone(DWORD pid) {
    if (pid == static_cast<DWORD>(::getpid())) return false;
    // Nothing is removed without the lock on the lock file now at the path: a program
    // binds its socket and lists its windows only while it holds that lock, so whoever
    // holds it instead knows those files are left over. A missing lock file is made here
    // for the purpose (a program starting meanwhile waits for it, then makes its own).
    const fs::path path = lockPath(pid);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return false;
    flock l = wholeFile(F_WRLCK);
    const bool gone = ::fcntl(fd, F_SETLK, &l) == 0 && stillThere(fd, path);
    if (gone) {
        removeFilesOf(pid);
        std::error_code ec;
        fs::remove(path, ec);
    }
    ::close(fd);
    return gone;
}

void releaseLifeLock() {
    std::lock_guard g(g_lifeMutex);
    if (g_lifeFd < 0) return;
    std::error_code ec;
    fs::remove(lockPath(static_cast<DWORD>(::getpid())), ec);
    ::close(g_lifeFd);
    g_lifeFd = -1;
}

}  // namespace tessaro::window
