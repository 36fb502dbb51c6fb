// The tuner is one chip per device: what one process does, every other one sees.
#include "tests/drivers/fmr/TunerFixture.h"

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tessaro::fmr::testing {
namespace {

// Runs fmr_peer on the same device folder and reads its answers line by line.
class Peer {
public:
    Peer(const std::filesystem::path& device, const std::vector<std::string>& args) {
        const char* bin = std::getenv("TESSARO_BIN");
        const std::string program = std::string(bin ? bin : ".") + "/fmr_peer";
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "TESSARO_DEVICE=", 15) != 0) env.emplace_back(*e);
        env.push_back("TESSARO_DEVICE=" + device.string());
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out_ = fds[0];
    }
    ~Peer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
    }
    std::string line(int timeoutMs = 10000) {
        for (;;) {
            if (const auto end = pending_.find('\n'); end != std::string::npos) {
                std::string text = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                return text;
            }
            pollfd fd{out_, POLLIN, 0};
            if (out_ < 0 || ::poll(&fd, 1, timeoutMs) <= 0) return "<timeout>";
            char buffer[256];
            const ssize_t n = ::read(out_, buffer, sizeof buffer);
            if (n <= 0) return "<eof>";
            pending_.append(buffer, static_cast<size_t>(n));
        }
    }
    int wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string pending_;
};

using TunerProcesses = TunerTest;

TEST_F(TunerProcesses, StateChangedByOneProcessIsSeenByAnother) {
    openDevice();
    send(kPowerOn, 1);
    send(kTune, 9500);
    send(kSetVolume, 12);

    Peer peer(folder, {"GET_FREQUENCY", "0", "TUNE", "10070", "SET_STEREO", "0"});
    EXPECT_EQ(peer.line(), "ready");
    EXPECT_EQ(peer.line(), "GET_FREQUENCY 9500");
    EXPECT_EQ(peer.line(), "TUNE 1");
    EXPECT_EQ(peer.line(), "SET_STEREO 1");
    EXPECT_EQ(peer.wait(), 0);

    EXPECT_EQ(send(kGetFrequency, 0), 10070u);
    const TunerRegisters regs = registers();
    EXPECT_EQ(regs.stereo, 0u);
    EXPECT_EQ(regs.volume, 12u);
    // Both processes wrote to the one trace.
    const std::string lines = trace();
    EXPECT_NE(lines.find(" fmr_peer TUNE 10070 -> 1\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find(" TUNE 9500 -> 1\n"), std::string::npos) << lines;
}

TEST_F(TunerProcesses, CancelFromThisProcessEndsASeekInAnother) {
    writeAir(folder, "seek-step-ms 200\nstation 88.00 40 noise\n");  // a full turn would take 40 s
    openDevice();
    send(kPowerOn, 1);
    send(kTune, 9000);

    Peer peer(folder, {"SEEK", "1"});
    ASSERT_EQ(peer.line(), "ready");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (registers().seeking == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(registers().seeking, 1u);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(send(kCancel, 0), 1u);
    EXPECT_EQ(peer.line(), "SEEK 0");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(registers().seeking, 0u);
}

TEST_F(TunerProcesses, SeekerKilledMidSeekLeavesNoSeekBehind) {
    writeAir(folder, "seek-step-ms 200\nstation 88.10 40 noise\nstation 88.00 40 noise\n");
    openDevice();
    send(kPowerOn, 1);
    send(kTune, 9000);
    {
        Peer peer(folder, {"SEEK", "1"});
        ASSERT_EQ(peer.line(), "ready");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (registers().seeking == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(seekInProgress(registers()));
    }  // killed
    EXPECT_EQ(registers().seeking, 1u);
    EXPECT_FALSE(seekInProgress(registers()));
    writeAir(folder, "seek-step-ms 0\nstation 88.10 40 noise\n");
    openDevice();
    EXPECT_EQ(send(kSeek, 0), 1u);
    EXPECT_EQ(send(kGetFrequency, 0), 8810u);
}

}  // namespace
}  // namespace tessaro::fmr::testing
