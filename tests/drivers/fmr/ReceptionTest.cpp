// Our own FM reception on a synthesised band (tests/support/FmBroadcast): the channel
// signals find exactly the stations, each station's stereo tones come out on their own
// side, and RDS gives every PS name and radiotext exactly, or at a weak level nothing.
#include "drivers/fmr/ChannelSpectrum.h"
#include "drivers/fmr/FmReception.h"
#include "platform/audio/Audio.h"
#include "platform/kernel/Text.h"
#include "tests/support/FmBroadcast.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tessaro::fmr {
namespace {

using tessaro::testing::BroadcastPlan;
using tessaro::testing::BroadcastStation;

// Feeds synthesised IQ samples through the channel meter and the receiver and compares the results
// with the plan that made them. bandPlan() is both the recipe for the samples and the list of
// expected answers, and band() keeps the one generated copy that the strong-signal tests share.
// receive() runs a fresh receiver over a recording and collects its sound and RDS state; side()
// and takeTone() then split that sound into measurable tones. The two weak-signal tests generate
// recordings of their own, with a single station at the centre.
constexpr double kAudioRate = audio::kSampleRate;

// left and right are tone frequencies in Hz, not levels. Fields not passed here keep the defaults
// of BroadcastStation, so callers set stereo, versionB or psEveryGroups afterwards.
BroadcastStation station(std::uint32_t hz, double level, double left, double right, const char* ps, std::uint16_t pi,
                         unsigned pty, const char* text) {
    BroadcastStation s;
    s.frequencyHz = hz;
    s.levelDb = level;
    s.leftHz = left;
    s.rightHz = right;
    s.ps = ps;
    s.pi = pi;
    s.pty = pty;
    s.radiotext = text;
    return s;
}

BroadcastPlan bandPlan() {
    BroadcastPlan plan;
    plan.seconds = 3.0;
    // The stations lie at -300, -100, +100 and +300 kHz from the 98 MHz centre. Tests below rely
    // on these offsets and on the tones, so a change here must be carried over to them.
    plan.stations = {
        station(97700000, 45, 1000, 1500, "JAZZ FM", 0xD3A1, 14, "Smooth jazz all night"),
        station(97900000, 24, 600, 2200, "RIVER", 0x5B02, 3, "Traffic: all roads clear"),
        station(98100000, 55, 700, 1900, "CITY FM", 0x2F01, 10, "News at the top of every hour"),
        station(98300000, 35, 800, 800, "NIGHT", 0x7C33, 26, "Late show"),
    };
    // Index 3 is NIGHT, so the order of the list matters. Its two tones are both 800 Hz, as suits
    // a station sent in mono.
    plan.stations[3].stereo = false;
    plan.stations[3].versionB = true;
    return plan;
}

const std::vector<std::complex<float>>& band() {
    // Generated on first use and then kept, since every test after that only reads it.
    static const auto samples = tessaro::testing::generateBroadcast(bandPlan());
    return samples;
}

// The audio builds up over the whole run, while the other fields are read once after the last
// block and so show only the final state.
struct Received {
    std::vector<float> audio;  // interleaved left/right
    bool stereo = false;
    std::optional<std::uint16_t> pi;
    int pty = -1;
    std::wstring ps, radiotext;
    std::uint64_t good = 0, dropped = 0;
};

Received receive(const std::vector<std::complex<float>>& iq, double offsetHz, double seconds = 99) {
    FmReception reception(1024000, kAudioRate);
    reception.tune(offsetHz);
    Received out;
    std::vector<std::complex<float>> block;
    const std::size_t blockSize = 10240;
    // The default of 99 seconds is simply longer than the recordings used here, so the smaller
    // value, the whole recording, wins.
    const auto end = std::min(iq.size(), static_cast<std::size_t>(seconds * 1024000));
    // Blocks of 10240 samples are 10 ms each. A last block that would be incomplete is not played.
    for (std::size_t at = 0; at + blockSize <= end; at += blockSize) {
        block.assign(iq.begin() + static_cast<long>(at), iq.begin() + static_cast<long>(at + blockSize));
        reception.process(block.data(), block.size(), out.audio);
    }
    out.stereo = reception.stereo();
    out.pi = reception.rds().pi();
    out.pty = reception.rds().pty();
    out.ps = reception.rds().ps();
    out.radiotext = reception.rds().radiotext();
    out.good = reception.rdsBlocks().goodBlocks();
    out.dropped = reception.rdsBlocks().droppedBlocks();
    return out;
}

// One side's samples over whole seconds, after the first half second.
std::vector<double> side(const std::vector<float>& audio, int channel) {
    std::vector<double> out;
    // Counted in left/right pairs, not in single floats. The skipped half second keeps the
    // receiver's settling out of the measurements.
    const std::size_t skip = static_cast<std::size_t>(kAudioRate / 2);
    for (std::size_t i = skip; i + 1 < audio.size() / 2 && out.size() < static_cast<std::size_t>(2 * kAudioRate); ++i)
        out.push_back(audio[2 * i + static_cast<std::size_t>(channel)]);
    // Cuts to whole seconds so that a tone of a whole number of Hz completes whole periods, as
    // takeTone() needs. With 1.7 s collected, 1 s remains; with less than a second the result is
    // empty.
    out.resize(static_cast<std::size_t>(kAudioRate) * (out.size() / static_cast<std::size_t>(kAudioRate)));
    return out;
}

// Amplitude of a tone (whole periods in the signal), removed from the signal.
double takeTone(std::vector<double>& x, double hz) {
    // Correlates the signal with a cosine and a sine, so the tone is found whatever its phase.
    double c = 0, s = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double w = 2 * M_PI * hz * static_cast<double>(i) / kAudioRate;
        c += x[i] * std::cos(w);
        s += x[i] * std::sin(w);
    }
    // Over whole periods the squared cosine averages one half, so 2/N turns the sum into the
    // amplitude.
    c *= 2.0 / static_cast<double>(x.size());
    s *= 2.0 / static_cast<double>(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double w = 2 * M_PI * hz * static_cast<double>(i) / kAudioRate;
        // Subtracting the fitted tone changes the caller's vector. Other whole-Hz tones stay
        // untouched, so calls can follow one another until only noise and distortion are left.
        x[i] -= c * std::cos(w) + s * std::sin(w);
    }
    return std::hypot(c, s);
}

