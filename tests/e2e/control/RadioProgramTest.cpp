// The radio program as a person's phone drives it: start and Exit, the checks that refuse
// to start, a second copy, the control messages of other programs, seeking past the weak
// spur, terminal signals, and a missing tuner.
#include "RadioSession.h"

#include "platform/base/DeviceFolder.h"
#include "platform/window/Window.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/wait.h>

#include <signal.h>

using namespace e2e;

namespace {

// Registry path under HKLM where the tests preset and read back the radio's saved state. Frequency
// there counts units of 10 kHz, so "8750" is 87.50 MHz.
const std::string kTessaroKey = "System\\State\\Velmora\\Tessaro";

// Stations around the spur at 98.30 MHz; seeks take no time.
std::string spurAir(int spurSignal) {
    // Only the middle station's signal varies, so it alone decides whether a seek up from 97.00
    // ends on 98.30 or passes on to 99.50.
    return "seek-step-ms 0\n"
           "station 97.00 60 tone:440 ONE\n"
           "station 98.30 " + std::to_string(spurSignal) + " noise\n"
           "station 99.50 70 tone:660 TWO\n";
}

}  // namespace

TEST_F(RadioTest, StartsPlayingAndExitSavesEverythingAndPowersOff) {
    ASSERT_TRUE(startRadio());
    EXPECT_EQ(reg("HKLM", kTessaroKey, "RadioOn"), "1");
    ASSERT_EQ(closeRadio(), 0);
    EXPECT_TRUE(inOrder(trace(), {"POWER_ON 1", "SET_STEREO 1", "SET_AF 0", "TUNE 8750", "SET_VOLUME 30", "POWER_OFF 0"}))
        << phone({"trace"}).out;
    EXPECT_EQ(reg("HKLM", kTessaroKey, "RadioOn"), "0");
    EXPECT_EQ(reg("HKLM", kTessaroKey, "Frequency"), "8750");
    EXPECT_TRUE(std::filesystem::exists(deviceFolder() + "/fs/Windows/Tessaro_Europe1.xml"));
    // Shutdown order: the seek worker turns the radio off and ends before the scan worker.
    std::string log = debugLog();
    auto at = [&](const std::string& s) { return log.find(s); };
    ASSERT_NE(at("MainWnd Exit Thread"), std::string::npos);
    EXPECT_LT(at("CeTessaro - Turn Off"), at("MainWnd Exit Thread"));
    EXPECT_LT(at("WndMainProc() WaitForSingleObject()--"), at("ScanMainProc() WaitForSingleObject()++"));
    EXPECT_LT(at("ChannelWnd Exit Thread"), at("ScanMainProc() WaitForSingleObject()--"));
}

// The volume each start sends, before anything else can change it: the first SET_VOLUME
// since the trace was cleared.
std::string startVolume(const std::vector<std::string>& trace) {
    for (const std::string& line : trace)
        if (line.rfind("SET_VOLUME", 0) == 0) return line;
    return "no SET_VOLUME";
}

TEST_F(RadioTest, EveryStartSendsTheVolumeTheBarShows) {
    // A new phone (no stored volume, read as 20), one written by another program, one the
    // bar can show as it is: the first start and the one after Exit send the same level.
    struct Case {
        const char* stored;  // nullptr: a new phone
        std::string volume;
    };
    for (const Case& c : {Case{nullptr, "SET_VOLUME 30"}, Case{"20", "SET_VOLUME 30"}, Case{"3", "SET_VOLUME 20"}}) {
        SCOPED_TRACE(c.stored ? c.stored : "new phone");
        if (c.stored) {
            ASSERT_EQ(phone({"reg", "set", "HKLM", kTessaroKey, "Volume", c.stored}).code, 0);
        }
        for (const char* start : {"first start", "second start"}) {
            SCOPED_TRACE(start);
            ASSERT_EQ(phone({"trace", "--clear"}).code, 0);
            ASSERT_TRUE(startRadio());
            ASSERT_EQ(closeRadio(), 0);
            EXPECT_EQ(startVolume(trace()), c.volume) << phone({"trace"}).out;
        }
    }
}

struct Refusal {
    const char* name;
    std::vector<std::string> setUp;  // console command that makes the phone refuse
    std::string text;                // the warning box
};

