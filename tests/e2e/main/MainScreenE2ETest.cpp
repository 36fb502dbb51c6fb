// The main screen of the real radio, driven through tessaro-phone as a person would:
// golden screenshots of every state in both orientations, the comparison's tightness,
// and the pen and key gestures of the main screen end to end against the tuner.
#include "tests/support/PhoneSession.h"
#include "MainScreenSession.h"
#include "ScreenGolden.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace e2e;

namespace {

// Screen coordinates of the client area lie 26 pixels lower (the top bar).
constexpr int kTopBar = 26;

// A preset on every button, among 150 channels.
std::vector<Preset> presetList(const std::string& thirdNote = "CITY FM") {
    std::vector<Preset> list = {{1, 8810, "CLASSIC"}, {2, 8930, "JAZZ FM"}, {3, 9500, thirdNote},
                                {4, 9370, "ROCK ONE"}, {5, 10070, "METRO"}, {6, 10790, "EDGE OF THE NIGHT SHOW"}};
    for (unsigned f = 8760; list.size() < 150; f += 10) {
        bool bPreset = false;
        for (const Preset& p : list) bPreset |= p.frequency == f;
        if (!bPreset) list.push_back({0, f, ""});
    }
    return list;
}

void tap(int x, int y) { phone({"tap", std::to_string(x), std::to_string(y)}); }
void rotate(const char* to) { phone({"rotate", to}); }
void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Screenshots until one matches the golden exactly (real time, bounded): for frames that
// hold still only for part of a second (the recording time and the blinking dot, the
// saving text), and for a repaint a worker or a notification asks for a moment after the
// event the test waited for. When updating, the first screenshot is written: call it at
// the moment the golden shows.
ScreenDifference matchGoldenWithin(const std::string& name, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    ScreenDifference d;
    do {
        d = matchGolden(name);
        if (!d.ok || d.pixels == 0) return d;
        sleepMs(40);
    } while (std::chrono::steady_clock::now() < end);
    return d;
}

// Screenshots until one differs from the golden (real time, bounded): the repaint after a
// change the tuner already shows.
ScreenDifference differenceFromWithin(const std::string& name, const std::string& golden, int timeoutMs = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    ScreenDifference d;
    do {
        d = compareScreens(screenshot(name), golden);
        if (!d.ok || d.pixels > 0) return d;
        sleepMs(40);
    } while (std::chrono::steady_clock::now() < end);
    return d;
}

// The golden in both orientations, coming back to portrait.
void expectGoldens(const std::string& state) {
    for (const char* orientation : {"portrait", "landscape"}) {
        rotate(orientation);
        const ScreenDifference d = matchGoldenWithin(state + "-" + orientation, 3000);
        ASSERT_TRUE(d.ok) << "no golden " << goldenPath(state + "-" + orientation) << " (scripts/update-goldens)";
        EXPECT_EQ(d.pixels, 0) << state << "-" << orientation << " differs in (" << d.left << "," << d.top << ")-("
                               << d.right << "," << d.bottom << ")";
    }
    rotate("portrait");
}

bool radioOff() { return phone({"tuner"}).out.find("power off") != std::string::npos; }
bool waitUntil(bool (*done)(), int timeoutMs = 3000) {
    for (int waited = 0; waited < timeoutMs; waited += 10) {
        if (done()) return true;
        sleepMs(10);
    }
    return false;
}

}  // namespace

TEST(MainScreenE2E, GoldenFramesOfEveryState) {
    MainScreenSession radio;
    radio.writeList(presetList());
    ASSERT_TRUE(radio.start());
    ASSERT_TRUE(radio.waitForTuner(9500));
    expectGoldens("on");

    // One digit of the frequency changed: the comparison sees it, and only there.
    tap(140, 230);
    ASSERT_TRUE(radio.waitForTuner(9510));
    const ScreenDifference digit = differenceFromWithin("one-digit", goldenPath("on-portrait"));
    ASSERT_TRUE(digit.ok);
    EXPECT_GT(digit.pixels, 0);
    EXPECT_GE(digit.left, 65);
    EXPECT_LE(digit.right, 244);
    // 95.10 carries no RDS name: the station name the RDS service publishes goes too.
    EXPECT_GE(digit.top, 7 + kTopBar);
    EXPECT_LE(digit.bottom, 209 + kTopBar) << "the station name, the frequency text and the thumb, nothing else";
    tap(90, 230);
    ASSERT_TRUE(radio.waitForTuner(9500));

    tap(37, 230);  // the volume button opens the bar (at 5: the stored 20 held to the bar)
    expectGoldens("volume5");
    for (int i = 0; i < 5; ++i) tap(10, 210);
    expectGoldens("volume0");
    for (int i = 0; i < 5; ++i) tap(10, 70);
    tap(200, 100);  // outside: closes the bar

    phone({"menu", "Delete Favorite"});
    expectGoldens("delete");
    tap(200, 100);  // any release ends the delete mode

    tap(30, 20);  // FM 2: no list yet, every preset empty
    expectGoldens("list2");
    phone({"menu", "Delete Favorite"});
    expectGoldens("list2-delete");
    tap(200, 100);
    tap(30, 20);

    phone({"key", "return"});
    ASSERT_TRUE(waitUntil(radioOff));
    expectGoldens("off");  // the worker repaints right after it has powered the tuner off
    phone({"key", "return"});
}

