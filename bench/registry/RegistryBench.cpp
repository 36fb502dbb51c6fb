// Registry get/set throughput, alone and against three other writing processes (with the
// size the write-ahead log reaches), the time from a write in one process to the
// callback in another (median and p99 over 1000 writes), and that time with 1, 8 or 16
// programs watching the value at once, beside the least such a wake costs on this machine
// (sleeping processes woken by one futex wake).
//   bench_registry [benchmark flags]
#include "bench/registry/BenchDevice.h"
#include "platform/registry/Registry.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include <linux/futex.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

// Measures registry calls within one process, then under competition and across processes. The
// helper processes are this same program, started again through /proc/self/exe with a flag that
// main turns into a role, and they inherit the environment declared here, which names the device
// folder to use. Each helper has a pipe as its stdin, and closing the parent's end is the signal
// to stop. For the callback timing, one byte on the pipe asks for one write, and onStamp passes
// the measured delay back through g_arrivals.
extern char** environ;

namespace {

// Shared by the parent and its helpers: they compete within one key, but each hammer writes a
// value of its own.
const wchar_t* const kKey = L"Bench\\Registry";

std::int64_t monotonicNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);  // one clock for every process of the machine
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void BM_GetDWORD(benchmark::State& state) {
    RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, L"Number", 7);
    DWORD value = 0;
    for (auto _ : state) {
        if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kKey, L"Number", &value))) state.SkipWithError("get failed");
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetDWORD);

void BM_GetString260(benchmark::State& state) {
    RegistrySetString(HKEY_LOCAL_MACHINE, kKey, L"Text", L"Radio Station Name");
    wchar_t text[260];
    for (auto _ : state) {
        if (FAILED(RegistryGetString(HKEY_LOCAL_MACHINE, kKey, L"Text", text, 260))) state.SkipWithError("get failed");
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetString260);

// Every write changes the value: a committed transaction and a logged change.
void BM_SetDWORDChanging(benchmark::State& state) {
    DWORD i = 0;
    // Counting up before the call makes each write differ from the one before it in the run.
    for (auto _ : state)
        if (FAILED(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, L"Counter", ++i))) state.SkipWithError("set failed");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetDWORDChanging);

// The radio writes "Volume" and "Frequency" again and again with the same value.
void BM_SetDWORDUnchanged(benchmark::State& state) {
    for (auto _ : state)
        if (FAILED(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, L"Same", 42))) state.SkipWithError("set failed");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetDWORDUnchanged);

// --- writes against three other writers --------------------------------------------------

// A writer process: writes its own value as fast as it can until stdin closes.
int runHammer(const char* name) {
    // Widens byte by byte, which is enough for the ASCII names used here, such as "Hammer0".
    const std::wstring value(name, name + std::strlen(name));
    ::fcntl(0, F_SETFL, O_NONBLOCK);
    DWORD i = 0;
    char byte;
    for (;;) {
        if (FAILED(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, value.c_str(), ++i))) return 1;
        // Looks at stdin once in 64 writes to keep the check cheap. Nothing is ever sent on this
        // pipe: while it is open the non-blocking read gives -1, and only its closing gives 0.
        if ((i & 63) == 0 && ::read(0, &byte, 1) == 0) return 0;  // end of stdin: stop
    }
}

