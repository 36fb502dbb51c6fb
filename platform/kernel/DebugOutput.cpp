// Kernel debug output: debug.log of the device folder, a log file every program shares
// (whole lines, kept to a size; see SharedLogFile), opened again when the device folder
// changes.
#include "platform/kernel/DebugOutput.h"

#include "platform/base/DeviceFolder.h"
#include "platform/base/SharedLogFile.h"
#include "platform/base/SharedLogFlusher.h"
#include "platform/kernel/EnvironmentStamp.h"
#include "platform/kernel/Text.h"

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaro::kernel {
namespace {

// Held for a few hundred nanoseconds per line: two threads that log one right after the
// other (a worker setting an event and the thread it wakes) meet on it often, and a taker
// that spins a moment gets it without either of them asking the kernel to sleep and wake.
class LineLock {
public:
    LineLock() {
        pthread_mutexattr_t attributes;
        ::pthread_mutexattr_init(&attributes);
        ::pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ADAPTIVE_NP);
        ::pthread_mutex_init(&m_mutex, &attributes);
        ::pthread_mutexattr_destroy(&attributes);
    }
    LineLock(const LineLock&) = delete;
    LineLock& operator=(const LineLock&) = delete;
    void lock() { ::pthread_mutex_lock(&m_mutex); }
    void unlock() { ::pthread_mutex_unlock(&m_mutex); }

private:
    pthread_mutex_t m_mutex;
};

class DebugLog {
public:
    // Appends the line; answers whether it goes to stderr too.
    bool write(std::string_view line) {
        std::lock_guard lock(m_mutex);
        // The folder and TESSARO_DEBUG come from the environment unless a folder is set
        // for the process; both are asked again only when either may have changed.
        const bool environmentChanged = m_environment.changed();
        if (environmentChanged) {
            m_environment.take();
            const char* debug = std::getenv("TESSARO_DEBUG");
            m_toStderr = debug && std::strcmp(debug, "1") == 0;
        }
        const bool overridden = device::folderOverridden();
        const bool folderMayDiffer = environmentChanged || overridden || m_overridden;
        if (m_overridden != overridden) m_overridden = overridden;  // written only when it changes
        if (!m_file || m_openAgain || (folderMayDiffer && !device::folderPathIs(m_folder))) {
            m_openAgain = false;
            m_folder = device::folderPath();
            (void)device::folder();  // creates the folder of a new phone
            m_file.emplace(m_folder / "debug.log", 0644);
        }
        m_file->append(line);
        return m_toStderr;
    }

    void capture(bool on) {
        std::lock_guard lock(m_captureMutex);
        m_capturing.store(on, std::memory_order_relaxed);
        if (!on) m_captured.clear();
    }
    void keep(std::wstring_view text, std::wstring_view ending) {
        if (!m_capturing.load(std::memory_order_relaxed)) return;
        std::lock_guard lock(m_captureMutex);
        if (m_capturing.load(std::memory_order_relaxed)) m_captured.append(text).append(ending);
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
    // The child opens the log of its own at its first line: a descriptor shared with the
    // parent would share its lock too, and the lock is what keeps two writers from both
    // moving a full log. Only marked here: a fork handler must not allocate or free.
    void childAfterFork() {
        m_openAgain = true;
        releaseAfterFork();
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
    LineLock m_mutex;
    std::filesystem::path m_folder;
    std::optional<base::SharedLogFile> m_file;
    bool m_openAgain = false;
    EnvironmentStamp m_environment{{"TESSARO_DEVICE", "XDG_STATE_HOME", "HOME", "TESSARO_DEBUG"}};
    bool m_overridden = false;
    bool m_toStderr = false;

    std::mutex m_captureMutex;
    std::atomic<bool> m_capturing{false};
    std::wstring m_captured;
};

DebugLog& debugLog();
void holdForFork() { debugLog().holdForFork(); }
void releaseAfterFork() { debugLog().releaseAfterFork(); }
void childAfterFork() { debugLog().childAfterFork(); }

// Never destroyed: threads still running at exit may log.
DebugLog& debugLog() {
    static DebugLog* log = [] {
        base::logflusher::prepare();  // its fork lock is taken after this log's
        auto* created = new DebugLog;
        ::pthread_atfork(holdForFork, releaseAfterFork, childAfterFork);
        return created;
    }();
    return *log;
}

// Made while the program loads, before it has threads: a fork while another thread was
// still making it would leave the child waiting for that thread forever at its first line.
[[maybe_unused]] const bool g_debugLogMade = (debugLog(), true);

}  // namespace

void setDebugCapture(bool on) { debugLog().capture(on); }
std::wstring capturedDebugOutput() { return debugLog().captured(); }
void clearCapturedDebugOutput() { debugLog().clearCaptured(); }

}  // namespace tessaro::kernel

void OutputDebugStringW(LPCWSTR lpOutputString) {
    if (!lpOutputString || !*lpOutputString) return;
    const std::wstring_view text(lpOutputString);
    // Every line ends in CR LF; a text that does not end a line is ended here.
    const std::wstring_view ending = text.back() == L'\n' ? L"" : text.back() == L'\r' ? L"\n" : L"\r\n";

    auto& log = tessaro::kernel::debugLog();
    log.keep(text, ending);
    // One buffer per thread, reused: a debug line allocates nothing.
    thread_local std::string line;
    line.clear();
    tessaro::text::appendUtf8(line, text);
    tessaro::text::appendUtf8(line, ending);
    if (log.write(line)) tessaro::kernel::DebugLog::writeAll(STDERR_FILENO, line);
    if (line.capacity() > 64 * 1024) std::string().swap(line);  // an odd huge line is not kept for good
}
