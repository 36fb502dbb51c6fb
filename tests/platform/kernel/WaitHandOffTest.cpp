// Hand-offs between threads: a waiter spins for a short while after short waits and
// sleeps after that; a set must reach it in either state, be taken once, and a timed
// wait that spun must still end at its time.
#include "platform/kernel/Clock.h"
#include "platform/kernel/Kernel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <vector>

namespace {

using steady = std::chrono::steady_clock;

void busyFor(std::chrono::microseconds d) {
    const auto end = steady::now() + d;
    while (steady::now() < end) {
    }
}

// A worker that answers each ping with a pong, as the radio thread answers a scan step.
struct Responder {
    HANDLE ping = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE pong = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE stop = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::atomic<int> served{0};
    HANDLE thread = CreateThread(nullptr, 0, run, this, 0, nullptr);

    static DWORD run(LPVOID p) {
        auto* self = static_cast<Responder*>(p);
        HANDLE waits[2] = {self->ping, self->stop};
        while (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0) {
            ++self->served;
            SetEvent(self->pong);
        }
        return 0;
    }
    // A few quick round trips: both threads now spin before they sleep.
    void warm() {
        for (int i = 0; i < 20; ++i) {
            SetEvent(ping);
            ASSERT_EQ(WaitForSingleObject(pong, 10000), WAIT_OBJECT_0);
        }
    }
    ~Responder() {
        SetEvent(stop);
        WaitForSingleObject(thread, 10000);
        for (HANDLE h : {thread, ping, pong, stop}) CloseHandle(h);
    }
};

TEST(WaitHandOff, ASetReachesTheWaiterWhileItSpinsAsItGoesToSleepAndAsleep) {
    Responder r;
    r.warm();
    int sets = r.served;
    // The worker is spinning (no delay), about to give up spinning, or asleep when the
    // ping comes; every ping is answered exactly once.
    for (int delayUs : {0, 5, 30, 45, 60, 200, 3000}) {
        for (int round = 0; round < 20; ++round) {
            busyFor(std::chrono::microseconds(delayUs));
            SetEvent(r.ping);
            ++sets;
            ASSERT_EQ(WaitForSingleObject(r.pong, 10000), WAIT_OBJECT_0) << delayUs << " us, round " << round;
        }
    }
    EXPECT_EQ(r.served, sets);
    EXPECT_EQ(WaitForSingleObject(r.ping, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(r.pong, 0), WAIT_TIMEOUT);
}

TEST(WaitHandOff, TimedWaitAfterShortWaitsEndsAtItsTimeOrAtTheSet) {
    Responder r;
    r.warm();
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // This thread spins first: nothing comes, and the wait still ends at its timeout.
    const auto t0 = steady::now();
    EXPECT_EQ(WaitForSingleObject(event, 5), WAIT_TIMEOUT);
    EXPECT_GE(steady::now() - t0, std::chrono::milliseconds(4));
    // The timed-out wait took nothing: a set after it is there for the next wait.
    SetEvent(event);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    // A set from another thread while a timed wait spins ends it with the object.
    r.warm();
    SetEvent(r.ping);
    EXPECT_EQ(WaitForSingleObject(r.pong, 5000), WAIT_OBJECT_0);
    CloseHandle(event);
}

TEST(WaitHandOff, OneManualSetWakesEverySleeper) {
    // More sleepers than a set keeps to wake after it lets go of the kernel lock.
    constexpr int kThreads = 24;
    HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::vector<HANDLE> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.push_back(CreateThread(
            nullptr, 0, [](LPVOID g) -> DWORD { return WaitForSingleObject(static_cast<HANDLE>(g), 20000); }, gate, 0,
            nullptr));
    // Each is a new thread, so none spins: once registered, they go to sleep.
    ASSERT_TRUE(tessaro::kernel::waitForTimedWaiters(kThreads, 10000));
    SetEvent(gate);
    for (HANDLE t : threads) {
        ASSERT_EQ(WaitForSingleObject(t, 15000), WAIT_OBJECT_0);
        DWORD code = 99;
        GetExitCodeThread(t, &code);
        EXPECT_EQ(code, WAIT_OBJECT_0);
        CloseHandle(t);
    }
    CloseHandle(gate);
}

}  // namespace
