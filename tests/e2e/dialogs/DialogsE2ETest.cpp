// The scan, channel list and options dialogs of the real program, driven as a person
// would through tessaro-phone, with golden screenshots compared tightly enough that one
// changed digit fails.
#include "tests/support/PhoneSession.h"

#include "platform/gdi/ImageCodec.h"
#include "tests/platform/arecorder/DecodedMp3.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>

using namespace e2e;

namespace {

// Seven stations the Europe band finds, and the weak spur at 98.30 MHz it skips.
constexpr const char* kAir = R"(threshold 12
noise-floor 8
seek-step-ms 0
station 88.10 58 arpeggio:440 CLASSIC
station 91.50 63 talk:140 NEWS 24
station 95.00 60 arpeggio:294 CITY FM
station 98.30 18 noise
station 101.10 50 tone:440
station 104.00 47 chord:330
station 106.20 52 talk:160
station 107.50 45 pulse:500
)";

std::string goldenDir() {
    const char* src = std::getenv("TESSARO_SOURCE");
    return std::string(src ? src : ".") + "/tests/golden/dialogs";
}

bool updating() {
    const char* u = std::getenv("TESSARO_UPDATE_GOLDENS");
    return u && std::string(u) == "1";
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Mask {
    int left, top, right, bottom;
};

// Blocks of 4x4 pixels in which a screenshot differs from its golden: a block whose
// average differs by more than 8 in any colour (a digit changed in a row or in the count
// moves several blocks by far more). Masked rectangles (screen coordinates) are not
// compared. -1 when either image cannot be read or their sizes differ.
int differingBlocks(const std::string& shot, const std::string& golden, const std::vector<Mask>& masks, std::string& why) {
    std::string wantBytes = readText(golden), gotBytes = readText(shot);
    auto want = tessaro::gdi::decodePng(std::vector<std::uint8_t>(wantBytes.begin(), wantBytes.end()));
    if (!want.ok) {
        why = "no golden " + golden + " (run scripts/update-goldens)";
        return -1;
    }
    auto got = tessaro::gdi::decodePng(std::vector<std::uint8_t>(gotBytes.begin(), gotBytes.end()));
    if (!got.ok || got.image.width != want.image.width || got.image.height != want.image.height) {
        why = got.ok ? "the screenshot's size differs from the golden's" : got.error;
        return -1;
    }
    int w = got.image.width, h = got.image.height, differ = 0;
    for (int by = 0; by + 4 <= h; by += 4)
        for (int bx = 0; bx + 4 <= w; bx += 4) {
            bool masked = false;
            for (const Mask& m : masks)
                if (bx + 4 > m.left && bx < m.right && by + 4 > m.top && by < m.bottom) masked = true;
            if (masked) continue;
            for (int shift = 0; shift < 24; shift += 8) {
                int sa = 0, sb = 0;
                for (int y = by; y < by + 4; ++y)
                    for (int x = bx; x < bx + 4; ++x) {
                        std::size_t i = static_cast<std::size_t>(y) * w + x;
                        sa += static_cast<int>((got.image.pixels[i] >> shift) & 0xFF);
                        sb += static_cast<int>((want.image.pixels[i] >> shift) & 0xFF);
                    }
                if (std::abs(sa - sb) / 16 > 8) {
                    ++differ;
                    break;
                }
            }
        }
    return differ;
}

// Compares the screen with its golden, taking screenshots until one matches (real time,
// bounded): a dialog repaints a moment after the input or the worker's step the test
// waited for (each paint of the scan waits 100 ms before it draws).
void expectScreen(const std::string& name, std::vector<Mask> masks = {}) {
    std::string shot = deviceFolder() + "/" + name + ".png";
    std::string golden = goldenDir() + "/" + name + ".png";
    if (updating()) {
        // The golden is taken once the screen holds still.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        Run r = phone({"screenshot", shot});
        ASSERT_EQ(r.code, 0) << r.err;
        std::filesystem::create_directories(goldenDir());
        std::filesystem::copy_file(shot, golden, std::filesystem::copy_options::overwrite_existing);
        return;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int differ = 0;
    std::string why;
    do {
        Run r = phone({"screenshot", shot});
        ASSERT_EQ(r.code, 0) << r.err;
        differ = differingBlocks(shot, golden, masks, why);
        ASSERT_GE(differ, 0) << name << ": " << why;
        if (differ == 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < end);
    EXPECT_EQ(differ, 0) << name << " differs from its golden in " << differ << " blocks; see " << shot;
}

std::string screen() { return phone({"screen"}).out; }

// Polls the screen summary until it holds text (real time, bounded).
bool waitScreen(const std::string& text, int timeoutMs = 10000) {
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (screen().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::string tuner() { return phone({"tuner"}).out; }

bool waitTuner(const std::string& text) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
        if (tuner().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

std::string pref(const std::string& value) {
    return phone({"reg", "get", "HKLM", "System\\State\\Velmora\\Tessaro\\Preference", value}).out;
}

// The frequencies of a saved channel-list file, in order.
std::vector<int> savedFrequencies(const std::string& file) {
    std::string xml = readText(deviceFolder() + "/fs/Windows/" + file);
    std::vector<int> out;
    std::regex re("<Frequency>([0-9]+)</Frequency>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), re); it != std::sregex_iterator(); ++it)
        out.push_back(std::stoi((*it)[1]));
    return out;
}

class Dialogs : public ::testing::Test {
protected:
    virtual const char* air() const { return kAir; }
    virtual void prepareDevice() {}
    void SetUp() override {
        std::filesystem::remove_all(deviceFolder());
        std::filesystem::create_directories(deviceFolder());
        std::ofstream(deviceFolder() + "/air.conf") << air();
        prepareDevice();
        ASSERT_EQ(phone({"rotate", "portrait"}).code, 0);
        radio_ = spawn(bin("tessaro"), {}, {"TESSARO_CLOCK=09:41"});
        ASSERT_GT(radio_.pid, 0);
        ASSERT_EQ(phone({"wait-window", "FM Radio", "--timeout", "10000"}).code, 0);
        ASSERT_TRUE(waitForRadioCreated(0));
        ASSERT_TRUE(waitScreen("softkey left: Scan"));
    }
    void TearDown() override {
        if (radio_.pid > 0 && screen().find("title: FM Radio") != std::string::npos) phone({"menu", "Exit"});
        if (radio_.pid > 0) radio_.wait(5000);
        phone({"rotate", "portrait"});
    }
    void exitRadio() {
        ASSERT_EQ(phone({"menu", "Exit"}).code, 0);
        EXPECT_EQ(radio_.wait(10000), 0);
        radio_.pid = -1;
    }
    Child radio_;
};

// One station near the bottom of the band and a slow tuner: the scan finds it within a few
// seconds and then seeks for minutes, so the running screen holds still for a screenshot.
class SlowScan : public Dialogs {
protected:
    const char* air() const override { return "threshold 12\nnoise-floor 8\nseek-step-ms 1000\nstation 87.60 58 tone:440\n"; }
    void prepareDevice() override {
        // A list with one preset channel and two plain ones.
        std::filesystem::create_directories(deviceFolder() + "/fs/Windows");
        std::ofstream(deviceFolder() + "/fs/Windows/Tessaro_Europe1.xml")
            << "<?xml version='1.0'?><ChannelList>"
               "<Channel><Frequency>10000</Frequency><Preset>-1</Preset><PresetIndex>1</PresetIndex><Note/></Channel>"
               "<Channel><Frequency>9000</Frequency><Preset>0</Preset><PresetIndex>0</PresetIndex><Note/></Channel>"
               "<Channel><Frequency>9500</Frequency><Preset>0</Preset><PresetIndex>0</PresetIndex><Note/></Channel>"
               "</ChannelList>";
    }
};

}  // namespace

TEST_F(SlowScan, RunningScanCountsTheKeptPresetAndStopWaitsForTheStepInFlight) {
    ASSERT_EQ(phone({"softkey", "left"}).code, 0);
    ASSERT_EQ(phone({"answer", "yes"}).code, 0);
    ASSERT_TRUE(waitForLog("[2]AddChannel OK", 15000)) << "the preset kept, then 87.6 found";
    // The animation frame moves on its own: the picture is left out of the comparison.
    expectScreen("scan-running-portrait", {{39, 61 + 26, 201, 189 + 26}});
    ASSERT_EQ(phone({"rotate", "landscape"}).code, 0);
    expectScreen("scan-running-landscape", {{16, 24 + 26, 178, 152 + 26}});
    ASSERT_EQ(phone({"rotate", "portrait"}).code, 0);

    ASSERT_EQ(phone({"softkey", "left"}).code, 0);  // Stop
    ASSERT_TRUE(waitScreen("softkey left: Done (greyed)")) << screen();
    expectScreen("scan-stopped-portrait");
    // The seek in flight ends when the tuner is told to cancel it; then Done is usable.
    bool bDone = false;
    for (int i = 0; i < 100 && !bDone; ++i) {
        phone({"ioctl", "CANCEL"});
        bDone = waitScreen("softkey left: Done\n", 100);
    }
    ASSERT_TRUE(bDone) << screen();
    ASSERT_EQ(phone({"softkey", "left"}).code, 0);
    ASSERT_TRUE(waitScreen("softkey left: Scan\nsoftkey right: Menu (menu)"));
    expectScreen("channels-short-portrait");  // two rows: no scroll bar
    // Turning the screen with the pop-up open: the list is laid out again, the pop-up stays
    // open and closes with its key.
    ASSERT_EQ(phone({"softkey", "right"}).code, 0);
    ASSERT_EQ(phone({"rotate", "landscape"}).code, 0);
    ASSERT_TRUE(waitScreen("menu item: Delete mode")) << screen();
    ASSERT_EQ(phone({"rotate", "portrait"}).code, 0);
    ASSERT_EQ(phone({"softkey", "right"}).code, 0);
    ASSERT_EQ(screen().find("menu item:"), std::string::npos) << screen();
    ASSERT_EQ(phone({"tap", "30", "20"}).code, 0);  // back
    ASSERT_TRUE(waitScreen("title: FM Radio"));
    exitRadio();
    EXPECT_EQ(savedFrequencies("Tessaro_Europe1.xml"), (std::vector<int>{8760, 10000}));
}

// The power switch stops a running scan with the stop request a call makes.
TEST_F(SlowScan, RadioOffDuringTheScanStopsItAndTheDialogStaysOnTheFinishedText) {
    ASSERT_EQ(phone({"softkey", "left"}).code, 0);
    ASSERT_EQ(phone({"answer", "yes"}).code, 0);
    ASSERT_TRUE(waitForLog("[2]AddChannel OK", 15000));
    ASSERT_EQ(phone({"send", "off"}).code, 0);
    ASSERT_TRUE(waitScreen("softkey left: Done")) << screen();
    bool bDone = false;
    for (int i = 0; i < 100 && !bDone; ++i) {
        phone({"ioctl", "CANCEL"});
        bDone = waitScreen("softkey left: Done\n", 100);
    }
    ASSERT_TRUE(bDone) << screen();
    EXPECT_TRUE(waitTuner("power off")) << tuner();
    expectScreen("scan-stop-request-portrait");  // no picture after a stop request
    ASSERT_EQ(phone({"softkey", "left"}).code, 0);
    ASSERT_TRUE(waitScreen("softkey right: Menu (menu)"));
    ASSERT_EQ(phone({"tap", "30", "20"}).code, 0);
    ASSERT_TRUE(waitScreen("title: FM Radio"));
    exitRadio();
    EXPECT_EQ(savedFrequencies("Tessaro_Europe1.xml"), (std::vector<int>{8760, 10000}));
}

namespace {

// A station every half megahertz and a tuner that takes 100 ms a step: each scan step
// lasts about half a second and the whole band about twenty, so the phone can step in
// while the scan runs and the step in flight ends by itself.
std::string halfMegahertzAir() {
    std::string air = "threshold 12\nnoise-floor 8\nseek-step-ms 100\n";
    for (int f = 8800; f <= 10750; f += 50) air += "station " + std::to_string(f / 100) + "." +
                                                    std::to_string(f % 100 / 10) + "0 58 tone:440\n";
    return air;
}

class ScanInterrupted : public Dialogs {
protected:
    const char* air() const override {
        static const std::string text = halfMegahertzAir();
        return text.c_str();
    }
    void prepareDevice() override {
        for (auto [value, number] : {std::pair{"ResumePlaybackAfterCall", "1"}, std::pair{"PlayInBackground", "0"}})
            ASSERT_EQ(phone({"reg", "set", "HKLM", "System\\State\\Velmora\\Tessaro\\Preference", value, number}).code, 0);
    }
    // Starts a scan (the list is empty: no question) and waits until it has found two.
    void startScan() {
        ASSERT_EQ(phone({"softkey", "left"}).code, 0);
        ASSERT_TRUE(waitForLog("[2]AddChannel OK", 10000)) << debugLog();
    }
    // The stop: the dialog offers Done, the scan worker writes no more channels, the tuner
    // is off. Then Done, the channel list, back to the main screen.
    void expectScanStoppedAndRadioOff() {
        ASSERT_TRUE(waitScreen("softkey left: Done\n")) << screen();
        EXPECT_TRUE(waitTuner("power off")) << tuner();
        EXPECT_EQ(phone({"reg", "get", "HKLM", "System\\State\\Velmora\\Tessaro", "RadioOn"}).out.find("= 1 "),
                  std::string::npos);
        const int found = countInLog("AddChannel OK");
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        EXPECT_EQ(countInLog("AddChannel OK"), found) << "the scan goes on after the stop";
        EXPECT_LT(found, 40) << "the whole band was scanned";
        ASSERT_EQ(phone({"softkey", "left"}).code, 0);
        ASSERT_TRUE(waitScreen("softkey right: Menu (menu)")) << screen();
        ASSERT_EQ(phone({"tap", "30", "20"}).code, 0);
        ASSERT_TRUE(waitScreen("title: FM Radio")) << screen();
    }
    // The saved list: the stations found before the stop, in band order from 88.00.
    void expectSavedPrefixOfTheAir() {
        const std::vector<int> saved = savedFrequencies("Tessaro_Europe1.xml");
        ASSERT_GE(saved.size(), 2u);
        for (std::size_t i = 0; i < saved.size(); ++i) EXPECT_EQ(saved[i], 8800 + 50 * static_cast<int>(i));
    }
};

}  // namespace

TEST_F(ScanInterrupted, IncomingCallStopsTheScanAndTheRadioWhichComesBackAfterTheCall) {
    startScan();
    ASSERT_EQ(phone({"call", "incoming"}).code, 0);
    ASSERT_TRUE(waitForLog("RegistryNotifyCallStatus() Incoming Call"));
    expectScanStoppedAndRadioOff();
    EXPECT_EQ(screen().find("message box"), std::string::npos) << screen();

    ASSERT_EQ(phone({"call", "end"}).code, 0);
    ASSERT_TRUE(waitForLog("RegistryNotifyCallStatus() Ended Call"));
    EXPECT_TRUE(waitTuner("power on")) << tuner();
    EXPECT_TRUE(waitScreen("softkey left: Scan")) << screen();
    exitRadio();
    expectSavedPrefixOfTheAir();
}

TEST_F(ScanInterrupted, PullingTheHeadsetStopsTheScanAndTurnsTheRadioOffWithItsWarning) {
    startScan();
    ASSERT_EQ(phone({"headset", "out"}).code, 0);
    ASSERT_TRUE(waitScreen("message box: Headset removed. Radio will be turned off.")) << screen();
    ASSERT_EQ(phone({"answer", "ok"}).code, 0);
    expectScanStoppedAndRadioOff();
    // Plugged in again, the radio stays off until the user turns it on.
    ASSERT_EQ(phone({"headset", "in"}).code, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(waitTuner("power off")) << tuner();
    exitRadio();
    expectSavedPrefixOfTheAir();
}

TEST_F(Dialogs, ScanFillsTheListWithTheAirsStationsAndTheListTunesAndDeletes) {
    ASSERT_EQ(phone({"softkey", "left"}).code, 0);
    ASSERT_TRUE(waitScreen("softkey left: Done")) << screen();
    expectScreen("scan-finished-portrait");
    ASSERT_EQ(phone({"softkey", "left"}).code, 0);
    ASSERT_TRUE(waitScreen("softkey left: Scan\nsoftkey right: Menu (menu)"));
    expectScreen("channels-portrait");
    EXPECT_NE(tuner().find("frequency: 8810"), std::string::npos) << "the scan ends on its first channel";

    // A tap on the third row tunes 95.0 MHz.
    ASSERT_EQ(phone({"tap", "100", "164"}).code, 0);
    EXPECT_TRUE(waitTuner("frequency: 9500")) << tuner();

    ASSERT_EQ(phone({"rotate", "landscape"}).code, 0);
    expectScreen("channels-landscape");
    ASSERT_EQ(phone({"rotate", "portrait"}).code, 0);

    // Delete mode: a slide ending on a delete button deletes nothing, a clean tap does.
    ASSERT_EQ(phone({"menu", "Delete mode"}).code, 0);
    ASSERT_TRUE(waitScreen("softkey left: Delete all"));
    expectScreen("delete-portrait");
    ASSERT_EQ(phone({"press", "200", "150"}).code, 0);
    ASSERT_EQ(phone({"move", "200", "165"}).code, 0);
    ASSERT_EQ(phone({"release", "200", "165"}).code, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(countInLog("DeleteChannel() iIndex"), 0);
    ASSERT_EQ(phone({"tap", "200", "60"}).code, 0);
    ASSERT_TRUE(waitForLog("DeleteChannel() iIndex = 0"));
    ASSERT_EQ(phone({"softkey", "right"}).code, 0);  // Done
    ASSERT_TRUE(waitScreen("softkey left: Scan"));
    ASSERT_EQ(phone({"tap", "30", "20"}).code, 0);  // back
    ASSERT_TRUE(waitScreen("title: FM Radio"));

    exitRadio();
    EXPECT_EQ(savedFrequencies("Tessaro_Europe1.xml"), (std::vector<int>{9150, 9500, 10110, 10400, 10620, 10750}));
}

TEST_F(Dialogs, OptionsSwitchToJapanAndBackAndCancelChangesNothing) {
    ASSERT_EQ(phone({"menu", "Options"}).code, 0);
    ASSERT_TRUE(waitScreen("softkey right: Cancel"));
    expectScreen("options-portrait");
    ASSERT_EQ(phone({"tap", "150", "66"}).code, 0);
    expectScreen("options-list-portrait");
    ASSERT_EQ(phone({"tap", "150", "191"}).code, 0);  // Japan
    ASSERT_EQ(phone({"softkey", "left"}).code, 0);
    ASSERT_TRUE(waitScreen("softkey left: Scan"));
    EXPECT_NE(pref("Region").find("= 2 "), std::string::npos) << pref("Region");
    EXPECT_TRUE(waitTuner("band: 2")) << tuner();
    EXPECT_NE(tuner().find("frequency: 7600"), std::string::npos) << tuner();

    // Cancel after changing the switches and the region leaves the registry as it was.
    const std::string before = pref("Region") + pref("AlternativeFrequency") + pref("PlayInBackground") +
                               pref("ResumePlaybackAfterCall");
    ASSERT_EQ(phone({"menu", "Options"}).code, 0);
    ASSERT_TRUE(waitScreen("softkey right: Cancel"));
    for (const char* y : {"150", "240", "330"}) ASSERT_EQ(phone({"tap", "130", y}).code, 0);
    ASSERT_EQ(phone({"tap", "150", "66"}).code, 0);
    ASSERT_EQ(phone({"tap", "150", "107"}).code, 0);  // USA
    ASSERT_EQ(phone({"softkey", "right"}).code, 0);
    ASSERT_TRUE(waitScreen("softkey left: Scan"));
    EXPECT_EQ(pref("Region") + pref("AlternativeFrequency") + pref("PlayInBackground") + pref("ResumePlaybackAfterCall"),
              before);

    // Back to Europe, in landscape.
    ASSERT_EQ(phone({"rotate", "landscape"}).code, 0);
    ASSERT_EQ(phone({"menu", "Options"}).code, 0);
    ASSERT_TRUE(waitScreen("softkey right: Cancel"));
    expectScreen("options-landscape");
    ASSERT_EQ(phone({"tap", "250", "70"}).code, 0);
    ASSERT_EQ(phone({"tap", "250", "144"}).code, 0);  // Europe
    ASSERT_EQ(phone({"softkey", "left"}).code, 0);
    ASSERT_TRUE(waitScreen("softkey left: Scan"));
    EXPECT_NE(pref("Region").find("= 1 "), std::string::npos) << pref("Region");
    EXPECT_TRUE(waitTuner("band: 1")) << tuner();
    exitRadio();
}

// While a recording runs only its "Stop" bar is shown: the options dialog, and with it a
// region switch under the running recording, cannot be reached. The recording goes on,
// the band stays, and the file is complete once it is stopped; afterwards the region
// can be changed again.
TEST_F(Dialogs, NoRegionSwitchWhileRecordingAndTheRecordingStaysWhole) {
    ASSERT_EQ(phone({"softkey", "right"}).code, 0);
    ASSERT_EQ(phone({"menu", "Record"}).code, 0);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitForLog("========= ID_REC_READY_BTN_TIMER ========="));
    ASSERT_TRUE(waitScreen("softkey left: Stop\nobjects:")) << screen();
    EXPECT_NE(phone({"menu", "Options"}).code, 0) << screen();
    EXPECT_EQ(screen().find("title: Options"), std::string::npos) << screen();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_EQ(phone({"softkey", "left"}).code, 0);  // Stop
    ASSERT_TRUE(waitForLog("Recording() RegistrySetDWORD(0)"));
    const double recorded = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(countInLog("Options_OnCommand"), 0);
    EXPECT_NE(tuner().find("band: 1"), std::string::npos) << tuner();

    const auto mp3 = tessaro::arecorder::testing::decodeMp3(deviceFolder() + "/fs/My Documents/FM Radio/RADIO-0000.mp3");
    ASSERT_TRUE(mp3.opened);
    EXPECT_NEAR(mp3.infoSeconds, mp3.scannedSeconds, 0.1) << "closed with its info frame";
    EXPECT_NEAR(mp3.scannedSeconds, recorded, 0.7);

    ASSERT_TRUE(waitScreen("softkey left: Scan"));
    ASSERT_TRUE(waitForCount("========= ID_REC_READY_BTN_TIMER =========", 2));
    ASSERT_EQ(phone({"menu", "Options"}).code, 0);
    ASSERT_TRUE(waitScreen("softkey right: Cancel"));
    ASSERT_EQ(phone({"tap", "150", "66"}).code, 0);
    ASSERT_EQ(phone({"tap", "150", "191"}).code, 0);  // Japan
    ASSERT_EQ(phone({"softkey", "left"}).code, 0);
    EXPECT_TRUE(waitTuner("band: 2")) << tuner();
    exitRadio();
}

TEST_F(Dialogs, MenuRebuildsItsOutputItemAndGreysItWhileTheRadioIsOff) {
    ASSERT_EQ(phone({"softkey", "right"}).code, 0);
    EXPECT_NE(screen().find("menu item: Speaker on\nmenu item: Record\n"), std::string::npos) << screen();
    ASSERT_EQ(phone({"menu", "Speaker on"}).code, 0);
    EXPECT_TRUE(waitTuner("output: loudspeaker")) << tuner();
    ASSERT_EQ(phone({"softkey", "right"}).code, 0);
    EXPECT_NE(screen().find("menu item: Speaker off\n"), std::string::npos) << screen();
    ASSERT_EQ(phone({"softkey", "right"}).code, 0);

    ASSERT_EQ(phone({"send", "off"}).code, 0);
    EXPECT_TRUE(waitTuner("power off")) << tuner();
    ASSERT_EQ(phone({"softkey", "right"}).code, 0);
    const std::string s = screen();
    EXPECT_NE(s.find("menu item: Speaker off (greyed)\nmenu item: Record (greyed)\nmenu item: Channel List\n"),
              std::string::npos)
        << s;
    ASSERT_EQ(phone({"softkey", "right"}).code, 0);
    // Scan with the radio off opens nothing.
    ASSERT_EQ(phone({"softkey", "left"}).code, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_NE(screen().find("title: FM Radio\nsoftkey left: Scan"), std::string::npos) << screen();
    EXPECT_EQ(countInLog("ScanMainProc return"), 0);
}

// The "objects:" line of the screen summary: kernel handles, GDI objects, windows, timers.
std::string objects() {
    std::string s = screen();
    std::size_t at = s.find("objects:");
    return at == std::string::npos ? std::string() : s.substr(at, s.find('\n', at) - at);
}

TEST_F(Dialogs, OpeningAndClosingEachDialogLeavesNoHandleBitmapFontOrTimerBehind) {
    auto channels = [] {
        ASSERT_EQ(phone({"menu", "Channel List"}).code, 0);
        ASSERT_EQ(phone({"tap", "30", "20"}).code, 0);
    };
    auto options = [] {
        ASSERT_EQ(phone({"menu", "Options"}).code, 0);
        ASSERT_EQ(phone({"softkey", "right"}).code, 0);
    };
    // The first scan meets an empty list and asks nothing; later ones ask.
    auto scan = [](bool bAsks) {
        ASSERT_EQ(phone({"softkey", "left"}).code, 0);
        if (bAsks) {
            ASSERT_EQ(phone({"answer", "yes"}).code, 0);
        }
        ASSERT_TRUE(waitScreen("softkey left: Done\n"));
        ASSERT_EQ(phone({"softkey", "left"}).code, 0);  // Done, then the channel list
        ASSERT_TRUE(waitScreen("softkey right: Menu (menu)"));
        ASSERT_EQ(phone({"tap", "30", "20"}).code, 0);
        ASSERT_TRUE(waitScreen("title: FM Radio"));
    };
    // Warm-up: the first message box makes what the shell keeps for every later one.
    channels();
    options();
    scan(false);
    scan(true);
    const std::string before = objects();
    ASSERT_FALSE(before.empty()) << screen();
    // A paint still under way holds its frame for a moment: the count is looked at again
    // until it is back (up to 3 s); a leak never comes back.
    auto settled = [&] {
        std::string now = objects();
        for (int i = 0; i < 60 && now != before; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            now = objects();
        }
        return now;
    };
    for (int i = 0; i < 100; ++i) channels();
    EXPECT_EQ(settled(), before) << "channel list";
    for (int i = 0; i < 100; ++i) options();
    EXPECT_EQ(settled(), before) << "options";
    for (int i = 0; i < 5; ++i) scan(true);
    EXPECT_EQ(settled(), before) << "scan";
}

// A new phone stores the record location the dialog showed once Done is chosen.
TEST_F(Dialogs, OptionsDoneOnANewPhoneStoresTheRecordLocationShown) {
    auto location = [] { return phone({"reg", "get", "HKLM", "System\\State\\Velmora\\Tessaro", "RecordLocation"}); };
    ASSERT_NE(location().code, 0) << "a new phone has none: " << location().out;
    ASSERT_EQ(phone({"menu", "Options"}).code, 0);
    ASSERT_TRUE(waitScreen("softkey right: Cancel"));
    ASSERT_EQ(phone({"softkey", "left"}).code, 0);  // Done
    ASSERT_TRUE(waitScreen("softkey left: Scan"));
    EXPECT_NE(location().out.find("= 0 "), std::string::npos) << location().out << location().err;
    exitRadio();
}

namespace {

// Twelve channels, 88.0 to 99.0 MHz: more than the six rows a portrait list shows. The
// radio plays 87.50, which is none of them.
class LongList : public Dialogs {
protected:
    void prepareDevice() override {
        std::string xml = "<?xml version='1.0'?><ChannelList>";
        for (int f : frequencies())
            xml += "<Channel><Frequency>" + std::to_string(f) +
                   "</Frequency><Preset>0</Preset><PresetIndex>0</PresetIndex><Note/></Channel>";
        std::filesystem::create_directories(deviceFolder() + "/fs/Windows");
        std::ofstream(deviceFolder() + "/fs/Windows/Tessaro_Europe1.xml") << xml << "</ChannelList>";
    }
    static std::vector<int> frequencies() {
        std::vector<int> list;
        for (int f = 8800; f <= 9900; f += 100) list.push_back(f);
        return list;
    }
    // A flick up: 50 px, then a last move of 20 px. The list follows 70 px and glides on
    // 60 px more.
    static void flick() {
        ASSERT_EQ(phone({"press", "100", "300"}).code, 0);
        ASSERT_EQ(phone({"move", "100", "250"}).code, 0);
        ASSERT_EQ(phone({"move", "100", "230"}).code, 0);
        ASSERT_EQ(phone({"release", "100", "230"}).code, 0);
    }
    // The screen once it holds still: three screenshots in a row alike (bounded).
    std::string stillScreen() {
        std::string last;
        int alike = 0;
        for (int i = 0; i < 200 && alike < 2; ++i) {
            const std::string shot = deviceFolder() + "/still.png";
            EXPECT_EQ(phone({"screenshot", shot}).code, 0);
            const std::string now = readText(shot);
            alike = now == last ? alike + 1 : 0;
            last = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(alike, 2) << "the list never came to rest";
        return last;
    }
};

}  // namespace

// Every gesture starts from a still pen: a plain tap after a flick glides nothing, a tap on
// the scroll bar's strip tunes nothing, and the first tap on a delete button after a
// scroll deletes its row.
TEST_F(LongList, TapsAfterAFlickActOnlyWhereTheyLand) {
    ASSERT_EQ(phone({"menu", "Channel List"}).code, 0);
    ASSERT_TRUE(waitScreen("softkey left: Scan\nsoftkey right: Menu (menu)")) << screen();
    ASSERT_TRUE(waitTuner("frequency: 8750")) << tuner();
    ASSERT_EQ(phone({"trace", "--clear"}).code, 0);

    // The scroll bar's strip is no row: the highlighted first row is not tuned. The row
    // tapped next (row 1) is, and nothing else was.
    ASSERT_EQ(phone({"tap", "236", "140"}).code, 0);
    ASSERT_EQ(phone({"tap", "100", "140"}).code, 0);
    EXPECT_TRUE(waitTuner("frequency: 8900")) << tuner();
    EXPECT_EQ(phone({"trace"}).out.find("TUNE 8800"), std::string::npos) << phone({"trace"}).out;

    // After a flick the list rests near -130. A tap on the title band leaves it there.
    flick();
    const std::string flicked = stillScreen();
    ASSERT_EQ(phone({"tap", "150", "20"}).code, 0);
    EXPECT_TRUE(stillScreen() == flicked) << "a plain tap moved the list";
    // Row 4 (92.0 MHz) now lies at 117..167.
    ASSERT_EQ(phone({"tap", "100", "140"}).code, 0);
    EXPECT_TRUE(waitTuner("frequency: 9200")) << tuner();

    // Delete mode, another flick (to about -258: row 6 at 90..141), and one tap on row 6's
    // delete button deletes it.
    ASSERT_EQ(phone({"menu", "Delete mode"}).code, 0);
    ASSERT_TRUE(waitScreen("softkey left: Delete all"));
    flick();
    stillScreen();
    ASSERT_EQ(phone({"tap", "200", "115"}).code, 0);
    EXPECT_TRUE(waitForLog("DeleteChannel() iIndex = 6")) << "the first tap deleted nothing";
    ASSERT_EQ(phone({"softkey", "right"}).code, 0);  // Done
    ASSERT_TRUE(waitScreen("softkey left: Scan"));
    ASSERT_EQ(phone({"tap", "30", "20"}).code, 0);  // back
    ASSERT_TRUE(waitScreen("title: FM Radio"));
    exitRadio();
    std::vector<int> want = frequencies();
    want.erase(want.begin() + 6);
    EXPECT_EQ(savedFrequencies("Tessaro_Europe1.xml"), want);
}