TEST(MainScreenE2E, GoldenFrameOfAChinaBandFrequency) {
    MainScreenSession radio(10795, false, 4, "");
    ASSERT_TRUE(radio.start());
    ASSERT_TRUE(radio.waitForTuner(10795));
    expectGoldens("china");
}

TEST(MainScreenE2E, ComparisonFailsOnOneLetterOfANote) {
    MainScreenSession radio;
    radio.writeList(presetList("CITY FN"));
    ASSERT_TRUE(radio.start());
    ASSERT_TRUE(radio.waitForTuner(9500));
    const ScreenDifference d = compareScreens(screenshot("one-letter"), goldenPath("on-portrait"));
    ASSERT_TRUE(d.ok);
    EXPECT_GT(d.pixels, 0);
    // Inside preset 3 (160, 266, 238, 306) only.
    EXPECT_GE(d.left, 160);
    EXPECT_LE(d.right, 238);
    EXPECT_GE(d.top, 266 + kTopBar);
    EXPECT_LE(d.bottom, 306 + kTopBar);
}

TEST(MainScreenE2E, PenAndKeysTuneAsAPersonExpects) {
    MainScreenSession radio;
    radio.writeList(presetList());
    ASSERT_TRUE(radio.start());
    ASSERT_TRUE(radio.waitForTuner(9500));

    // A tap on the scale at x = 116 tunes to 97.60.
    tap(116, 170);
    EXPECT_TRUE(radio.waitForTuner(9760));
    // Tap: one step; hold: one seek to the next station, and the release adds no step.
    tap(140, 230);
    EXPECT_TRUE(radio.waitForTuner(9770));
    phone({"hold", "140", "230", "800"});
    EXPECT_TRUE(radio.waitForTuner(10070)) << radio.tunerFrequency();
    sleepMs(300);
    EXPECT_EQ(radio.tunerFrequency(), 10070u);

    // Swipes in the sweep zone: 20 pixels do nothing, 21 go to the next preset (by preset
    // number: 3 to 4 and back).
    tap(200, 290);  // preset 3
    ASSERT_TRUE(radio.waitForTuner(9500));
    for (auto [from, to, want] : {std::tuple{50, 70, 9500u}, std::tuple{50, 71, 9370u}, std::tuple{71, 50, 9500u}}) {
        phone({"press", std::to_string(from), "100"});
        phone({"move", std::to_string(to), "100"});
        phone({"release", std::to_string(to), "100"});
        EXPECT_TRUE(radio.waitForTuner(want)) << from << " -> " << to;
        sleepMs(100);
        EXPECT_EQ(radio.tunerFrequency(), want) << from << " -> " << to;
    }

    // The left key held through its auto-repeat seeks down; pressed briefly, it steps.
    phone({"key", "left", "down"});
    sleepMs(1000);
    phone({"key", "left", "up"});
    EXPECT_TRUE(radio.waitForTuner(9370)) << radio.tunerFrequency();
    phone({"key", "left"});
    EXPECT_TRUE(radio.waitForTuner(9360));

    // Turning the screen keeps the frequency, the presets and the volume.
    const std::string before = screenshot("before-turn");
    rotate("landscape");
    rotate("portrait");
    const ScreenDifference d = compareScreens(before, screenshot("after-turn"));
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.pixels, 0);
    EXPECT_EQ(radio.tunerFrequency(), 9360u);
}

