#include "platform/base/SharedLogFile.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaro::base {
namespace {

constexpr std::uint64_t kDefaultLimit = 32ull * 1024 * 1024;
constexpr std::uint64_t kSmallestLimit = 4096;
// How often a writer looks whether its file is still the one at the path; a system call,
// so not for every line.
constexpr auto kLookEvery = std::chrono::milliseconds(200);

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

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

SharedLogFile::SharedLogFile(std::filesystem::path path, mode_t mode, std::uint64_t limitBytes)
    : m_path(std::move(path)), m_mode(mode), m_limit(limitBytes < kSmallestLimit ? kSmallestLimit : limitBytes) {}

SharedLogFile::~SharedLogFile() {
    if (m_fd >= 0) ::close(m_fd);
}

std::filesystem::path olderLogPath(const std::filesystem::path& path) { return path.string() + ".1"; }

void SharedLogFile::open() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = ::open(m_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, m_mode);
    if (m_fd < 0 && errno == ENOENT) {
        // The folder was removed under the running program: made again.
        std::error_code ec;
        std::filesystem::create_directories(m_path.parent_path(), ec);
        m_fd = ::open(m_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, m_mode);
    }
    m_lastLook = std::chrono::steady_clock::now();
}

bool SharedLogFile::replacedSinceLastLook() {
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastLook < kLookEvery) return false;
    m_lastLook = now;
    struct stat mine {};
    struct stat there {};
    if (::fstat(m_fd, &mine) != 0 || mine.st_nlink == 0) return true;
    return ::stat(m_path.c_str(), &there) != 0 || !sameFile(mine, there);
}

void SharedLogFile::moveAside() {
    const auto now = std::chrono::steady_clock::now();
    if (now < m_noMoveBefore) return;
    // Writers that find the file full at the same moment take turns on its lock, and only
    // the file still at the path is moved: the one that comes second finds the new file
    // there and writes on into it.
    struct stat mine {};
    if (::fstat(m_fd, &mine) != 0) return;
    while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    struct stat there {};
    bool moved = true;
    if (::stat(m_path.c_str(), &there) == 0 && sameFile(mine, there))
        moved = ::rename(m_path.c_str(), olderLogPath(m_path).c_str()) == 0;
    ::flock(m_fd, LOCK_UN);
    // A folder where the file cannot be moved keeps one file, grown past its limit,
    // rather than losing lines; the move is tried again a while later.
    if (moved) open();
    else m_noMoveBefore = now + kLookEvery;
}

bool SharedLogFile::append(std::string_view line) {
    if (line.empty()) return true;
    if (m_fd < 0 || replacedSinceLastLook()) open();
    if (m_fd < 0) return false;
    // The size of the file this writer holds, however the others have grown it: cheaper to
    // ask for than the file's status.
    const off_t size = ::lseek(m_fd, 0, SEEK_END);
    if (size >= 0 && static_cast<std::uint64_t>(size) >= m_limit) moveAside();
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