class RadioRefusalTest : public RadioTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RadioRefusalTest, ShowsItsWarningAndEndsWithoutPoweringTheTuner) {
    const Refusal& c = GetParam();
    ASSERT_EQ(phone(c.setUp).code, 0);
    radio_ = spawn(bin("tessaro"), {});
    ASSERT_TRUE(waitScreen(c.text)) << lastScreen_;
    EXPECT_EQ(phone({"answer", "ok"}).code, 0);
    EXPECT_EQ(runToEnd(), 0);
    for (const std::string& line : trace()) EXPECT_NE(line.rfind("POWER_ON", 0), 0u) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Start, RadioRefusalTest,
    ::testing::Values(
        Refusal{"IncomingCall", {"call", "incoming"}, "FM Radio application will close because Call is running."},
        Refusal{"CallBit20000000", {"reg", "set", "HKLM", "System\\State\\Phone", "Status", "0x20000000"},
                "FM Radio application will close because Call is running."},
        Refusal{"TvOut", {"tvout", "on"}, "FM Radio application will close because TV out is running."},
        Refusal{"NoHeadset", {"headset", "out"},
                "Headset not connected. Headset works as the radio antenna. Connect headset."}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(RadioTest, SecondCopyHandsOverToTheRunningOneAndEnds) {
    ASSERT_TRUE(startRadio());
    Child second = spawn(bin("tessaro"), {});
    EXPECT_EQ(second.wait(8000), 0);
    EXPECT_EQ(phone({"wait-window", "FM Radio", "--timeout", "1000"}).code, 0);
    // Only the first copy ever talked to the tuner.
    EXPECT_EQ(closeRadio(), 0);
    int powerOns = 0;
    // Entries of both copies are counted, since trace() drops the process id; the comparison adds
    // 1 or 0.
    for (const std::string& line : trace()) powerOns += line.rfind("POWER_ON", 0) == 0;
    EXPECT_EQ(powerOns, 1);
}

TEST_F(RadioTest, SecondCopyAnswersTheHeadsetBoxOfTheFirstOnceTheHeadsetIsIn) {
    ASSERT_EQ(phone({"headset", "out"}).code, 0);
    radio_ = spawn(bin("tessaro"), {});
    ASSERT_TRUE(waitScreen("Headset not connected")) << lastScreen_;
    ASSERT_EQ(phone({"headset", "in"}).code, 0);
    Child second = spawn(bin("tessaro"), {});
    EXPECT_EQ(second.wait(8000), 0);
    // The box got its OK, so the first copy ends as it does when the person answers it.
    EXPECT_EQ(runToEnd(), 0);
}

TEST_F(RadioTest, ControlMessagesTurnTheRadioOffAndOnAndSeek) {
    writeAir(spurAir(60));
    // 9700 is 97.00 MHz, one station below 98.30, so the seek up further down ends on 9830 given
    // the signal of 60 there.
    ASSERT_EQ(phone({"reg", "set", "HKLM", kTessaroKey, "Frequency", "9700"}).code, 0);
    ASSERT_TRUE(startRadio());

    ASSERT_EQ(phone({"send", "off"}).code, 0);
    ASSERT_TRUE(waitForLog("CeTessaro - Turn Off"));
    EXPECT_EQ(reg("HKLM", kTessaroKey, "RadioOn"), "0");
    phone({"send", "off"});  // already off: only its line
    phone({"send", "seekup"});  // off: nothing is sought
    // Waiting for both lines shows that the messages were handled while the radio was off, before
    // the next one turns it on.
    ASSERT_TRUE(waitForCount(" WM_TESSARO_OFF g_TessaroDrvInterface.IsRadioOn() =0", 1));
    ASSERT_TRUE(waitForLog("WM_TESSARO_SEEKUP,  g_dwSeekedFreq = 0"));

    ASSERT_EQ(phone({"send", "on"}).code, 0);
    // The start already logged one Turn On, so a plain waitForLog would match at once; the second
    // line is the one this message causes.
    ASSERT_TRUE(waitForCount("CeTessaro - Turn On", 2));
    phone({"send", "on"});
    ASSERT_TRUE(waitForLog(" WM_TESSARO_ON g_TessaroDrvInterface.IsRadioOn() =1"));

    phone({"send", "seekup"});
    ASSERT_TRUE(waitForLog("AutoSeekUp() = 9830"));
    EXPECT_EQ(reg("HKLM", kTessaroKey, "Frequency"), "9830");
    ASSERT_EQ(closeRadio(), 0);

    std::vector<std::string> t = trace();
    EXPECT_TRUE(inOrder(t, {"POWER_ON 1", "POWER_OFF 0", "POWER_ON 1", "TUNE 9700", "SEEK 1", "POWER_OFF 0"}))
        << phone({"trace"}).out;
    // Replays the power state along the trace: a SEEK right after POWER_OFF counts 1, while a SEEK
    // after the next POWER_ON adds nothing.
    int seeksWhileOff = 0;
    bool off = false;
    for (const std::string& line : t) {
        if (line.rfind("POWER_OFF", 0) == 0) off = true;
        if (line.rfind("POWER_ON", 0) == 0) off = false;
        seeksWhileOff += off && line.rfind("SEEK", 0) == 0;
    }
    EXPECT_EQ(seeksWhileOff, 0);
}

TEST_F(RadioTest, SeekSkipsTheWeakSpurAndStopsOnAStrongStationThere) {
    for (int signal : {18, 20, 21}) {
        SCOPED_TRACE(signal);
        // The framework ran SetUp once before the body; each round calls it again so that no file
        // of the last round's device folder remains. The radio of that round must have ended by
        // then, as its folder is deleted.
        SetUp();
        writeAir(spurAir(signal));
        ASSERT_EQ(phone({"reg", "set", "HKLM", kTessaroKey, "Frequency", "9700"}).code, 0);
        ASSERT_TRUE(startRadio());
        phone({"send", "seekup"});
        // The limit lies at 20: with 18 and 20 the seek passes 98.30 and reaches 9950, with 21 it
        // stops on 9830.
        const std::string expected = signal <= 20 ? "9950" : "9830";
        ASSERT_TRUE(waitForLog("AutoSeekUp() = " + expected)) << debugLog();
        EXPECT_EQ(reg("HKLM", kTessaroKey, "Frequency"), expected);
        // Checked both ways: the line must come when the spur is skipped and must stay away for
        // 21, where the short wait runs out.
        EXPECT_EQ(waitForLog("Freq : [9830] RSSI : [", 200), signal <= 20);
        ASSERT_EQ(closeRadio(), 0);
    }
}

TEST_F(RadioTest, InterruptClosesAsExitDoesAndASecondSignalEndsAtOnce) {
    ASSERT_TRUE(startRadio());
    ::kill(radio_.pid, SIGINT);
    EXPECT_EQ(runToEnd(), 0);
    EXPECT_TRUE(inOrder(trace(), {"POWER_ON 1", "POWER_OFF 0"}));
    EXPECT_EQ(reg("HKLM", kTessaroKey, "RadioOn"), "0");
    EXPECT_TRUE(std::filesystem::exists(deviceFolder() + "/fs/Windows/Tessaro_Europe1.xml"));

    // A second signal while the first one's close is held up (a warning box is open, so
    // the program is busy in it) ends the program at once.
    ASSERT_EQ(phone({"headset", "out"}).code, 0);
    radio_ = spawn(bin("tessaro"), {});
    ASSERT_TRUE(waitScreen("Headset not connected")) << lastScreen_;
    ::kill(radio_.pid, SIGTERM);
    ::kill(radio_.pid, SIGTERM);
    int status = radio_.wait(5000);
    EXPECT_NE(status, -1);
}

TEST_F(RadioTest, WithoutATunerTheProgramRunsWithTheRadioOff) {
    ASSERT_EQ(phone({"tuner", "absent"}).code, 0);
    ASSERT_TRUE(startRadio());
    // Compared with "1" rather than "0", as reg gives "missing" when it finds no value, and that
    // is accepted too.
    EXPECT_NE(reg("HKLM", kTessaroKey, "RadioOn"), "1");
    phone({"send", "seekup"});
    phone({"send", "on"});
    EXPECT_TRUE(waitForLog(" WM_TESSARO_ON g_TessaroDrvInterface.IsRadioOn() =0"));
    EXPECT_EQ(closeRadio(), 0);
    EXPECT_TRUE(trace().empty()) << phone({"trace"}).out;
}

TEST_F(RadioTest, BurstOfSeekMessagesLeavesTheProgramResponsive) {
    writeAir(spurAir(60));
    ASSERT_TRUE(startRadio());
    // Many consoles at once, then a thousand messages from one program as fast as it can.
    std::vector<Child> senders;
    // All senders are started before the first is waited for, so they can run side by side; odd
    // ones seek up, even ones down.
    for (int i = 0; i < 60; ++i) senders.push_back(spawn(bin("tessaro-phone"), {"send", i % 2 ? "seekup" : "seekdown"}));
    int failed = 0;
    for (Child& s : senders) failed += s.wait(20000) != 0;
    EXPECT_EQ(failed, 0);
    // FindWindowW and PostMessageW are called in this test process, not through the console, so
    // the device folder is set here first and cleared at the end.
    tessaro::device::setFolder(deviceFolder());
    HWND radio = FindWindowW(L"FM Radio", nullptr);
    ASSERT_NE(radio, nullptr);
    int posted = 0;
    // PostMessageW returns without waiting for the message to be handled, so the screen command
    // below is timed while many of these may still be queued.
    for (int i = 0; i < 1000; ++i) posted += PostMessageW(radio, i % 2 ? WM_APP + 0x68 : WM_APP + 0x69, 0, 0) ? 1 : 0;
    EXPECT_EQ(posted, 1000);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(phone({"screen"}).code, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
    EXPECT_EQ(closeRadio(), 0);
    tessaro::device::setFolder({});
}

TEST_F(RadioTest, AReadOnlyPhoneIsRefusedWithAClearErrorAndNothingWritten) {
    // A device folder on a read-only file system (a bind mount, which needs root).
    const std::string ro = deviceFolder() + "-ro";
    std::filesystem::remove_all(ro);
    std::filesystem::create_directories(ro);
    // The bind mount comes first, then the remount makes only this view read-only; the folder
    // under its own path stays writable.
    const std::string mount = "mount --bind '" + deviceFolder() + "' '" + ro + "' 2>/dev/null && mount -o remount,ro,bind '" + ro + "' 2>/dev/null";
    if (std::system(mount.c_str()) != 0) {
        // The bind may have worked and only the remount failed, so it is undone before the skip.
        std::system(("umount '" + ro + "' 2>/dev/null").c_str());
        GTEST_SKIP() << "cannot mount a read-only folder here";
    }
    const auto before = std::filesystem::last_write_time(deviceFolder() + "/registry.db");
    const auto traced = trace().size();
    const std::string err = deviceFolder() + "-ro.err";
    // timeout ends a hung program with status 124, so a hang fails the check for exit code 1. The
    // error text goes to a file beside the device folder, as the read-only view cannot take it.
    const int status = std::system(("TESSARO_DEVICE='" + ro + "' timeout 10 '" + bin("tessaro") + "' 2>'" + err + "'").c_str());
    std::system(("umount '" + ro + "'").c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    std::ifstream in(err);
    const std::string message((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(message.find("cannot be written (Read-only file system)"), std::string::npos) << message;
    EXPECT_EQ(std::filesystem::last_write_time(deviceFolder() + "/registry.db"), before);
    EXPECT_EQ(trace().size(), traced);
}

TEST_F(RadioTest, WhenComCannotStartTheListFileIsKeptAndTheRadioStillTurnsOff) {
    std::string list = "<?xml version='1.0'?><ChannelList>";
    for (int f = 8800; f < 8800 + 12 * 150; f += 150)
        list += "<Channel><Frequency>" + std::to_string(f) + "</Frequency><Preset>0</Preset><PresetIndex>0</PresetIndex><Note/></Channel>";
    list += "</ChannelList>";
    const std::string file = deviceFolder() + "/fs/Windows/Tessaro_Europe1.xml";
    std::filesystem::create_directories(deviceFolder() + "/fs/Windows");
    std::ofstream(file, std::ios::binary) << list;
    auto saved = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };

    radio_ = spawn(bin("tessaro"), {}, {"TESSARO_COM_FAIL=1"});
    ASSERT_EQ(phone({"wait-window", "FM Radio", "--timeout", "8000"}).code, 0);
    ASSERT_TRUE(waitForLog("CoInitializeEx() FAILED"));
    EXPECT_EQ(reg("HKLM", kTessaroKey, "RadioOn"), "1");
    // Off and on again with no worker to hand the power-off to.
    ASSERT_EQ(phone({"send", "off"}).code, 0);
    ASSERT_TRUE(waitForLog("CeTessaro - Turn Off")) << debugLog();
    EXPECT_EQ(reg("HKLM", kTessaroKey, "RadioOn"), "0");
    ASSERT_EQ(phone({"send", "on"}).code, 0);
    ASSERT_TRUE(waitForCount("CeTessaro - Turn On", 2));
    EXPECT_EQ(reg("HKLM", kTessaroKey, "RadioOn"), "1");
    // Exit while playing.
    EXPECT_EQ(closeRadio(), 0);
    EXPECT_EQ(reg("HKLM", kTessaroKey, "RadioOn"), "0");
    const std::vector<std::string> t = trace();
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.back(), "POWER_OFF 0") << phone({"trace"}).out;
    EXPECT_NE(phone({"tuner"}).out.find("power off"), std::string::npos) << phone({"tuner"}).out;
    EXPECT_EQ(saved(), list) << "the list file was rewritten";
}
