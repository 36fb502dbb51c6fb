// The one clock: timed waits and sleeps on virtual time wake exactly when their deadline
// passes; the tick count wraps at 32 bits.
#include "platform/kernel/Clock.h"
#include "platform/kernel/DeadlineWait.h"
#include "platform/kernel/Kernel.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace tessaro::kernel;

// Puts threads into timed waits and sleeps, moves a virtual clock by hand and checks which of them
// have ended. Each such test first calls waitForTimedWaiters, so that the thread is blocked before
// time moves. Then a zero timeout polls a thread that must still be blocked, and an INFINITE wait
// joins one that must have ended. The last test runs on the steady clock instead.
struct TimedWait {
    HANDLE event;
    DWORD timeoutMs;
};

DWORD waitOnEvent(LPVOID p) {
    auto* w = static_cast<TimedWait*>(p);
    return WaitForSingleObject(w->event, w->timeoutMs);
}

DWORD sleepFor(LPVOID p) {
    // The milliseconds travel in the pointer value itself, so there is no argument object to keep
    // alive.
    Sleep(static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(p)));
    return 0;
}

DWORD exitCode(HANDLE thread) {
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    return code;
}

TEST(Clock, AdvancingWakesExactlyTheWaitsWhoseDeadlinePassed) {
    // Starting at 1000, the three deadlines are 1010, 1020 and 1030.
    ScopedVirtualClock clock(1000);
    HANDLE never = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    TimedWait w30{never, 30};
    std::vector<HANDLE> threads = {
        CreateThread(nullptr, 0, sleepFor, reinterpret_cast<LPVOID>(std::uintptr_t{10}), 0, nullptr),
        CreateThread(nullptr, 0, sleepFor, reinterpret_cast<LPVOID>(std::uintptr_t{20}), 0, nullptr),
        CreateThread(nullptr, 0, waitOnEvent, &w30, 0, nullptr),
    };
    // All three must be blocked before the first step; a thread that began its wait later would
    // count from a later reading and miss its row in the table.
    ASSERT_TRUE(waitForTimedWaiters(3));

    // Table: after advancing by `step`, the first `done` threads have finished.
    const struct {
        // The clock reads 1009, 1010, 1019, 1020, 1029 and 1030 after the steps, so each deadline
        // is tested one millisecond before and exactly on it.
        std::uint64_t step;
        std::size_t done;
    } steps[] = {{9, 0}, {1, 1}, {9, 1}, {1, 2}, {9, 2}, {1, 3}};
    std::size_t finished = 0;
    for (const auto& s : steps) {
        advanceVirtualClock(s.step);
        // finished carries over between steps, so each thread is joined once, in order of its
        // deadline.
        for (; finished < s.done; ++finished)
            ASSERT_EQ(WaitForSingleObject(threads[finished], INFINITE), WAIT_OBJECT_0) << nowMs();
        // Those still due stay blocked: the kernel still counts them as timed waiters.
        EXPECT_TRUE(waitForTimedWaiters(threads.size() - finished));
        std::uint64_t stillWaiting = timedWaiterCount();
        EXPECT_EQ(stillWaiting, threads.size() - finished) << "at " << nowMs();
        for (std::size_t i = finished; i < threads.size(); ++i) EXPECT_EQ(WaitForSingleObject(threads[i], 0), WAIT_TIMEOUT);
    }
    // The thread returns its wait's result, which shows that the wait ended by time and not by the
    // event.
    EXPECT_EQ(exitCode(threads[2]), WAIT_TIMEOUT);
    EXPECT_EQ(nowMs(), 1030u);
    for (HANDLE t : threads) CloseHandle(t);
    CloseHandle(never);
}

TEST(Clock, TimedWaitEndsEarlyWhenSignalledAndZeroTimeoutNeverBlocks) {
    ScopedVirtualClock clock;
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    TimedWait w{event, 3000};  // the scan dialog's wait for "ScanDoneEvent"
    HANDLE thread = CreateThread(nullptr, 0, waitOnEvent, &w, 0, nullptr);
    ASSERT_TRUE(waitForTimedWaiters(1));
    // One millisecond short of the timeout, so only the SetEvent below can end the wait.
    advanceVirtualClock(2999);
    SetEvent(event);
    ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(exitCode(thread), WAIT_OBJECT_0);
    // The thread's wait consumed the auto-reset signal, so a poll finds nothing.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    Sleep(0);
    EXPECT_EQ(nowMs(), 2999u);
    CloseHandle(thread);
    CloseHandle(event);
}

