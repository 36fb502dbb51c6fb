/*
 * Reads a file whole into memory and replaces a file's contents through POSIX descriptors. A
 * replacement fills a sibling temporary, holds a lock on it and renames it over the target. The
 * cleanup function finds leftovers by the same name pattern and tells live from abandoned by
 * trying that lock, so both functions must keep pattern and lock in step.
 */
#include "channels/AtomicFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaro::channels {
namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    // Clears m_fd before closing, so the destructor cannot close the number again after the system
    // has reused it.
    bool close() {
        if (m_fd < 0) return true;
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// A write may take only part: of 10 bytes with 4 taken, the other 6 go round again. A result of 0
// counts as failure, or the loop might never end.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Makes the rename itself durable.
void syncFolder(const std::filesystem::path& folder) {
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) (void)::fsync(dir.get());
}

}  // namespace

ReadStatus readWholeFile(const std::filesystem::path& path, std::size_t cbLimit, std::string* pBytes) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) return errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing : ReadStatus::Failed;
    struct stat st {};
    if (::fstat(file.get(), &st) != 0) return ReadStatus::Failed;
    if (!S_ISREG(st.st_mode)) return ReadStatus::NotAFile;
    // Checked before allocating; a file of exactly cbLimit bytes passes. Up to here *pBytes is
    // unchanged, but a failed read below leaves it altered.
    if (static_cast<std::uint64_t>(st.st_size) > cbLimit) return ReadStatus::TooLarge;

    pBytes->clear();
    pBytes->resize(static_cast<std::size_t>(st.st_size));
    std::size_t cbRead = 0;
    while (cbRead < pBytes->size()) {
        const ssize_t n = ::read(file.get(), pBytes->data() + cbRead, pBytes->size() - cbRead);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return ReadStatus::Failed;
        if (n == 0) break;  // the file shrank while we read it
        cbRead += static_cast<std::size_t>(n);
    }
    pBytes->resize(cbRead);
    return ReadStatus::Ok;
}

bool replaceFile(const std::filesystem::path& path, std::string_view bytes) {
    const std::filesystem::path folder = path.parent_path();
    std::string tempName = path.string() + ".tmp-XXXXXX";
    // mkostemp overwrites the six X in place, so tempName then holds the real name.
    FileDescriptor temp(::mkostemp(tempName.data(), O_CLOEXEC));
    if (temp.get() < 0) return false;
    // Held until the file has its final name: a temporary nobody holds is left over from
    // a save that was killed (removeStaleTemporaries).
    (void)::flock(temp.get(), LOCK_EX);

    // The flush comes before the rename, so the final name never refers to data not yet on the
    // disk.
    const bool bWritten = ::fchmod(temp.get(), 0644) == 0 && writeAll(temp.get(), bytes) && ::fsync(temp.get()) == 0;
    if (!bWritten || ::rename(tempName.c_str(), path.c_str()) != 0) {
        ::unlink(tempName.c_str());
        return false;
    }
    if (!temp.close()) return false;
    syncFolder(folder.empty() ? std::filesystem::path(".") : folder);
    return true;
}

int removeStaleTemporaries(const std::filesystem::path& path) {
    const std::string prefix = path.filename().string() + ".tmp-";
    std::error_code ec;
    int removed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        // For "list.xml" the prefix has 13 characters, so only names of 19 qualify.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        // O_NONBLOCK keeps a FIFO of that name from stalling the open; O_NOFOLLOW refuses a
        // symbolic link.
        FileDescriptor file(::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        if (file.get() < 0 || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0) continue;  // a save is writing it
        if (::unlink(entry.path().c_str()) == 0) ++removed;
    }
    return removed;
}

}  // namespace tessaro::channels
