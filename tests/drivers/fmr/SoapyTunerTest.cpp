// The tuner on a SoapySDR device (our own test module, loaded through
// SOAPY_SDR_PLUGIN_PATH, that hears a recorded band shifted to the frequency it is tuned
// to): the station tuned is received and named at a rate the device offers, the crystal's
// correction reaches the device or moves the frequency asked of it, and a device that is
// missing or fails every read is reported while the tuner keeps answering.
#include "tests/drivers/fmr/StickFixture.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace tessaro::fmr {
namespace {

class SoapyTunerTest : public testing::StickTest {
protected:
    void SetUp() override {
        StickTest::SetUp();
        recording = folder / "band.cu8";
        tessaro::testing::writeIqFile(recording, testing::stickRecording(), "cu8");
    }
    void useSoapy(const std::string& args, std::uint32_t rate, int ppm) {
        BackendChoice choice;
        choice.kind = BackendKind::Soapy;
        choice.soapyArgs = args;
        choice.rate = rate;
        choice.ppm = ppm;
        use(choice);
    }
    std::string deviceArgs(const std::string& more) {
        return "driver=tessaro_iq,file=" + recording.string() + ",log=" + (folder / "device.log").string() + more;
    }
    std::string deviceLog() {
        std::ifstream in(folder / "device.log");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::filesystem::path recording;
};

TEST_F(SoapyTunerTest, StationIsNamedWithTheCrystalCorrectedByTheDeviceOrByTheFrequencyAsked) {
    struct Case {
        const char* what;
        const char* args;
        const char* told;  // what the device hears of the correction, tuned to 98.10 MHz
    };
    // The stick's band sits 250 kHz above the channel: 98.35 MHz, or 98.35 / (1 + 50e-6).
    for (const Case& c : {Case{"device corrects", ",crystal=50,correction=1", "correction 50\n"},
                          Case{"frequency moved", ",crystal=50", "frequency 98345083\n"}}) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(folder / "device.log");
        // 2.4 MS/s asked: the device offers 1.024 MS/s (and 10 MS/s, beyond our reception).
        useSoapy(deviceArgs(c.args), 2400000, 50);
        ASSERT_EQ(send(kPowerOn, 1), 1u);
        ASSERT_EQ(send(kTune, 9810), 1u);
        EXPECT_TRUE(waitForName(L"CITY FM", 10000)) << text::toUtf8(psName()) << "\n" << debugLog();
        EXPECT_NE(deviceLog().find("rate 1024000\n"), std::string::npos) << deviceLog();
        EXPECT_NE(deviceLog().find(c.told), std::string::npos) << deviceLog();
        ASSERT_EQ(send(kSeek, 1), 1u);
        EXPECT_EQ(send(kGetFrequency, 0), 9830u);
        EXPECT_TRUE(waitForName(L"NIGHT", 10000)) << text::toUtf8(psName());
        EXPECT_EQ(readHeard(folder).pi, std::optional<std::uint16_t>(0x7C33));
        ASSERT_EQ(send(kPowerOff, 0), 1u);
        closeDevice();
    }
    EXPECT_NE(debugLog().find("opened tessaro_iq at 1024000 S/s"), std::string::npos) << debugLog();
}

TEST_F(SoapyTunerTest, MissingAndFailingDevicesAreReportedAndSeekEnds) {
    struct Case {
        std::string args;
        std::string problem;
    };
    for (const Case& c : {Case{"driver=nosuchsdr", "no SoapySDR device matches 'driver=nosuchsdr'"},
                          Case{deviceArgs(",failing=1"), "fails every read (STREAM_ERROR)"}}) {
        SCOPED_TRACE(c.args);
        useSoapy(c.args, 1024000, 0);
        ASSERT_EQ(send(kPowerOn, 1), 1u);
        EXPECT_TRUE(waitForProblem(c.problem, 10000)) << readHeard(folder).problem;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(send(kSeek, 1), 0u);
        EXPECT_EQ(rssi(), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_NE(debugLog().find(c.problem), std::string::npos) << debugLog();
        ASSERT_EQ(send(kPowerOff, 0), 1u);
        closeDevice();
    }
}

}  // namespace
}  // namespace tessaro::fmr
