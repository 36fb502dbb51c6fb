// The radio killed with SIGKILL at random moments: while it seeks, while it saves its
// channel list on the way out, while it scans the band and while it records. After every
// kill the channel list is the old one or the new one (never a file the next start
// refuses), the MP3 the kill cut short still plays, and the next start comes up with a
// tuner and no save debris. The outcomes are counted and printed at the end.
#include "SoakFixture.h"

#include "channels/ChannelListFile.h"
#include "tests/platform/arecorder/DecodedMp3.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <sstream>
#include <thread>

using namespace e2e;
using soak::Clock;
using soak::Soak;

namespace {

namespace fs = std::filesystem;

// Strong stations a scan finds, in 10 kHz units; each round's air holds some of them.
const std::vector<DWORD> kStationPool = {8810, 8950, 9030, 9290, 9470, 9610, 10120, 10370, 10590};
const char* const kSounds[] = {"tone:440", "chord:330", "talk:220", "pulse:880"};

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The frequencies of a list file as the program's own loader reads it (on a copy, so the
// file itself stays as the kill left it); nullopt when the loader refuses it.
std::optional<std::set<DWORD>> loadedFrequencies(const fs::path& list) {
    const fs::path copy = list.parent_path() / "soak-check.xml";
    fs::copy_file(list, copy, fs::copy_options::overwrite_existing);
    CChannelListManager manager;
    const int loaded = LoadChannelList(manager, L"\\Windows\\soak-check.xml");
    std::error_code ec;
    fs::remove(copy, ec);
    fs::remove(fs::path(copy.string() + ".bad"), ec);
    if (loaded != 1) return std::nullopt;
    std::set<DWORD> frequencies;
    manager.ForEachChannel([&](const CHANNELINFO& info) { frequencies.insert(info.dwFrequency); });
    return frequencies;
}

// Files a save killed midway leaves next to the list.
int temporariesNextTo(const fs::path& list) {
    int n = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(list.parent_path(), ec)) {
        if (entry.path().filename().string().rfind(list.filename().string() + ".tmp-", 0) == 0) ++n;
    }
    return n;
}

struct Outcomes {
    int rounds = 0;
    int seeks = 0, saves = 0, scans = 0, recordings = 0;
    int endedBeforeTheKill = 0;
    int oldList = 0, newList = 0, noList = 0;
    int savedNew = 0;  // kills during Exit after which the list is the scanned one
    int temporariesLeft = 0, temporariesRemoved = 0;
    int mp3Files = 0, mp3Played = 0;
    double mp3Seconds = 0;
};

