// The listings of programs that were killed: never believed, whoever else is clearing
// them away at the same moment, and not taken for those of a program that got the pid.
#include "WindowTestSupport.h"

#include "platform/window/PeerChannel.h"
#include "platform/window/ProgramLife.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace wtest;
using namespace tessaro::window;

namespace {

namespace fs = std::filesystem;

fs::path fileOf(DWORD pid, const char* ext) { return runFolder() / (std::to_string(pid) + ext); }

// A top-level window "FM Radio" as a killed program `pid` left it listed, with its socket
// and its (no longer locked) life lock file.
void leaveListingOfKilledProgram(DWORD pid) {
    const std::uint64_t handle = (std::uint64_t{pid} << 24) | 0x10;
    std::ofstream(fileOf(pid, ".windows")) << std::hex << handle << "\tFM Radio\tFM Radio\n";
    std::ofstream(fileOf(pid, ".sock")) << "";
    std::ofstream(fileOf(pid, ".alive")) << "";
}

// Another program of the phone that is in the middle of removing the files of `pid`: it
// holds the lock on its life lock file until killed.
pid_t cleanerHoldingTheLockOf(DWORD pid) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const std::string path = fileOf(pid, ".alive").string();
    const pid_t child = ::fork();
    if (child == 0) {
        int fd = ::open(path.c_str(), O_RDWR);
        struct flock l {};
        l.l_type = F_WRLCK;
        l.l_whence = SEEK_SET;
        char ok = fd >= 0 && ::fcntl(fd, F_SETLK, &l) == 0 ? 'y' : 'n';
        (void)!::write(ready[1], &ok, 1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char ok = 'n';
    if (child < 0 || ::read(ready[0], &ok, 1) != 1 || ok != 'y') {
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        ::close(ready[0]);
        return -1;
    }
    ::close(ready[0]);
    return child;
}

}  // namespace

TEST(WindowDirectory, AKilledProgramsListingIsNotBelievedWhileAnotherProgramRemovesIt) {
    Fixture f;
    f.window(L"own");  // this program is listed and holds its own lock
    const DWORD killed = 3999981;
    leaveListingOfKilledProgram(killed);
    const pid_t cleaner = cleanerHoldingTheLockOf(killed);
    ASSERT_GT(cleaner, 0);

    EXPECT_EQ(FindWindowW(L"FM Radio", L"FM Radio"), nullptr);
    for (DWORD pid : runningPrograms()) EXPECT_NE(pid, killed);
    // The files are the cleaner's to remove: they are still there.
    EXPECT_TRUE(fs::exists(fileOf(killed, ".windows")));

    ::kill(cleaner, SIGKILL);
    ::waitpid(cleaner, nullptr, 0);
    // With nobody holding the lock, the next search removes them.
    EXPECT_EQ(FindWindowW(L"FM Radio", nullptr), nullptr);
    EXPECT_FALSE(fs::exists(fileOf(killed, ".windows")));
    EXPECT_FALSE(fs::exists(fileOf(killed, ".sock")));
    EXPECT_FALSE(fs::exists(fileOf(killed, ".alive")));
}

// Run in a program of its own (a fresh process, which has not taken its lock yet): the
// files a killed program with the same pid left are gone once the lock is taken, before
// the program lists anything of its own.
TEST(WindowDirectory, AProgramThatGetsAKilledProgramsPidRemovesWhatThatOneLeft) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const DWORD self = static_cast<DWORD>(::getpid());
            fs::create_directories(runFolder());
            leaveListingOfKilledProgram(self);
            const bool held = holdLifeLock();
            const bool left = fs::exists(fileOf(self, ".windows")) || fs::exists(fileOf(self, ".sock"));
            std::_Exit(held && !left ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
