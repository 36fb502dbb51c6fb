// Mutexes: ownership and recursion, threads taking turns, and a named mutex shared with
// another program, which gives it up by ending.
#include "platform/base/DeviceFolder.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Checks who may take and release a mutex, first across threads of one process and then across two
// processes. In the threaded tests a local variable or atomic carries what the second thread saw
// back to the main thread, which reads it after the join. The process test forks a child and uses
// two pipes to order the steps: the child reports that it has the mutex, the parent sees its own
// wait time out, and a byte back lets the child exit.
TEST(Mutex, OwnerTakesItAgainAndMustReleaseAsOften) {
    HANDLE h = CreateMutexW(nullptr, FALSE, nullptr);
    ASSERT_TRUE(h);
    EXPECT_FALSE(ReleaseMutex(h));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
    BOOL otherReleased = TRUE;
    DWORD otherWait = 0;
    // Both calls run on a thread that does not own the mutex. The join comes before the results
    // are read, so plain locals are enough.
    std::thread([&] {
        otherReleased = ReleaseMutex(h);
        otherWait = WaitForSingleObject(h, 0);
    }).join();
    EXPECT_FALSE(otherReleased);
    EXPECT_EQ(otherWait, WAIT_TIMEOUT);
    // Two waits succeeded above, so two releases succeed and the third finds no ownership left.
    // The refused release from the other thread did not use one up.
    EXPECT_TRUE(ReleaseMutex(h));
    EXPECT_TRUE(ReleaseMutex(h));
    EXPECT_FALSE(ReleaseMutex(h));
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_FALSE(ReleaseMutex(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Mutex, ThreadsOfOneProgramTakeTurnsOnANamedMutex) {
    HANDLE a = CreateMutexW(nullptr, FALSE, L"MutexTest turns");
    HANDLE b = CreateMutexW(nullptr, FALSE, L"MutexTest turns");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    ASSERT_EQ(WaitForSingleObject(a, INFINITE), WAIT_OBJECT_0);
    std::atomic<bool> released{false}, sawRelease{false};
    std::thread other([&] {
        // A bounded wait, so a mutex that is never handed over fails the test instead of blocking
        // the join.
        EXPECT_EQ(WaitForSingleObject(b, 5000), WAIT_OBJECT_0);
        sawRelease = released.load();
        ReleaseMutex(b);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // Set before the release: if the other thread got in while this one still held the mutex, it
    // would read false.
    released = true;
    ReleaseMutex(a);
    other.join();
    EXPECT_TRUE(sawRelease);
    CloseHandle(a);
    CloseHandle(b);
    // Every name up to the longest the kernel takes makes a mutex.
    HANDLE longest = CreateMutexW(nullptr, FALSE, std::wstring(MAX_PATH, L'\u00e9').c_str());
    EXPECT_TRUE(longest);
    CloseHandle(longest);
}

TEST(Mutex, NamedMutexIsSharedWithAnotherProgramUntilItEnds) {
    const char* base = std::getenv("TESSARO_DEVICE");
    const auto folder = std::filesystem::path(base ? base : "/tmp/tessaro-mutex-test") / "shared";
    std::filesystem::remove_all(folder);
    // Set before the fork, so parent and child start with the same folder.
    tessaro::device::setFolder(folder);
    int toParent[2], toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The other program takes the mutex and ends without releasing it.
        HANDLE h = CreateMutexW(nullptr, FALSE, L"MutexTest shared");
        const bool got = h && WaitForSingleObject(h, 5000) == WAIT_OBJECT_0;
        char c = got ? 'A' : 'F';
        (void)!::write(toParent[1], &c, 1);
        (void)!::read(toChild[0], &c, 1);
        ::_exit(got ? 0 : 1);
    }
    HANDLE h = CreateMutexW(nullptr, FALSE, L"MutexTest shared");
    ASSERT_TRUE(h);
    char c = 0;
    ASSERT_EQ(::read(toParent[0], &c, 1), 1);
    ASSERT_EQ(c, 'A');
    // The child is still blocked reading its pipe here, so it holds the mutex and this wait must
    // run out.
    EXPECT_EQ(WaitForSingleObject(h, 50), WAIT_TIMEOUT);
    (void)!::write(toChild[1], &c, 1);
    // The child's exit frees the mutex, and the wait is expected to report plain WAIT_OBJECT_0.
    EXPECT_EQ(WaitForSingleObject(h, 5000), WAIT_OBJECT_0);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(ReleaseMutex(h));
    CloseHandle(h);
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) ::close(fd);
    tessaro::device::setFolder({});
}

}  // namespace