double rms(const std::vector<double>& x) {
    double sum = 0;
    for (double v : x) sum += v * v;
    return std::sqrt(sum / static_cast<double>(x.size()));
}

// For amplitude ratios, not powers: 1000 gives 60 dB and 100 gives 40 dB.
double db(double ratio) { return 20 * std::log10(ratio); }

TEST(ReceptionTest, ChannelSignalsFindExactlyTheStations) {
    ChannelSpectrum spectrum(1024000, 98000000);
    // A fifth of a second of the band, 204800 samples.
    spectrum.write(band().data(), 1024000 / 5);
    spectrum.snapshot();
    const auto plan = bandPlan();
    // Every channel of the 10 kHz raster the band covers: only the stations stand out.
    for (std::uint32_t hz = 97600000; hz <= 98400000; hz += 10000) {
        if (!spectrum.covers(hz)) continue;
        const int signal = spectrum.signalAt(hz);
        const BroadcastStation* on = nullptr;
        for (const auto& s : plan.stations)
            if (s.frequencyHz == hz) on = &s;
        if (on) {
            EXPECT_NEAR(signal, on->levelDb, 3) << hz;
        } else {
            // The weakest station is sent at 24 dB and may read 21, so this limit leaves a clear
            // gap. It also applies 10 kHz beside the 55 dB station.
            EXPECT_LE(signal, 12) << hz;
        }
    }
    // 600 kHz below the centre, beyond the 512 kHz that half the sample rate allows.
    EXPECT_FALSE(spectrum.covers(97400000));
    EXPECT_EQ(spectrum.signalAt(97400000), 0);
}

