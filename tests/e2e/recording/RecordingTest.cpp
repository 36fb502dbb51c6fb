// Recording as a person does it: Record from the menu, Stop on the soft key, a numbered
// MP3 that any player decodes, of the right length and with the station's sound; on the
// card when it is chosen; stopped by a full store, an empty battery and the power key;
// and a file that still plays after the program is killed mid-recording.
#include "RadioSession.h"
#include "tests/platform/arecorder/DecodedMp3.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <signal.h>
#include <unistd.h>

using namespace e2e;
using tessaro::arecorder::testing::decodeMp3;
using tessaro::arecorder::testing::pitchHz;
using tessaro::arecorder::testing::rms;

namespace {

// Drives the radio through phone commands and judges a recording by its traces: registry values,
// counted debug-log lines, the screen text and the decoded MP3. Settings go in before
// startRadio(), then a recording is started and ended by the soft key, a phone condition, the
// power key or a kill, and its file is decoded once it is no longer being written. Log lines stay
// in the log, so record() and stop() note a count first and wait for it to rise by one.
const std::string kTessaroKey = "System\\State\\Velmora\\Tessaro";
const std::string kToneAir = "seek-step-ms 0\nstation 87.50 70 tone:440 ONE\n";

using Steady = std::chrono::steady_clock;

// Measured on the steady clock, so a change of the wall clock during a test cannot distort a
// length.
double secondsSince(Steady::time_point t) { return std::chrono::duration<double>(Steady::now() - t).count(); }

class RecordingTest : public RadioTest {
protected:
    // The phone's file tree lies under "/fs" in the device folder, so this is where "\My
    // Documents\FM Radio" is found on the host.
    std::filesystem::path myRecordings() const { return deviceFolder() + "/fs/My Documents/FM Radio"; }

