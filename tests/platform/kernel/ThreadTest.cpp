// Threads: waitable handles, exit codes, suspended start, per-thread last error and COM.
#include "platform/kernel/Com.h"
#include "platform/kernel/Kernel.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Tests thread handles, exit codes, suspended starts and state kept per thread. The gate is a
// manual-reset event that holds a thread at a known point, so a test can look at it while it
// surely runs and then let it finish. The started threads get a pointer to locals of the test, so
// each test waits for a signal from its thread before those locals go away.
struct Gate {
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<DWORD> threadId{0};
    ~Gate() { CloseHandle(release); }
};

// Stores its id before blocking, so the id can be read once the thread has ended. The 7 differs
// from STILL_ACTIVE, which tells a finished thread from a running one.
DWORD waitForGate(LPVOID param) {
    auto* gate = static_cast<Gate*>(param);
    gate->threadId = GetCurrentThreadId();
    WaitForSingleObject(gate->release, INFINITE);
    return 7;
}

TEST(Thread, HandleIsSignalledWithTheExitCodeWhenTheFunctionReturns) {
    Gate gate;
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, waitForGate, &gate, 0, &id);
    ASSERT_NE(thread, nullptr);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);

    SetEvent(gate.release);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0) << "stays signalled";
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(gate.threadId.load(), id);
    EXPECT_NE(id, GetCurrentThreadId());
    EXPECT_TRUE(CloseHandle(thread));
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_FAILED);
}

TEST(Thread, ClosingTheHandleLeavesTheThreadRunning) {
    Gate gate;
    HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    struct Both {
        Gate* gate;
        HANDLE done;
    } both{&gate, done};
    // With the thread handle closed there is nothing left to join on, so the thread reports
    // through the second event instead.
    auto run = [](LPVOID p) -> DWORD {
        auto* b = static_cast<Both*>(p);
        WaitForSingleObject(b->gate->release, INFINITE);
        SetEvent(b->done);
        return 0;
    };
    HANDLE thread = CreateThread(nullptr, 0, run, &both, 0, nullptr);
    CloseHandle(thread);
    SetEvent(gate.release);
    EXPECT_EQ(WaitForSingleObject(done, INFINITE), WAIT_OBJECT_0);
    CloseHandle(done);
}

TEST(Thread, SuspendedThreadStartsOnResume) {
    std::atomic<int> runs{0};
    auto run = [](LPVOID p) -> DWORD {
        ++*static_cast<std::atomic<int>*>(p);
        return 3;
    };
    HANDLE thread = CreateThread(nullptr, 0, run, &runs, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(thread, nullptr);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(runs.load(), 0);
    // ResumeThread returns the suspend count from before the call: 1 for the thread created
    // suspended, 0 once it has run, and -1 for a closed handle.
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(ResumeThread(thread), 0u);
    CloseHandle(thread);
    EXPECT_EQ(ResumeThread(thread), static_cast<DWORD>(-1));
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(Thread, LastErrorAndComStateBelongToEachThread) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
    // The refused call adds no initialisation, while the S_FALSE one does. That makes two to undo,
    // hence the two CoUninitialize calls below.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), RPC_E_CHANGED_MODE);

    // Returns 1 only if the new thread started with ERROR_SUCCESS and could pick the apartment
    // model that was refused to its creator. The error it sets must not show up in the creator's
    // GetLastError afterwards.
    auto other = [](LPVOID) -> DWORD {
        const DWORD inherited = GetLastError();
        SetLastError(ERROR_ACCESS_DENIED);
        const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        CoUninitialize();
        return inherited == ERROR_SUCCESS && hr == S_OK ? 1 : 0;
    };
    HANDLE thread = CreateThread(nullptr, 0, other, nullptr, 0, nullptr);
    WaitForSingleObject(thread, INFINITE);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, 1u);
    CloseHandle(thread);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    CoUninitialize();
    CoUninitialize();
    // S_OK for the other model proves the count reached zero; one initialisation left over would
    // give RPC_E_CHANGED_MODE.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK) << "fully uninitialised again";
    CoUninitialize();
}

}  // namespace