void BM_SetDWORDAgainstThreeWriters(benchmark::State& state) {
    constexpr int kOthers = 3;
    std::vector<pid_t> writers;
    std::vector<int> pipes;
    for (int n = 0; n < kOthers; ++n) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
        // The child must not keep the write end of its own stdin pipe, or it would never see the
        // end of input.
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        std::string name = "Hammer" + std::to_string(n);
        char self[] = "/proc/self/exe";
        char flag[] = "--hammer";
        char* argv[] = {self, flag, name.data(), nullptr};
        pid_t pid = -1;
        posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[0]);
        writers.push_back(pid);
        pipes.push_back(fds[1]);
    }
    const std::string wal = (tessaro::device::folder() / "registry.db-wal").string();
    off_t largest = 0;
    DWORD i = 0;
    for (auto _ : state) {
        if (FAILED(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, L"Counter", ++i))) state.SkipWithError("set failed");
        // One look at the log's size per 256 writes, so that stat hardly weighs on the timing. A
        // run of fewer than 256 writes reports 0.
        if ((i & 255) == 0) {
            struct stat info {};
            if (::stat(wal.c_str(), &info) == 0) largest = std::max(largest, info.st_size);
        }
    }
    // Close every pipe before waiting for any writer. Later writers inherited the write ends of
    // earlier pipes, so Hammer0 sees the end of its input only after Hammer1 and Hammer2 have
    // exited; closing and waiting one at a time would hang.
    for (int fd : pipes) ::close(fd);
    for (pid_t pid : writers) ::waitpid(pid, nullptr, 0);
    state.SetItemsProcessed(state.iterations());
    state.counters["wal_max_MiB"] = static_cast<double>(largest) / (1024 * 1024);
}
BENCHMARK(BM_SetDWORDAgainstThreeWriters);

// --- write in another process -> callback here ------------------------------------------

struct Arrivals {
    // Guards latencyNs, which onStamp sets while the benchmark blocks in wait_for; the callback
    // therefore has to run on another thread.
    std::mutex mutex;
    std::condition_variable arrived;
    // -1 means that no callback has come since the last request.
    std::int64_t latencyNs = -1;
} g_arrivals;

void onStamp(HREGNOTIFY, DWORD, const BYTE* data, const UINT size) {
    // Read first, so that parsing and waiting for the lock do not count as latency.
    const std::int64_t now = monotonicNs();
    if (!data || size < sizeof(wchar_t)) return;
    // Parsing stops at the dot: "5000.7" gives 5000, the sending time, and drops the sequence
    // number.
    const std::int64_t sent = std::wcstoll(reinterpret_cast<const wchar_t*>(data), nullptr, 10);
    {
        std::lock_guard lock(g_arrivals.mutex);
        g_arrivals.latencyNs = now - sent;
    }
    g_arrivals.arrived.notify_all();
}

// The writer process: for every byte on stdin it writes the time as a string value.
int runWriter() {
    char go;
    std::int64_t i = 0;
    while (::read(0, &go, 1) == 1) {
        // The number after the dot keeps each string different from the last, so every write is a
        // change to report.
        const std::wstring stamp = std::to_wstring(monotonicNs()) + L"." + std::to_wstring(++i);
        if (FAILED(RegistrySetString(HKEY_LOCAL_MACHINE, kKey, L"Stamp", stamp.c_str()))) return 1;
    }
    return 0;
}

