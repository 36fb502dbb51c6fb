/*
 * Opens a regular file for reading and writing, takes encoded blocks one at a time, and closes it
 * with the info frame in place. System errors become Win32 codes, and the first one kept blocks
 * later appends and the info frame. finish gives up the stream, so appends must come before it;
 * the destructor closes only a file that was never finished.
 */
#include "platform/arecorder/Mp3File.h"

#include "platform/arecorder/Mp3Encoder.h"
#include "platform/arecorder/WriteStall.h"
#include "platform/files/Files.h"

#include <atomic>
#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaro::arecorder {
namespace {

// The console's "storage full" is a state of the whole phone; looking once a second is
// what a recording needs.
constexpr auto kFullCheckPeriod = std::chrono::seconds(1);

std::atomic<long long> g_writeStallMs{0};
std::atomic<long long> g_stalledWrites{0};

}  // namespace

namespace testing {
void setWriteStall(std::chrono::milliseconds stall) { g_writeStallMs = stall.count(); }
std::chrono::milliseconds writeStall() { return std::chrono::milliseconds(g_writeStallMs.load()); }
long long stalledWrites() { return g_stalledWrites.load(); }
}  // namespace testing

DWORD win32ErrorFromErrno(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_INVALID_NAME;
    default: return ERROR_WRITE_FAULT;
    }
}

std::unique_ptr<Mp3File> Mp3File::create(const std::filesystem::path& hostPath, DWORD* error) {
    // Non-blocking, so that a pipe or device left at the path cannot hold the caller in
    // open(); only a regular file is written.
    const int fd = ::open(hostPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0) {
        *error = win32ErrorFromErrno(errno);
        return nullptr;
    }
    struct stat st {};
    // The file is emptied here rather than by an open flag, so nothing is truncated before it is
    // known to be a regular file.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        *error = ERROR_ACCESS_DENIED;
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // fdopen does not truncate, whatever the mode says. From here the stream owns the descriptor,
    // and fclose closes both.
    std::FILE* file = ::fdopen(fd, "w+b");
    if (file == nullptr) {
        *error = win32ErrorFromErrno(errno);
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<Mp3File>(new Mp3File(file));
}

Mp3File::Mp3File(std::FILE* file) : file_(file) {}

Mp3File::~Mp3File() {
    if (file_ != nullptr) std::fclose(file_);
}

bool Mp3File::fail(DWORD error) {
    // A later error, such as a failed close after a full disk, does not replace the first.
    if (error_ == 0) error_ = error;
    return false;
}

bool Mp3File::append(std::span<const std::uint8_t> bytes) {
    if (failed() || file_ == nullptr) return false;
    if (bytes.empty()) return true;
    if (const auto stall = testing::writeStall(); stall.count() > 0) {
        ++g_stalledWrites;
        std::this_thread::sleep_for(stall);
    }
    const auto now = std::chrono::steady_clock::now();
    // nextFullCheck_ starts at the clock's epoch, so the first block is checked at once.
    if (now >= nextFullCheck_) {
        nextFullCheck_ = now + kFullCheckPeriod;
        if (files::storageFull()) return fail(ERROR_DISK_FULL);
    }
    // Clears any stale errno; a failure that sets none then maps to ERROR_WRITE_FAULT.
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() || std::fflush(file_) != 0)
        return fail(win32ErrorFromErrno(errno));
    // Counted only after the flush, so a block that failed partway adds nothing.
    bytes_ += bytes.size();
    return true;
}

bool Mp3File::finish(Mp3Encoder& encoder) {
    if (file_ == nullptr) return false;
    if (!failed()) {
        encoder.writeInfoFrame(file_);
        errno = 0;
        if (std::fflush(file_) != 0 || std::ferror(file_) != 0) fail(win32ErrorFromErrno(errno));
        else if (::fsync(::fileno(file_)) != 0) fail(win32ErrorFromErrno(errno));
    }
    // fclose releases the stream even when it fails, so file_ is cleared either way to keep the
    // destructor from closing it twice.
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed) fail(ERROR_WRITE_FAULT);
    return !failed();
}

}  // namespace tessaro::arecorder
