// Kills a process in the middle of saving, many times: the list on disk is always the old
// one or the new one, whole.
#include "channels/ChannelListFile.h"
#include "platform/files/Files.h"
#include "tests/channels/ChannelCrashLists.h"
#include "tests/channels/ChannelTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr LPCWSTR kPath = L"\\Windows\\Tessaro_Europe1.xml";

TEST(ChannelSaveCrashTest, AKilledSaveLeavesTheOldOrTheNewListWhole) {
    const char* bin = std::getenv("TESSARO_BIN");
    ASSERT_NE(bin, nullptr);
    const std::string saver = std::string(bin) + "/channel_save_loop";
    // A folder holding nothing but what this test writes.
    const std::filesystem::path folder = *tessaro::files::toHostPath(L"\\Windows");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);

    CChannelListManager expected[2];
    channeltest::fillCrashList(expected[0], 0);
    channeltest::fillCrashList(expected[1], 1);
    const std::vector<channeltest::Entry> lists[2] = {channeltest::entriesOf(expected[0]),
                                                      channeltest::entriesOf(expected[1])};
    ASSERT_EQ(SaveChannelList(expected[0], kPath), 1);

    std::mt19937 rng(2024);
    CChannelListManager loaded;
    int nSeen[2] = {0, 0};
    int nInterrupted = 0;
    // Temporary files beside the list: saves that a kill hit between creating and renaming.
    auto temporaries = [&] {
        int n = 0;
        for (const auto& file : std::filesystem::directory_iterator(folder)) {
            if (file.path().filename() == "Tessaro_Europe1.xml") continue;
            EXPECT_NE(file.path().filename().string().find("Tessaro_Europe1.xml.tmp-"), std::string::npos);
            ++n;
        }
        return n;
    };
    for (int round = 0; round < 40; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        pid_t pid = 0;
        char* argv[] = {const_cast<char*>(saver.c_str()), nullptr};
        ASSERT_EQ(posix_spawn(&pid, saver.c_str(), &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);

        // Let it finish a few saves, then kill it somewhere inside a later one.
        const int nSaves = static_cast<int>(rng() % 4);
        char tick;
        for (int i = 0; i < nSaves; ++i) ASSERT_EQ(::read(fds[0], &tick, 1), 1);
        ::usleep(static_cast<useconds_t>(rng() % 3000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saver stopped by itself: " << status;

        nInterrupted += temporaries();
        ASSERT_EQ(LoadChannelList(loaded, kPath), 1) << "round " << round;
        EXPECT_EQ(temporaries(), 0) << "the load leaves what killed saves left behind";
        const std::vector<channeltest::Entry> onDisk = channeltest::entriesOf(loaded);
        const bool bOld = onDisk == lists[0];
        const bool bNew = onDisk == lists[1];
        ASSERT_TRUE(bOld || bNew) << "round " << round << ": " << onDisk.size() << " channels";
        ++nSeen[bNew ? 1 : 0];
    }
    // Kills landed both before and after renames (both lists seen), and inside saves.
    EXPECT_GT(nSeen[0], 0);
    EXPECT_GT(nSeen[1], 0);
    EXPECT_GT(nInterrupted, 0);
}

}  // namespace
