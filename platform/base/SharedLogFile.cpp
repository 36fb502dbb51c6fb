#include "platform/base/SharedLogFile.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaro::base {
namespace {

constexpr std::uint64_t kDefaultLimit = 32ull * 1024 * 1024;
constexpr std::uint64_t kSmallestLimit = 4096;
// How often a writer looks whether its file is still the one at the path; a few system
// calls, so not for every line.
constexpr std::int64_t kLookEveryNs = 200'000'000;

// Every program maps the count and adds to it: it must work without a lock in any process.
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
static_assert(sizeof(SharedLogFile::Count) == 2 * sizeof(std::uint64_t));

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The coarse clock is read without a system call and in a few nanoseconds; a tick of a
// few milliseconds is plenty for a look every 200 ms.
std::int64_t coarseNowNs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

int openMakingFolder(const std::filesystem::path& path, int flags, mode_t mode) {
    int fd = ::open(path.c_str(), flags | O_CREAT | O_CLOEXEC, mode);
    if (fd < 0 && errno == ENOENT) {
        // The folder was removed under the running program: made again.
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        fd = ::open(path.c_str(), flags | O_CREAT | O_CLOEXEC, mode);
    }
    return fd;
}

std::uint64_t sizeAt(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

}  // namespace

std::uint64_t sharedLogLimit() {
    const char* text = std::getenv("TESSARO_LOG_LIMIT");
    if (!text || !*text) return kDefaultLimit;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || text[0] == '-') return kDefaultLimit;
    return value < kSmallestLimit ? kSmallestLimit : value;
}

std::filesystem::path olderLogPath(const std::filesystem::path& path) { return path.string() + ".1"; }
std::filesystem::path logCountPath(const std::filesystem::path& path) { return path.string() + ".size"; }

SharedLogFile::SharedLogFile(std::filesystem::path path, mode_t mode, std::uint64_t limitBytes)
    : m_path(std::move(path)),
      m_countPath(logCountPath(m_path)),
      m_mode(mode),
      m_limit(limitBytes < kSmallestLimit ? kSmallestLimit : limitBytes) {}

SharedLogFile::~SharedLogFile() {
    if (m_fd >= 0) ::close(m_fd);
    closeCount();
}

void SharedLogFile::lockCount(int how) const {
    // Without a count file the log itself is the lock, as it is for every such writer.
    const int fd = m_countFd >= 0 ? m_countFd : m_fd;
    if (fd < 0) return;
    while (::flock(fd, how) != 0 && errno == EINTR) {
    }
}

void SharedLogFile::closeCount() {
    if (m_count) ::munmap(m_count, sizeof(Count));
    if (m_countFd >= 0) ::close(m_countFd);
    m_count = nullptr;
    m_countFd = -1;
}

void SharedLogFile::openCount() {
    closeCount();
    m_countFd = openMakingFolder(m_countPath, O_RDWR, m_mode);
    if (m_countFd < 0) return;
    struct stat st {};
    if (::fstat(m_countFd, &st) != 0) return;
    if (static_cast<std::size_t>(st.st_size) < sizeof(Count)) {
        // A new count starts from what the log already holds. Its bytes are written, not
        // only sized, so that the page is on the disk: a mapped page a full disk could not
        // take would kill the program at its first line.
        lockCount(LOCK_EX);
        bool ready = ::fstat(m_countFd, &st) == 0 && static_cast<std::size_t>(st.st_size) >= sizeof(Count);
        if (!ready) {
            const std::uint64_t initial[2] = {sizeAt(m_path), 0};
            ready = ::pwrite(m_countFd, initial, sizeof initial, 0) == static_cast<ssize_t>(sizeof initial);
        }
        lockCount(LOCK_UN);
        if (!ready) return;  // the file's size is asked per line; the lock still works
    }
    void* mapped = ::mmap(nullptr, sizeof(Count), PROT_READ | PROT_WRITE, MAP_SHARED, m_countFd, 0);
    if (mapped != MAP_FAILED) m_count = static_cast<Count*>(mapped);
}

// Under the count's lock: a writer moving the file holds it exclusively from the rename
// until the new number of moves is out, so a writer opening the file here never holds the
// new file with the old number, nor the old file with the new number.
void SharedLogFile::openLocked() {
    if (m_fd >= 0) ::close(m_fd);
    if (m_count) m_moves = m_count->moves.load(std::memory_order_acquire);
    m_fd = openMakingFolder(m_path, O_WRONLY | O_APPEND, m_mode);
    m_lastLookNs = coarseNowNs();
}

void SharedLogFile::open() {
    struct stat st {};
    if (m_countFd < 0 || !m_count || ::fstat(m_countFd, &st) != 0 || st.st_nlink == 0) openCount();
    lockCount(LOCK_SH);
    openLocked();
    lockCount(LOCK_UN);
}

bool SharedLogFile::timeToLook() {
    const std::int64_t now = coarseNowNs();
    if (now - m_lastLookNs < kLookEveryNs) return false;
    m_lastLookNs = now;
    return true;
}