// Sliding off a seek button takes the press back: held outside past the long press, it
// neither seeks nor steps. The tap after it steps from where the radio was; the tuner's
// trace up to that step holds no seek.
TEST(MainScreenE2E, SlidingOffASeekButtonStartsNoSeek) {
    MainScreenSession radio;
    radio.writeList(presetList());
    ASSERT_TRUE(radio.start());
    ASSERT_TRUE(radio.waitForTuner(9500));
    ASSERT_EQ(phone({"trace", "--clear"}).code, 0);
    for (const char* x : {"90", "140"}) {  // seek-down, seek-up
        ASSERT_EQ(phone({"press", x, "230"}).code, 0);
        ASSERT_EQ(phone({"move", x, "261"}).code, 0);
        sleepMs(700);  // held outside past the 500 ms of a long press
        ASSERT_EQ(phone({"release", x, "261"}).code, 0);
    }
    tap(140, 230);
    EXPECT_TRUE(radio.waitForTuner(9510)) << radio.tunerFrequency();
    const std::string trace = phone({"trace"}).out;
    EXPECT_EQ(trace.find(" SEEK "), std::string::npos) << trace;
    EXPECT_EQ(countInLog("long pressed Done"), 0);
}

namespace {


void expectFrameWithin(const std::string& name, int timeoutMs) {
    const ScreenDifference d = matchGoldenWithin(name, timeoutMs);
    ASSERT_TRUE(d.ok) << "no golden " << goldenPath(name) << " (scripts/update-goldens)";
    EXPECT_EQ(d.pixels, 0) << name << " never matched; last differs in (" << d.left << "," << d.top << ")-(" << d.right
                           << "," << d.bottom << ")";
}

using Steady = std::chrono::steady_clock;

// Sleeps until `ms` after `from`.
void sleepUntil(Steady::time_point from, int ms) {
    std::this_thread::sleep_until(from + std::chrono::milliseconds(ms));
}

}  // namespace

// The recording dot and the elapsed time on the "Stop" bar, then "Saving.." after the
// stop, in both orientations. The dot shows in the first half of every second and the
// time counts whole seconds from the start, so each frame is looked for in the half
// second it lasts.
TEST(MainScreenE2E, GoldenFramesWhileRecordingAndSaving) {
    for (const char* orientation : {"portrait", "landscape"}) {
        SCOPED_TRACE(orientation);
        MainScreenSession radio;
        radio.writeList(presetList());
        rotate(orientation);
        ASSERT_TRUE(radio.start());
        ASSERT_TRUE(radio.waitForTuner(9500));
        phone({"softkey", "right"});
        ASSERT_EQ(phone({"menu", "Record"}).code, 0);
        const Steady::time_point started = Steady::now();
        ASSERT_TRUE(waitForLog("========= ID_REC_READY_BTN_TIMER ========="));
        // 00:00:02 with the dot lit lasts from 2.0 s to 2.5 s after the start.
        sleepUntil(started, 2150);
        expectFrameWithin(std::string("recording-") + orientation, 1500);

        ASSERT_EQ(phone({"softkey", "left"}).code, 0);  // Stop
        ASSERT_TRUE(waitForLog("Recording() RegistrySetDWORD(0)"));
        expectFrameWithin(std::string("saving-") + orientation, 600);
        // A second later the screen is back to the station name and the main bar.
        ASSERT_TRUE(waitForCount("========= ID_REC_READY_BTN_TIMER =========", 2));
        ScreenDifference d;
        const auto end = Steady::now() + std::chrono::seconds(3);
        do {
            d = compareScreens(screenshot("after-saving"), goldenPath(std::string("on-") + orientation));
        } while (d.ok && d.pixels != 0 && Steady::now() < end && (sleepMs(40), true));
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.pixels, 0) << "differs in (" << d.left << "," << d.top << ")-(" << d.right << "," << d.bottom << ")";
        radio.stop();
        rotate("portrait");
    }
}

// A station of the air with an RDS name: the tuner publishes it and the main screen
// shows it in the station name box.
TEST(MainScreenE2E, GoldenFrameOfTheStationNameTheAirBroadcasts) {
    MainScreenSession radio(8810, true, 1, "");
    radio.writeList(presetList());
    ASSERT_TRUE(radio.start());
    ASSERT_TRUE(radio.waitForTuner(8810));
    ASSERT_TRUE(waitUntil([] {
        return phone({"reg", "get", "HKLM", "System\\State\\Velmora\\Tessaro\\RDS", "PSName"}).out.find("CLASSIC") !=
               std::string::npos;
    }));
    expectGoldens("rds-classic");  // waits for the notification's repaint
}
