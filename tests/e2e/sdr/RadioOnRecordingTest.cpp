// The radio program with an IQ recording as its air, driven as a person would through
// tessaro-phone: each seek stops on the next of the recording's stations, the name the
// station sends by RDS is published and shown on the main screen, the loudspeaker plays
// the station's tones and so does a recording made from the menu, and a scan lists
// exactly the recording's stations.
#include "RadioSession.h"
#include "ScreenGolden.h"
#include "tests/platform/arecorder/DecodedMp3.h"
#include "tests/support/FmBroadcast.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <thread>

using namespace e2e;
using tessaro::arecorder::testing::decodeMp3;
using tessaro::arecorder::testing::pitchHz;
using tessaro::arecorder::testing::rms;

namespace {

const std::string kTessaroKey = "System\\State\\Velmora\\Tessaro";
const std::string kRdsKey = "System\\State\\Velmora\\Tessaro\\RDS";

std::filesystem::path writeRecording() {
    tessaro::testing::BroadcastPlan plan;
    plan.seconds = 3.0;
    plan.noiseRms = 0.01;
    const auto add = [&](std::uint32_t hz, double level, const char* ps) {
        tessaro::testing::BroadcastStation s;
        s.frequencyHz = hz;
        s.levelDb = level;
        s.ps = ps;
        s.radiotext = std::string(ps) + " on air";
        plan.stations.push_back(s);
    };
    add(97700000, 36, "JAZZ FM");
    add(97900000, 26, "RIVER");
    add(98100000, 32, "CITY FM");
    plan.stations.back().leftHz = 700;
    plan.stations.back().rightHz = 1900;
    const auto file = std::filesystem::path(deviceFolder()) / "band.cu8";
    tessaro::testing::writeIqFile(file, tessaro::testing::generateBroadcast(plan), "cu8");
    return file;
}

class RadioOnRecordingTest : public RadioTest {
protected:
    // The published name: `HKLM\...\RDS "PSName" = "CITY FM"`.
    std::string psName() {
        const e2e::Run r = phone({"reg", "get", "HKLM", kRdsKey, "PSName"});
        const std::size_t at = r.out.find("\" = \"");
        if (r.code != 0 || at == std::string::npos) return "missing";
        const std::string rest = r.out.substr(at + 5);
        return rest.substr(0, rest.rfind('"'));
    }
    bool waitForName(const std::string& name, int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            if (psName() == name) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
};

// Amplitude of a tone in one side of 16-bit stereo frames (whole periods: one second).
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

TEST_F(RadioOnRecordingTest, SeeksStopOnTheStationsAndTheirNamesArePublished) {
    writeAir("seek-step-ms 1\n");
    // What the radio plays goes to a file instead of a sound card.
    const auto played = std::filesystem::path(deviceFolder()) / "played.raw";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", played.c_str(), 1);
    const auto file = writeRecording();
    ASSERT_EQ(phone({"tuner", "use", "iq", file.string(), "1024000"}).code, 0);
    ASSERT_EQ(phone({"reg", "set", "HKLM", kTessaroKey, "Frequency", "9750"}).code, 0);
    ASSERT_TRUE(startRadio());
    struct Stop {
        const char* frequency;
        const char* name;
    };
    for (const Stop& stop : {Stop{"9770", "JAZZ FM"}, Stop{"9790", "RIVER"}, Stop{"9810", "CITY FM"}}) {
        phone({"send", "seekup"});
        ASSERT_TRUE(waitForLog(std::string("AutoSeekUp() = ") + stop.frequency, 10000)) << debugLog();
        EXPECT_EQ(reg("HKLM", kTessaroKey, "Frequency"), stop.frequency);
        EXPECT_TRUE(waitForName(stop.name, 10000)) << stop.name << ": " << psName();
    }
    const std::string shown = phone({"tuner"}).out;
    EXPECT_NE(shown.find("PS \"CITY FM\""), std::string::npos) << shown;
    // The last second played: CITY FM's tones, 700 Hz on the left and 1900 Hz on the right
    // (the other stations send 1000 and 1500 Hz).
    // A busy machine can starve the sound for a moment (silence in the file): the last
    // second is read again until it holds the station's tones, for up to ten seconds.
    std::vector<std::int16_t> last(2 * 22050);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        std::ifstream in(played, std::ios::binary | std::ios::ate);
        ASSERT_GE(static_cast<std::size_t>(in.tellg()), last.size() * 2);
        in.seekg(-static_cast<std::streamoff>(last.size() * 2), std::ios::end);
        in.read(reinterpret_cast<char*>(last.data()), static_cast<std::streamsize>(last.size() * 2));
    } while ((tone(last, 0, 700) <= 300.0 || tone(last, 1, 1900) <= 300.0) && std::chrono::steady_clock::now() < until);
    // (How well the sides separate is the reception tests' business; here: this station's
    // sound, not another's, at a level a listener hears.)
    EXPECT_GT(tone(last, 0, 700), 300.0);
    EXPECT_GT(tone(last, 1, 1900), 300.0);
    EXPECT_LT(tone(last, 0, 1000) + tone(last, 1, 1500), tone(last, 0, 700) / 5);
    ASSERT_EQ(closeRadio(), 0);
    EXPECT_TRUE(waitForName("", 2000));
}

// On CITY FM the main screen shows the name our own RDS reception decoded, as a person sees
// it (golden tests/golden/sdr/city-fm-portrait.png); a recording made from the menu holds
// CITY FM's own tones, 700 Hz on the left and 1900 Hz on the right.
TEST_F(RadioOnRecordingTest, TheNameIsOnTheScreenAndARecordingHoldsTheStationsTones) {
    writeAir("seek-step-ms 1\n");
    const auto file = writeRecording();
    ASSERT_EQ(phone({"tuner", "use", "iq", file.string(), "1024000"}).code, 0);
    ASSERT_EQ(phone({"reg", "set", "HKLM", kTessaroKey, "Frequency", "9810"}).code, 0);
    // The option that shows station names (off on a new phone).
    ASSERT_EQ(phone({"reg", "set", "HKLM", kTessaroKey + "\\Preference", "ShowStationName", "1"}).code, 0);
    ASSERT_EQ(phone({"rotate", "portrait"}).code, 0);
    ::setenv("TESSARO_CLOCK", "09:41", 1);  // the top bar's clock, as in every golden
    ASSERT_TRUE(startRadio());
    ASSERT_TRUE(waitForLog("RegistryNotifyRDSName() g_TessaroSettings.m_szRDS_PSName  = CITY FM", 15000))
        << debugLog();
    // The notification has asked for the name's box to be repainted; a screenshot follows
    // the paints asked for before it, and a few tries cover a late one.
    ScreenDifference shown;
    for (int i = 0; i < 20; ++i) {
        shown = matchGolden("city-fm-portrait", "sdr");
        if (shown.ok && shown.pixels == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(shown.ok) << "no golden " << goldenPath("city-fm-portrait", "sdr") << " (scripts/update-goldens)";
    EXPECT_EQ(shown.pixels, 0) << "differs in (" << shown.left << "," << shown.top << ")-(" << shown.right << ","
                               << shown.bottom << ")";

    const int ready = countInLog("========= ID_REC_READY_BTN_TIMER =========");
    ASSERT_EQ(phone({"softkey", "right"}).code, 0);
    ASSERT_EQ(phone({"menu", "Record"}).code, 0);
    ASSERT_TRUE(waitForCount("========= ID_REC_READY_BTN_TIMER =========", ready + 1)) << debugLog();
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    ASSERT_NE(screen().find("softkey left: Stop"), std::string::npos) << screen();
    const int closed = countInLog("Recording() RegistrySetDWORD(0)");
    ASSERT_EQ(phone({"softkey", "left"}).code, 0);
    ASSERT_TRUE(waitForCount("Recording() RegistrySetDWORD(0)", closed + 1)) << debugLog();

    const auto mp3 = decodeMp3(std::filesystem::path(deviceFolder()) / "fs/My Documents/FM Radio/RADIO-0000.mp3");
    ASSERT_TRUE(mp3.opened);
    ASSERT_EQ(mp3.channels, 2);
    EXPECT_GT(mp3.scannedSeconds, 2.5);
    const auto left = mp3.left(0.5, mp3.scannedSeconds - 0.5);
    const auto right = mp3.right(0.5, mp3.scannedSeconds - 0.5);
    EXPECT_GT(rms(left), 1000.0) << "the station, not silence";
    EXPECT_GT(rms(right), 1000.0);
    EXPECT_NEAR(pitchHz(left, mp3.rate), 700.0, 15.0) << "CITY FM's left tone, not hiss or another station's";
    EXPECT_NEAR(pitchHz(right, mp3.rate), 1900.0, 30.0) << "and its right tone";
    EXPECT_EQ(closeRadio(), 0);
}

// A scan from the main screen's soft key, as a person starts it: the channel list holds
// exactly the recording's stations, and the radio ends up on the first with its name.
TEST_F(RadioOnRecordingTest, ScanListsExactlyTheRecordingsStations) {
    writeAir("seek-step-ms 1\n");
    const auto file = writeRecording();
    ASSERT_EQ(phone({"tuner", "use", "iq", file.string(), "1024000"}).code, 0);
    ASSERT_EQ(phone({"rotate", "portrait"}).code, 0);
    ASSERT_TRUE(startRadio());
    const auto waitScreen = [&](const std::string& text, int ms) {
        for (int waited = 0; waited < ms; waited += 50) {
            if (screen().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    };
    ASSERT_TRUE(waitScreen("softkey left: Scan", 10000)) << screen();
    ASSERT_EQ(phone({"softkey", "left"}).code, 0);
    ASSERT_TRUE(waitScreen("softkey left: Done", 30000)) << screen();  // the scan has ended
    ASSERT_EQ(phone({"softkey", "left"}).code, 0);
    ASSERT_TRUE(waitScreen("softkey left: Scan\nsoftkey right: Menu (menu)", 10000)) << screen();
    EXPECT_NE(phone({"tuner"}).out.find("frequency: 9770"), std::string::npos);
    EXPECT_TRUE(waitForName("JAZZ FM", 10000)) << psName();
    ASSERT_EQ(phone({"tap", "30", "20"}).code, 0);  // back to the main screen
    ASSERT_TRUE(waitScreen("title: FM Radio", 10000));
    ASSERT_EQ(phone({"menu", "Exit"}).code, 0);
    EXPECT_EQ(runToEnd(10000), 0);

    std::ifstream list(std::filesystem::path(deviceFolder()) / "fs/Windows/Tessaro_Europe1.xml");
    const std::string xml((std::istreambuf_iterator<char>(list)), {});
    std::vector<std::string> frequencies;
    for (std::size_t at = xml.find("<Frequency>"); at != std::string::npos; at = xml.find("<Frequency>", at + 1))
        frequencies.push_back(xml.substr(at + 11, xml.find('<', at + 11) - at - 11));
    EXPECT_EQ(frequencies, (std::vector<std::string>{"9770", "9790", "9810"})) << xml;
}

}  // namespace
