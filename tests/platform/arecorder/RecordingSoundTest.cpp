// What a recording holds: the station the tuner plays, silence while the person hears
// nothing, and exactly as much time as went by, in a file any player reads.
#include "tests/platform/arecorder/DecodedMp3.h"
#include "tests/platform/arecorder/RecorderFixture.h"

#include "platform/kernel/Clock.h"

#include <thread>

namespace tessaro::arecorder::testing {
namespace {

using namespace std::chrono_literals;

TEST_F(RecorderTest, RecordsTheStationIntoAStandardMp3WithItsRealDuration) {
    playStation(9500);  // tone:1000
    const WAVEFORMATEX format = radioFormat();
    HANDLE recording = arOpen(kRecordPath, &format);
    ASSERT_NE(recording, nullptr);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(arStart(recording));
    std::this_thread::sleep_for(2s);
    const auto live = status();
    EXPECT_TRUE(live.capturing);
    EXPECT_EQ(live.devicePath, kRecordPath);
    EXPECT_GT(live.bytesWritten, 20000u);  // written as it goes, not at the end
    ASSERT_TRUE(arStop());
    const double recorded = secondsSince(started);
    ASSERT_TRUE(arClose());
    EXPECT_FALSE(status().open);

    const DecodedMp3 mp3 = decodeMp3(hostPath());
    ASSERT_TRUE(mp3.opened);
    EXPECT_EQ(mp3.mpegVersion, 0);
    EXPECT_EQ(mp3.layer, 3);
    EXPECT_EQ(mp3.rate, 44100);
    EXPECT_EQ(mp3.channels, 2);
    EXPECT_TRUE(mp3.constantBitrate);
    EXPECT_EQ(mp3.bitrateKbps, 128);
    EXPECT_NEAR(mp3.infoSeconds, recorded, 0.1);  // from the info frame, before any decoding
    EXPECT_NEAR(mp3.playerSeconds, recorded, 0.1);
    EXPECT_NEAR(mp3.scannedSeconds, mp3.infoSeconds, 0.01);
    EXPECT_NEAR(static_cast<double>(mp3.samples.size()) / 2 / 44100, recorded, 0.1);

    const auto middle = mp3.left(0.3, recorded - 0.3);
    EXPECT_NEAR(pitchHz(middle, mp3.rate), 1000.0, 10.0);
    EXPECT_GT(rms(middle), 2000.0);
}

// Tone, then the volume at 0, then the tuner off: the person hears the tone and then
// nothing, and the file says the same at the same times.
TEST_F(RecorderTest, MutedOrSwitchedOffTheTunerRecordsSilenceForTheTimeItLasts) {
    playStation(9600);  // tone:440
    const WAVEFORMATEX format = radioFormat();
    HANDLE recording = arOpen(kRecordPath, &format);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(arStart(recording));
    std::this_thread::sleep_for(1s);
    send(fmr::kSetVolume, 0);
    std::this_thread::sleep_for(1s);
    send(fmr::kSetVolume, fmr::kMaxVolume);
    send(fmr::kPowerOff, 0);
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(arStop());
    const double recorded = secondsSince(started);
    ASSERT_TRUE(arClose());

    const DecodedMp3 mp3 = decodeMp3(hostPath());
    ASSERT_TRUE(mp3.opened);
    EXPECT_NEAR(mp3.scannedSeconds, recorded, 0.1);
    const auto tone = mp3.left(0.2, 0.8);
    EXPECT_NEAR(pitchHz(tone, mp3.rate), 440.0, 10.0);
    EXPECT_GT(rms(tone), 2000.0);
    EXPECT_LT(rms(mp3.left(1.3, 1.8)), 50.0);  // muted
    EXPECT_LT(rms(mp3.left(2.3, 2.9)), 50.0);  // off
}

// No tuner open in this process at all: nothing ever reaches the tap, and the recording
// is still as long as the time that went by.
TEST_F(RecorderTest, WithNoSoundAtAllTheRecordingIsSilenceOfItsFullLength) {
    const WAVEFORMATEX format = radioFormat();
    HANDLE recording = arOpen(kRecordPath, &format);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(arStart(recording));
    std::this_thread::sleep_for(1500ms);
    EXPECT_GT(status().msRecorded, 900u);  // filled in while recording, not only at the end
    ASSERT_TRUE(arStop());
    const double recorded = secondsSince(started);
    ASSERT_TRUE(arClose());

    const DecodedMp3 mp3 = decodeMp3(hostPath());
    EXPECT_NEAR(mp3.infoSeconds, recorded, 0.1);
    EXPECT_NEAR(mp3.scannedSeconds, recorded, 0.1);
    EXPECT_LT(rms(mp3.left(0, recorded)), 1.0);
}

// The recording keeps the phone's clock, like every timer of the program: on a virtual
// clock a minute goes by in a moment and the file is a minute long.
TEST_F(RecorderTest, TheRecordingFollowsThePhonesClock) {
    kernel::ScopedVirtualClock clock(5000);
    const WAVEFORMATEX format = radioFormat();
    HANDLE recording = arOpen(kRecordPath, &format);
    ASSERT_TRUE(arStart(recording));
    std::uint64_t lastBytes = 0;
    for (int second = 1; second <= 60; ++second) {
        kernel::advanceVirtualClock(1000);
        if (second % 20 == 0) {
            // The file grows with the time, while recording.
            const auto deadline = std::chrono::steady_clock::now() + 5s;
            while (status().msRecorded < second * 1000u - 300 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(5ms);
            EXPECT_GT(status().bytesWritten, lastBytes + 15 * 16000u);
            lastBytes = status().bytesWritten;
        }
    }
    ASSERT_TRUE(arStop());
    ASSERT_TRUE(arClose());

    const DecodedMp3 mp3 = decodeMp3(hostPath());
    EXPECT_NEAR(mp3.infoSeconds, 60.0, 0.1);
    EXPECT_NEAR(mp3.scannedSeconds, 60.0, 0.1);
}

// Every format the recorder takes gives a file of that rate and channel count whose
// duration a player reads from its info frame.
TEST_F(RecorderTest, EveryFormatItTakesGivesAFileThatSaysItsDuration) {
    kernel::ScopedVirtualClock clock;
    for (const DWORD rate : {8000u, 11025u, 12000u, 16000u, 22050u, 24000u, 32000u, 44100u, 48000u}) {
        for (const WORD channels : {1, 2}) {
            for (const WORD bits : {8, 16}) {
                const WORD align = static_cast<WORD>(channels * bits / 8);
                const WAVEFORMATEX format{WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0};
                const std::string what = std::to_string(rate) + " Hz, " + std::to_string(channels) + " ch, " +
                                         std::to_string(bits) + " bits";
                HANDLE recording = arOpen(kRecordPath, &format);
                ASSERT_TRUE(arStart(recording)) << what;
                kernel::advanceVirtualClock(3000);
                ASSERT_TRUE(arStop()) << what;
                ASSERT_TRUE(arClose()) << what;
                const DecodedMp3 mp3 = decodeMp3(hostPath());
                EXPECT_EQ(mp3.rate, static_cast<long>(rate)) << what;
                EXPECT_EQ(mp3.channels, channels) << what;
                EXPECT_NEAR(mp3.infoSeconds, 3.0, 0.1) << what;
                EXPECT_NEAR(mp3.scannedSeconds, 3.0, 0.1) << what;
            }
        }
    }
}

}  // namespace
}  // namespace tessaro::arecorder::testing