class Kills : public Soak {
protected:
    bool waitScreen(const std::string& text, int timeoutMs = 10000) {
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        do {
            if (phone({"screen"}).out.find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (Clock::now() < end);
        return false;
    }
    // Scan from the main screen; a list that already holds channels asks first.
    void beginScan(bool listHoldsChannels) {
        ASSERT_EQ(phone({"softkey", "left"}).code, 0);
        if (listHoldsChannels) {
            ASSERT_EQ(phone({"answer", "yes"}).code, 0);
        }
    }
    // A whole scan, Done, and back from the channel list to the main screen.
    void scanToTheEnd(bool listHoldsChannels) {
        beginScan(listHoldsChannels);
        ASSERT_TRUE(waitScreen("softkey left: Done\n")) << phone({"screen"}).out;
        ASSERT_EQ(phone({"softkey", "left"}).code, 0);
        ASSERT_TRUE(waitScreen("softkey right: Menu (menu)"));
        ASSERT_EQ(phone({"tap", "30", "20"}).code, 0);
        ASSERT_TRUE(waitScreen("title: FM Radio"));
    }
    // Record from the menu; returns once the recording runs.
    void beginRecording() {
        const std::string ready = "========= ID_REC_READY_BTN_TIMER =========";
        const int before = countInLog(ready);
        ASSERT_EQ(phone({"softkey", "right"}).code, 0);
        ASSERT_EQ(phone({"menu", "Record"}).code, 0);
        ASSERT_TRUE(waitForCount(ready, before + 1, 10000)) << phone({"screen"}).out;
    }
};

TEST_F(Kills, KilledAtRandomMomentsLeavesTheOldOrTheNewListPlayableRecordingsAndASaneNextStart) {
    const std::uint32_t seed = soak::soakSeed();
    const double seconds = soak::soakSeconds(20);
    std::printf("soak: kills for %.0f s, seed %u (TESSARO_SOAK_SEED=%u replays it)\n", seconds, seed, seed);
    std::mt19937 rng(seed);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

    const fs::path list = deviceFolder() + "/fs/Windows/Tessaro_Europe1.xml";
    const fs::path recordings = deviceFolder() + "/fs/My Documents/FM Radio";
    std::set<DWORD> air;
    Outcomes o;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    for (; o.rounds < 12 || Clock::now() < end; ++o.rounds) {
        SCOPED_TRACE("round " + std::to_string(o.rounds) + ", seed " + std::to_string(seed));
        // A new air each round, so a scan makes a list unlike the saved one.
        std::set<DWORD> next;
        do {
            next.clear();
            for (DWORD f : kStationPool)
                if (uniform(0, 1)) next.insert(f);
        } while (next.size() < 2 || next == air);
        air = next;
        std::ostringstream text;
        text << "seek-step-ms 1\n";
        for (DWORD f : air)
            text << "station " << f / 100 << '.' << (f % 100 < 10 ? "0" : "") << f % 100 << ' ' << uniform(50, 75) << ' '
                 << kSounds[uniform(0, 3)] << "\n";
        writeAir(text.str());
        // The log starts afresh with each round, so the waits read a short file.
        fs::remove(deviceFolder() + "/debug.log");

        const std::string oldList = readBytes(list);
        const bool hadTemporaries = temporariesNextTo(list) > 0;
        ASSERT_TRUE(startRadio());
        // The window is found as soon as it exists; the start's load of the list is over
        // once the preset buttons were set from it. It removed what a killed save left.
        ASSERT_TRUE(waitForLog("GetVectorListIndex() nPresetIndex = 6 ", 10000));
        ASSERT_EQ(temporariesNextTo(list), 0);
        if (hadTemporaries) ++o.temporariesRemoved;
        const bool listHoldsChannels = !oldList.empty() && loadedFrequencies(list).value_or(std::set<DWORD>{}).size() > 0;

        std::string before = oldList;
        bool scanned = false;
        Clock::time_point recordingStarted{};
        switch (uniform(0, 3)) {
        case 0:
            ++o.seeks;
            phone({"send", "seekup"});
            std::this_thread::sleep_for(std::chrono::microseconds(uniform(0, 3000)));
            break;
        case 1:
            // A whole scan (a new list in memory), then Exit and a kill while it saves and
            // shuts down, or just before or after.
            ++o.saves;
            scanToTheEnd(listHoldsChannels);
            if (HasFatalFailure()) return;
            scanned = true;
            before = readBytes(list);
            phone({"send", "close"});
            // Most saves end within a millisecond of the close: half the kills aim there.
            std::this_thread::sleep_for(std::chrono::microseconds(uniform(0, 1) ? uniform(0, 1200) : uniform(0, 4000)));
            break;
        case 2:
            ++o.scans;
            beginScan(listHoldsChannels);
            if (HasFatalFailure()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(uniform(0, 150)));
            break;
        default:
            ++o.recordings;
            beginRecording();
            if (HasFatalFailure()) return;
            recordingStarted = Clock::now();
            std::this_thread::sleep_for(std::chrono::milliseconds(uniform(0, 1500)));
            break;
        }
        if (!radioAlive()) ++o.endedBeforeTheKill;
        ::kill(radio_.pid, SIGKILL);
        radio_.wait(8000);
        radio_.pid = -1;
        const double recordedFor = std::chrono::duration<double>(Clock::now() - recordingStarted).count();

        // The list: as it was before the step, or a whole new one the loader takes.
        const std::string after = readBytes(list);
        ASSERT_FALSE(fs::exists(list.string() + ".bad"));
        if (after.empty()) {
            ASSERT_TRUE(before.empty()) << "the list is gone";
            ++o.noList;
        } else if (after == before) {
            ++o.oldList;
        } else {
            const auto loaded = loadedFrequencies(list);
            ASSERT_TRUE(loaded.has_value()) << "the loader refuses the list the kill left:\n" << after;
            if (scanned) {
                EXPECT_EQ(*loaded, air) << "the saved list is not the scanned one";
                ++o.savedNew;
            }
            ++o.newList;
        }
        if (temporariesNextTo(list) > 0) ++o.temporariesLeft;

        // Every recording plays up to the kill.
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(recordings, ec)) {
            ++o.mp3Files;
            const auto mp3 = tessaro::arecorder::testing::decodeMp3(entry.path());
            EXPECT_TRUE(mp3.opened) << entry.path() << " does not play, " << fs::file_size(entry.path()) << " bytes";
            EXPECT_LE(mp3.scannedSeconds, recordedFor + 0.5) << entry.path();
            if (mp3.opened) {
                ++o.mp3Played;
                o.mp3Seconds += mp3.scannedSeconds;
            }
            fs::remove(entry.path(), ec);
        }

        e2e::Run tuner = phone({"tuner"});
        ASSERT_EQ(tuner.code, 0) << tuner.err;
        ASSERT_NE(tuner.out.find("tuner: present"), std::string::npos) << tuner.out;
        if (HasFailure()) break;
    }
    // The start after all the kills comes up and closes in order.
    ASSERT_TRUE(startRadio());
    ASSERT_EQ(temporariesNextTo(list), 0);
    phone({"send", "close"});
    EXPECT_EQ(radio_.wait(8000), 0);
    radio_.pid = -1;
    EXPECT_FALSE(fs::exists(list.string() + ".bad"));
    std::printf("soak: %d kills: %d during a seek, %d during Exit after a scan, %d during a scan, %d during a "
                "recording; %d had ended before the kill\n",
                o.rounds, o.seeks, o.saves, o.scans, o.recordings, o.endedBeforeTheKill);
    std::printf("soak: list after a kill: %d old, %d new (%d of them the list saved by Exit), %d none yet; %d kills left a temporary file, removed at "
                "the next start %d times\n",
                o.oldList, o.newList, o.savedNew, o.noList, o.temporariesLeft, o.temporariesRemoved);
    std::printf("soak: %d recordings cut by a kill, %d play, %.1f s of sound in all\n", o.mp3Files, o.mp3Played,
                o.mp3Seconds);
}

}  // namespace