TEST(ReceptionTest, StrongStationSeparatesLeftFromRightWithLowNoise) {
    // CITY FM at 98.1 MHz: 700 Hz on the left, 1900 Hz on the right.
    const Received r = receive(band(), 100000);
    ASSERT_TRUE(r.stereo);
    auto left = side(r.audio, 0), right = side(r.audio, 1);
    ASSERT_GE(left.size(), static_cast<std::size_t>(kAudioRate));
    // Both tones must be taken out before rms() is called below, or they would count as noise.
    const double leftWanted = takeTone(left, 700), leftCross = takeTone(left, 1900);
    const double rightWanted = takeTone(right, 1900), rightCross = takeTone(right, 700);
    EXPECT_NEAR(leftWanted, 0.3, 0.03);  // the tone at its level, de-emphasis undoing pre-emphasis
    EXPECT_GE(db(leftWanted / leftCross), 60.0);
    EXPECT_GE(db(rightWanted / rightCross), 60.0);
    // What is left after the tones is noise and distortion.
    EXPECT_GE(db(leftWanted / std::sqrt(2) / rms(left)), 40.0);
    // Dividing by the square root of 2 turns the tone's peak into its RMS value. For 0.3 that is
    // 0.212, so the remainder may be at most about 0.0021.
    EXPECT_GE(db(rightWanted / std::sqrt(2) / rms(right)), 40.0);
    std::printf("separation %.1f / %.1f dB, snr %.1f / %.1f dB\n", db(leftWanted / leftCross),
                db(rightWanted / rightCross), db(leftWanted / std::sqrt(2) / rms(left)),
                db(rightWanted / std::sqrt(2) / rms(right)));
}

TEST(ReceptionTest, MonoStationGivesBothSidesTheSameSound) {
    const Received r = receive(band(), 300000);
    EXPECT_FALSE(r.stereo);
    auto left = side(r.audio, 0), right = side(r.audio, 1);
    const double l = takeTone(left, 800), r2 = takeTone(right, 800);
    EXPECT_NEAR(l, r2, 1e-3);
    EXPECT_NEAR(l, 0.3, 0.03);
}

TEST(ReceptionTest, RdsGivesEveryNameAndTextExactly) {
    for (const auto& s : bandPlan().stations) {
        // Working in double keeps the sign for stations below the centre: 97.7 MHz gives -300000.
        const Received r = receive(band(), static_cast<double>(s.frequencyHz) - 98000000.0);
        EXPECT_EQ(text::toUtf8(r.ps), s.ps) << s.frequencyHz;
        EXPECT_EQ(text::toUtf8(r.radiotext), s.radiotext) << s.frequencyHz;
        EXPECT_EQ(r.pi, s.pi) << s.frequencyHz;
        EXPECT_EQ(r.pty, static_cast<int>(s.pty)) << s.frequencyHz;
    }
}

}  // namespace
}  // namespace tessaro::fmr