void BM_WriteToCallbackAcrossProcesses(benchmark::State& state) {
    NOTIFICATIONCONDITION condition{REG_CT_ANYCHANGE, 0xFFFFFFFFu, {}};
    HREGNOTIFY handle = nullptr;
    // Registered before the writer is started, so the first stamp cannot be missed.
    if (FAILED(RegistryNotifyCallback(HKEY_LOCAL_MACHINE, kKey, L"Stamp", onStamp, 0, &condition, &handle))) {
        state.SkipWithError("cannot register");
        return;
    }
    int toWriter[2];
    if (::pipe(toWriter) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toWriter[0], 0);
    posix_spawn_file_actions_addclose(&actions, toWriter[1]);
    char self[] = "/proc/self/exe";
    char writerFlag[] = "--writer";
    char* argv[] = {self, writerFlag, nullptr};
    pid_t writer = -1;
    posix_spawn(&writer, "/proc/self/exe", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(toWriter[0]);

    std::vector<double> samplesMs;
    for (auto _ : state) {
        {
            std::lock_guard lock(g_arrivals.mutex);
            // Reset before the request goes out. Left at the old value, it would end the next wait
            // at once; reset later, it could wipe out a quick answer.
            g_arrivals.latencyNs = -1;
        }
        [[maybe_unused]] const auto sent = ::write(toWriter[1], "g", 1);
        std::unique_lock lock(g_arrivals.mutex);
        // The condition is tested before sleeping, so a callback that came before this line is not
        // lost.
        if (!g_arrivals.arrived.wait_for(lock, std::chrono::seconds(5), [] { return g_arrivals.latencyNs >= 0; })) {
            state.SkipWithError("no callback within 5 s");
            break;
        }
        const double seconds = static_cast<double>(g_arrivals.latencyNs) / 1e9;
        // Reports the time from the writer's stamp to the callback, leaving out the pipe and the
        // wake-up of this thread.
        state.SetIterationTime(seconds);
        samplesMs.push_back(seconds * 1000);
    }
    ::close(toWriter[1]);
    int status = 0;
    ::waitpid(writer, &status, 0);
    RegistryCloseNotification(handle);

    if (!samplesMs.empty()) {
        std::sort(samplesMs.begin(), samplesMs.end());
        // With 1000 samples this is index 500, and the p99 below is index 990, with nine samples
        // above it.
        state.counters["median_ms"] = samplesMs[samplesMs.size() / 2];
        state.counters["p99_ms"] = samplesMs[std::min(samplesMs.size() - 1, samplesMs.size() * 99 / 100)];
        state.counters["max_ms"] = samplesMs.back();
        state.counters["writes"] = static_cast<double>(samplesMs.size());
    }
}
// The fixed count gives one run of 1000 samples, and manual time makes the library use the
// latencies set in the loop.
BENCHMARK(BM_WriteToCallbackAcrossProcesses)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// --- one write, many watching programs -----------------------------------------------------

const wchar_t* const kFanName = L"FanStamp";

double childrenCpuUs() {
    rusage children{};
    ::getrusage(RUSAGE_CHILDREN, &children);
    auto us = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_usec); };
    return us(children.ru_utime) + us(children.ru_stime);
}
constexpr std::int64_t kWatcherReady = -1;

void sendRecord(std::int64_t record) {
    [[maybe_unused]] const auto sent = ::write(1, &record, sizeof record);  // within PIPE_BUF: never mixed
}

void onFanStamp(HREGNOTIFY, DWORD, const BYTE* data, const UINT size) {
    const std::int64_t now = monotonicNs();
    if (!data || size < sizeof(wchar_t)) return;
    sendRecord(now - std::wcstoll(reinterpret_cast<const wchar_t*>(data), nullptr, 10));
}

// A watching program: reports each callback's latency on stdout until stdin closes.
int runWatcher() {
    NOTIFICATIONCONDITION condition{REG_CT_ANYCHANGE, 0xFFFFFFFFu, {}};
    HREGNOTIFY handle = nullptr;
    if (FAILED(RegistryNotifyCallback(HKEY_LOCAL_MACHINE, kKey, kFanName, onFanStamp, 0, &condition, &handle))) return 1;
    sendRecord(kWatcherReady);
    char byte;
    while (::read(0, &byte, 1) > 0) {
    }
    RegistryCloseNotification(handle);
    return 0;
}

