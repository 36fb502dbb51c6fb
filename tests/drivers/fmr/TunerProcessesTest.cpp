// The tuner is one chip per device: what one process does, every other one sees.
#include "tests/drivers/fmr/TunerFixture.h"

#include "tests/support/PeerProcess.h"

#include <chrono>
#include <csignal>
#include <future>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace tessaro::fmr::testing {
namespace {

// fmr_peer on the same device folder; its answers come line by line.
class Peer : public tessaro::testing::PeerProcess {
public:
    // The arguments are pairs of command name and argument, run in order after the peer has
    // printed "ready".
    Peer(const std::filesystem::path& device, const std::vector<std::string>& args)
        : PeerProcess("fmr_peer", args, device) {}
    // A timeout gives "<no line>", so a silent peer fails the comparison instead of hanging the
    // test.
    std::string line(int timeoutMs = 10000) { return readLine(timeoutMs).value_or("<no line>"); }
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

    // Asked through the handle opened before the peer ran: the tuner's state is not a copy held by
    // each open.
    EXPECT_EQ(send(kGetFrequency, 0), 10070u);
    const TunerRegisters regs = registers();
    EXPECT_EQ(regs.stereo, 0u);
    // The peer never touched the volume, so its writes must leave this process's 12 in place.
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
    // Seeking upwards from 90.00, the peer has to go round the top of the band to reach 88.00,
    // which leaves ample time for the cancel.
    send(kTune, 9000);

    Peer peer(folder, {"SEEK", "1"});
    ASSERT_EQ(peer.line(), "ready");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // "ready" comes before the seek begins, so the register is polled until it has; a cancel sent
    // sooner could find nothing to end.
    while (registers().seeking == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(registers().seeking, 1u);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(send(kCancel, 0), 1u);
    // The cancelled seek still answers in its own process, with 0.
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
    // The killed process could not clear its mark, so the register still says 1. Only
    // seekInProgress() tells a live seek from one left behind.
    EXPECT_EQ(registers().seeking, 1u);
    EXPECT_FALSE(seekInProgress(registers()));
    writeAir(folder, "seek-step-ms 0\nstation 88.10 40 noise\n");
    openDevice();
    // The killed seek may have stopped at any step, so the new air has a single station: the
    // result is 8810 wherever this seek starts.
    EXPECT_EQ(send(kSeek, 0), 1u);
    EXPECT_EQ(send(kGetFrequency, 0), 8810u);
}

// A process killed while it holds the tuner lock (mid-command) must not leave the tuner
// locked for every other process of the phone.
TEST_F(TunerProcesses, HolderKilledMidCommandLeavesTheTunerUsable) {
    openDevice();
    send(kPowerOn, 1);
    send(kTune, 9500);

    // The pipe tells the parent when the child holds the lock; killing it earlier would test
    // nothing.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string error;
        auto shared = SharedTuner::open(folder, &error);
        // _exit ends the child without running the exit handlers it inherited from the test
        // program.
        if (!shared) ::_exit(2);
        SharedTuner::Lock lock(*shared);
        lock.regs().frequency = 9600;  // half-way through a command
        const char byte = 1;
        if (::write(ready[1], &byte, 1) != 1) ::_exit(3);
        // Never leaves the scope of the lock, so only the kill can end the hold.
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    // With the parent's write end closed, a child that exits early gives end of file, so the read
    // returns 0 and does not block.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Confirms that the child died holding the lock and did not leave through one of its error
    // exits.
    ASSERT_TRUE(WIFSIGNALED(status));

    // Bounded: a tuner left locked would block the command for ever.
    auto answer = std::async(std::launch::async, [this] { return send(kGetFrequency, 0); });
    if (answer.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the tuner stayed locked after its holder was killed";
        // Leaves the process at once, because the destructor of a future from std::async would
        // wait for the stuck thread.
        std::_Exit(1);
    }
    // The half-done change is kept, not rolled back: the frequency is the child's 9600, not 9500.
    EXPECT_EQ(answer.get(), 9600u);
    EXPECT_EQ(send(kTune, 9700), 1u);
    EXPECT_EQ(send(kGetFrequency, 0), 9700u);
}

}  // namespace
}  // namespace tessaro::fmr::testing