namespace tessaro::fmr {
namespace {

// Falling signal: blocks go missing and the text with them, but what is shown is right.
TEST(ReceptionTest, WeakSignalLosesGroupsNeverTheText) {
    // Empty results pass the checks in the loop, so this flag proves that at least one level
    // really had both good and dropped blocks.
    bool damagedButHeard = false;
    for (const double level : {15.0, 13.0, 12.0, 11.0, 8.0}) {
        BroadcastPlan plan;
        plan.seconds = 2.0;
        // A different seed for each level, 150 for 15 dB and 80 for 8 dB.
        plan.seed = static_cast<std::uint32_t>(level * 10);
        plan.stations = {station(98000000, level, 1000, 1500, "WEAKEST", 0x4A11, 5, "Only a whisper")};
        const auto iq = tessaro::testing::generateBroadcast(plan);
        const Received r = receive(iq, 0);
        const std::string ps = text::toUtf8(r.ps), text = text::toUtf8(r.radiotext);
        EXPECT_TRUE(ps.empty() || ps == "WEAKEST") << level << " dB: '" << ps << "'";
        EXPECT_TRUE(text.empty() || text == "Only a whisper") << level << " dB: '" << text << "'";
        if (r.pi) {
            EXPECT_EQ(*r.pi, 0x4A11) << level;
        }
        EXPECT_TRUE(r.pty == -1 || r.pty == 5) << level << " dB: PTY " << r.pty;
        damagedButHeard = damagedButHeard || (r.dropped > 0 && r.good > 0);
    }
    EXPECT_TRUE(damagedButHeard);  // some level was received with damaged blocks
}

}  // namespace
}  // namespace tessaro::fmr

namespace tessaro::fmr {
namespace {

// A weak station (carrier 0.3 in noise of 0.05 a component at 1.024 MS/s: 21 dB) that
// sends its whole name once every 25 groups (2.2 s): wherever in that cycle the radio
// tunes in, the name is there within 2.5 s of signal, and it is the right name.
TEST(ReceptionTest, WeakStationIsNamedWithinTwoAndAHalfSecondsWhereverItIsTunedIn) {
    BroadcastPlan plan;
    plan.seconds = 5.0;
    plan.noiseRms = 0.05;
    // Noise power of both components within 150 kHz: 0.005 * 150000 / 1024000 is about 0.00073.
    // The carrier's 0.09 is some 123 times that, or 20.9 dB.
    const double noise = 2 * plan.noiseRms * plan.noiseRms * 150000.0 / plan.rate;
    auto s = station(98000000, 10 * std::log10(0.3 * 0.3 / noise), 1000, 1500, "WEAK FM", 0x6C21, 4,
                     "A station far away");
    s.psEveryGroups = 25;
    plan.stations = {s};
    const auto iq = tessaro::testing::generateBroadcast(plan);
    ASSERT_NEAR(tessaro::testing::carrierAmplitude(plan, s.levelDb), 0.3, 1e-6);
    double slowest = 0;
    // The starts spread over the 2.2 s cycle. Even the latest leaves 2.95 s of the recording, more
    // than the 2.5 s allowed.
    for (const double start : {0.0, 0.3, 0.55, 0.9, 1.2, 1.5, 1.8, 2.05}) {
        // A new receiver for each start, so nothing learned from an earlier one helps.
        FmReception reception(1024000, kAudioRate);
        reception.tune(0);
        std::vector<std::complex<float>> block;
        std::vector<float> audio;
        const std::size_t blockSize = 10240;
        const auto first = static_cast<std::size_t>(start * 1024000);
        double named = -1;
        for (std::size_t at = first; at + blockSize <= iq.size() && named < 0; at += blockSize) {
            block.assign(iq.begin() + static_cast<long>(at), iq.begin() + static_cast<long>(at + blockSize));
            reception.process(block.data(), block.size(), audio);
            const std::string ps = text::toUtf8(reception.rds().ps());
            if (!ps.empty()) {
                EXPECT_EQ(ps, "WEAK FM") << start;
                // Measured in signal time up to the end of the block, not in running time, so the
                // speed of the machine does not matter.
                named = static_cast<double>(at + blockSize - first) / 1024000;
            }
        }
        // Needed beside the upper limit, which the -1 of a station never named would pass.
        EXPECT_GT(named, 0) << "never named, tuned in at " << start << " s";
        EXPECT_LE(named, 2.5) << "tuned in at " << start << " s";
        slowest = std::max(slowest, named);
    }
    std::printf("weak station named within %.2f s\n", slowest);
}

}  // namespace
}  // namespace tessaro::fmr
