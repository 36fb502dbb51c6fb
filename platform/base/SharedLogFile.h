// A text file that every program of the phone appends lines to (the debug log, the
// tuner's trace), kept to a size.
//
// Lines reach the file whole and in the order they were appended, across threads and
// processes; a line is in the file whole or not at all (a write a full disk cuts short is
// taken back). Once the file holds its limit, it is moved to NAME.1, replacing the older
// one, and a new file begins, so the newest line is always in NAME.
//
// NAME.size, a small file every writer maps, holds what the writers share: a count of the
// bytes written since the last move and the number of moves so far (the count is only a
// hint: a file emptied or replaced from outside makes it too high, and it is then set to
// the real size; the mover looks at the real size under the lock of NAME.size), and a
// staging area for lines that come in bursts.
//
// A line that comes alone goes out in one write() on an O_APPEND descriptor at once. A line
// that follows another of the same thread within a few tens of microseconds is copied into
// the staging area instead, which asks the kernel for nothing, and the process's log
// flusher (SharedLogFlusher) writes what is staged in large writes a moment later; a writer
// that finds the area full writes it out itself. The area is a shared mapping of a file, so
// a line staged by a program that is killed is not lost: the next program that flushes the
// log writes it. A reader that must see every line appended so far calls flushSharedLog()
// first (the console's log commands, the tests); without it a line of a burst reaches the
// file within about a millisecond.
//
// Each of the two files holds at most its limit plus two lines of each program writing at
// that moment. Where NAME.size cannot be made (a full disk), each line is written at once
// and asks the file's size.
//
// A writer whose file was removed or replaced by someone else finds the new one within
// 200 ms. Not thread-safe on its own: its owner serialises append().
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <pthread.h>
#include <sys/types.h>

namespace tessaro::base {

// The limit of a shared log file: $TESSARO_LOG_LIMIT bytes (at least 4096), else 32 MiB.
std::uint64_t sharedLogLimit();
// Where the older lines of the log at `path` are: NAME.1 beside it.
std::filesystem::path olderLogPath(const std::filesystem::path& path);
// The count every writer of the log at `path` shares: NAME.size beside it.
std::filesystem::path logCountPath(const std::filesystem::path& path);
// Writes every line any program has staged for the log at `path` to the file, so that a
// reader that comes next sees every line appended so far.
void flushSharedLog(const std::filesystem::path& path);

class SharedLogFile {
public:
    // A limit of 0 takes the one the log's writers keep in NAME.size (a reader's flush).
    SharedLogFile(std::filesystem::path path, mode_t mode, std::uint64_t limitBytes = sharedLogLimit());
    ~SharedLogFile();
    SharedLogFile(const SharedLogFile&) = delete;
    SharedLogFile& operator=(const SharedLogFile&) = delete;

    // Appends one line (with its line ending); false when it was lost (no file, a full
    // disk). A staged line counts as kept.
    bool append(std::string_view line);
    // Writes what is staged to the file; false when staged lines were lost.
    bool flush();
    // Whether any program has lines staged for this log that are not in the file yet.
    bool staged();

    const std::filesystem::path& path() const { return m_path; }
    mode_t mode() const { return m_mode; }
    std::uint64_t limit() const { return m_limit; }

    static constexpr std::size_t kStageBytes = 64 * 1024;

    // What NAME.size holds.
    struct Shared {
        std::atomic<std::uint64_t> bytes;  // written since the last move (a hint)
        std::atomic<std::uint64_t> moves;  // how often the file was moved aside
        std::atomic<std::uint64_t> ready;  // the lock below is made
        std::atomic<std::uint64_t> boot;   // in this boot of the machine
        std::atomic<std::uint64_t> limit;  // the writers' limit, for a reader's flush
        // What every staged line touches shares one cache line, which threads of two
        // programs logging in turn pass between their processors once per line.
        alignas(64) pthread_mutex_t lock;  // robust, process-shared: the staging area's
        std::atomic<std::uint64_t> head;   // offset of the first staged byte not in the file
        std::atomic<std::uint64_t> tail;   // offset after the last staged byte
        // A flush under way (under the lock of NAME.size): the staged bytes up to flushTo
        // go to the file (flushDevice, flushInode), which ends at flushEnd once they are in.
        std::atomic<std::uint64_t> flushTo;
        std::atomic<std::uint64_t> flushStart;
        std::atomic<std::uint64_t> flushEnd;
        std::atomic<std::uint64_t> flushDevice;
        std::atomic<std::uint64_t> flushInode;
        char stage[kStageBytes];
    };

private:
    bool ownedHere() const;
    bool attach();
    bool stageMade() const;
    void useArea();
    bool holdsFileAtPath() const;
    void forget();
    void openCount();
    void closeCount();
    void open();
    void openLocked();
    bool timeToLook();
    bool replaced();
    bool full(std::size_t lineBytes);
    void moveAside(std::size_t lineBytes);
    void moveAsideLocked(std::size_t lineBytes);
    void lockCount(int how) const;
    bool lockStage();
    void unlockStage();
    bool stage(std::string_view line);
    bool writeNow(std::string_view line);
    bool flushLocked();
    bool writeStaged(std::string_view piece, std::uint64_t to);

    std::filesystem::path m_path;
    std::filesystem::path m_countPath;
    mode_t m_mode;
    std::uint64_t m_limit;
    bool m_limitFromArea;
    pid_t m_pid = 0;             // the process that opened the descriptors below
    int m_fd = -1;
    int m_countFd = -1;          // also the lock the file is moved and flushed under
    Shared* m_shared = nullptr;  // null: no shared count, the size is asked per line
    bool m_staging = false;      // the staging area's lock is made
    bool m_watched = false;      // the process's flusher knows this log
    std::uint64_t m_moves = 0;   // the moves the file this writer holds has seen
    std::int64_t m_lastLookNs = 0;
    std::int64_t m_noMoveBeforeNs = 0;
    std::string m_out;           // staged bytes on their way to the file
};

}  // namespace tessaro::base
