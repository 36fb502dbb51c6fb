// What is left when things go wrong: the program killed mid-recording, a disk that
// stalls, storage that runs full.
#include "tests/platform/arecorder/DecodedMp3.h"
#include "tests/platform/arecorder/RecorderFixture.h"

#include "platform/arecorder/WriteStall.h"
#include "platform/audio/Audio.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/Text.h"
#include "tests/support/PeerProcess.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace tessaro::arecorder::testing {
namespace {

using namespace std::chrono_literals;

TEST_F(RecorderTest, AProgramKilledWhileRecordingLeavesAFileThatPlaysUpToTheKill) {
    double cut = 0;
    {
        tessaro::testing::PeerProcess peer("arecorder_peer", {text::toUtf8(kRecordPath), "9500"}, folder);
        ASSERT_EQ(peer.readLine().value_or("<no line>"), "recording");
        const auto started = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(2500ms);
        cut = secondsSince(started);
    }  // killed with SIGKILL

    const DecodedMp3 mp3 = decodeMp3(hostPath());
    ASSERT_TRUE(mp3.opened);
    EXPECT_GT(mp3.scannedSeconds, cut - 0.4);
    EXPECT_LT(mp3.scannedSeconds, cut + 0.2);
    EXPECT_EQ(mp3.infoSeconds, 0.0);  // the reserved first frame was never filled in
    const auto last = mp3.left(mp3.scannedSeconds - 0.5, mp3.scannedSeconds - 0.1);
    EXPECT_NEAR(pitchHz(last, mp3.rate), 1000.0, 15.0);  // the station up to the end
}

TEST_F(RecorderTest, AProgramThatEndsWhileRecordingLeavesACompleteFile) {
    tessaro::testing::PeerProcess peer("arecorder_peer", {text::toUtf8(kRecordPath), "9500", "1000"}, folder);
    ASSERT_EQ(peer.readLine().value_or("<no line>"), "recording");
    const std::string ending = peer.readLine().value_or("<no line>");
    long long ms = 0;
    ASSERT_EQ(std::sscanf(ending.c_str(), "ending after %lld ms", &ms), 1) << ending;
    EXPECT_EQ(peer.wait(), 0);
    const DecodedMp3 mp3 = decodeMp3(hostPath());
    const double recorded = static_cast<double>(ms) / 1000.0;
    EXPECT_GT(mp3.scannedSeconds, recorded - 0.4);
    EXPECT_LT(mp3.scannedSeconds, recorded + 0.2);
    EXPECT_NEAR(mp3.infoSeconds, mp3.scannedSeconds, 0.05);  // the info frame was written, and tells the truth
}

// The tuner's sound thread stand-in: 10 ms blocks of a 500 Hz tone, as the receiver
// writes them, timing every write.
class Producer {
public:
    Producer()
        : thread_([this] {
              std::vector<std::int16_t> block(audio::kSampleRate / 100 * 2);
              std::uint64_t frame = 0;
              while (!stop_) {
                  for (std::size_t i = 0; i < block.size() / 2; ++i, ++frame)
                      block[2 * i] = block[2 * i + 1] =
                          static_cast<std::int16_t>(8000 * std::sin(6.283185307 * 500.0 * static_cast<double>(frame) / audio::kSampleRate));
                  const auto before = std::chrono::steady_clock::now();
                  audio::write(block.data(), block.size() / 2);
                  const auto took = std::chrono::steady_clock::now() - before;
                  if (took > longest_.load()) longest_ = took;
              }
          }) {}
    ~Producer() { stop(); }
    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    std::chrono::steady_clock::duration longest() const { return longest_.load(); }

private:
    std::atomic<bool> stop_{false};
    std::atomic<std::chrono::steady_clock::duration> longest_{};
    std::thread thread_;
};

TEST_F(RecorderTest, ASlowDiskNeverHoldsTheSoundThreadOrTheCallerAndDropsAreCounted) {
    const WAVEFORMATEX format = radioFormat();
    HANDLE recording = arOpen(kRecordPath, &format);
    Producer producer;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(arStart(recording));
    std::this_thread::sleep_for(500ms);
    const long long stalled = testing::stalledWrites();
    testing::setWriteStall(3000ms);  // the next write hangs for 3 s
    const auto entering = std::chrono::steady_clock::now() + 5s;
    while (testing::stalledWrites() == stalled && std::chrono::steady_clock::now() < entering)
        std::this_thread::sleep_for(1ms);
    testing::setWriteStall(0ms);
    ASSERT_GT(testing::stalledWrites(), stalled) << "the worker never wrote";
    const auto stallSeen = std::chrono::steady_clock::now();
    const double stalledAt = secondsSince(started);
    // The stall ends 3 s after it began; the tone has more than half a second after that.
    std::this_thread::sleep_until(stallSeen + 3650ms);
    const auto beforeStop = std::chrono::steady_clock::now();
    ASSERT_TRUE(arStop());
    const double recorded = secondsSince(started);
    const auto live = status();
    ASSERT_TRUE(arClose());
    EXPECT_LT(std::chrono::steady_clock::now() - beforeStop, 1s);
    producer.stop();

    // The sound thread only ever waited for its own pace (a block ahead of real time).
    EXPECT_LT(producer.longest(), 100ms);
    EXPECT_GT(live.msDropped, 500u);   // 3 s of stall, 2 s of queue
    EXPECT_LT(live.msDropped, 1500u);
    const DecodedMp3 mp3 = decodeMp3(hostPath());
    EXPECT_NEAR(mp3.scannedSeconds, recorded, 0.1);
    EXPECT_NEAR(pitchHz(mp3.left(0.1, 0.5), mp3.rate), 500.0, 10.0);
    // After the stall: silence where sound was dropped, then the tone again.
    EXPECT_LT(rms(mp3.left(stalledAt + 2.4, stalledAt + 2.8)), 50.0);
    EXPECT_NEAR(pitchHz(mp3.left(recorded - 0.5, recorded - 0.1), mp3.rate), 500.0, 10.0);
}

// A disk that hangs at the end: the close gives up after a bounded wait and says the file
// is not complete yet; the file is finished in the background and the recorder is free.
TEST_F(RecorderTest, ACloseOnAHungDiskReturnsInBoundedTimeAndTheFileIsFinishedLater) {
    kernel::setDebugCapture(true);
    const WAVEFORMATEX format = radioFormat();
    HANDLE recording = arOpen(kRecordPath, &format);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(arStart(recording));
    std::this_thread::sleep_for(500ms);
    const long long stalled = testing::stalledWrites();
    testing::setWriteStall(5000ms);
    // Once the worker is inside a write, the writes after it go at full speed again.
    const auto entering = std::chrono::steady_clock::now() + 5s;
    while (testing::stalledWrites() == stalled && std::chrono::steady_clock::now() < entering)
        std::this_thread::sleep_for(1ms);
    testing::setWriteStall(0ms);
    ASSERT_GT(testing::stalledWrites(), stalled) << "the worker never wrote";
    const auto closing = std::chrono::steady_clock::now();
    EXPECT_TRUE(arStop());
    const double recorded = secondsSince(started);
    EXPECT_FALSE(arClose());
    EXPECT_LT(secondsSince(closing), 3.0);
    EXPECT_NE(arOpen(L"\\My Documents\\FM Radio\\RADIO-0001.mp3", &format), nullptr);
    EXPECT_TRUE(arClose());

    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (kernel::capturedDebugOutput().find(L"RADIO-0000.mp3 complete") == std::wstring::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    kernel::setDebugCapture(false);
    EXPECT_NEAR(decodeMp3(hostPath()).infoSeconds, recorded, 0.1);
}

TEST_F(RecorderTest, StorageThatRunsFullEndsTheWritingAndTheCloseSaysSo) {
    playStation(9500);
    const WAVEFORMATEX format = radioFormat();
    HANDLE recording = arOpen(kRecordPath, &format);
    ASSERT_TRUE(arStart(recording));
    std::this_thread::sleep_for(1s);
    files::setStorageFull(true);
    // The recorder looks at the storage once a second, at a write.
    const auto failing = std::chrono::steady_clock::now() + 10s;
    while (!status().failed && std::chrono::steady_clock::now() < failing) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(status().failed);
    const auto size = std::filesystem::file_size(hostPath());
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(std::filesystem::file_size(hostPath()), size);  // nothing more is written
    EXPECT_TRUE(arStop());
    EXPECT_FALSE(arClose());

    const DecodedMp3 mp3 = decodeMp3(hostPath());
    EXPECT_GT(mp3.scannedSeconds, 0.8);
    EXPECT_LT(mp3.scannedSeconds, 2.2);
    EXPECT_EQ(mp3.infoSeconds, 0.0);  // no claim of frames the file lacks
    EXPECT_NEAR(pitchHz(mp3.left(0.2, 0.7), mp3.rate), 1000.0, 10.0);
}

}  // namespace
}  // namespace tessaro::arecorder::testing
