// Events and waits: the order in which a worker serves its events, coalescing, manual
// reset, named events, wait-all, and objects of other services in the handle table.
#include "platform/kernel/Kernel.h"
#include "platform/kernel/KernelObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <vector>

namespace {

using tessaro::kernel::KernelObject;

// Checks what waits return and what they consume, first on groups of auto-reset events, then on a
// worker thread, wait-all, named events, and objects registered through the handle table. Most
// checks poll with a zero timeout, which reads the state without blocking but also consumes an
// auto-reset signal, so the order of the polls matters. Where a thread takes part, it is joined
// before its handles are closed or its results read.
struct Events {
    std::array<HANDLE, 8> handles{};
    // One mode applies to all eight; the default is auto reset, where a successful wait clears the
    // event it reports.
    explicit Events(BOOL manual = FALSE) {
        for (auto& h : handles) h = CreateEventW(nullptr, manual, FALSE, nullptr);
    }
    ~Events() {
        for (auto h : handles) CloseHandle(h);
    }
};

TEST(EventWait, EightEventsSignalledTogetherAreServedLowestIndexFirstAndOnce) {
    Events e;
    // Set from the highest index down, so that serving in order of signalling would give the
    // reverse of what is expected.
    for (int i = 7; i >= 0; --i) ASSERT_TRUE(SetEvent(e.handles[i]));
    ASSERT_TRUE(SetEvent(e.handles[3]));  // a second set before the wait counts once
    // Each wait clears only the event it returns, so the next call finds the next higher index.
    for (DWORD i = 0; i < 8; ++i) EXPECT_EQ(WaitForMultipleObjects(8, e.handles.data(), FALSE, 0), WAIT_OBJECT_0 + i);
    EXPECT_EQ(WaitForMultipleObjects(8, e.handles.data(), FALSE, 0), WAIT_TIMEOUT);
}

// The worker pattern: while the worker is busy, the UI side sets exit and then power-off;
// the worker must still perform power-off (index 0) before it sees exit (index 7).
struct Worker {
    Events events;
    HANDLE busyGate = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE busyStarted = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::vector<DWORD> served;  // written by the worker only, read after it ended