    // Record from the menu; true once the recording runs (status 2).
    bool record() {
        const int ready = countInLog("========= ID_REC_READY_BTN_TIMER =========");
        if (phone({"softkey", "right"}).code != 0) return false;
        if (phone({"menu", "Record"}).code != 0) return false;
        return waitForCount("========= ID_REC_READY_BTN_TIMER =========", ready + 1);
    }
    // "Stop" on the recording bar; true once the file is closed.
    bool stop() {
        const int closed = countInLog("Recording() RegistrySetDWORD(0)");
        if (screen().find("softkey left: Stop") == std::string::npos) return false;
        if (phone({"softkey", "left"}).code != 0) return false;
        return waitForCount("Recording() RegistrySetDWORD(0)", closed + 1);
    }
    bool waitForScreen(const std::string& text) { return waitScreen(text); }
};

TEST_F(RecordingTest, RecordAndStopMakeNumberedMp3sOfTheStationThatPlayersDecode) {
    writeAir(kToneAir);
    ASSERT_TRUE(startRadio());
    // Taken before the menu steps and read after the stop is confirmed, so the measured time runs
    // a little longer than the sound; the tolerance of 1 s absorbs this.
    const auto started = Steady::now();
    ASSERT_TRUE(record());
    EXPECT_EQ(reg("HKLM", kTessaroKey, "Recording"), "1");
    EXPECT_NE(screen().find("softkey left: Stop"), std::string::npos);
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    const std::string state = phone({"state"}).out;
    EXPECT_NE(state.find("  writing \"\\My Documents\\FM Radio\\RADIO-0000.mp3\" ("), std::string::npos) << state;
    ASSERT_TRUE(stop());
    const double recorded = secondsSince(started);
    EXPECT_EQ(reg("HKLM", kTessaroKey, "Recording"), "0");
    EXPECT_EQ(reg("HKLM", kTessaroKey, "RecordingCount"), "1");

    const auto mp3 = decodeMp3(myRecordings() / "RADIO-0000.mp3");
    ASSERT_TRUE(mp3.opened);
    EXPECT_EQ(mp3.channels, 2);
    EXPECT_NEAR(mp3.playerSeconds, recorded, 1.0) << "what a player shows";
    // Both lengths come from the same file, so they must agree far more closely than either does
    // with the stopwatch.
    EXPECT_NEAR(mp3.infoSeconds, mp3.scannedSeconds, 0.1) << "the info frame written at the close";
    EXPECT_NEAR(mp3.scannedSeconds, recorded, 1.0);
    // Half a second is cut from both ends, so the start and the end of the recording do not weigh
    // in level or pitch; about 2 s of a 3 s recording remain.
    const auto middle = mp3.left(0.5, mp3.scannedSeconds - 0.5);
    EXPECT_GT(rms(middle), 1000.0) << "the station, not silence";
    EXPECT_NEAR(pitchHz(middle, mp3.rate), 440.0, 10.0) << "its tone, not hiss";

    // Back on the main bar; the next recording takes the next number.
    ASSERT_TRUE(waitForScreen("softkey left: Scan"));
    // One ready line from the start and one after the stop: only then can record() take its mark.
    ASSERT_TRUE(waitForCount("========= ID_REC_READY_BTN_TIMER =========", 2));
    ASSERT_TRUE(record());
    ASSERT_TRUE(stop());
    EXPECT_TRUE(decodeMp3(myRecordings() / "RADIO-0001.mp3").opened);
    EXPECT_EQ(reg("HKLM", kTessaroKey, "RecordingCount"), "2");
    EXPECT_EQ(closeRadio(), 0);
}

TEST_F(RecordingTest, RecordsOnTheStorageCardWhenItIsChosen) {
    writeAir(kToneAir);
    ASSERT_EQ(phone({"reg", "set-string", "HKLM", "System\\State\\Velmora\\SDCARD", "ExStorageFolder", "Storage Card"}).code, 0);
    ASSERT_EQ(phone({"reg", "set", "HKLM", kTessaroKey, "RecordLocation", "2"}).code, 0);
    ASSERT_TRUE(startRadio());
    ASSERT_TRUE(record());
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(stop());
    const auto mp3 = decodeMp3(deviceFolder() + "/fs/Storage Card/FM Radio/RADIO-0000.mp3");
    ASSERT_TRUE(mp3.opened);
    EXPECT_GT(mp3.scannedSeconds, 1.0);
    // Shows that the choice moved the recording, not that a second copy was made.
    EXPECT_FALSE(std::filesystem::exists(myRecordings() / "RADIO-0000.mp3"));

    // The card pulled out while recording onto it: the next second's check stops it.
    ASSERT_TRUE(waitForCount("========= ID_REC_READY_BTN_TIMER =========", 2));
    ASSERT_TRUE(record());
    ASSERT_EQ(phone({"card", "remove", "Storage Card"}).code, 0);
    ASSERT_TRUE(waitForScreen("message box: Recording has been stopped since it does not have enough space.")) << screen();
    EXPECT_EQ(reg("HKLM", kTessaroKey, "Recording"), "0");
    EXPECT_EQ(phone({"answer", "ok"}).code, 0);
    EXPECT_EQ(closeRadio(), 0);
}

// One way to stop a recording. The name becomes part of the test's name, so it must be unique and
// hold only letters, digits or underscores; the box text is matched after "message box: ".
struct Stopper {
    const char* name;
    std::vector<std::string> command;
    std::string box;
};

class RecordingStopTest : public RecordingTest, public ::testing::WithParamInterface<Stopper> {};

TEST_P(RecordingStopTest, StopsTheRecordingAndSaysWhy) {
    writeAir(kToneAir);
    ASSERT_TRUE(startRadio());
    ASSERT_TRUE(record());
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    ASSERT_EQ(phone(GetParam().command).code, 0);
    ASSERT_TRUE(waitForScreen("message box: " + GetParam().box)) << screen();
    // Read while the box is still open: the recording has ended before the person answers.
    EXPECT_EQ(reg("HKLM", kTessaroKey, "Recording"), "0");
    EXPECT_NE(screen().find("softkey left: OK"), std::string::npos);
    EXPECT_EQ(phone({"answer", "ok"}).code, 0);
    ASSERT_TRUE(waitForScreen("softkey left: Scan"));
    EXPECT_EQ(reg("HKLM", kTessaroKey, "RadioOn"), "1") << "the radio plays on";
    const auto mp3 = decodeMp3(myRecordings() / "RADIO-0000.mp3");
    ASSERT_TRUE(mp3.opened);
    EXPECT_GT(mp3.scannedSeconds, 1.0);
    // An exact count taken after the box is answered, so a second close on the way back to the
    // main bar would show as 2.
    EXPECT_EQ(countInLog("Recording() RegistrySetDWORD(0)"), 1) << "closed once";
}

INSTANTIATE_TEST_SUITE_P(
    Situations, RecordingStopTest,
    ::testing::Values(Stopper{"StorageFull", {"storage", "full"},
                              "Recording has been stopped since it does not have enough space."},
                      Stopper{"EmptyBattery", {"battery", "0"}, "Recording has been stopped due to low battery."}),
    [](const ::testing::TestParamInfo<Stopper>& info) { return std::string(info.param.name); });

TEST_F(RecordingTest, AStartIsRefusedOnAnEmptyBatteryAndAFullStore) {
    ASSERT_TRUE(startRadio());
    // The order matters, as the conditions add up: the battery is still at 0 when the second round
    // begins. It is raised to 60 there, so that the full store is the only reason left for a
    // refusal.
    for (const auto& [command, box] :
         std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"battery", "0"}, "Recording has been stopped due to low battery."},
             {{"storage", "full"}, "Recording has been stopped since it does not have enough space."}}) {
        ASSERT_EQ(phone(command).code, 0);
        if (command[0] == "storage") {
            ASSERT_EQ(phone({"battery", "60"}).code, 0);
        }
        ASSERT_EQ(phone({"softkey", "right"}).code, 0);
        ASSERT_EQ(phone({"menu", "Record"}).code, 0);
        ASSERT_TRUE(waitForScreen("message box: " + box)) << screen();
        EXPECT_EQ(phone({"answer", "ok"}).code, 0);
    }
    // "missing" rather than "0": a refused start does not even write the value.
    EXPECT_EQ(reg("HKLM", kTessaroKey, "Recording"), "missing");
    EXPECT_FALSE(std::filesystem::exists(myRecordings() / "RADIO-0000.mp3"));
}

