#include "platform/base/SharedLogFile.h"

#include "platform/base/SharedLogFlusher.h"
#include "platform/base/SharedMemory.h"
#include "platform/base/ThisProcess.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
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
// A line this soon after the writer's last one is part of a burst and is staged.
constexpr std::int64_t kBurstNs = 50'000;
// Lines longer than this are never staged: they go out at once, after what is staged.
constexpr std::size_t kLongestStaged = SharedLogFile::kStageBytes / 4;
// How long a writer waits for the staging area's lock before it writes its line at once.
constexpr long kStageWaitNs = 100'000'000;
// Says that the staging area's lock is made; a count file of an older layout lacks it.
constexpr std::uint64_t kStageReady = 0x5453474C4F470002ull;  // "TSGLOG" 2
// The bytes and moves of the older count files, which held nothing else.
constexpr std::size_t kCountBytes = 2 * sizeof(std::uint64_t);

// Every program maps the shared part and changes it: it must work without a lock in any
// process.
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
static_assert(offsetof(SharedLogFile::Shared, moves) == sizeof(std::uint64_t));

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The coarse clock is read without a system call and in a few nanoseconds; a tick of a
// few milliseconds is plenty for a look every 200 ms.
std::int64_t coarseNowNs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}
std::int64_t fineNowNs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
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

// Writes all of `data` on an O_APPEND descriptor; answers how much went out. A write a
// full disk cut short is taken back to the end of its last whole line, so that the next
// line, once there is room, does not run on from a fragment; only while the file still
// ends with what this write put there, so a line another program appended meanwhile is
// never cut.
std::size_t writeWhole(int fd, std::string_view data) {
    std::size_t written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // a full disk
        written += static_cast<std::size_t>(n);
    }
    if (written == 0 || written == data.size()) return written;
    const std::size_t lastEnd = data.substr(0, written).rfind('\n');
    const std::size_t keep = lastEnd == std::string_view::npos ? 0 : lastEnd + 1;
    if (keep == written) return written;
    const off_t end = ::lseek(fd, 0, SEEK_CUR);  // O_APPEND: the end of this write
    struct stat st {};
    if (end >= static_cast<off_t>(written) && ::fstat(fd, &st) == 0 && st.st_size == end)
        (void)::ftruncate(fd, end - static_cast<off_t>(written - keep));
    return written;
}

// The staged bytes between two offsets, which wrap round the area.
void copyOut(const SharedLogFile::Shared& shared, std::uint64_t from, std::uint64_t to, std::string& out) {
    out.resize(static_cast<std::size_t>(to - from));
    const std::size_t at = static_cast<std::size_t>(from % SharedLogFile::kStageBytes);
    const std::size_t first = std::min(out.size(), SharedLogFile::kStageBytes - at);
    std::memcpy(out.data(), shared.stage + at, first);
    std::memcpy(out.data() + first, shared.stage, out.size() - first);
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

void flushSharedLog(const std::filesystem::path& path) {
    // Without a count file nothing was ever staged; a reader makes no files.
    struct stat st {};
    if (::stat(logCountPath(path).c_str(), &st) != 0) return;
    SharedLogFile log(path, st.st_mode & 07777, 0);
    log.flush();
}

SharedLogFile::SharedLogFile(std::filesystem::path path, mode_t mode, std::uint64_t limitBytes)
    : m_path(std::move(path)),
      m_countPath(logCountPath(m_path)),
      m_mode(mode),
      m_limit(limitBytes == 0 ? sharedLogLimit() : limitBytes < kSmallestLimit ? kSmallestLimit : limitBytes),
      m_limitFromArea(limitBytes == 0) {}

SharedLogFile::~SharedLogFile() {
    if (ownedHere()) {
        if (m_watched) logflusher::unwatch(m_path);
        flush();
    }
    forget();
}

bool SharedLogFile::ownedHere() const { return m_pid == thisProcess(); }

// Closes the descriptors without letting go of any lock: in a forked child they are the
// parent's too, and a lock let go here would be the parent's.
void SharedLogFile::forget() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    closeCount();
    m_pid = 0;
}

void SharedLogFile::lockCount(int how) const {
    // Without a count file the log itself is the lock, as it is for every such writer.
    const int fd = m_countFd >= 0 ? m_countFd : m_fd;
    if (fd < 0) return;
    while (::flock(fd, how) != 0 && errno == EINTR) {
    }
}