    static DWORD run(LPVOID param) {
        auto* self = static_cast<Worker*>(param);
        for (;;) {
            const DWORD r = WaitForMultipleObjects(8, self->events.handles.data(), FALSE, INFINITE);
            // Covers WAIT_FAILED as well, so a broken wait ends the thread with code 2 instead of
            // looping for ever.
            if (r >= 8) return 2;
            self->served.push_back(r);
            // The worker stays away from its events until the gate opens, so the requests set
            // meanwhile are all pending at its next wait.
            if (r == 5) {  // a long command, during which requests pile up
                SetEvent(self->busyStarted);
                WaitForSingleObject(self->busyGate, INFINITE);
            }
            if (r == 7) return 1;
        }
    }
    // The thread must have ended by now, since it uses these handles and the events, which are
    // closed after this body.
    ~Worker() {
        CloseHandle(busyGate);
        CloseHandle(busyStarted);
    }
};

TEST(EventWait, BlockedWorkerServesPiledUpRequestsInIndexOrder) {
    Worker w;
    HANDLE thread = CreateThread(nullptr, 0, Worker::run, &w, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    SetEvent(w.events.handles[5]);
    // Without this the worker might first look after all the events are set, and would then serve
    // 0 before 5.
    ASSERT_EQ(WaitForSingleObject(w.busyStarted, INFINITE), WAIT_OBJECT_0);
    // Index 2 is set twice but served once. After 5 the worker takes 0, 2, 4 and then 7, whatever
    // the order here.
    for (int i : {7, 2, 2, 0, 4}) SetEvent(w.events.handles[i]);
    SetEvent(w.busyGate);
    ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    // Code 1 means the loop ended through index 7.
    EXPECT_EQ(code, 1u);
    EXPECT_EQ(w.served, (std::vector<DWORD>{5, 0, 2, 4, 7}));
    CloseHandle(thread);
}

TEST(EventWait, AutoResetReleasesOneWaiterPerSet) {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // The wait's result becomes the exit code, which is checked at the end for both threads.
    auto waitOnce = [](LPVOID e) -> DWORD { return WaitForSingleObject(static_cast<HANDLE>(e), INFINITE); };
    HANDLE threads[2] = {CreateThread(nullptr, 0, waitOnce, event, 0, nullptr),
                         CreateThread(nullptr, 0, waitOnce, event, 0, nullptr)};
    // It does not matter whether a thread is waiting yet: the event stays set until one wait takes
    // it.
    SetEvent(event);
    // Waits on the threads themselves; the result is the index of the one that ended, so 1 - first
    // is the other.
    const DWORD first = WaitForMultipleObjects(2, threads, FALSE, INFINITE);
    ASSERT_LT(first, 2u);
    // The one set was consumed by the first waiter; the other keeps waiting.
    EXPECT_EQ(WaitForSingleObject(threads[1 - first], 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    SetEvent(event);
    EXPECT_EQ(WaitForSingleObject(threads[1 - first], INFINITE), WAIT_OBJECT_0);
    for (HANDLE t : threads) {
        // WAIT_OBJECT_0 is 0, so a start value of 0 would hide a failed query.
        DWORD code = 99;
        GetExitCodeThread(t, &code);
        EXPECT_EQ(code, WAIT_OBJECT_0);
        CloseHandle(t);
    }
    CloseHandle(event);
}

TEST(EventWait, ManualResetStaysSignalledUntilReset) {
    HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    // Three waits in a row succeed because a manual-reset event is not cleared by a wait.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    ASSERT_TRUE(ResetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    HANDLE initiallySet = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(initiallySet, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(initiallySet, 0), WAIT_TIMEOUT);
    // ResetEvent clears a pending auto-reset request (a seek request reset before it ran).
    SetEvent(initiallySet);
    ResetEvent(initiallySet);
    EXPECT_EQ(WaitForSingleObject(initiallySet, 0), WAIT_TIMEOUT);
    CloseHandle(event);
    CloseHandle(initiallySet);
}

TEST(EventWait, WaitAllConsumesNothingUntilEveryObjectIsSignalled) {
    // The first is auto reset and the second manual, so that one wait-all shows the effect on both
    // kinds.
    HANDLE pair[2] = {CreateEventW(nullptr, FALSE, FALSE, nullptr), CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    SetEvent(pair[0]);
    // This failed attempt must leave the first event set; otherwise the wait-all after the next
    // SetEvent would time out too.
    EXPECT_EQ(WaitForMultipleObjects(2, pair, TRUE, 0), WAIT_TIMEOUT);
    SetEvent(pair[1]);
    EXPECT_EQ(WaitForMultipleObjects(2, pair, TRUE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(pair[0], 0), WAIT_TIMEOUT) << "the auto-reset event is consumed";
    EXPECT_EQ(WaitForSingleObject(pair[1], 0), WAIT_OBJECT_0) << "the manual one stays set";

    // A blocked wait-all completes when the last one arrives from another thread.
    auto setLater = [](LPVOID e) -> DWORD { return SetEvent(static_cast<HANDLE>(e)); };
    HANDLE setter = CreateThread(nullptr, 0, setLater, pair[0], 0, nullptr);
    // The manual event is still set, so only the auto-reset one is missing, and the setter
    // supplies it.
    EXPECT_EQ(WaitForMultipleObjects(2, pair, TRUE, INFINITE), WAIT_OBJECT_0);
    WaitForSingleObject(setter, INFINITE);
    for (HANDLE h : {pair[0], pair[1], setter}) CloseHandle(h);
}

TEST(EventWait, NamedEventsAreSharedByNameWhileAHandleIsOpen) {
    HANDLE worker = CreateEventW(nullptr, FALSE, FALSE, L"ExitThreadEvent");
    ASSERT_NE(worker, nullptr);
    // A create that makes a new event clears the last error, which is how a caller tells it from
    // one that opened an existing event.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    // A second create opens the same event and keeps its auto-reset mode.
    HANDLE shutdown = CreateEventW(nullptr, TRUE, FALSE, L"ExitThreadEvent");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_NE(shutdown, worker);
    HANDLE other = CreateEventW(nullptr, FALSE, FALSE, L"ScanDoneEvent");

    // Set through one handle and consumed through the other: both lead to one event, while the
    // differently named one is untouched.
    SetEvent(shutdown);
    EXPECT_EQ(WaitForSingleObject(other, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(worker, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(shutdown, 0), WAIT_TIMEOUT) << "auto reset, as first created";

    // Closing one handle keeps the event; closing the last one frees the name.
    SetEvent(worker);
    CloseHandle(worker);
    HANDLE again = CreateEventW(nullptr, FALSE, FALSE, L"ExitThreadEvent");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(WaitForSingleObject(again, 0), WAIT_OBJECT_0);
    CloseHandle(again);
    CloseHandle(shutdown);
    // The two handles closed just above were the last, so the name is free and the initial state
    // given here takes effect. Opening an existing event would have ignored it.
    HANDLE fresh = CreateEventW(nullptr, FALSE, TRUE, L"ExitThreadEvent");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(WaitForSingleObject(fresh, 0), WAIT_OBJECT_0) << "a new event with its own initial state";
    CloseHandle(fresh);
    CloseHandle(other);
}

// A waitable object of another service (a message queue, a notification) that signals
// through its own state and notifyWaiters.
class Flag final : public KernelObject {
public:
    bool isWaitable() const override { return true; }
    // A wait may call this more than once; the flag is atomic because another thread raises it.
    // Waiting does not clear it.
    bool isSignalled() const override { return raised.load(); }
    void onClose() override { ++closes; }
    std::atomic<bool> raised{false};
    std::atomic<int> closes{0};
};

// Overrides nothing, so it shows the default: an object that has a handle but cannot be waited on.
class Plain final : public KernelObject {};

TEST(EventWait, ObjectsOfOtherServicesWaitAndCloseLikeKernelObjects) {
    auto flag = std::make_shared<Flag>();
    HANDLE handle = tessaro::kernel::registerObject(flag);
    EXPECT_EQ(tessaro::kernel::lookup<Flag>(handle), flag);
    // A valid handle looked up as the wrong type gives null.
    EXPECT_EQ(tessaro::kernel::lookup<Plain>(handle), nullptr);

    auto raiseLater = [](LPVOID f) -> DWORD {
        // The state must change before the notification; a waiter woken first would find the flag
        // still down and block again.
        static_cast<Flag*>(f)->raised = true;
        tessaro::kernel::notifyWaiters();
        return 0;
    };
    // The thread gets a raw pointer; the test's own shared_ptr keeps the object alive until the
    // join.
    HANDLE raiser = CreateThread(nullptr, 0, raiseLater, flag.get(), 0, nullptr);
    EXPECT_EQ(WaitForSingleObject(handle, INFINITE), WAIT_OBJECT_0);
    WaitForSingleObject(raiser, INFINITE);
    CloseHandle(raiser);

    EXPECT_TRUE(CloseHandle(handle));
    EXPECT_EQ(flag->closes.load(), 1);
    // A second close fails and must not run onClose again, so the count stays at 1.
    EXPECT_FALSE(CloseHandle(handle));
    EXPECT_EQ(flag->closes.load(), 1);
    EXPECT_EQ(tessaro::kernel::lookupObject(handle), nullptr);

    HANDLE plain = tessaro::kernel::registerObject(std::make_shared<Plain>());
    SetLastError(0);
    EXPECT_EQ(WaitForSingleObject(plain, 0), WAIT_FAILED) << "not waitable";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(SetEvent(plain)) << "not an event";
    CloseHandle(plain);
}

TEST(EventWait, BadAndClosedHandlesFailCleanly) {
    HANDLE closed = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    HANDLE good = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    ASSERT_TRUE(CloseHandle(closed));
    auto neverIssued = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(0x7FFF0001));
    // Null, the invalid value, a handle already closed and one not handed out must all fail alike.
    for (HANDLE bad : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE, closed, neverIssued}) {
        SetLastError(0);
        EXPECT_EQ(WaitForSingleObject(bad, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        const HANDLE mixed[2] = {good, bad};
        // The good event is set and comes first, yet the call fails: all handles are checked
        // before any signal counts. The infinite timeout must not block either.
        EXPECT_EQ(WaitForMultipleObjects(2, mixed, FALSE, INFINITE), WAIT_FAILED) << "even with a signalled one";
        SetLastError(0);
        EXPECT_FALSE(SetEvent(bad));
        EXPECT_FALSE(ResetEvent(bad));
        EXPECT_FALSE(CloseHandle(bad));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        DWORD code = 0;
        EXPECT_FALSE(GetExitCodeThread(bad, &code));
    }
    // The same handle may be repeated here; the array is one longer than the limit of 64 objects
    // per wait.
    std::vector<HANDLE> many(65, good);
    for (DWORD count : {0u, 65u}) {
        SetLastError(0);
        EXPECT_EQ(WaitForMultipleObjects(count, many.data(), FALSE, 0), WAIT_FAILED) << count;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    EXPECT_EQ(WaitForMultipleObjects(64, many.data(), FALSE, 0), WAIT_OBJECT_0);
    // The count is valid, but there is no array to read.
    EXPECT_EQ(WaitForMultipleObjects(1, nullptr, FALSE, 0), WAIT_FAILED);
    CloseHandle(good);
}

TEST(EventWait, HandlesAreNeverReused) {
    std::vector<HANDLE> seen;
    for (int i = 0; i < 200; ++i) {
        HANDLE h = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        ASSERT_NE(h, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        seen.push_back(h);
        // Closed at once, so a table that recycled freed handles would soon repeat a value.
        CloseHandle(h);
    }
    // Sorting puts equal values side by side, which is what adjacent_find needs to see a repeat.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
}

}  // namespace