TEST(Clock, TickCountWrapsAndWaitsAcrossTheWrapKeepTheirLength) {
    // Six milliseconds before the 32-bit wrap: 0xFFFFFFFA plus 9 gives a tick count of 3, and one
    // more gives 4. The sleep of 10 ends there, since 4 - 0xFFFFFFFA is 10 in unsigned 32-bit
    // arithmetic.
    ScopedVirtualClock clock(0xFFFFFFFFull - 5);
    EXPECT_EQ(GetTickCount(), 0xFFFFFFFAu);
    HANDLE thread = CreateThread(nullptr, 0, sleepFor, reinterpret_cast<LPVOID>(std::uintptr_t{10}), 0, nullptr);
    ASSERT_TRUE(waitForTimedWaiters(1));
    const DWORD start = GetTickCount();
    advanceVirtualClock(9);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    EXPECT_EQ(GetTickCount(), 3u);
    advanceVirtualClock(1);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(static_cast<DWORD>(GetTickCount() - start), 10u) << "unsigned difference survives the wrap";
    CloseHandle(thread);
}

TEST(Clock, InstallingTheVirtualClockKeepsTheTimeLeftOfWaitsInProgress) {
    ScopedVirtualClock clock(500);
    HANDLE thread = CreateThread(nullptr, 0, sleepFor, reinterpret_cast<LPVOID>(std::uintptr_t{100}), 0, nullptr);
    ASSERT_TRUE(waitForTimedWaiters(1));
    // The clock now reads 540 and the sleep was due at 600. After the reinstall at 0 it must be
    // due at 60, so 59 leaves it blocked and one more wakes it.
    advanceVirtualClock(40);
    installVirtualClock(0);  // the clock jumps back; 60 ms remain
    advanceVirtualClock(59);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    advanceVirtualClock(1);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    CloseHandle(thread);
}

struct DeadlineWait {
    HANDLE event;
    // An absolute clock reading, not a length of time.
    std::uint64_t deadline;
};

DWORD waitUntilDeadline(LPVOID p) {
    auto* w = static_cast<DeadlineWait*>(p);
    return waitForMultipleUntil(1, &w->event, FALSE, w->deadline);
}

TEST(Clock, DeadlineWaitEndsAtItsClockReadingWhateverHappenedBefore) {
    ScopedVirtualClock clock(100);
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // A timer loop computed its deadline, then time moved on before it began to wait.
    DeadlineWait w{event, nowMs() + 50};
    // The deadline is 150 and the wait begins at 130. It must end after 20 more milliseconds; a
    // wait of 50 counted from its start would last until 180.
    advanceVirtualClock(30);
    HANDLE thread = CreateThread(nullptr, 0, waitUntilDeadline, &w, 0, nullptr);
    ASSERT_TRUE(waitForTimedWaiters(1));
    advanceVirtualClock(19);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    advanceVirtualClock(1);
    ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(exitCode(thread), WAIT_TIMEOUT);
    CloseHandle(thread);

    // A deadline already past still serves what is signalled, and never blocks.
    EXPECT_EQ(waitForMultipleUntil(1, &event, FALSE, nowMs() - 1), WAIT_TIMEOUT);
    SetEvent(event);
    // The signal wins over the expired deadline and is consumed, so the event has to be set again
    // for the next call.
    EXPECT_EQ(waitForMultipleUntil(1, &event, FALSE, 0), WAIT_OBJECT_0);
    SetEvent(event);
    // No deadline means a wait without limit; it returns here because the event is already set.
    EXPECT_EQ(waitForMultipleUntil(1, &event, FALSE, std::nullopt), WAIT_OBJECT_0);
    EXPECT_EQ(waitForMultipleUntil(0, &event, FALSE, std::nullopt), WAIT_FAILED);
    CloseHandle(event);
}

TEST(Clock, SteadyClockTimedWaitTimesOutAfterItsTime) {
    // A virtual clock left installed by an earlier test would hang the wait below, since nothing
    // here advances it.
    ASSERT_FALSE(virtualClockInstalled());
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    const DWORD start = GetTickCount();
    EXPECT_EQ(WaitForSingleObject(event, 3), WAIT_TIMEOUT);
    // Only the lower bound is checked, because a busy machine may wake the thread later.
    EXPECT_GE(GetTickCount() - start, 3u);
    CloseHandle(event);
}

}  // namespace