// Reads one record of any watcher; false after 5 s without one.
bool readRecord(int fd, std::int64_t& record) {
    std::size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&record);
    while (got < sizeof record) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) return false;
        const ssize_t n = ::read(fd, bytes + got, sizeof record - got);
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// This program again, run with `flag`, its descriptors moved as `dups` says (from, to) and
// `closes` closed; -1 when it could not be started.
pid_t spawnSelf(const char* flag, std::initializer_list<std::pair<int, int>> dups, std::initializer_list<int> closes) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (auto [from, to] : dups) posix_spawn_file_actions_adddup2(&actions, from, to);
    for (int fd : closes) posix_spawn_file_actions_addclose(&actions, fd);
    char self[] = "/proc/self/exe";
    std::string text = flag;
    char* argv[] = {self, text.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// True once each of `count` children has said it is ready on `fd`.
bool allReady(int fd, int count) {
    for (int n = 0; n < count; ++n) {
        std::int64_t record = 0;
        if (!readRecord(fd, record) || record != kWatcherReady) return false;
    }
    return true;
}

// The wake latencies of a fan-out: every woken child is one sample; an iteration lasts
// until the slowest one; the call that woke them is timed on its own.
struct FanOutSamples {
    std::vector<double> allMs, firstMs, callMs;

    // Reads one latency of each of `count` children; false (and the benchmark skipped)
    // when one does not come within 5 s.
    bool take(benchmark::State& state, int fd, int count, const char* missing) {
        std::int64_t slowest = 0, fastest = std::numeric_limits<std::int64_t>::max();
        for (int n = 0; n < count; ++n) {
            std::int64_t latency = 0;
            if (!readRecord(fd, latency)) {
                state.SkipWithError(missing);
                return false;
            }
            slowest = std::max(slowest, latency);
            fastest = std::min(fastest, latency);
            allMs.push_back(static_cast<double>(latency) / 1e6);
        }
        state.SetIterationTime(static_cast<double>(slowest) / 1e9);
        firstMs.push_back(static_cast<double>(fastest) / 1e6);
        return true;
    }

    void report(benchmark::State& state) {
        if (allMs.empty()) return;
        auto median = [](std::vector<double>& v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        state.counters["median_ms"] = median(allMs);
        state.counters["p99_ms"] = allMs[std::min(allMs.size() - 1, allMs.size() * 99 / 100)];
        state.counters["max_ms"] = allMs.back();
        // How long the first child of each wake waited: what the others add is the
        // fan-out itself.
        if (!firstMs.empty()) state.counters["first_median_ms"] = median(firstMs);
        // The call itself, waking every child included.
        if (!callMs.empty()) state.counters["write_median_ms"] = median(callMs);
    }
};

// This process writes; every watcher's callback is one sample. The figure is the median of
// all samples; an iteration lasts until the slowest watcher has its callback.
void BM_WriteToCallbackFanOut(benchmark::State& state) {
    const int watchers = static_cast<int>(state.range(0));
    const double childrenUsBefore = childrenCpuUs();
    int toWatchers[2], fromWatchers[2];
    if (::pipe(toWatchers) != 0 || ::pipe(fromWatchers) != 0) return;
    std::vector<pid_t> pids;
    for (int n = 0; n < watchers; ++n)
        if (pid_t pid = spawnSelf("--watcher", {{toWatchers[0], 0}, {fromWatchers[1], 1}}, {toWatchers[1], fromWatchers[0]});
            pid > 0)
            pids.push_back(pid);
    ::close(toWatchers[0]);
    ::close(fromWatchers[1]);

    bool ok = static_cast<int>(pids.size()) == watchers && allReady(fromWatchers[0], watchers);
    if (!ok) state.SkipWithError("a watcher did not start");

    FanOutSamples samples;
    std::int64_t i = 0;
    for (auto _ : state) {
        if (!ok) break;
        const std::int64_t sent = monotonicNs();
        const std::wstring stamp = std::to_wstring(sent) + L"." + std::to_wstring(++i);
        if (FAILED(RegistrySetString(HKEY_LOCAL_MACHINE, kKey, kFanName, stamp.c_str()))) {
            state.SkipWithError("set failed");
            break;
        }
        samples.callMs.push_back(static_cast<double>(monotonicNs() - sent) / 1e6);
        ok = samples.take(state, fromWatchers[0], watchers, "no callback within 5 s");
    }
    ::close(toWatchers[1]);
    for (pid_t pid : pids) ::waitpid(pid, nullptr, 0);
    ::close(fromWatchers[0]);
    const double watchersUs = childrenCpuUs() - childrenUsBefore;

    samples.report(state);
    // Everything the watchers used, their start included, per callback.
    if (!samples.allMs.empty()) state.counters["watcher_cpu_us"] = watchersUs / static_cast<double>(samples.allMs.size());
}
BENCHMARK(BM_WriteToCallbackFanOut)->Arg(1)->Arg(8)->Arg(16)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);

// --- the floor of a fan-out: one futex wake, many sleeping processes ---------------------

// Shared by the waker and its sleepers (a memfd, fd 3 of each sleeper).
struct FloorWord {
    std::atomic<std::uint32_t> word;
    std::atomic<std::uint32_t> stop;
    std::atomic<std::int64_t> sentNs;
};
constexpr int kFloorFd = 3;

long futex(std::atomic<std::uint32_t>& word, int op, std::uint32_t value, const timespec* timeout = nullptr) {
    return ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), op, value, timeout, nullptr, 0);
}

