#include "platform/base/SharedLogFlusher.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include <pthread.h>

namespace tessaro::base::logflusher {
namespace {

// How long the thread lets a burst gather before it writes it: long enough that one
// write() carries many lines, short enough that a person watching the file sees no lag.
constexpr auto kGather = std::chrono::microseconds(500);

class Flusher {
public:
    void watch(const SharedLogFile& file) {
        std::lock_guard lock(m_mutex);
        auto& entry = m_logs[file.path()];
        if (!entry.log) entry.log = std::make_unique<SharedLogFile>(file.path(), file.mode(), file.limit());
        ++entry.users;
    }
    void unwatch(const std::filesystem::path& path) {
        std::lock_guard lock(m_mutex);
        auto it = m_logs.find(path);
        if (it == m_logs.end()) return;
        if (--it->second.users > 0) return;
        it->second.log->flush();
        m_logs.erase(it);
    }
    bool wake() {
        // The staged tail and this flag are both seq_cst, as are the thread's lowering of the
        // flag and its look at the tail after it: one of the two sees the other.
        if (m_awake.load(std::memory_order_seq_cst) != 0) return true;
        if (m_forked) return false;
        if (m_awake.exchange(1, std::memory_order_acq_rel) != 0) return true;
        start();
        m_awake.notify_one();
        return true;
    }
    // Whatever is left goes out before the process ends.
    void flushAll() {
        std::lock_guard lock(m_mutex);
        for (auto& [path, entry] : m_logs) entry.log->flush();
    }

    // A fork waits until the thread is between two flushes. A forked child that has not
    // started a program of its own may not start threads; its writers flush each line
    // themselves.
    void holdForFork() { m_mutex.lock(); }
    void releaseAfterFork() { m_mutex.unlock(); }
    void childAfterFork() {
        m_forked = true;
        m_awake.store(0, std::memory_order_relaxed);
        m_mutex.unlock();
    }

private:
    struct Entry {
        std::unique_ptr<SharedLogFile> log;
        int users = 0;
    };

    void start() {
        std::lock_guard lock(m_mutex);
        if (m_started) return;
        m_started = true;
        std::thread([this] { run(); }).detach();
    }

    bool anyStaged() {
        for (auto& [path, entry] : m_logs)
            if (entry.log->staged()) return true;
        return false;
    }

    void run() {
        for (;;) {
            m_awake.wait(0, std::memory_order_acquire);
            std::this_thread::sleep_for(kGather);
            std::lock_guard lock(m_mutex);
            for (auto& [path, entry] : m_logs) entry.log->flush();
            if (anyStaged()) continue;
            // Asleep only once nothing is staged after the flag is down: a writer that
            // staged while it was still up did not wake the thread, and is seen here.
            m_awake.store(0, std::memory_order_seq_cst);
            if (anyStaged()) m_awake.store(1, std::memory_order_seq_cst);
        }
    }

    std::mutex m_mutex;
    std::map<std::filesystem::path, Entry> m_logs;
    std::atomic<std::uint32_t> m_awake{0};
    bool m_started = false;
    bool m_forked = false;
};

Flusher& flusher();
void holdForFork() { flusher().holdForFork(); }
void releaseAfterFork() { flusher().releaseAfterFork(); }
void childAfterFork() { flusher().childAfterFork(); }
void flushAtExit() { flusher().flushAll(); }

// Never destroyed: threads still running at exit may stage lines.
Flusher& flusher() {
    static Flusher* made = [] {
        auto* created = new Flusher;
        ::pthread_atfork(holdForFork, releaseAfterFork, childAfterFork);
        std::atexit(flushAtExit);
        return created;
    }();
    return *made;
}

// Made while the program loads, before it has threads (see the debug log's own).
[[maybe_unused]] const bool g_flusherMade = (flusher(), true);

}  // namespace

void watch(const SharedLogFile& file) { flusher().watch(file); }
void unwatch(const std::filesystem::path& path) { flusher().unwatch(path); }
bool wake() { return flusher().wake(); }
void prepare() { (void)flusher(); }

}  // namespace tessaro::base::logflusher