// A record folder that cannot take a recording for a reason other than space: the start is
// refused with a box that says so, not with the "no space" box, and nothing is recorded.
struct Unwritable {
    const char* name;
    // Prepares the phone before the radio starts; false when this machine cannot.
    bool (*prepare)(const std::string& device);
};

const std::string kCannotRecord =
    "Recording cannot start: the record location cannot be written. Choose another Record location in Options.";

std::string defaultRecordFolder(const std::string& device) { return device + "/fs/My Documents/FM Radio"; }

// A store whose folder name leaves no room for "\RADIO-0000.mp3" within 259 units:
// "\" + 240 + "\FM Radio" is 250 units, the file's path 265.
bool longStorePath(const std::string& device) {
    const std::string store(240, 'a');
    std::filesystem::create_directories(device + "/fs/" + store + "/FM Radio");
    return phone({"reg", "set-string", "HKLM", "System\\State\\Velmora\\SDCARD", "InStorageFolder", store}).code == 0 &&
           phone({"reg", "set", "HKLM", "System\\State\\Velmora\\Tessaro", "RecordLocation", "1"}).code == 0;
}

// The record folder on a read-only mount (root writes through permission bits).
bool readOnlyFolder(const std::string& device) {
    const std::string folder = defaultRecordFolder(device);
    std::filesystem::create_directories(folder);
    if (::geteuid() != 0) {
        std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        return true;
    }
    const std::string mount = "mount --bind '" + folder + "' '" + folder + "' 2>/dev/null && mount -o remount,ro,bind '" +
                              folder + "' '" + folder + "' 2>/dev/null";
    return std::system(mount.c_str()) == 0;
}

