// The tuner with an IQ recording behind "FMR1:", as the radio drives it: a scan by seeks
// stops on exactly the recording's stations, the tuned station's RDS name is published as
// the simulated tuner publishes it, and its sound reaches the audio taps. Also with
// recordings of sticks whose crystal is off (every carrier and the rate off by that many
// ppm), with no setting.
#include "drivers/fmr/BackendChoice.h"
#include "drivers/fmr/ReceptionStatus.h"
#include "platform/audio/Audio.h"
#include "platform/registry/Registry.h"
#include "tests/drivers/fmr/TunerFixture.h"
#include "tests/support/FmBroadcast.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <thread>

namespace tessaro::fmr {
namespace {

using tessaro::testing::BroadcastPlan;
using tessaro::testing::BroadcastStation;

// A stick off by `ppm` records centre and rate that far off; the file is played as named.
BroadcastPlan recordedBand(double ppm) {
    BroadcastPlan plan;
    plan.rate = static_cast<std::uint32_t>(std::lround(1024000 * (1 + ppm * 1e-6)));
    plan.centreHz = static_cast<std::uint32_t>(std::lround(98000000 * (1 + ppm * 1e-6)));
    plan.seconds = 3.0;
    plan.noiseRms = 0.01;  // a little over one step of the 8-bit samples
    const auto add = [&](std::uint32_t hz, double level, const char* ps, std::uint16_t pi, const char* text) {
        BroadcastStation s;
        s.frequencyHz = hz;
        s.levelDb = level;
        s.ps = ps;
        s.pi = pi;
        s.radiotext = text;
        plan.stations.push_back(s);
    };
    add(97700000, 38, "JAZZ FM", 0xD3A1, "Smooth jazz all night");
    add(97900000, 24, "RIVER", 0x5B02, "Traffic: all roads clear");
    add(98100000, 32, "CITY FM", 0x2F01, "News at the top of every hour");
    add(98300000, 28, "NIGHT", 0x7C33, "Late show");
    plan.stations[1].leftHz = 600;
    plan.stations[2].leftHz = 700;
    plan.stations[2].rightHz = 1900;
    return plan;
}

const std::vector<std::complex<float>>& recording(double ppm) {
    static std::map<double, std::vector<std::complex<float>>> made;
    auto& samples = made[ppm];
    if (samples.empty()) samples = tessaro::testing::generateBroadcast(recordedBand(ppm));
    return samples;
}

class SdrTunerTest : public testing::TunerTest, public ::testing::WithParamInterface<double> {
protected:
    void SetUp() override {
        TunerTest::SetUp();
        testing::writeAir(folder, "seek-step-ms 1\n");
        const auto file = folder / "band.cu8";
        tessaro::testing::writeIqFile(file, recording(GetParam()), "cu8");
        BackendChoice choice;
        choice.kind = BackendKind::IqFile;
        choice.file = file;
        choice.rate = 1024000;
        std::string error;
        ASSERT_TRUE(writeBackendChoice(folder, choice, &error)) << error;
        openDevice();
    }

