/*
 * The programme's sound is checked at two levels. Some tests render a hand-made ReceptionState
 * through ProgrammeSynth and reduce the samples to a pitch or a loudness, so they need no device.
 * The last one powers and tunes the device with commands and measures what reaches the audio tap.
 * Samples are 16-bit stereo, left and right in turn, so indexes step by two wherever one side is
 * meant.
 */
#include "tests/drivers/fmr/TunerFixture.h"

#include "drivers/fmr/Programme.h"
#include "platform/audio/Audio.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace tessaro::fmr::testing {
namespace {

// The synth is new on each call, so nothing it holds carries over from one measurement to the
// next.
std::vector<std::int16_t> render(const ReceptionState& state, double seconds) {
    ProgrammeSynth synth;
    // Half a second gives kSampleRate / 2 frames and twice as many samples; render() below takes
    // the count in frames.
    std::vector<std::int16_t> out(static_cast<std::size_t>(seconds * audio::kSampleRate) * 2);
    synth.render(state, out.data(), out.size() / 2);
    return out;
}

// Rising zero crossings per second of the left channel.
double pitchOf(const std::vector<std::int16_t>& frames) {
    int crossings = 0;
    // Starting at 2 gives the first comparison a previous left sample.
    for (std::size_t i = 2; i < frames.size(); i += 2)
        if (frames[i - 2] < 0 && frames[i] >= 0) ++crossings;
    // Crossings are divided by the buffer's length in seconds, so 220 of them in half a second
    // read as 440 Hz.
    return crossings / (static_cast<double>(frames.size() / 2) / audio::kSampleRate);
}

double rms(const std::vector<std::int16_t>& frames) {
    double sum = 0;
    for (auto s : frames) sum += static_cast<double>(s) * s;
    return std::sqrt(sum / static_cast<double>(frames.size()));
}

TEST(Programme, ClearStationPlaysItsPitchQuietOnesHissAndMuteIsSilent) {
    Station tone{9500, 100, Sound{SoundKind::Tone, 440}, L""};
    const auto clear = render({&tone, 100, 30, true}, 1.0);
    EXPECT_NEAR(pitchOf(clear), 440.0, 5.0);

    const auto between = render({nullptr, 3, 30, true}, 0.5);
    EXPECT_GT(rms(between), 1000.0);
    EXPECT_GT(pitchOf(between), 2000.0);  // hiss, not a tone

    const auto weak = render({&tone, 15, 30, true}, 1.0);
    EXPECT_GT(pitchOf(weak), 1000.0);  // the tone drowns in noise

    const auto muted = render({&tone, 100, 0, true}, 0.2);
    // An exact comparison works here: the sum of squares is 0 only if every sample is 0.
    EXPECT_EQ(rms(muted), 0.0);

    Station chord{9500, 100, Sound{SoundKind::Chord, 330}, L""};
    const auto mono = render({&chord, 100, 20, false}, 0.2);
    for (std::size_t i = 0; i < mono.size(); i += 2) ASSERT_EQ(mono[i], mono[i + 1]);
    const auto stereo = render({&chord, 100, 20, true}, 0.2);
    bool differs = false;
    for (std::size_t i = 0; i < stereo.size(); i += 2) differs |= stereo[i] != stereo[i + 1];
    EXPECT_TRUE(differs);
}

TEST(Programme, EveryStationOfTheDefaultAirSoundsDifferent) {
    const Air air = std::get<Air>(parseAir(defaultAirText()));
    std::set<std::pair<int, unsigned>> sounds;
    for (const Station& s : air.stations)
        EXPECT_TRUE(sounds.insert({static_cast<int>(s.sound.kind), s.sound.pitchHz}).second) << s.frequency;
    // Kinds are told apart by ear: the pulse is off 3/4 of the time, the tone never.
    Station pulse{9500, 100, Sound{SoundKind::Pulse, 660}, L""};
    // About three quarters of the samples should be zero, so the limit of one half leaves a wide
    // margin.
    const auto beeps = render({&pulse, 100, 30, true}, 1.0);
    std::size_t silent = 0;
    for (auto s : beeps) silent += s == 0;
    EXPECT_GT(silent, beeps.size() / 2);
}

// The receiver feeds the audio tap while the tuner plays, and only silence once it is off.
TEST_F(TunerTest, ReceiverFeedsTheTapWhilePlaying) {
    openDevice();
    send(kPowerOn, 1);
    send(kTune, 8810);
    send(kSetVolume, 30);

    std::mutex lock;
    std::condition_variable arrived;
    std::vector<std::int16_t> got;
    const auto id = audio::subscribeTap([&](const std::int16_t* frames, std::size_t count) {
        std::lock_guard guard(lock);
        // The tap counts frames, not samples, hence the factor kChannels.
        got.insert(got.end(), frames, frames + count * audio::kChannels);
        arrived.notify_all();
    });
    const auto collect = [&](std::size_t frames) {
        std::unique_lock guard(lock);
        // Dropping the older samples means that a measurement covers only sound delivered after
        // this call.
        got.clear();
        return arrived.wait_for(guard, std::chrono::seconds(5), [&] { return got.size() >= frames * 2; });
    };
    ASSERT_TRUE(collect(audio::kSampleRate / 10));
    {
        std::lock_guard guard(lock);
        EXPECT_GT(rms(got), 500.0);
    }
    send(kPowerOff, 0);
    // Two rounds are needed: the first may hold sound from before POWER_OFF, and the second clears
    // it before the silence is measured.
    ASSERT_TRUE(collect(audio::kSampleRate / 20));  // the block already rendered may still sound
    ASSERT_TRUE(collect(audio::kSampleRate / 10));
    {
        std::lock_guard guard(lock);
        EXPECT_EQ(rms(got), 0.0);
    }
    audio::unsubscribeTap(id);
}

}  // namespace
}  // namespace tessaro::fmr::testing