// A sleeping process: nothing but a futex wait on the shared word, and the same report on
// stdout as a watcher's callback.
int runSleeper() {
    void* mapped = ::mmap(nullptr, sizeof(FloorWord), PROT_READ | PROT_WRITE, MAP_SHARED, kFloorFd, 0);
    if (mapped == MAP_FAILED) return 1;
    auto* shared = static_cast<FloorWord*>(mapped);
    const pid_t parent = ::getppid();
    std::uint32_t seen = shared->word.load();
    sendRecord(kWatcherReady);
    const timespec second{1, 0};  // a waker killed without a word: noticed by the parent's change
    while (!shared->stop.load() && ::getppid() == parent) {
        const std::uint32_t now = shared->word.load();
        if (now == seen) {
            futex(shared->word, FUTEX_WAIT, seen, &second);
            continue;
        }
        seen = now;
        sendRecord(monotonicNs() - shared->sentNs.load());
    }
    return 0;
}

// The same sampling as BM_WriteToCallbackFanOut, with the registry write and its callback
// taken away: what is left is the machine's cost of waking that many sleeping programs.
void BM_FanOutFloor(benchmark::State& state) {
    const int sleepers = static_cast<int>(state.range(0));
    const int memory = ::memfd_create("fanout-floor", MFD_CLOEXEC);
    void* mapped = memory >= 0 && ::ftruncate(memory, sizeof(FloorWord)) == 0
                       ? ::mmap(nullptr, sizeof(FloorWord), PROT_READ | PROT_WRITE, MAP_SHARED, memory, 0)
                       : MAP_FAILED;
    int fromSleepers[2];
    if (mapped == MAP_FAILED || ::pipe(fromSleepers) != 0) {
        state.SkipWithError("no shared word");
        return;
    }
    auto* shared = static_cast<FloorWord*>(mapped);
    std::vector<pid_t> pids;
    for (int n = 0; n < sleepers; ++n)
        if (pid_t pid = spawnSelf("--sleeper", {{memory, kFloorFd}, {fromSleepers[1], 1}}, {fromSleepers[0]}); pid > 0)
            pids.push_back(pid);
    ::close(fromSleepers[1]);
    ::close(memory);

    bool ok = static_cast<int>(pids.size()) == sleepers && allReady(fromSleepers[0], sleepers);
    if (!ok) state.SkipWithError("a sleeper did not start");

    FanOutSamples samples;
    for (auto _ : state) {
        if (!ok) break;
        const std::int64_t sent = monotonicNs();
        shared->sentNs.store(sent);
        shared->word.fetch_add(1);
        futex(shared->word, FUTEX_WAKE, std::numeric_limits<int>::max());
        // The wake call itself: the waker wakes the sleepers one after another.
        samples.callMs.push_back(static_cast<double>(monotonicNs() - sent) / 1e6);
        ok = samples.take(state, fromSleepers[0], sleepers, "a sleeper did not wake within 5 s");
    }
    shared->stop.store(1);
    shared->word.fetch_add(1);
    futex(shared->word, FUTEX_WAKE, std::numeric_limits<int>::max());
    for (pid_t pid : pids) ::waitpid(pid, nullptr, 0);
    ::close(fromSleepers[0]);
    ::munmap(mapped, sizeof(FloorWord));

    samples.report(state);
}
BENCHMARK(BM_FanOutFloor)->Arg(1)->Arg(16)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--writer") == 0) return runWriter();
    if (argc == 3 && std::strcmp(argv[1], "--hammer") == 0) return runHammer(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "--watcher") == 0) return runWatcher();
    if (argc == 2 && std::strcmp(argv[1], "--sleeper") == 0) return runSleeper();
    tessaro::bench::useBenchDevice("registry");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
