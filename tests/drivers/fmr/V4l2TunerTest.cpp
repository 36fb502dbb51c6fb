// The tuner with a V4L2 radio device behind "FMR1:" (a fake device that behaves as the
// kernel's radio interface is documented to): seek by the device's hardware seek or by
// stepping, signal, volume and mute controls, the RDS name from the device's blocks, and
// the sound of a device with an audio capture in the phone's audio path.
#include "drivers/fmr/BackendChoice.h"
#include "drivers/fmr/ReceptionStatus.h"
#include "platform/audio/Audio.h"
#include "platform/registry/Registry.h"
#include "tests/drivers/fmr/FakeRadioDevice.h"
#include "tests/drivers/fmr/TunerFixture.h"
#include "tests/support/FmBroadcast.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

namespace tessaro::fmr {
namespace {

std::vector<std::vector<bool>> rds(const char* ps, std::uint16_t pi, const char* text) {
    tessaro::testing::BroadcastStation s;
    s.ps = ps;
    s.pi = pi;
    s.radiotext = text;
    return tessaro::testing::rdsGroupCycle(s);
}

class V4l2TunerTest : public testing::TunerTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        TunerTest::SetUp();
        radio->hardwareSeek = GetParam();
        radio->stations = {{8810, 40000, true, rds("CLASSIC", 0xC101, "Bach all day")},
                          {9500, 30000, false, {}},
                          {10070, 52000, true, rds("METRO", 0x2F22, "Traffic news")}};
        setV4l2Opener(testing::fakeRadioOpener(radio));
        testing::writeAir(folder, "seek-step-ms 0\n");
        BackendChoice choice;
        choice.kind = BackendKind::V4l2;
        std::string error;
        ASSERT_TRUE(writeBackendChoice(folder, choice, &error)) << error;
        openDevice();
    }
    void TearDown() override {
        TunerTest::TearDown();
        setV4l2Opener({});
    }
    bool logged(const std::string& prefix) {
        std::lock_guard guard(radio->lock);
        return std::any_of(radio->log.begin(), radio->log.end(),
                           [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
    }
    std::wstring psName() {
        wchar_t name[64] = {};
        RegistryGetString(HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro\\RDS", L"PSName", name, 64);
        return name;
    }
    template <typename Predicate>
    bool waitFor(Predicate done, int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return done();
    }

    std::shared_ptr<testing::FakeRadio> radio = std::make_shared<testing::FakeRadio>();
};

TEST_P(V4l2TunerTest, SeeksFindTheDevicesStations) {
    ASSERT_EQ(send(kPowerOn, 1), 1u);
    ASSERT_EQ(send(kTune, 8750), 1u);
    std::vector<DWORD> found;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(send(kSeek, 1), 1u);
        found.push_back(send(kGetFrequency, 0));
    }
    EXPECT_EQ(found, (std::vector<DWORD>{8810, 9500, 10070}));
    ASSERT_EQ(send(kSeek, 1), 1u);  // round the top of the band
    EXPECT_EQ(send(kGetFrequency, 0), 8810u);
    ASSERT_EQ(send(kSeek, 0), 1u);
    EXPECT_EQ(send(kGetFrequency, 0), 10070u);
    EXPECT_EQ(logged("S_HW_FREQ_SEEK"), GetParam());
    // The interface's 0..65535 on the tuner's 0..100.
    EXPECT_EQ(rssi(), 79);
}

TEST_P(V4l2TunerTest, NameFromTheDevicesRdsAndControlsFollowTheRegisters) {
    ASSERT_EQ(send(kPowerOn, 1), 1u);
    ASSERT_EQ(send(kSetVolume, 30), 1u);
    ASSERT_EQ(send(kTune, 8810), 1u);
    EXPECT_TRUE(waitFor([&] { return psName() == L"CLASSIC"; }, 3000)) << text::toUtf8(psName());
    EXPECT_TRUE(waitFor([&] { return readHeard(folder).radiotext == L"Bach all day"; }, 3000));
    EXPECT_EQ(readHeard(folder).pi, std::optional<std::uint16_t>(0xC101));
    EXPECT_TRUE(waitFor([&] { return readHeard(folder).stereo; }, 1000));
    {
        std::lock_guard guard(radio->lock);
        EXPECT_EQ(radio->volume, 15);
        EXPECT_EQ(radio->mute, 0);
    }
    ASSERT_EQ(send(kSetStereo, 0), 1u);
    EXPECT_TRUE(waitFor([&] { return logged("S_TUNER 0"); }, 1000));
    ASSERT_EQ(send(kTune, 9500), 1u);  // no RDS there
    EXPECT_TRUE(waitFor([&] { return psName().empty(); }, 1000));
    ASSERT_EQ(send(kSetVolume, 0), 1u);
    EXPECT_TRUE(waitFor(
        [&] {
            std::lock_guard guard(radio->lock);
            return radio->mute == 1 && radio->volume == 0;
        },
        1000));
}

INSTANTIATE_TEST_SUITE_P(Seek, V4l2TunerTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Hardware" : "Stepping"; });

// Amplitude of a tone in one side of stereo frames at the audio rate.
double tone(const std::vector<std::int16_t>& frames, int side, double hz) {
    double c = 0, s = 0;
    const std::size_t n = frames.size() / 2;
    for (std::size_t i = 0; i < n; ++i) {
        const double w = 2 * M_PI * hz * static_cast<double>(i) / audio::kSampleRate;
        c += frames[2 * i + static_cast<std::size_t>(side)] * std::cos(w);
        s += frames[2 * i + static_cast<std::size_t>(side)] * std::sin(w);
    }
    return n ? 2 * std::hypot(c, s) / static_cast<double>(n) : 0;
}

// A device with an audio capture (the parameter: whether it has a volume control). What
// it captures reaches the phone's audio path, which the loudspeaker and the recorder
// take: the tuned station's own tones, left and right apart, at the tuner's volume applied
// once (by the chip where it can, else by the tuner), and silence at volume 0.
class V4l2SoundTest : public V4l2TunerTest {
protected:
    // Half a second of what the audio path carries, after `settleMs`.
    std::vector<std::int16_t> listen(int settleMs = 300) {
        std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
        std::mutex lock;
        std::vector<std::int16_t> heard;
        const audio::TapId tap = audio::subscribeTap([&](const std::int16_t* pcm, std::size_t n) {
            std::lock_guard guard(lock);
            heard.insert(heard.end(), pcm, pcm + 2 * n);
        });
        waitFor(
            [&] {
                std::lock_guard guard(lock);
                return heard.size() >= static_cast<std::size_t>(audio::kSampleRate);
            },
            3000);
        audio::unsubscribeTap(tap);
        std::lock_guard guard(lock);
        heard.resize(std::min(heard.size(), static_cast<std::size_t>(audio::kSampleRate)));
        return heard;
    }
};

TEST_P(V4l2SoundTest, CapturedSoundReachesTheAudioPathAtTheTunersVolume) {
    {
        std::lock_guard guard(radio->lock);
        radio->audioCapture = true;
        radio->volumeControl = GetParam();
        radio->stations[0].leftHz = 700;
        radio->stations[0].rightHz = 1900;
    }
    ASSERT_EQ(send(kPowerOn, 1), 1u);
    ASSERT_EQ(send(kSetVolume, 30), 1u);
    ASSERT_EQ(send(kTune, 8810), 1u);
    const auto loud = listen();
    ASSERT_EQ(loud.size(), static_cast<std::size_t>(audio::kSampleRate));
    const double left = tone(loud, 0, 700), right = tone(loud, 1, 1900);
    EXPECT_GT(left, 8000.0);
    EXPECT_GT(right, 8000.0);
    EXPECT_LT(tone(loud, 0, 1900) + tone(loud, 1, 700), left / 100) << "each side its own tone";

    ASSERT_EQ(send(kSetVolume, 15), 1u);
    EXPECT_NEAR(tone(listen(), 0, 700) / left, 0.5, 0.06) << "the volume applied once";
    ASSERT_EQ(send(kSetVolume, 0), 1u);
    EXPECT_LT(tone(listen(), 0, 700), 10.0);
    ASSERT_EQ(send(kSetVolume, 30), 1u);
    ASSERT_EQ(send(kTune, 9500), 1u);  // a station whose sound the capture does not carry
    EXPECT_LT(tone(listen(), 0, 700), 10.0);
}

INSTANTIATE_TEST_SUITE_P(Volume, V4l2SoundTest, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "DevicesControl" : "NoControl";
});

class V4l2MissingTest : public testing::TunerTest {};

TEST_F(V4l2MissingTest, MissingDeviceIsReported) {
    BackendChoice choice;
    choice.kind = BackendKind::V4l2;
    choice.device = "/nonexistent/radio9";
    std::string error;
    ASSERT_TRUE(writeBackendChoice(folder, choice, &error)) << error;
    openDevice();
    ASSERT_EQ(send(kPowerOn, 1), 1u);
    EXPECT_EQ(rssi(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_NE(readHeard(folder).problem.find("/nonexistent/radio9"), std::string::npos);
}

}  // namespace
}  // namespace tessaro::fmr