// A file where the record folder should be.
bool fileForFolder(const std::string& device) {
    std::filesystem::create_directories(device + "/fs/My Documents");
    std::ofstream(defaultRecordFolder(device)) << "not a folder";
    return true;
}

class RecordingRefusedTest : public RecordingTest, public ::testing::WithParamInterface<Unwritable> {
protected:
    void TearDown() override {
        RecordingTest::TearDown();
        const std::string folder = defaultRecordFolder(deviceFolder());
        // Undoes readOnlyFolder, so the next test can empty the device folder.
        if (::geteuid() == 0) {
            std::system(("umount '" + folder + "' 2>/dev/null").c_str());
        } else if (std::filesystem::is_directory(folder)) {
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        }
    }
};

TEST_P(RecordingRefusedTest, SaysItCannotRecordThereAndRecordsNothing) {
    writeAir(kToneAir);
    if (!GetParam().prepare(deviceFolder())) GTEST_SKIP() << "this machine cannot make " << GetParam().name;
    ASSERT_TRUE(startRadio());
    ASSERT_EQ(phone({"softkey", "right"}).code, 0);
    ASSERT_EQ(phone({"menu", "Record"}).code, 0);
    ASSERT_TRUE(waitForScreen("message box: " + kCannotRecord)) << screen();
    EXPECT_EQ(phone({"answer", "ok"}).code, 0);
    ASSERT_TRUE(waitForScreen("softkey left: Scan")) << screen();
    EXPECT_EQ(reg("HKLM", kTessaroKey, "Recording"), "missing");
    EXPECT_EQ(reg("HKLM", kTessaroKey, "RecordingCount"), "missing") << "no number used up";
    EXPECT_EQ(closeRadio(), 0);
}

INSTANTIATE_TEST_SUITE_P(Folders, RecordingRefusedTest,
                         ::testing::Values(Unwritable{"LongPath", longStorePath}, Unwritable{"ReadOnly", readOnlyFolder},
                                           Unwritable{"FileInTheWay", fileForFolder}),
                         [](const ::testing::TestParamInfo<Unwritable>& info) { return std::string(info.param.name); });

TEST_F(RecordingTest, PowerKeyStopsTheRecordingThenTellsThePhoneByTheNamedEvent) {
    writeAir(kToneAir);
    ASSERT_TRUE(startRadio());
    ASSERT_TRUE(record());
    Child waiter = spawn(bin("tessaro-phone"), {"event", "wait", "EVT_VlmTessaro_Finished", "--timeout", "15000"});
    const auto waiting = Steady::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(deviceFolder() + "/run/events/ev-EVT_VlmTessaro_Finished") && Steady::now() < waiting)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto pressed = Steady::now();
    ASSERT_EQ(phone({"powerkey"}).code, 0);
    EXPECT_NE(waiter.readUntil("event EVT_VlmTessaro_Finished set", 10000).find("set"), std::string::npos);
    const double after = secondsSince(pressed);
    // The phone is told once the file is finished, not after a guess of how long that takes.
    const auto told = decodeMp3(myRecordings() / "RADIO-0000.mp3");
    EXPECT_EQ(waiter.wait(2000), 0);
    EXPECT_LT(after, 5.0);
    ASSERT_TRUE(told.opened);
    EXPECT_NEAR(told.infoSeconds, told.scannedSeconds, 0.1) << "the info frame of the close is written";
    EXPECT_EQ(reg("HKLM", kTessaroKey, "Recording"), "0");
    ASSERT_TRUE(waitForLog("RegistryNotifyPowerKey() -- dwPowerKeyPressed = 1"));
    EXPECT_EQ(reg("HKLM", "System\\State\\Velmora\\Keypad", "SleepToRadio"), "0");
    EXPECT_EQ(reg("HKLM", kTessaroKey, "RadioOn"), "1");
    EXPECT_TRUE(decodeMp3(myRecordings() / "RADIO-0000.mp3").opened);
    EXPECT_TRUE(waitForLog("[TESSARO APP] SetEvent() SUCCESS hTessaroDone = 0x"));

    // Ten presses in a second without a recording: each is answered, nothing else moves.
    for (int i = 0; i < 10; ++i) phone({"powerkey"});
    const auto answering = Steady::now() + std::chrono::seconds(10);
    while (reg("HKLM", "System\\State\\Velmora\\Keypad", "SleepToRadio") != "0" && Steady::now() < answering)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(reg("HKLM", "System\\State\\Velmora\\Keypad", "SleepToRadio"), "0");
    EXPECT_EQ(reg("HKLM", kTessaroKey, "RadioOn"), "1");
    EXPECT_EQ(countInLog("RecordOnOff() g_Recording.nRecordingStatus  = 2"), 1);
    EXPECT_EQ(closeRadio(), 0);
}