    std::wstring psName() {
        wchar_t name[64] = {};
        RegistryGetString(HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro\\RDS", L"PSName", name, 64);
        return name;
    }
    // Waits up to `ms` for the published name to become `expected`.
    bool waitForName(const std::wstring& expected, int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            if (psName() == expected) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return psName() == expected;
    }
};

TEST_P(SdrTunerTest, ScanBySeeksStopsOnExactlyTheRecordedStations) {
    ASSERT_EQ(send(kPowerOn, 1), 1u);
    ASSERT_EQ(send(kTune, 9750), 1u);
    std::vector<DWORD> found;
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(send(kSeek, 1), 1u);
        const DWORD frequency = send(kGetFrequency, 0);
        if (!found.empty() && frequency == found.front()) break;  // round the band once
        found.push_back(frequency);
    }
    EXPECT_EQ(found, (std::vector<DWORD>{9770, 9790, 9810, 9830}));
    // Downwards from the top station back to the first.
    ASSERT_EQ(send(kTune, 9830), 1u);
    ASSERT_EQ(send(kSeek, 0), 1u);
    EXPECT_EQ(send(kGetFrequency, 0), 9810u);
    // The signal of a station as GET_RSSI reads it: its level above the noise.
    EXPECT_NEAR(rssi(), 32, 4);
    ASSERT_EQ(send(kTune, 9850), 1u);
    EXPECT_LE(rssi(), 5);
}

TEST_P(SdrTunerTest, TunedStationsNameIsPublishedAndItsSoundPlays) {
    std::atomic<std::uint64_t> frames{0};
    std::atomic<std::uint64_t> loud{0};
    const audio::TapId tap = audio::subscribeTap([&](const std::int16_t* pcm, std::size_t n) {
        frames += n;
        for (std::size_t i = 0; i < n; ++i)
            if (std::abs(pcm[2 * i]) > 1000) ++loud;
    });
    ASSERT_EQ(send(kPowerOn, 1), 1u);
    ASSERT_EQ(send(kSetVolume, 30), 1u);
    ASSERT_EQ(send(kTune, 9810), 1u);
    EXPECT_TRUE(waitForName(L"CITY FM", 10000)) << text::toUtf8(psName());
    const Heard heard = readHeard(folder);
    EXPECT_EQ(heard.frequency, 9810u);
    EXPECT_EQ(heard.pi, std::optional<std::uint16_t>(0x2F01));
    EXPECT_TRUE(heard.stereo);
    // The console's offset: the carrier where the stick's crystal put it.
    EXPECT_NEAR(heard.carrierOffsetHz, -98100000 * GetParam() * 1e-6, 400);
    // Another station: the old name goes at once, the new one follows.
    ASSERT_EQ(send(kTune, 9770), 1u);
    EXPECT_NE(psName(), L"CITY FM");
    EXPECT_TRUE(waitForName(L"JAZZ FM", 10000)) << text::toUtf8(psName());
    ASSERT_EQ(send(kPowerOff, 0), 1u);
    EXPECT_TRUE(waitForName(L"", 1000));
    audio::unsubscribeTap(tap);
    EXPECT_GT(frames.load(), static_cast<std::uint64_t>(audio::kSampleRate));
    EXPECT_GT(loud.load(), frames.load() / 4);  // the station's tones, not hiss or silence
}

INSTANTIATE_TEST_SUITE_P(Crystal, SdrTunerTest, ::testing::Values(0.0, 82.0, -100.0),
                         [](const auto& info) {
                             return info.param == 0 ? std::string("OnFrequency")
                                                    : std::string(info.param > 0 ? "Fast" : "Slow") +
                                                          std::to_string(static_cast<int>(std::abs(info.param))) + "ppm";
                         });

}  // namespace
}  // namespace tessaro::fmr

namespace tessaro::fmr {
namespace {

class NoStickTest : public testing::TunerTest {};

// No stick on this machine: the back-end says so, reads no signal and a seek ends.
TEST_F(NoStickTest, MissingStickIsReportedAndSeekEnds) {
    BackendChoice choice;
    choice.kind = BackendKind::Sdr;
    std::string error;
    ASSERT_TRUE(writeBackendChoice(folder, choice, &error)) << error;
    testing::writeAir(folder, "seek-step-ms 0\n");
    openDevice();
    ASSERT_EQ(send(kPowerOn, 1), 1u);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(send(kSeek, 1), 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(rssi(), 0);
    // The back-end's reception thread writes what it heard on its own time.
    Heard heard = readHeard(folder);
    for (int i = 0; i < 200 && heard.problem.find("RTL-SDR stick") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        heard = readHeard(folder);
    }
    EXPECT_NE(heard.problem.find("RTL-SDR stick"), std::string::npos) << heard.problem;
}

}  // namespace
}  // namespace tessaro::fmr
