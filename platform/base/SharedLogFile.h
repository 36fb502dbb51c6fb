// A text file that every program of the phone appends lines to (the debug log, the
// tuner's trace), kept to a size.
//
// Each line goes out in one write() on an O_APPEND descriptor, so lines of several
// threads or processes never mix, and a line is in the file whole or not at all (a write
// a full disk cuts short is taken back). Once the file holds its limit, the next writer
// moves it to NAME.1, replacing the older one, and begins a new file, so the newest line
// is always in NAME.
//
// The writers learn the size from NAME.size, a small file every writer maps: a count of
// the bytes appended since the last move and the number of moves so far. A line adds its
// length to the count, so the common path asks the kernel for nothing but the write. The
// writer whose line finds the count at the limit looks at the file's real size under the
// lock of NAME.size and moves it only when it is full (the count is only a hint: a file
// emptied or replaced from outside makes it too high, and it is then set to the real
// size); the others see the number of moves change at their next line and open the new
// file. Each of the two files holds at most its limit plus two lines of each program
// writing at that moment (one counted while another was being counted in, one landing in
// the old file while it is moved). Where NAME.size cannot be made (a full disk), each
// line asks the file's size instead.
//
// A writer whose file was removed or replaced by someone else finds the new one within
// 200 ms. Not thread-safe on its own: its owner serialises append().
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include <sys/types.h>

namespace tessaro::base {

// The limit of a shared log file: $TESSARO_LOG_LIMIT bytes (at least 4096), else 32 MiB.
std::uint64_t sharedLogLimit();
// Where the older lines of the log at `path` are: NAME.1 beside it.
std::filesystem::path olderLogPath(const std::filesystem::path& path);
// The count every writer of the log at `path` shares: NAME.size beside it.
std::filesystem::path logCountPath(const std::filesystem::path& path);

class SharedLogFile {
public:
    SharedLogFile(std::filesystem::path path, mode_t mode, std::uint64_t limitBytes = sharedLogLimit());
    ~SharedLogFile();
    SharedLogFile(const SharedLogFile&) = delete;
    SharedLogFile& operator=(const SharedLogFile&) = delete;

    // Appends one line (with its line ending); false when it was lost (no file, a full
    // disk).
    bool append(std::string_view line);

    // What NAME.size holds.
    struct Count {
        std::atomic<std::uint64_t> bytes;  // appended since the last move (a hint)
        std::atomic<std::uint64_t> moves;  // how often the file was moved aside
    };

private:
    void openCount();
    void closeCount();
    void open();
    void openLocked();
    bool timeToLook();
    bool replaced();
    bool full(std::size_t lineBytes);
    void moveAside(std::size_t lineBytes);
    void lockCount(int how) const;

    std::filesystem::path m_path;
    std::filesystem::path m_countPath;
    mode_t m_mode;
    std::uint64_t m_limit;
    int m_fd = -1;
    int m_countFd = -1;          // also the lock the writers move the file under
    Count* m_count = nullptr;    // null: no shared count, the size is asked per line
    std::uint64_t m_moves = 0;   // the moves the file this writer holds has seen
    std::int64_t m_lastLookNs = 0;
    std::int64_t m_noMoveBeforeNs = 0;
};

}  // namespace tessaro::base
