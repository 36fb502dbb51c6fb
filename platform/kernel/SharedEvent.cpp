// Named events shared by the programs of one phone: files in run/events/, flocks for who
// holds them, one futex word per device folder to wake the other programs.
#include "platform/kernel/SharedEvent.h"

#include "platform/base/DeviceFolder.h"
#include "platform/kernel/KernelObject.h"
#include "platform/kernel/Text.h"
#include "platform/kernel/Waiters.h"

#include <climits>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaro::kernel::detail {
namespace {

// Longest file name a shared event gets; a longer (encoded) name stays in its program.
constexpr std::size_t kMaxFileName = 200;

// "ev-" and the name's UTF-8 with everything but letters, digits, '-', '_' and '.' as %XX.
std::string fileNameFor(const std::wstring& name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "ev-";
    for (unsigned char c : text::toUtf8(name)) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

template <typename T>
T* mapFile(int fd) {
    // The file's blocks are reserved, not only its size set: a store with no room says so
    // here, where touching a mapped page it cannot back would kill the program (SIGBUS).
    if (::posix_fallocate(fd, 0, sizeof(T)) != 0) return nullptr;
    void* p = ::mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return p == MAP_FAILED ? nullptr : static_cast<T*>(p);
}

}  // namespace

// One device folder's events: the folder, its creation lock and its wake word, and the
// watcher thread that turns a wake into a look by this program's waits.
struct EventFolder {
    std::string path;
    std::mutex mutex;  // the creation lock inside this program (flock is per open file)
    int lockFd = -1;
    std::atomic<std::uint32_t>* wake = nullptr;
    pid_t watcherPid = 0;  // the program whose watcher runs (a forked child has none)

    void lock() {
        mutex.lock();
        while (::flock(lockFd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    void unlock() {
        ::flock(lockFd, LOCK_UN);
        mutex.unlock();
    }
    void startWatcher() {
        if (watcherPid == ::getpid()) return;
        watcherPid = ::getpid();
        std::atomic<std::uint32_t>* word = wake;
        // The word is read here, before this program holds an event of the folder, not
        // when the new thread first runs: a set by another program between the two (a busy
        // machine can keep the thread from running for a long time) would otherwise be
        // taken as the value to wait on, and its wake lost.
        std::thread([word, seen = word->load()]() mutable {
            for (;;) {
                futex(word, FUTEX_WAIT, seen);
                seen = word->load();
                notifyWaiters();
            }
        }).detach();
    }
};

namespace {

std::mutex g_foldersMutex;

// Never destroyed: watcher threads use them until the program ends.
EventFolder* folderFor(const std::filesystem::path& device) {
    static auto* folders = new std::map<std::string, EventFolder*>;
    std::lock_guard guard(g_foldersMutex);
    const std::string path = (device / "run" / "events").string();
    if (auto it = folders->find(path); it != folders->end()) {
        it->second->startWatcher();
        return it->second;
    }
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    ::chmod(path.c_str(), 0700);
    const int lockFd = ::open((path + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    const int wakeFd = ::open((path + "/.wake").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    auto* wake = wakeFd >= 0 ? mapFile<std::atomic<std::uint32_t>>(wakeFd) : nullptr;
    if (wakeFd >= 0) ::close(wakeFd);  // the mapping stays
    if (lockFd < 0 || !wake) {
        if (lockFd >= 0) ::close(lockFd);
        return nullptr;
    }
    auto* folder = new EventFolder;
    folder->path = path;
    folder->lockFd = lockFd;
    folder->wake = wake;
    folder->startWatcher();
    (*folders)[path] = folder;
    return folder;
}

}  // namespace

std::unique_ptr<SharedEvent> SharedEvent::open(const std::wstring& name, bool manualReset, bool initialState,
                                               bool* existed) {
    *existed = false;
    const std::string fileName = fileNameFor(name);
    if (fileName.size() > kMaxFileName) return nullptr;
    EventFolder* folder = folderFor(device::folder());
    if (!folder) return nullptr;

    folder->lock();
    const std::string path = folder->path + "/" + fileName;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    SharedEventState* state = fd >= 0 ? mapFile<SharedEventState>(fd) : nullptr;
    if (!state) {
        if (fd >= 0) ::close(fd);
        folder->unlock();
        return nullptr;
    }
    // Nobody holds the file (new, or left by programs that ended): the event starts afresh.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        state->manualReset.store(manualReset ? 1 : 0);
        state->signalled.store(initialState ? 1 : 0);
        state->holders.store(0);
    } else {
        *existed = true;
    }
    ::flock(fd, LOCK_SH);
    state->holders.fetch_add(1);
    folder->unlock();
    return std::unique_ptr<SharedEvent>(new SharedEvent(folder, fd, path, state));
}

SharedEvent::~SharedEvent() {
    EventFolder* folder = m_folder;
    folder->lock();
    m_state->holders.fetch_sub(1);
    // The last holder takes the file away, so run/events/ keeps only events in use.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) ::unlink(m_path.c_str());
    ::munmap(m_state, sizeof(SharedEventState));
    ::close(m_fd);
    folder->unlock();
}

void SharedEvent::wakeOthers() {
    if (m_state->holders.load(std::memory_order_relaxed) <= 1) return;
    m_folder->wake->fetch_add(1);
    futex(m_folder->wake, FUTEX_WAKE, INT_MAX);
}

}  // namespace tessaro::kernel::detail