bool SharedLogFile::replaced() {
    struct stat mine {};
    struct stat there {};
    if (::fstat(m_fd, &mine) != 0 || mine.st_nlink == 0) return true;
    if (::stat(m_path.c_str(), &there) != 0 || !sameFile(mine, there)) return true;
    // A count file removed with its folder is made again, and one that could not be made
    // (a full disk) is tried again; so is one cut short from outside, whose mapped page
    // would kill the program at its next line.
    struct stat count {};
    return !m_count || ::fstat(m_countFd, &count) != 0 || count.st_nlink == 0 ||
           static_cast<std::size_t>(count.st_size) < sizeof(Count);
}

// Counts the line in and answers whether the file was full before it. The count is reset
// before the number of moves changes (both by the mover, under the lock): a writer whose
// addition comes after the reset sees the new number and follows into the new file, so a
// line counted for the new file goes there.
bool SharedLogFile::full(std::size_t lineBytes) {
    if (m_count) {
        const std::uint64_t before = m_count->bytes.fetch_add(lineBytes, std::memory_order_acquire);
        if (m_count->moves.load(std::memory_order_relaxed) != m_moves) {
            open();
            return false;  // a new file: the count before was the old one's
        }
        return before >= m_limit && coarseNowNs() >= m_noMoveBeforeNs;
    }
    const off_t size = ::lseek(m_fd, 0, SEEK_END);
    return size >= 0 && static_cast<std::uint64_t>(size) >= m_limit && coarseNowNs() >= m_noMoveBeforeNs;
}

void SharedLogFile::moveAside(std::size_t lineBytes) {
    // Writers that find the file full at the same moment take turns on the lock, and only
    // the file still at the path is moved: the one that comes second finds the new file
    // there (and the number of moves changed) and writes on into it.
    lockCount(LOCK_EX);
    struct stat mine {};
    struct stat there {};
    const bool atPath =
        ::fstat(m_fd, &mine) == 0 && ::stat(m_path.c_str(), &there) == 0 && sameFile(mine, there);
    const bool movedByOther = m_count && m_count->moves.load(std::memory_order_acquire) != m_moves;
    if (!movedByOther && atPath && static_cast<std::uint64_t>(there.st_size) < m_limit) {
        // The count ran ahead of the file (emptied in place, lines lost to a full disk):
        // it starts again from the real size.
        if (m_count) m_count->bytes.store(static_cast<std::uint64_t>(there.st_size) + lineBytes, std::memory_order_release);
    } else if (!movedByOther && atPath) {
        if (::rename(m_path.c_str(), olderLogPath(m_path).c_str()) == 0) {
            openLocked();
            if (m_count) {
                m_count->moves.store(++m_moves, std::memory_order_relaxed);
                m_count->bytes.store(lineBytes, std::memory_order_release);
            }
        } else {
            // A folder where the file cannot be moved keeps one file, grown past its
            // limit, rather than losing lines; the move is tried again a while later.
            m_noMoveBeforeNs = coarseNowNs() + kLookEveryNs;
        }
    } else {
        // Moved by another writer, or removed or replaced from outside: the file at the
        // path is the one to write to. One that nobody counted is counted now, and every
        // writer is told to follow.
        openLocked();
        struct stat now {};
        if (m_count && !movedByOther && m_fd >= 0 && ::fstat(m_fd, &now) == 0) {
            m_count->moves.store(++m_moves, std::memory_order_relaxed);
            m_count->bytes.store(static_cast<std::uint64_t>(now.st_size) + lineBytes, std::memory_order_release);
        }
    }
    lockCount(LOCK_UN);
}

bool SharedLogFile::append(std::string_view line) {
    if (line.empty()) return true;
    if (m_fd < 0) {
        open();
    } else if (timeToLook() && replaced()) {
        open();
        // A file put there from outside: the count follows its size.
        struct stat now {};
        if (m_count && m_fd >= 0 && ::fstat(m_fd, &now) == 0)
            m_count->bytes.store(static_cast<std::uint64_t>(now.st_size), std::memory_order_release);
    }
    if (m_fd < 0) return false;
    if (full(line.size())) moveAside(line.size());
    if (m_fd < 0) return false;
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(m_fd, line.data() + written, line.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // a full disk loses the line; the program goes on
        written += static_cast<std::size_t>(n);
    }
    if (written == line.size()) return true;
    if (written == 0) return false;
    // Cut short by a full disk: taken back, so that the next line, once there is room,
    // does not run on from the fragment; only while the file still ends with that
    // fragment, so a line another program appended meanwhile is never cut.
    const off_t end = ::lseek(m_fd, 0, SEEK_CUR);  // O_APPEND: the end of this write
    struct stat st {};
    if (end >= static_cast<off_t>(written) && ::fstat(m_fd, &st) == 0 && st.st_size == end)
        (void)::ftruncate(m_fd, end - static_cast<off_t>(written));
    return false;
}

}  // namespace tessaro::base