void SharedLogFile::closeCount() {
    if (m_shared) ::munmap(m_shared, sizeof(Shared));
    if (m_countFd >= 0) ::close(m_countFd);
    m_shared = nullptr;
    m_countFd = -1;
    m_staging = false;
}

void SharedLogFile::openCount() {
    closeCount();
    m_countFd = openMakingFolder(m_countPath, O_RDWR, m_mode);
    if (m_countFd < 0) return;
    struct stat st {};
    if (::fstat(m_countFd, &st) != 0) return;
    if (static_cast<std::size_t>(st.st_size) < sizeof(Shared)) {
        // A new count starts from what the log already holds (an older, shorter one keeps
        // its count). The blocks are reserved, not only sized: a mapped page a full disk
        // could not take would kill the program at its first line.
        lockCount(LOCK_EX);
        bool ready = ::fstat(m_countFd, &st) == 0 && static_cast<std::size_t>(st.st_size) >= sizeof(Shared);
        if (!ready) {
            bool counted = static_cast<std::size_t>(st.st_size) >= kCountBytes;
            if (!counted) {
                const std::uint64_t initial[2] = {sizeAt(m_path), 0};
                counted = ::pwrite(m_countFd, initial, sizeof initial, 0) == static_cast<ssize_t>(sizeof initial);
            }
            ready = counted && ::posix_fallocate(m_countFd, 0, sizeof(Shared)) == 0;
        }
        lockCount(LOCK_UN);
        if (!ready) return;  // the file's size is asked per line; the lock still works
    }
    void* mapped = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, m_countFd, 0);
    if (mapped == MAP_FAILED) return;
    m_shared = static_cast<Shared*>(mapped);
    // The first program to use the area makes its lock, and so does the first of each boot:
    // a lock held when the machine went down (a battery pulled) has no owner left to give
    // it back.
    const std::uint64_t boot = bootId();
    if (!stageMade()) {
        lockCount(LOCK_EX);
        if (!stageMade()) {
            if (makeSharedRobustMutex(m_shared->lock)) {
                // Lines staged in an earlier boot are written still, when what is staged
                // makes sense.
                const std::uint64_t head = m_shared->head.load(std::memory_order_relaxed);
                const std::uint64_t tail = m_shared->tail.load(std::memory_order_relaxed);
                if (m_shared->ready.load(std::memory_order_relaxed) != kStageReady || tail < head ||
                    tail - head > kStageBytes) {
                    m_shared->head.store(0, std::memory_order_relaxed);
                    m_shared->tail.store(0, std::memory_order_relaxed);
                    m_shared->flushTo.store(0, std::memory_order_relaxed);
                }
                m_shared->boot.store(boot, std::memory_order_relaxed);
                m_shared->ready.store(kStageReady, std::memory_order_release);
            }
        }
        lockCount(LOCK_UN);
    }
    useArea();
}

bool SharedLogFile::stageMade() const {
    return m_shared->ready.load(std::memory_order_acquire) == kStageReady &&
           m_shared->boot.load(std::memory_order_acquire) == bootId();
}

// The area is mapped: staging works when its lock is made, and the writers' limit is
// kept there for a reader's flush.
void SharedLogFile::useArea() {
    m_staging = stageMade();
    if (!m_limitFromArea) {
        m_shared->limit.store(m_limit, std::memory_order_relaxed);
    } else if (const std::uint64_t kept = m_shared->limit.load(std::memory_order_relaxed); kept >= kSmallestLimit) {
        m_limit = kept;
    }
}

// Under the count's lock: a writer moving the file holds it exclusively from the rename
// until the new number of moves is out, so a writer opening the file here never holds the
// new file with the old number, nor the old file with the new number.
void SharedLogFile::openLocked() {
    if (m_fd >= 0) ::close(m_fd);
    if (m_shared) m_moves = m_shared->moves.load(std::memory_order_acquire);
    m_fd = openMakingFolder(m_path, O_WRONLY | O_APPEND, m_mode);
    m_lastLookNs = coarseNowNs();
}

void SharedLogFile::open() {
    if (!ownedHere()) forget();
    m_pid = thisProcess();
    struct stat st {};
    if (m_countFd < 0 || !m_shared || ::fstat(m_countFd, &st) != 0 || st.st_nlink == 0) openCount();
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
    if (!holdsFileAtPath()) return true;
    // A count file removed with its folder is made again, and one that could not be made
    // (a full disk) is tried again; so is one cut short from outside, whose mapped page
    // would kill the program at its next line.
    struct stat count {};
    return !m_shared || ::fstat(m_countFd, &count) != 0 || count.st_nlink == 0 ||
           static_cast<std::size_t>(count.st_size) < sizeof(Shared);
}

