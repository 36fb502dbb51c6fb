// Kernel debug output. The log file is opened once per process (again when the device
// folder changes or the file was removed) with O_APPEND, and every line goes out in one
// write(), so lines of several threads or processes never mix.
#include "platform/kernel/DebugOutput.h"

#include "platform/base/DeviceFolder.h"
#include "platform/kernel/Text.h"

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaro::kernel {
namespace {

class DebugLog {
public:
    void write(const std::string& line) {
        std::lock_guard lock(m_mutex);
        const std::filesystem::path folder = device::folderPath();
        if (m_fd < 0 || folder != m_folder || removedSinceLastLook()) reopen(folder);
        if (m_fd >= 0) writeLine(m_fd, line);
    }

    void capture(bool on) {
        std::lock_guard lock(m_captureMutex);
        m_capturing.store(on, std::memory_order_relaxed);
        if (!on) m_captured.clear();
    }
    void keep(std::wstring_view line) {
        if (!m_capturing.load(std::memory_order_relaxed)) return;
        std::lock_guard lock(m_captureMutex);
        if (m_capturing.load(std::memory_order_relaxed)) m_captured.append(line);
    }
    std::wstring captured() {
        std::lock_guard lock(m_captureMutex);
        return m_captured;
    }
    void clearCaptured() {
        std::lock_guard lock(m_captureMutex);
        m_captured.clear();
    }

    // A fork waits until no other thread is writing or capturing, so the child's copies
    // of the two locks are free.
    void holdForFork() {
        m_mutex.lock();
        m_captureMutex.lock();
    }
    void releaseAfterFork() {
        m_captureMutex.unlock();
        m_mutex.unlock();
    }

    static void writeAll(int fd, std::string_view data) {
        while (!data.empty()) {
            const ssize_t n = ::write(fd, data.data(), data.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            data.remove_prefix(static_cast<std::size_t>(n));
        }
    }

private:
    // A line goes into the file whole or not at all. A write that a full disk cuts short
    // is taken back, so that the next line, once there is room, does not run on from the
    // fragment; only while the file still ends with that fragment, so a line another
    // program appended meanwhile is never cut.
    static void writeLine(int fd, std::string_view line) {
        std::size_t written = 0;
        while (written < line.size()) {
            const ssize_t n = ::write(fd, line.data() + written, line.size() - written);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;  // a full disk loses the line; the program goes on
            written += static_cast<std::size_t>(n);
        }
        if (written == 0 || written == line.size()) return;
        const off_t end = ::lseek(fd, 0, SEEK_CUR);  // O_APPEND: the end of this write
        struct stat st {};
        if (end >= static_cast<off_t>(written) && ::fstat(fd, &st) == 0 && st.st_size == end)
            (void)::ftruncate(fd, end - static_cast<off_t>(written));
    }

    // Someone may delete debug.log while the program runs; looking for that costs a system
    // call, so it is done at most every 200 ms rather than for every line.
    bool removedSinceLastLook() {
        const auto now = std::chrono::steady_clock::now();
        if (now - m_lastLook < std::chrono::milliseconds(200)) return false;
        m_lastLook = now;
        struct stat st {};
        return ::fstat(m_fd, &st) != 0 || st.st_nlink == 0;
    }

    void reopen(const std::filesystem::path& folder) {
        if (m_fd >= 0) ::close(m_fd);
        m_folder = folder;
        (void)device::folder();  // creates the folder of a new phone
        m_fd = ::open((folder / "debug.log").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        m_lastLook = std::chrono::steady_clock::now();
    }

    std::mutex m_mutex;
    int m_fd = -1;
    std::filesystem::path m_folder;
    std::chrono::steady_clock::time_point m_lastLook{};

    std::mutex m_captureMutex;
    std::atomic<bool> m_capturing{false};
    std::wstring m_captured;
};

DebugLog& debugLog();
void holdForFork() { debugLog().holdForFork(); }
void releaseAfterFork() { debugLog().releaseAfterFork(); }

// Never destroyed: threads still running at exit may log.
DebugLog& debugLog() {
    static DebugLog* log = [] {
        auto* created = new DebugLog;
        ::pthread_atfork(holdForFork, releaseAfterFork, releaseAfterFork);
        return created;
    }();
    return *log;
}

bool alsoToStderr() {
    const char* value = std::getenv("TESSARO_DEBUG");
    return value && std::strcmp(value, "1") == 0;
}

}  // namespace

void setDebugCapture(bool on) { debugLog().capture(on); }
std::wstring capturedDebugOutput() { return debugLog().captured(); }
void clearCapturedDebugOutput() { debugLog().clearCaptured(); }

}  // namespace tessaro::kernel

void OutputDebugStringW(LPCWSTR lpOutputString) {
    if (!lpOutputString || !*lpOutputString) return;
    std::wstring text(lpOutputString);
    // Every line ends in CR LF; a text that does not end a line is ended here.
    if (text.back() == L'\r') text.push_back(L'\n');
    else if (text.back() != L'\n') text.append(L"\r\n");

    auto& log = tessaro::kernel::debugLog();
    log.keep(text);
    const std::string line = tessaro::text::toUtf8(text);
    log.write(line);
    if (tessaro::kernel::alsoToStderr()) tessaro::kernel::DebugLog::writeAll(STDERR_FILENO, line);
}
