// A band scan while another program sends seek requests, and an air whose only station is
// the weak spur at 98.30 MHz: seek and scan both come to rest.
#include "RadioSession.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using namespace e2e;

namespace {

const std::string kTessaroKey = "System\\State\\Velmora\\Tessaro";

class ScanAndSeek : public RadioTest {
protected:
    // Polls the console's screen summary (real time, bounded).
    bool waitScreen(const std::string& text, int timeoutMs = 10000) {
        for (int waited = 0; waited < timeoutMs; waited += 50) {
            if (screen().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    bool waitTuner(const std::string& text, int timeoutMs = 5000) {
        for (int waited = 0; waited < timeoutMs; waited += 20) {
            if (phone({"tuner"}).out.find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    int seeksInTrace() {
        int n = 0;
        for (const std::string& line : trace()) n += line.rfind("SEEK ", 0) == 0;
        return n;
    }
    // The scan has ended on "Done": through the channel list back to the main screen.
    void leaveFinishedScan() {
        ASSERT_EQ(phone({"softkey", "left"}).code, 0);
        ASSERT_TRUE(waitScreen("softkey right: Menu (menu)")) << screen();
        ASSERT_EQ(phone({"tap", "30", "20"}).code, 0);
        ASSERT_TRUE(waitScreen("title: FM Radio")) << screen();
    }
    std::vector<int> savedFrequencies() {
        std::ifstream in(deviceFolder() + "/fs/Windows/Tessaro_Europe1.xml", std::ios::binary);
        const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<int> out;
        const std::regex re("<Frequency>([0-9]+)</Frequency>");
        for (auto it = std::sregex_iterator(xml.begin(), xml.end(), re); it != std::sregex_iterator(); ++it)
            out.push_back(std::stoi((*it)[1]));
        return out;
    }
};

}  // namespace

TEST_F(ScanAndSeek, SeekRequestsDuringAScanLeaveItEveryStation) {
    // Twelve stations, a step of 20 ms: the scan takes a few seconds.
    std::string air = "threshold 12\nseek-step-ms 20\n";
    std::vector<int> stations;
    for (int f = 8800; f <= 10450; f += 150) {
        stations.push_back(f);
        air += "station " + std::to_string(f / 100) + "." + std::to_string(f % 100 / 10) + "0 60 tone:440\n";
    }
    writeAir(air);
    ASSERT_TRUE(startRadio());
    ASSERT_TRUE(waitScreen("softkey left: Scan")) << screen();
    ASSERT_EQ(phone({"softkey", "left"}).code, 0);
    ASSERT_TRUE(waitForLog("[1]AddChannel OK", 10000)) << debugLog();
    for (int i = 0; i < 6; ++i) ASSERT_EQ(phone({"send", "seekup"}).code, 0);
    ASSERT_TRUE(waitForCount("WM_TESSARO_SEEKUP,  g_dwSeekedFreq", 6));
    ASSERT_TRUE(waitScreen("softkey left: Done\n", 20000)) << screen();

    // Every request arrived while the scan ran, and none was served.
    const std::string log = debugLog();
    std::size_t last = 0;
    for (std::size_t at = log.find("WM_TESSARO_SEEKUP,"); at != std::string::npos; at = log.find("WM_TESSARO_SEEKUP,", at + 1))
        last = at;
    ASSERT_LT(last, log.find("out of for()")) << "the requests came after the scan";
    EXPECT_EQ(countInLog("g_TessaroInterface.AutoSeekUp() ="), 0) << log;
    leaveFinishedScan();

    // Seeking works again once the scan is over: from 88.00, the scan's first channel.
    ASSERT_EQ(phone({"send", "seekup"}).code, 0);
    ASSERT_TRUE(waitForLog("g_TessaroInterface.AutoSeekUp() = 8950"));
    ASSERT_EQ(closeRadio(), 0);
    EXPECT_EQ(savedFrequencies(), stations);
}

TEST_F(ScanAndSeek, AnAirWithOnlyTheWeakSpurLetsSeekAndScanComeToRest) {
    writeAir("threshold 12\nseek-step-ms 0\nstation 98.30 18 noise\n");
    ASSERT_EQ(phone({"reg", "set", "HKLM", kTessaroKey, "Frequency", "9700"}).code, 0);
    ASSERT_TRUE(startRadio());
    ASSERT_TRUE(waitScreen("softkey left: Scan")) << screen();

    // The seek finds the spur, seeks on round the band to it again, and returns to 97.00.
    ASSERT_EQ(phone({"send", "seekup"}).code, 0);
    ASSERT_TRUE(waitForLog("only the weak spur on the band, the seek ends")) << debugLog();
    EXPECT_TRUE(waitTuner("frequency: 9700")) << phone({"tuner"}).out;
    EXPECT_EQ(seeksInTrace(), 2) << phone({"trace"}).out;
    EXPECT_EQ(reg("HKLM", kTessaroKey, "Frequency"), "9700");

    // The scan ends too, and adds nothing.
    ASSERT_EQ(phone({"trace", "--clear"}).code, 0);
    ASSERT_EQ(phone({"softkey", "left"}).code, 0);
    ASSERT_TRUE(waitScreen("softkey left: Done\n")) << screen() << debugLog();
    EXPECT_TRUE(waitForLog("only the weak spur on the band, the scan ends"));
    EXPECT_EQ(countInLog("AddChannel OK"), 0);
    EXPECT_LE(seeksInTrace(), 3) << phone({"trace"}).out;
    leaveFinishedScan();
    ASSERT_EQ(closeRadio(), 0);
    EXPECT_TRUE(savedFrequencies().empty());
}

TEST_F(ScanAndSeek, TheSpursStepsCountTowardTheScansBound) {
    // One station and the spur: the scan finds them in turn, the station once and again
    // (never below itself, refused as a repeat), until its 150 steps are used.
    writeAir("threshold 12\nseek-step-ms 0\nstation 95.00 60 tone:440\nstation 98.30 18 noise\n");
    ASSERT_TRUE(startRadio());
    ASSERT_TRUE(waitScreen("softkey left: Scan")) << screen();
    ASSERT_EQ(phone({"trace", "--clear"}).code, 0);
    ASSERT_EQ(phone({"softkey", "left"}).code, 0);
    ASSERT_TRUE(waitScreen("softkey left: Done\n", 20000)) << screen();
    EXPECT_EQ(seeksInTrace(), 150);
    EXPECT_EQ(countInLog("Freq : [9830] RSSI : [18]"), 75);
    leaveFinishedScan();
    ASSERT_EQ(closeRadio(), 0);
    EXPECT_EQ(savedFrequencies(), (std::vector<int>{9500}));
}
