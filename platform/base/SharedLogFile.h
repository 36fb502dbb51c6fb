// A text file that every program of the phone appends lines to (the debug log, the
// tuner's trace), kept to a size.
//
// Each line goes out in one write() on an O_APPEND descriptor, so lines of several
// threads or processes never mix, and a line is in the file whole or not at all (a write
// a full disk cuts short is taken back). Once the file holds its limit, the next writer
// moves it to NAME.1, replacing the older one, and begins a new file, so the newest line
// is always in NAME and the two together never hold much more than twice the limit. A
// writer whose file was moved, removed or replaced by someone else finds the new one at
// its next line (moved for size) or within 200 ms (removed or replaced).
//
// Not thread-safe on its own: its owner serialises append().
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include <sys/types.h>

namespace tessaro::base {

// The limit of a shared log file: $TESSARO_LOG_LIMIT bytes (at least 4096), else 32 MiB.
std::uint64_t sharedLogLimit();
// Where the older lines of the log at `path` are: NAME.1 beside it.
std::filesystem::path olderLogPath(const std::filesystem::path& path);

class SharedLogFile {
public:
    SharedLogFile(std::filesystem::path path, mode_t mode, std::uint64_t limitBytes = sharedLogLimit());
    ~SharedLogFile();
    SharedLogFile(const SharedLogFile&) = delete;
    SharedLogFile& operator=(const SharedLogFile&) = delete;

    // Appends one line (with its line ending); false when it was lost (no file, a full
    // disk).
    bool append(std::string_view line);

private:
    void open();
    bool replacedSinceLastLook();
    void moveAside();

    std::filesystem::path m_path;
    mode_t m_mode;
    std::uint64_t m_limit;
    int m_fd = -1;
    std::chrono::steady_clock::time_point m_lastLook{};
    std::chrono::steady_clock::time_point m_noMoveBefore{};
};

}  // namespace tessaro::base
