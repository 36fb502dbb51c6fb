// The kernel's hot paths: signalling and waiting (the worker loop and the message-queue
// wait are built on them), the tick count, a debug line (with the least any shared log line
// can cost beside it: one append) and a formatted line.
#include "platform/base/DeviceFolder.h"
#include "platform/base/SharedLogFile.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/WideFormat.h"

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

void BM_SetThenWaitSameThread(benchmark::State& state) {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    for (auto _ : state) {
        SetEvent(event);
        benchmark::DoNotOptimize(WaitForSingleObject(event, INFINITE));
    }
    CloseHandle(event);
}
BENCHMARK(BM_SetThenWaitSameThread);

// A named event that only this program holds: its state lives in the shared file.
void BM_SetThenWaitNamedSameThread(benchmark::State& state) {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, L"BenchNamedEvent");
    for (auto _ : state) {
        SetEvent(event);
        benchmark::DoNotOptimize(WaitForSingleObject(event, INFINITE));
    }
    CloseHandle(event);
}
BENCHMARK(BM_SetThenWaitNamedSameThread);

void BM_PollEightEventsNoneSet(benchmark::State& state) {
    std::array<HANDLE, 8> events{};
    for (auto& e : events) e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    for (auto _ : state) benchmark::DoNotOptimize(WaitForMultipleObjects(8, events.data(), FALSE, 0));
    for (auto e : events) CloseHandle(e);
}
BENCHMARK(BM_PollEightEventsNoneSet);

// One round trip: this thread wakes a blocked worker, which wakes this thread back.
struct PingPong {
    HANDLE ping = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE pong = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::atomic<bool> stop{false};
    static DWORD worker(LPVOID p) {
        auto* self = static_cast<PingPong*>(p);
        for (;;) {
            WaitForSingleObject(self->ping, INFINITE);
            if (self->stop) return 0;
            SetEvent(self->pong);
        }
    }
};

void BM_CrossThreadRoundTrip(benchmark::State& state) {
    PingPong pp;
    HANDLE thread = CreateThread(nullptr, 0, PingPong::worker, &pp, 0, nullptr);
    for (auto _ : state) {
        SetEvent(pp.ping);
        WaitForSingleObject(pp.pong, INFINITE);
    }
    pp.stop = true;
    SetEvent(pp.ping);
    WaitForSingleObject(thread, INFINITE);
    for (HANDLE h : {thread, pp.ping, pp.pong}) CloseHandle(h);
}
BENCHMARK(BM_CrossThreadRoundTrip)->UseRealTime();

// The floor of that round trip on this machine: two threads handing a turn back and forth
// through one futex word each, with nothing else on the way (no lock, no table, no list).
struct FutexPingPong {
    std::atomic<std::uint32_t> ping{0};
    std::atomic<std::uint32_t> pong{0};
    std::atomic<bool> stop{false};

    static void post(std::atomic<std::uint32_t>& word) {
        word.store(1, std::memory_order_release);
        ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
    }
    static void take(std::atomic<std::uint32_t>& word) {
        while (word.exchange(0, std::memory_order_acquire) == 0)
            ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, 0, nullptr, nullptr, 0);
    }
};

void BM_CrossThreadRoundTripFutexFloor(benchmark::State& state) {
    FutexPingPong pp;
    std::thread worker([&pp] {
        for (;;) {
            FutexPingPong::take(pp.ping);
            if (pp.stop.load()) return;
            FutexPingPong::post(pp.pong);
        }
    });
    for (auto _ : state) {
        FutexPingPong::post(pp.ping);
        FutexPingPong::take(pp.pong);
    }
    pp.stop = true;
    FutexPingPong::post(pp.ping);
    worker.join();
}
BENCHMARK(BM_CrossThreadRoundTripFutexFloor)->UseRealTime();

// How close a timed wait on the steady clock ends to its deadline (timer accuracy).
void BM_TimedWaitOneMs(benchmark::State& state) {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    for (auto _ : state) benchmark::DoNotOptimize(WaitForSingleObject(event, 1));
    CloseHandle(event);
}
BENCHMARK(BM_TimedWaitOneMs)->UseRealTime();

void BM_GetTickCount(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(GetTickCount());
}
BENCHMARK(BM_GetTickCount);

void BM_DebugLine(benchmark::State& state) {
    for (auto _ : state)
        OutputDebugStringW(L"[TESSARO APP] RadioInerfaceThread() g_TessaroInterface.AutoSeekUp() = 9830\r\n");
}
BENCHMARK(BM_DebugLine);

// A line that comes alone (the last one was long enough ago that it is no burst) goes out
// in one write at once; timed by hand, with the pause outside the timing.
void BM_DebugLineAlone(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto until = Clock::now() + std::chrono::microseconds(100);
        while (Clock::now() < until) {
        }
        const auto t0 = Clock::now();
        OutputDebugStringW(L"[TESSARO APP] RadioInerfaceThread() g_TessaroInterface.AutoSeekUp() = 9830\r\n");
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
}
BENCHMARK(BM_DebugLineAlone)->UseManualTime()->Iterations(20000);

// The floor of a line of a log shared by programs: one O_APPEND write of the line in UTF-8
// (what keeps it whole), beside the debug log. The size that keeps the log to its limit
// is a count in shared memory and asks the kernel for nothing, so the floor has no size
// call. The file is emptied at the limit, outside the timing.
void BM_DebugLineFloor(benchmark::State& state) {
    const char* line = "[TESSARO APP] RadioInerfaceThread() g_TessaroInterface.AutoSeekUp() = 9830\r\n";
    const std::size_t size = std::strlen(line);
    const std::filesystem::path path = tessaro::device::folder() / "bench-floor.log";
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        state.SkipWithError("cannot open the floor file");
        return;
    }
    const std::uint64_t limit = tessaro::base::sharedLogLimit();
    std::uint64_t written = 0;
    for (auto _ : state) {
        if (written >= limit) {
            state.PauseTiming();
            (void)::ftruncate(fd, 0);
            written = 0;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(::write(fd, line, size));
        written += size;
    }
    ::close(fd);
    std::filesystem::remove(path);
}
BENCHMARK(BM_DebugLineFloor);

void BM_FormatLine(benchmark::State& state) {
    wchar_t line[260];
    for (auto _ : state) {
        wnsprintfW(line, 260, L"[TESSARO APP] CTessaroSettings::SetRegion() RegistrySetDWORD() FAILED hr = 0x%lx %s %02d %.2f",
                   E_FAIL, L"Europe", 7, 87.5);
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_FormatLine);

}  // namespace

BENCHMARK_MAIN();
