// Stereo separation as the radio plays it: the SDR back-end's own sound output (the 16-bit
// blocks it hands the sound device) for a recording of a stereo station at every rate the
// reception supports, one tone on the left and another on the right; each side's tone
// must stand at least 60 dB above what leaks of it into the other side. One recording is
// made by a stick whose crystal is 90 ppm slow, so the carrier sits 9 kHz off its channel
// and the sample rate is off too.
#include "drivers/fmr/IqFileSource.h"
#include "drivers/fmr/SdrBackend.h"
#include "platform/audio/Audio.h"
#include "tests/support/FmBroadcast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>

namespace tessaro::fmr {
namespace {

constexpr double kAudioRate = audio::kSampleRate;
constexpr double kLeftHz = 700, kRightHz = 1900;

// Amplitude of a tone over whole seconds of one side.
double tone(const std::vector<std::int16_t>& pcm, int channel, double hz) {
    const std::size_t frames = pcm.size() / 2;
    const std::size_t skip = static_cast<std::size_t>(kAudioRate / 2);  // the filters settle
    const std::size_t count = (frames - skip) / static_cast<std::size_t>(kAudioRate) * static_cast<std::size_t>(kAudioRate);
    double c = 0, s = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double w = 2 * M_PI * hz * static_cast<double>(i) / kAudioRate;
        const double x = pcm[2 * (skip + i) + static_cast<std::size_t>(channel)];
        c += x * std::cos(w);
        s += x * std::sin(w);
    }
    return 2 * std::hypot(c, s) / static_cast<double>(count);
}

struct Rate {
    std::uint32_t rate;
    double ppm;  // the recording stick's crystal error
};

class StereoSeparationTest : public ::testing::TestWithParam<Rate> {};

TEST_P(StereoSeparationTest, EachSideHoldsItsToneSixtyDecibelsAboveTheOther) {
    const Rate r = GetParam();
    // A stick off by p ppm records centre and rate p ppm off; the receiver takes them as
    // named.
    tessaro::testing::BroadcastPlan plan;
    plan.rate = static_cast<std::uint32_t>(std::lround(r.rate * (1 + r.ppm * 1e-6)));
    plan.centreHz = static_cast<std::uint32_t>(std::lround(98000000 * (1 + r.ppm * 1e-6)));
    plan.seconds = 1.7;
    tessaro::testing::BroadcastStation station;
    station.frequencyHz = 98100000;
    station.levelDb = 50;
    station.leftHz = kLeftHz;
    station.rightHz = kRightHz;
    plan.stations = {station};
    const auto folder = std::filesystem::temp_directory_path() /
                        ("tessaro-separation-" + std::to_string(::getpid()) + "-" + std::to_string(r.rate));
    std::filesystem::create_directories(folder);
    const auto file = folder / "band.cf32";
    tessaro::testing::writeIqFile(file, tessaro::testing::generateBroadcast(plan), "cf32");

    SdrBackend backend(
        [&](std::string* error) -> std::unique_ptr<IqSource> {
            return IqFileSource::open(file, IqFormat::Cf32, r.rate, 98000000, false, error);
        },
        {});
    TunerRegisters regs{};
    regs.powered = 1;
    regs.band = 1;
    regs.frequency = 9810;
    regs.volume = 30;
    regs.stereo = 1;
    const std::size_t frames = static_cast<std::size_t>(kAudioRate) / 100;
    std::vector<std::int16_t> block(2 * frames), pcm;
    for (int i = 0; i < 160; ++i) {  // 1.6 s
        backend.render(regs, true, block.data(), frames);
        pcm.insert(pcm.end(), block.begin(), block.end());
    }
    const Heard heard = backend.heard();
    backend.idle();
    std::filesystem::remove_all(folder);

    EXPECT_TRUE(heard.stereo);
    const double left = tone(pcm, 0, kLeftHz), leftLeak = tone(pcm, 1, kLeftHz);
    const double right = tone(pcm, 1, kRightHz), rightLeak = tone(pcm, 0, kRightHz);
    const double leftDb = 20 * std::log10(left / leftLeak), rightDb = 20 * std::log10(right / rightLeak);
    EXPECT_GT(left, 0.3 * 0.7 * 32767 * 0.9);  // the tone at its level (volume 30: 70 %)
    EXPECT_GE(leftDb, 60.0) << r.rate;
    EXPECT_GE(rightDb, 60.0) << r.rate;
    // The carrier found where the stick put it: p ppm of 98.1 MHz below the channel.
    EXPECT_NEAR(heard.carrierOffsetHz, -98100000 * r.ppm * 1e-6, 300) << r.rate;
    std::printf("%u S/s, %+.0f ppm: separation %.1f dB left, %.1f dB right, carrier %+d Hz\n", r.rate, r.ppm, leftDb,
                rightDb, heard.carrierOffsetHz);
}

INSTANTIATE_TEST_SUITE_P(Rates, StereoSeparationTest,
                         ::testing::Values(Rate{1024000, 0}, Rate{1140000, 0}, Rate{1900000, 0}, Rate{2048000, 0},
                                           Rate{2400000, 0}, Rate{1140000, -90}),
                         [](const auto& info) {
                             return std::to_string(info.param.rate) + (info.param.ppm != 0 ? "_off" : "");
                         });

}  // namespace
}  // namespace tessaro::fmr
