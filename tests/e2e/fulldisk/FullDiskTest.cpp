// The phone's storage running full under the radio: the device folder on a small tmpfs,
// filled by a filler file until the kernel says ENOSPC, while the radio runs. Every kind of
// write then meets the full disk — the registry (the console's and the radio's own), the
// channel list after a scan, a preset change and at Exit, a recording, a screenshot, the
// debug log — and each must fail clearly, keep what was there, and leave the programs
// running. Once space is freed the next change or start finds the list and the settings
// written before.
#include "platform/base/SharedLogFile.h"
#include "RadioSession.h"
#include "tests/platform/arecorder/DecodedMp3.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace e2e;
using tessaro::arecorder::testing::decodeMp3;
using tessaro::arecorder::testing::pitchHz;

namespace {

namespace fs = std::filesystem;

const std::string kTessaroKey = "System\\State\\Velmora\\Tessaro";
const std::string kNoSpace = "message box: Recording has been stopped since it does not have enough space.";
const std::string kListNotKept =
    "message box: The channel list could not be saved: the storage is full or cannot be written. It will be saved "
    "again at the next change and when FM Radio closes.";
// A new phone plays the first station; a seek reaches the other at once.
const std::string kAir = "seek-step-ms 0\nstation 87.50 70 tone:440 ONE\nstation 95.00 70 tone:660 TWO\n";

using Steady = std::chrono::steady_clock;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class FullDiskTest : public RadioTest {
protected:
    void SetUp() override {
        ASSERT_FALSE(deviceFolder().empty()) << "TESSARO_DEVICE names the test's device folder";
        // A mount left by an earlier run that was killed goes first.
        ::umount2(deviceFolder().c_str(), MNT_DETACH);
        fs::remove_all(deviceFolder());
        fs::create_directories(deviceFolder());
        if (::mount("tmpfs", deviceFolder().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=8m,mode=0755") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs on the device folder (" << std::strerror(errno)
                         << "); a full disk needs root to be made here";
        mounted_ = true;
        writeAir(kAir);
        ASSERT_EQ(phone({"state"}).code, 0);
    }

    void TearDown() override {
        RadioTest::TearDown();
        if (mounted_ && ::umount(deviceFolder().c_str()) != 0) ::umount2(deviceFolder().c_str(), MNT_DETACH);
    }

    fs::path filler() const { return deviceFolder() + "/filler"; }
    fs::path listFile() const { return deviceFolder() + "/fs/Windows/Tessaro_Europe1.xml"; }
    fs::path recordings() const { return deviceFolder() + "/fs/My Documents/FM Radio"; }

    unsigned long long freeBytes() const {
        struct statvfs vfs {};
        return ::statvfs(deviceFolder().c_str(), &vfs) == 0 ? static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize
                                                            : ~0ull;
    }

    // Appends to the filler until the disk refuses; true when nothing is left.
    bool fillDisk() {
        const int fd = ::open(filler().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        const std::string block(64 * 1024, 'x');
        int error = 0;
        while (error == 0) {
            if (::write(fd, block.data(), block.size()) < 0 && errno != EINTR) error = errno;
        }
        ::close(fd);
        return error == ENOSPC && freeBytes() == 0;
    }
    // Gives the disk back `bytes` of the filler.
    bool freeSome(off_t bytes) {
        std::error_code ec;
        const auto size = static_cast<off_t>(fs::file_size(filler(), ec));
        return !ec && ::truncate(filler().c_str(), size > bytes ? size - bytes : 0) == 0;
    }
    void freeAll() { fs::remove(filler()); }

    bool waitFor(const std::function<bool()>& done, int timeoutMs = 10000) {
        const auto end = Steady::now() + std::chrono::milliseconds(timeoutMs);
        do {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (Steady::now() < end);
        return false;
    }
    bool waitForScreen(const std::string& text) {
        return waitFor([&] { return screen().find(text) != std::string::npos; });
    }
    std::string tuner() { return phone({"tuner"}).out; }
    bool waitForTuner(const std::string& text) {
        return waitFor([&] { return tuner().find(text) != std::string::npos; });
    }
    // Record from the menu; true once the recording bar is up. Only the screen is asked:
    // the debug log is on the same disk. For a second after a stop the last recording is
    // still being saved and Record does nothing, as a person finds: it is chosen again
    // until the recording bar comes up.
    bool record() {
        const auto stopShown = [&] { return screen().find("softkey left: Stop") != std::string::npos; };
        return waitFor([&] {
            if (stopShown()) return true;
            if (phone({"softkey", "right"}).code != 0) return false;
            if (phone({"menu", "Record"}).code != 0) {
                phone({"softkey", "right"});  // closes the menu
                return false;
            }
            return waitFor(stopShown, 1500);
        });
    }

    // Files of the device folder whose name says they are an unfinished write.
    std::vector<std::string> temporaries() const {
        std::vector<std::string> found;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(deviceFolder(), ec); it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.find(".tmp") != std::string::npos) found.push_back(it->path().string());
        }
        return found;
    }

    bool mounted_ = false;
};

TEST_F(FullDiskTest, WritesFailClearlyKeepWhatWasStoredAndTheNextStartFindsIt) {
    // Before the disk fills: a preset stored and saved at Exit, a setting from the console.
    ASSERT_TRUE(startRadio());
    ASSERT_EQ(phone({"send", "seekup"}).code, 0);
    ASSERT_TRUE(waitForTuner("frequency: 9500"));
    ASSERT_EQ(phone({"tap", "41", "286"}).code, 0);  // the empty preset 1 takes 95.00
    ASSERT_EQ(closeRadio(), 0);
    const std::string savedList = readFile(listFile());
    ASSERT_NE(savedList.find("9500"), std::string::npos) << savedList;
    ASSERT_EQ(phone({"reg", "set", "HKLM", kTessaroKey, "RecordingCount", "7"}).code, 0);

    ASSERT_TRUE(startRadio());
    ASSERT_TRUE(waitForTuner("frequency: 9500"));
    ASSERT_TRUE(fillDisk());

    // Another program's write: refused, with the reason.
    const e2e::Run set = phone({"reg", "set", "HKLM", kTessaroKey, "RecordingCount", "9"});
    EXPECT_NE(set.code, 0);
    EXPECT_NE(set.err.find("the disk is full"), std::string::npos) << set.err;
    // The radio's own writes (the frequency after a seek, "RadioOn" at power off) fail
    // and it goes on: it seeks, stores a preset in the list it holds, turns off and on.
    ASSERT_EQ(phone({"send", "seekup"}).code, 0);
    EXPECT_TRUE(waitForTuner("frequency: 8750"));  // round the band's end
    EXPECT_EQ(phone({"tap", "120", "286"}).code, 0);  // preset 2 takes 87.50, in memory only
    EXPECT_TRUE(waitForScreen(kListNotKept)) << screen();
    EXPECT_EQ(phone({"answer", "ok"}).code, 0);
    EXPECT_EQ(phone({"tap", "41", "286"}).code, 0);
    EXPECT_TRUE(waitForTuner("frequency: 9500"));
    EXPECT_EQ(phone({"tap", "120", "286"}).code, 0);
    EXPECT_TRUE(waitForTuner("frequency: 8750")) << "the list it holds has both presets";
    ASSERT_EQ(phone({"send", "off"}).code, 0);
    EXPECT_TRUE(waitForTuner("power off"));
    ASSERT_EQ(phone({"send", "on"}).code, 0);
    EXPECT_TRUE(waitForTuner("power on"));
    EXPECT_EQ(reg("HKLM", kTessaroKey, "Frequency"), "9500") << "the value before the disk filled";

    // Exit cannot save the list: the program still ends in order, the old list is whole.
    EXPECT_EQ(closeRadio(), 0);
    EXPECT_EQ(readFile(listFile()), savedList);
    EXPECT_EQ(temporaries(), std::vector<std::string>{});

    freeAll();
    EXPECT_EQ(reg("HKLM", kTessaroKey, "RecordingCount"), "7");
    EXPECT_EQ(reg("HKLM", kTessaroKey, "Frequency"), "9500");
    EXPECT_EQ(phone({"reg", "set", "HKLM", kTessaroKey, "RecordingCount", "8"}).code, 0);
    EXPECT_EQ(reg("HKLM", kTessaroKey, "RecordingCount"), "8");
    // The next start plays the frequency stored before and holds the list saved before.
    ASSERT_TRUE(startRadio());
    EXPECT_TRUE(waitForTuner("frequency: 9500"));
    EXPECT_EQ(closeRadio(), 0);
    EXPECT_EQ(readFile(listFile()), savedList);
}

// The channel as the list file holds it: frequency, preset flag and preset index.
std::string savedChannel(int frequency, int presetIndex) {
    return "<Frequency>" + std::to_string(frequency) + "</Frequency><Preset>" + (presetIndex ? "-1" : "0") +
           "</Preset><PresetIndex>" + std::to_string(presetIndex) + "</PresetIndex>";
}

TEST_F(FullDiskTest, AScanAndEachPresetAreSavedAsTheyHappenAndAListThatCannotBeIsSaid) {
    ASSERT_TRUE(startRadio());
    ASSERT_TRUE(waitForTuner("power on"));
    // A scan: its result is in the file while the dialog still shows it, long before Exit.
    ASSERT_EQ(phone({"softkey", "left"}).code, 0);
    ASSERT_TRUE(waitForScreen("softkey left: Done")) << screen();
    EXPECT_TRUE(waitFor([&] {
        const std::string list = readFile(listFile());
        return list.find(savedChannel(8750, 0)) != std::string::npos && list.find(savedChannel(9500, 0)) != std::string::npos;
    })) << readFile(listFile());
    ASSERT_EQ(phone({"softkey", "left"}).code, 0);  // Done opens the channels dialog
    ASSERT_TRUE(waitForScreen("softkey left: Scan")) << screen();
    ASSERT_EQ(phone({"tap", "30", "20"}).code, 0);  // back to the main screen
    ASSERT_TRUE(waitForScreen("title: FM Radio")) << screen();
    const std::string scanned = readFile(listFile());

    // The disk fills; a preset change cannot be saved, and the person is told so.
    ASSERT_TRUE(fillDisk());
    ASSERT_EQ(phone({"tap", "41", "286"}).code, 0);  // the empty preset 1 takes 87.50
    ASSERT_TRUE(waitForScreen(kListNotKept)) << screen();
    EXPECT_EQ(phone({"answer", "ok"}).code, 0);
    EXPECT_EQ(readFile(listFile()), scanned);
    EXPECT_EQ(temporaries(), std::vector<std::string>{});

    // With room again the next change saves the whole list, the change that failed too,
    // without a word.
    freeAll();
    ASSERT_EQ(phone({"send", "seekup"}).code, 0);
    ASSERT_TRUE(waitForTuner("frequency: 9500"));
    ASSERT_EQ(phone({"tap", "120", "286"}).code, 0);  // the empty preset 2 takes 95.00
    EXPECT_TRUE(waitFor([&] { return readFile(listFile()).find(savedChannel(9500, 2)) != std::string::npos; }))
        << readFile(listFile());
    const std::string kept = readFile(listFile());
    EXPECT_NE(kept.find(savedChannel(8750, 1)), std::string::npos) << kept;
    EXPECT_EQ(screen().find("message box:"), std::string::npos) << screen();

    // A full disk at Exit then costs nothing: the file already holds everything.
    ASSERT_TRUE(fillDisk());
    EXPECT_EQ(closeRadio(), 0);
    EXPECT_EQ(readFile(listFile()), kept);
}

TEST_F(FullDiskTest, RecordingIsRefusedOnAFullDiskAndStoppedWhenTheDiskFills) {
    ASSERT_TRUE(startRadio());
    ASSERT_TRUE(waitForTuner("power on"));
    ASSERT_TRUE(fillDisk());
    ASSERT_EQ(phone({"softkey", "right"}).code, 0);
    ASSERT_EQ(phone({"menu", "Record"}).code, 0);
    ASSERT_TRUE(waitForScreen(kNoSpace)) << screen();
    EXPECT_EQ(phone({"answer", "ok"}).code, 0);
    EXPECT_FALSE(fs::exists(recordings() / "RADIO-0000.mp3"));

    // Two megabytes free: the recording starts, then the disk fills up under it.
    ASSERT_TRUE(freeSome(2 << 20));
    ASSERT_TRUE(record()) << screen();
    const auto started = Steady::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    ASSERT_TRUE(fillDisk());
    const double untilFull = std::chrono::duration<double>(Steady::now() - started).count();
    ASSERT_TRUE(waitForScreen(kNoSpace)) << screen();
    EXPECT_EQ(phone({"answer", "ok"}).code, 0);
    EXPECT_TRUE(waitForScreen("softkey left: Scan"));
    EXPECT_NE(tuner().find("power on"), std::string::npos) << "the radio plays on";

    // The file plays up to where the disk ran out.
    const auto mp3 = decodeMp3(recordings() / "RADIO-0000.mp3");
    ASSERT_TRUE(mp3.opened);
    EXPECT_NEAR(mp3.scannedSeconds, untilFull, 1.0);
    EXPECT_NEAR(pitchHz(mp3.left(0.3, mp3.scannedSeconds - 0.3), mp3.rate), 440.0, 10.0);

    // With room again, and the second of saving after a stop gone by, the next
    // recording is whole.
    freeAll();
    ASSERT_TRUE(record()) << screen();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_EQ(phone({"softkey", "left"}).code, 0);
    ASSERT_TRUE(waitForLog("Recording() RegistrySetDWORD(0)"));
    EXPECT_EQ(reg("HKLM", kTessaroKey, "Recording"), "0");
    const auto next = decodeMp3(recordings() / "RADIO-0001.mp3");
    ASSERT_TRUE(next.opened);
    EXPECT_NEAR(next.infoSeconds, next.scannedSeconds, 0.1) << "closed properly";
    EXPECT_EQ(closeRadio(), 0);
}

TEST_F(FullDiskTest, TheConsoleAndTheRadioGoOnWithoutTheirLogsAndFiles) {
    ASSERT_TRUE(startRadio());
    ASSERT_TRUE(waitForTuner("power on"));
    ASSERT_TRUE(fillDisk());

    // Seeks until the debug log stops growing (the last block it has is used up): the
    // lines that do not fit are lost whole, the file still ends where a line ends.
    const fs::path log = deviceFolder() + "/debug.log";
    auto sizeOfLog = [&log] {
        tessaro::base::flushSharedLog(log);
        return fs::file_size(log);
    };
    std::uintmax_t size = sizeOfLog(), before = 0;
    for (int i = 0; i < 100 && size != before; ++i) {
        before = size;
        ASSERT_EQ(phone({"send", "seekup"}).code, 0);
        size = sizeOfLog();
    }
    EXPECT_EQ(size, before) << "the log grew on a full disk";
    // A line the disk cut short is in the file for the moment between its write and its
    // taking back, so the end is looked at again for a while (a fragment left for good
    // fails).
    std::string kept = debugLog();
    for (int i = 0; i < 100 && kept.substr(kept.size() - 2) != "\r\n"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        kept = debugLog();
    }
    EXPECT_EQ(kept.substr(kept.size() - 2), "\r\n") << kept.substr(kept.size() - 200);

    // A screenshot onto the full disk: refused, and no half-written picture.
    const fs::path shot = deviceFolder() + "/fs/My Documents/shot.png";
    const e2e::Run r = phone({"screenshot", shot.string()});
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find("cannot write " + shot.string() + ": No space left on device"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(shot));
    // Waiting for one of the phone's named events (a file of the phone's own) works on.
    const e2e::Run waited = phone({"event", "wait", "EVT_VlmTessaro_Finished", "--timeout", "100"});
    EXPECT_EQ(waited.code, 1) << waited.err;
    EXPECT_NE(waited.err.find("was not set within 100 ms"), std::string::npos) << waited.err;

    // A scan, whose worker and dialog share a named event, runs to its end; its result
    // cannot be saved, which the person is told.
    ASSERT_EQ(phone({"softkey", "left"}).code, 0);
    ASSERT_TRUE(waitForScreen(kListNotKept)) << screen();
    EXPECT_EQ(phone({"answer", "ok"}).code, 0);
    ASSERT_TRUE(waitForScreen("softkey left: Done")) << screen();
    ASSERT_EQ(phone({"softkey", "left"}).code, 0);
    EXPECT_TRUE(waitForScreen("softkey left: Scan"));
    EXPECT_EQ(temporaries(), std::vector<std::string>{});

    // With room again the radio logs on, from a line of its own.
    freeAll();
    const std::string seekLine = "\r\n[TESSARO APP]  WM_TESSARO_SEEKUP g_TessaroDrvInterface.IsRadioOn() =1\r\n";
    const int seeks = countInLog(seekLine);
    ASSERT_EQ(phone({"send", "seekup"}).code, 0);
    EXPECT_TRUE(waitForCount(seekLine, seeks + 1));
    EXPECT_EQ(closeRadio(), 0);

    // The tuner's state file lost (removed by hand) on a full disk: the console says why
    // it cannot reach the tuner; with room again the tuner is back as after a reset.
    fs::remove(deviceFolder() + "/FMR1.state");
    ASSERT_TRUE(fillDisk());
    const e2e::Run t = phone({"tuner"});
    EXPECT_EQ(t.code, 1);
    EXPECT_NE(t.err.find("No space left on device"), std::string::npos) << t.err;
    freeAll();
    EXPECT_NE(tuner().find("power off"), std::string::npos);
}

}  // namespace