// Counts the line in and answers whether the file was full before it. The count is reset
// before the number of moves changes (both by the mover, under the lock): a writer whose
// addition comes after the reset sees the new number and follows into the new file, so a
// line counted for the new file goes there.
bool SharedLogFile::full(std::size_t lineBytes) {
    if (m_shared) {
        const std::uint64_t before = m_shared->bytes.fetch_add(lineBytes, std::memory_order_acquire);
        if (m_shared->moves.load(std::memory_order_relaxed) != m_moves) {
            open();
            return false;  // a new file: the count before was the old one's
        }
        return before >= m_limit && coarseNowNs() >= m_noMoveBeforeNs;
    }
    const off_t size = ::lseek(m_fd, 0, SEEK_END);
    return size >= 0 && static_cast<std::uint64_t>(size) >= m_limit && coarseNowNs() >= m_noMoveBeforeNs;
}

void SharedLogFile::moveAside(std::size_t lineBytes) {
    lockCount(LOCK_EX);
    moveAsideLocked(lineBytes);
    lockCount(LOCK_UN);
}

// Writers that find the file full at the same moment take turns on the lock, and only the
// file still at the path is moved: the one that comes second finds the new file there (and
// the number of moves changed) and writes on into it.
void SharedLogFile::moveAsideLocked(std::size_t lineBytes) {
    struct stat mine {};
    struct stat there {};
    const bool atPath =
        ::fstat(m_fd, &mine) == 0 && ::stat(m_path.c_str(), &there) == 0 && sameFile(mine, there);
    const bool movedByOther = m_shared && m_shared->moves.load(std::memory_order_acquire) != m_moves;
    if (!movedByOther && atPath && static_cast<std::uint64_t>(there.st_size) < m_limit) {
        // The count ran ahead of the file (emptied in place, lines lost to a full disk):
        // it starts again from the real size.
        if (m_shared) m_shared->bytes.store(static_cast<std::uint64_t>(there.st_size) + lineBytes, std::memory_order_release);
    } else if (!movedByOther && atPath) {
        if (::rename(m_path.c_str(), olderLogPath(m_path).c_str()) == 0) {
            openLocked();
            if (m_shared) {
                m_shared->moves.store(++m_moves, std::memory_order_relaxed);
                m_shared->bytes.store(lineBytes, std::memory_order_release);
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
        if (m_shared && !movedByOther && m_fd >= 0 && ::fstat(m_fd, &now) == 0) {
            m_shared->moves.store(++m_moves, std::memory_order_relaxed);
            m_shared->bytes.store(static_cast<std::uint64_t>(now.st_size) + lineBytes, std::memory_order_release);
        }
    }
}

// A program killed while it held the lock left the area as it was before or after its one
// change (the tail moves only once its line is copied in whole), so it is used on. One
// stopped while it holds it (a debugger, a stop signal) must not stop every program's
// logging: after a while the caller goes on without the area.
bool SharedLogFile::lockStage() {
    int rc = ::pthread_mutex_trylock(&m_shared->lock);
    if (rc == EBUSY) {
        // The wall clock, as the thread sanitizer knows only this timed lock; a clock set
        // meanwhile only changes how long the rare wait is.
        timespec until{};
        ::clock_gettime(CLOCK_REALTIME, &until);
        until.tv_nsec += kStageWaitNs;
        until.tv_sec += until.tv_nsec / 1'000'000'000;
        until.tv_nsec %= 1'000'000'000;
        rc = ::pthread_mutex_timedlock(&m_shared->lock, &until);
    }
    if (rc == EOWNERDEAD) {
        ::pthread_mutex_consistent(&m_shared->lock);
        return true;
    }
    return rc == 0;
}

void SharedLogFile::unlockStage() { ::pthread_mutex_unlock(&m_shared->lock); }

bool SharedLogFile::staged() {
    return m_shared && m_staging && m_shared->head.load(std::memory_order_seq_cst) != m_shared->tail.load(std::memory_order_seq_cst);
}

// One line in one write, now, with the file's size kept in the count.
bool SharedLogFile::writeNow(std::string_view line) {
    if (full(line.size())) moveAside(line.size());
    return m_fd >= 0 && writeWhole(m_fd, line) == line.size();
}

// Copies the line in behind what is staged; false when the area has no room for it.
bool SharedLogFile::stage(std::string_view line) {
    const std::uint64_t head = m_shared->head.load(std::memory_order_relaxed);
    const std::uint64_t tail = m_shared->tail.load(std::memory_order_relaxed);
    if (tail - head + line.size() > kStageBytes) return false;
    const std::size_t at = static_cast<std::size_t>(tail % kStageBytes);
    const std::size_t first = std::min(line.size(), kStageBytes - at);
    std::memcpy(m_shared->stage + at, line.data(), first);
    std::memcpy(m_shared->stage, line.data() + first, line.size() - first);
    // seq_cst: ordered before the writer's look at whether its flusher is awake.
    m_shared->tail.store(tail + line.size(), std::memory_order_seq_cst);
    return true;
}

bool SharedLogFile::append(std::string_view line) {
    if (line.empty()) return true;
    if (m_fd < 0 || !ownedHere()) {
        open();
    } else if (timeToLook() && replaced()) {
        open();
        // A file put there from outside: the count follows its size.
        struct stat now {};
        if (m_shared && m_fd >= 0 && ::fstat(m_fd, &now) == 0)
            m_shared->bytes.store(static_cast<std::uint64_t>(now.st_size), std::memory_order_release);
    }
    if (m_fd < 0) return false;
    // Per thread: the thread's last line of any log, so that threads taking turns do not
    // pass this object's cache line back and forth for it.
    thread_local std::int64_t lastLineNs = 0;
    const std::int64_t now = fineNowNs();
    const bool burst = now - lastLineNs < kBurstNs;
    lastLineNs = now;
    if (!m_staging || line.size() > kLongestStaged) {
        if (m_staging) flush();  // after what is staged
        return writeNow(line);
    }
    if (!lockStage()) return writeNow(line);
    const bool nothingStaged =
        m_shared->head.load(std::memory_order_relaxed) == m_shared->tail.load(std::memory_order_relaxed);
    if (!burst && nothingStaged && m_shared->moves.load(std::memory_order_acquire) == m_moves &&
        m_shared->bytes.load(std::memory_order_relaxed) < m_limit) {
        // A line alone goes out at once; holding the area's lock, nobody stages a line
        // that would reach the file before it. A file to move or follow is left to the
        // flusher, which does that under the count's lock.
        m_shared->bytes.fetch_add(line.size(), std::memory_order_relaxed);
        const bool whole = writeWhole(m_fd, line) == line.size();
        unlockStage();
        return whole;
    }
    bool staged = stage(line);
    unlockStage();
    if (!staged) {
        // The area is full: this writer writes it out, then stages its line.
        flush();
        if (lockStage()) {
            staged = stage(line);
            unlockStage();
        }
        if (!staged) return writeNow(line);
    }
    if (!m_watched) {
        logflusher::watch(*this);
        m_watched = true;
    }
    return logflusher::wake() || flush();
}

// Maps the count file that is there, making nothing: without one nothing is staged.
bool SharedLogFile::attach() {
    if (!ownedHere()) forget();
    m_pid = thisProcess();
    closeCount();
    m_countFd = ::open(m_countPath.c_str(), O_RDWR | O_CLOEXEC);
    struct stat st {};
    if (m_countFd < 0 || ::fstat(m_countFd, &st) != 0 || static_cast<std::size_t>(st.st_size) < sizeof(Shared)) {
        closeCount();
        return false;
    }
    void* mapped = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, m_countFd, 0);
    if (mapped == MAP_FAILED) {
        closeCount();
        return false;
    }
    m_shared = static_cast<Shared*>(mapped);
    useArea();
    return m_staging;
}

bool SharedLogFile::holdsFileAtPath() const {
    struct stat mine {};
    struct stat there {};
    return m_fd >= 0 && ::fstat(m_fd, &mine) == 0 && mine.st_nlink > 0 && ::stat(m_path.c_str(), &there) == 0 &&
           sameFile(mine, there);
}

bool SharedLogFile::flush() {
    if ((!ownedHere() || !m_shared) && !attach()) return true;
    if (!m_staging) return true;
    if (!staged() && m_shared->flushTo.load(std::memory_order_acquire) == 0) return true;
    lockCount(LOCK_EX);
    const bool ok = flushLocked();
    lockCount(LOCK_UN);
    return ok;
}

// Under the count's lock, which every flush holds: staged bytes go to the file in the order
// they were staged, in pieces that end with whole lines and keep the file to its limit.
bool SharedLogFile::flushLocked() {
    if (const std::uint64_t to = m_shared->flushTo.load(std::memory_order_acquire); to != 0) {
        // A flush that a killed program left half done: its bytes are in when the file
        // ends where they would end; otherwise what it wrote is taken back and they go
        // out again.
        struct stat there {};
        const bool sameTarget = ::stat(m_path.c_str(), &there) == 0 &&
                                static_cast<std::uint64_t>(there.st_dev) == m_shared->flushDevice.load() &&
                                static_cast<std::uint64_t>(there.st_ino) == m_shared->flushInode.load();
        if (lockStage()) {
            const std::uint64_t head = m_shared->head.load(std::memory_order_relaxed);
            if (head < to) {
                if (sameTarget && static_cast<std::uint64_t>(there.st_size) >= m_shared->flushEnd.load())
                    m_shared->head.store(to, std::memory_order_release);
                else if (sameTarget && static_cast<std::uint64_t>(there.st_size) > m_shared->flushStart.load())
                    (void)::truncate(m_path.c_str(), static_cast<off_t>(m_shared->flushStart.load()));
            }
            unlockStage();
        }
        m_shared->flushTo.store(0, std::memory_order_release);
    }
    // The file at the path is the one to write to. A flush makes no file and no folder: a
    // log removed from outside is made again by its writers at their next line, and what
    // is staged waits for that (a folder removed stays removed).
    if (m_shared->moves.load(std::memory_order_acquire) != m_moves || !holdsFileAtPath()) {
        if (m_fd >= 0) ::close(m_fd);
        m_moves = m_shared->moves.load(std::memory_order_acquire);
        m_fd = ::open(m_path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (m_fd < 0) return true;
    }
    // What is staged now: lines staged while it is written wait for the next flush, so a
    // writer that never pauses does not keep the flusher writing small pieces.
    if (!lockStage()) return false;
    const std::uint64_t head = m_shared->head.load(std::memory_order_relaxed);
    const std::uint64_t tail = m_shared->tail.load(std::memory_order_acquire);
    unlockStage();
    bool ok = true;
    if (head != tail) {
        copyOut(*m_shared, head, tail, m_out);
        std::size_t at = 0;
        while (at < m_out.size()) {
            if (m_shared->bytes.load(std::memory_order_acquire) >= m_limit && coarseNowNs() >= m_noMoveBeforeNs)
                moveAsideLocked(0);
            const std::uint64_t bytes = m_shared->bytes.load(std::memory_order_acquire);
            const std::size_t room = bytes < m_limit ? static_cast<std::size_t>(m_limit - bytes) : 0;
            std::size_t take = m_out.size() - at;
            if (take > room) {
                // Whole lines up to the limit, and always at least one.
                const std::string_view rest(m_out.data() + at, take);
                std::size_t end = room > 0 ? rest.rfind('\n', room - 1) : std::string_view::npos;
                if (end == std::string_view::npos) end = rest.find('\n');
                if (end != std::string_view::npos) take = end + 1;
            }
            ok = writeStaged(std::string_view(m_out.data() + at, take), head + at + take) && ok;
            at += take;
        }
    }
    return ok;
}

// Writes a piece of what is staged, which ends at offset `to`, to the file and gives it
// up; a killed program's half-done piece is found by the next flush (above).
bool SharedLogFile::writeStaged(std::string_view piece, std::uint64_t to) {
    bool ok = false;
    struct stat mine {};
    const off_t start = m_fd >= 0 ? ::lseek(m_fd, 0, SEEK_END) : -1;
    if (start >= 0 && ::fstat(m_fd, &mine) == 0) {
        m_shared->flushStart.store(static_cast<std::uint64_t>(start), std::memory_order_relaxed);
        m_shared->flushEnd.store(static_cast<std::uint64_t>(start) + piece.size(), std::memory_order_relaxed);
        m_shared->flushDevice.store(static_cast<std::uint64_t>(mine.st_dev), std::memory_order_relaxed);
        m_shared->flushInode.store(static_cast<std::uint64_t>(mine.st_ino), std::memory_order_relaxed);
        m_shared->flushTo.store(to, std::memory_order_release);
        const std::size_t written = writeWhole(m_fd, piece);
        m_shared->bytes.fetch_add(written, std::memory_order_acq_rel);
        ok = written == piece.size();
    }
    // Lines a full disk did not take are given up, as a line written at once would be.
    if (lockStage()) {
        m_shared->head.store(to, std::memory_order_release);
        unlockStage();
    }
    m_shared->flushTo.store(0, std::memory_order_release);
    return ok;
}

}  // namespace tessaro::base