// The size of the recording being written, as `state` shows it; 0 when none.
long long writtenBytes() {
    const std::string state = phone({"state"}).out;
    const auto at = state.find("RADIO-0000.mp3\" (");
    // The searched text is 17 characters long, so the number starts at + 17, and stoll stops at
    // the first character after its digits. Only the first recording's name is looked for.
    return at == std::string::npos ? 0 : std::stoll(state.substr(at + 17));
}

TEST_F(RecordingTest, ALongerRecordingGrowsSteadilyAndKeepsThePhoneAwake) {
    writeAir(kToneAir);
    ASSERT_TRUE(startRadio());
    ASSERT_TRUE(record());
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    const long long early = writtenBytes();
    // With the 3 s before, this makes 9.5 s, just past the moment the idle timer goes off. Taking
    // the difference of two sizes leaves out whatever was written at the start: 6.5 s should add
    // about 104,000 bytes.
    std::this_thread::sleep_for(std::chrono::milliseconds(6500));
    const long long late = writtenBytes();
    // 128 kbit/s: about 16 kB a second, whatever the time.
    EXPECT_NEAR(static_cast<double>(late - early) / 6.5, 16000.0, 2500.0) << early << " then " << late;
    // The idle timer went off once, about 9 s after the start.
    EXPECT_EQ(countInLog("IdleTimerResetProc()TimerResetted"), 1);
    const std::string shown = screen();
    const auto at = shown.find("idle timer reset: ");
    ASSERT_NE(at, std::string::npos) << shown;
    EXPECT_LT(std::stol(shown.substr(at + 18)), 2000);
    ASSERT_TRUE(stop());
}

TEST_F(RecordingTest, AKilledRecordingStillPlaysUpToTheKill) {
    writeAir(kToneAir);
    ASSERT_TRUE(startRadio());
    const auto started = Steady::now();
    ASSERT_TRUE(record());
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    ::kill(radio_.pid, SIGKILL);
    // Read after the kill, when the file can grow no further.
    const double recorded = secondsSince(started);
    radio_.wait(5000);
    const auto mp3 = decodeMp3(myRecordings() / "RADIO-0000.mp3");
    ASSERT_TRUE(mp3.opened);
    // SIGKILL cannot be caught, so nothing is written at a close. The length is therefore taken
    // from the scanned sound and not from the info frame.
    EXPECT_NEAR(mp3.scannedSeconds, recorded, 1.0);
    EXPECT_NEAR(pitchHz(mp3.left(0.5, mp3.scannedSeconds - 0.3), mp3.rate), 440.0, 10.0);
}

}  // namespace
