// The radio program on a stick that is not on this machine's USB, driven as a person
// would through tessaro-phone: through an rtl_tcp server (our test server, in this
// process, playing a recorded band shifted to the centre the radio's tuner asks for) a
// seek stops on a station and its name is published; when the server goes away the radio
// keeps answering (a seek ends, no name) and when it comes back the name returns, all on a
// stick whose crystal is off by 82 ppm; through
// a SoapySDR device (our test module) the radio plays the station and shows its name.
#include "RadioSession.h"
#include "tests/support/FmBroadcast.h"
#include "tests/support/RtlTcpTestServer.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

using namespace e2e;

namespace {

const std::string kTessaroKey = "System\\State\\Velmora\\Tessaro";
const std::string kRdsKey = "System\\State\\Velmora\\Tessaro\\RDS";

tessaro::testing::BroadcastPlan band() {
    tessaro::testing::BroadcastPlan plan;
    plan.seconds = 3.0;
    plan.noiseRms = 0.01;
    const auto add = [&](std::uint32_t hz, double level, const char* ps) {
        tessaro::testing::BroadcastStation s;
        s.frequencyHz = hz;
        s.levelDb = level;
        s.ps = ps;
        plan.stations.push_back(s);
    };
    add(98100000, 34, "CITY FM");
    add(98300000, 30, "NIGHT");
    return plan;
}

// Amplitude of a tone in one side of 16-bit stereo frames at 22050 Hz.
double tone(const std::vector<std::int16_t>& frames, int side, double hz) {
    double c = 0, s = 0;
    const std::size_t n = frames.size() / 2;
    for (std::size_t i = 0; i < n; ++i) {
        const double w = 2 * M_PI * hz * static_cast<double>(i) / 22050;
        c += frames[2 * i + static_cast<std::size_t>(side)] * std::cos(w);
        s += frames[2 * i + static_cast<std::size_t>(side)] * std::sin(w);
    }
    return 2 * std::hypot(c, s) / static_cast<double>(n);
}

class RadioOnSharedStickTest : public RadioTest {
protected:
    std::string psName() {
        const e2e::Run r = phone({"reg", "get", "HKLM", kRdsKey, "PSName"});
        const std::size_t at = r.out.find("\" = \"");
        if (r.code != 0 || at == std::string::npos) return "missing";
        const std::string rest = r.out.substr(at + 5);
        return rest.substr(0, rest.rfind('"'));
    }
    bool waitFor(const std::function<bool()>& done, int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return done();
    }
    bool waitForName(const std::string& name, int ms) {
        return waitFor([&] { return psName() == name; }, ms);
    }
    bool waitForTuner(const std::string& text, int ms) {
        return waitFor([&] { return phone({"tuner"}).out.find(text) != std::string::npos; }, ms);
    }
};

TEST_F(RadioOnSharedStickTest, ThroughRtlTcpAStationIsNamedAndTheRadioSurvivesTheServerGoingAway) {
    writeAir("seek-step-ms 1\n");
    // The shared stick's crystal is 82 ppm off and nobody told the radio: it finds the
    // stations all the same.
    tessaro::testing::RtlTcpServerPlan plan;
    plan.crystalPpm = 82;
    tessaro::testing::RtlTcpTestServer server(tessaro::testing::generateBroadcast(band()), 1024000, 98000000, 0.01,
                                              plan);
    ASSERT_EQ(phone({"tuner", "use", "rtltcp", server.address()}).code, 0);
    ASSERT_EQ(phone({"reg", "set", "HKLM", kTessaroKey, "Frequency", "9800"}).code, 0);
    ASSERT_TRUE(startRadio());
    phone({"send", "seekup"});
    ASSERT_TRUE(waitForLog("AutoSeekUp() = 9810", 15000)) << debugLog();
    EXPECT_TRUE(waitForName("CITY FM", 10000)) << psName();
    EXPECT_TRUE(waitForTuner("PS \"CITY FM\"", 5000)) << phone({"tuner"}).out;
    EXPECT_TRUE(waitForTuner("carrier -8.0 kHz (-82 ppm)", 5000)) << phone({"tuner"}).out;

    server.stop();
    EXPECT_TRUE(waitForName("", 5000)) << psName();
    EXPECT_TRUE(waitForTuner("reception: rtl_tcp server " + server.address(), 5000)) << phone({"tuner"}).out;
    const int seeks = countInLog("AutoSeekUp() = 0");
    phone({"send", "seekup"});  // nothing is received: the seek ends without a station
    EXPECT_TRUE(waitForCount("AutoSeekUp() = 0", seeks + 1)) << debugLog();
    EXPECT_NE(debugLog().find("FMR1: rtl_tcp " + server.address() + ": rtl_tcp server " + server.address()),
              std::string::npos);

    server.start();
    EXPECT_TRUE(waitForName("CITY FM", 15000)) << psName() << "\n" << phone({"tuner"}).out;
    EXPECT_GE(server.connections(), 2);
    EXPECT_EQ(closeRadio(), 0);
}

TEST_F(RadioOnSharedStickTest, ThroughSoapySdrTheRadioPlaysTheStationAndShowsItsName) {
    writeAir("seek-step-ms 1\n");
    // What the radio plays goes to a file instead of a sound card.
    const auto played = std::filesystem::path(deviceFolder()) / "played.raw";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", played.c_str(), 1);
    const auto file = std::filesystem::path(deviceFolder()) / "band.cu8";
    tessaro::testing::writeIqFile(file, tessaro::testing::generateBroadcast(band()), "cu8");
    ASSERT_EQ(phone({"tuner", "use", "soapy", "driver=tessaro_iq,file=" + file.string()}).code, 0);
    ASSERT_EQ(phone({"reg", "set", "HKLM", kTessaroKey, "Frequency", "9810"}).code, 0);
    ASSERT_TRUE(startRadio());
    ASSERT_TRUE(waitForLog("RegistryNotifyRDSName() g_TessaroSettings.m_szRDS_PSName  = CITY FM", 15000))
        << debugLog() << phone({"tuner"}).out;
    // A second of sound played after the name came: CITY FM's tones, 1000 Hz on the left
    // and 1500 Hz on the right.
    std::error_code ec;
    const auto size = [&] { return std::filesystem::exists(played, ec) ? std::filesystem::file_size(played, ec) : 0; };
    const std::uintmax_t second = 4 * 22050;
    const std::uintmax_t named = size();
    ASSERT_TRUE(waitFor([&] { return size() >= named + second; }, 10000)) << size();
    std::vector<std::int16_t> last(2 * 22050);
    {
        std::ifstream in(played, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(named));
        in.read(reinterpret_cast<char*>(last.data()), static_cast<std::streamsize>(second));
    }
    EXPECT_GT(tone(last, 0, 1000), 300.0);
    EXPECT_GT(tone(last, 1, 1500), 300.0);

    phone({"send", "seekup"});
    ASSERT_TRUE(waitForLog("AutoSeekUp() = 9830", 15000)) << debugLog();
    EXPECT_TRUE(waitForLog("RegistryNotifyRDSName() g_TessaroSettings.m_szRDS_PSName  = NIGHT", 15000))
        << debugLog();
    EXPECT_TRUE(waitForTuner("reception: 98.30 MHz", 5000)) << phone({"tuner"}).out;
    EXPECT_EQ(closeRadio(), 0);
}

}  // namespace
