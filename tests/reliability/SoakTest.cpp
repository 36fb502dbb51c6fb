// The radio under whole-system stress, as the phone would meet it: used at random for a
// while, killed at random moments (during a seek, while it closes and saves), and the
// registry values it watches written by another program thousands of times. Each run
// prints its seed and its outcomes; TESSARO_SOAK_SECONDS makes it longer, TESSARO_SOAK_SEED
// replays a run.
#include "SoakActions.h"

#include "platform/base/DeviceFolder.h"
#include "platform/registry/Registry.h"
#include "tests/support/PhoneSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <signal.h>

using namespace e2e;

namespace {

using Clock = std::chrono::steady_clock;

double soakSeconds(double fallback) {
    const char* s = std::getenv("TESSARO_SOAK_SECONDS");
    return s && *s ? std::atof(s) : fallback;
}

std::uint32_t soakSeed() {
    const char* s = std::getenv("TESSARO_SOAK_SEED");
    if (s && *s) return static_cast<std::uint32_t>(std::strtoul(s, nullptr, 0));
    return std::random_device{}();
}

class Soak : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::remove_all(deviceFolder());
        std::filesystem::create_directories(deviceFolder());
        tessaro::device::setFolder(deviceFolder());
        ASSERT_EQ(phone({"state"}).code, 0);
        // Stations close together and quick seeks, so seeks and scans finish while the
        // run goes on.
        std::ofstream(deviceFolder() + "/air.conf") << "seek-step-ms 1\n"
                                                       "station 88.10 60 tone:440 ONE\n"
                                                       "station 90.30 55 chord:330 TWO\n"
                                                       "station 94.70 70 talk:220 THREE\n"
                                                       "station 98.30 18 noise\n"
                                                       "station 101.20 65 pulse:880 FOUR\n";
    }
    void TearDown() override {
        if (radio_.pid > 0) {
            ::kill(radio_.pid, SIGKILL);
            radio_.wait(5000);
        }
        tessaro::device::setFolder({});
    }

    // A phone in which the radio may start: headset in, no call, no TV out.
    void calmPhone() {
        for (const Action& a : std::vector<soak::Action>{{"headset", "in"}, {"call", "end"}, {"tvout", "off"},
                                                         {"battery", "100"}, {"camera", "off"}})
            phone(a);
    }
    bool startRadio() {
        calmPhone();
        radio_ = spawn(bin("tessaro"), {});
        return phone({"wait-window", "FM Radio", "--timeout", "10000"}).code == 0;
    }
    bool radioAlive() const { return radio_.pid > 0 && ::kill(radio_.pid, 0) == 0; }

    using Action = soak::Action;
    Child radio_;
};

TEST_F(Soak, RandomUseNeitherCrashesNorHangsNorLeaks) {
    const std::uint32_t seed = soakSeed();
    const double seconds = soakSeconds(15);
    std::printf("soak: random use for %.0f s, seed %u (TESSARO_SOAK_SEED=%u replays it)\n", seconds, seed, seed);
    soak::ActionGenerator gen(seed);
    ASSERT_TRUE(startRadio());

    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    long actions = 0, orderlyEnds = 0, slowScreens = 0;
    soak::ObjectCounts baseline;
    long baselineRss = -1;
    soak::ObjectCounts last;
    long lastRss = -1;
    // The last actions, for the message of a failure.
    std::deque<std::string> recent;
    auto recentText = [&] {
        std::string text = "last actions:";
        for (const std::string& r : recent) text += "\n  " + r;
        return text;
    };
    while (Clock::now() < end) {
        Action a = gen.next();
        std::string line;
        for (const std::string& word : a) line += word + " ";
        recent.push_back(line);
        if (recent.size() > 12) recent.pop_front();
        e2e::Run r = phone(a);
        ++actions;
        ASSERT_NE(r.code, 2) << "the generator made bad input: " << a[0] << " (seed " << seed << ")\n" << r.err;
        if (!radioAlive()) {
            // Only an orderly end is allowed (a refusal box answered, the Exit item hit by
            // a random tap): exit code 0. A crash or a kill is a failure.
            const int code = radio_.wait(8000);
            ASSERT_EQ(code, 0) << "the radio died (seed " << seed << ", action " << actions << ")\n" << recentText();
            ++orderlyEnds;
            ASSERT_TRUE(startRadio()) << "seed " << seed;
            baselineRss = -1;
            continue;
        }
        if (actions % 20 == 0) {
            const auto t0 = Clock::now();
            e2e::Run s = phone({"screen"});
            if (s.code != 0 && radio_.wait(3000) == 0) {
                // The last action was Exit from the menu: the program was on its way out.
                ++orderlyEnds;
                ASSERT_TRUE(startRadio()) << "seed " << seed;
                baselineRss = -1;
                continue;
            }
            ASSERT_EQ(s.code, 0) << "the screen did not answer (seed " << seed << ")\n" << s.err << recentText();
            if (Clock::now() - t0 > std::chrono::seconds(2)) ++slowScreens;
            // Counts are compared only between moments with the same windows open as at
            // the baseline (the main screen alone, say): what an open dialog holds is not a
            // leak. The window count itself stays within nested dialogs (the channel list,
            // the scan opened from it, a box), their bars and controls: about 20.
            const soak::ObjectCounts now = soak::parseObjects(s.out);
            ASSERT_GE(now.windows, 0) << s.out;
            ASSERT_LE(now.windows, 40) << "windows pile up (seed " << seed << ")\n" << s.out << recentText();
            if (baselineRss >= 0 && now.windows != baseline.windows) continue;
            last = soak::parseObjects(s.out);
            lastRss = soak::rssKb(radio_.pid);
            // The baseline is taken once the program has warmed up (a fifth of the run).
            if (baselineRss < 0 && Clock::now() - start > (end - start) / 5) {
                baseline = last;
                baselineRss = lastRss;
            }
        }
    }
    std::printf("soak: %ld actions, %ld orderly ends and restarts, %ld slow screens; objects at the end: %ld handles, "
                "%ld GDI, %ld windows, %ld timers, RSS %ld kB (baseline %ld kB)\n",
                actions, orderlyEnds, slowScreens, last.handles, last.gdi, last.windows, last.timers, lastRss, baselineRss);
    EXPECT_EQ(slowScreens, 0);
    if (baselineRss > 0 && baseline.handles >= 0) {
        // A few objects come and go with what is on screen (a box, a pop-up, a timer);
        // a leak grows with every action.
        EXPECT_LE(last.handles, baseline.handles + 16) << "seed " << seed;
        EXPECT_LE(last.gdi, baseline.gdi + 16) << "seed " << seed;
        EXPECT_LE(last.timers, baseline.timers + 6) << "seed " << seed;
        EXPECT_LE(lastRss, baselineRss + 8 * 1024) << "seed " << seed;
    }
    phone({"send", "close"});
    radio_.wait(8000);
}

TEST_F(Soak, KilledAtRandomMomentsLeavesAListAndATunerTheNextStartCanUse) {
    const std::uint32_t seed = soakSeed();
    const int rounds = static_cast<int>(soakSeconds(15) * 1.5);
    std::printf("soak: %d kills, seed %u\n", rounds, seed);
    std::mt19937 rng(seed);
    int duringClose = 0, duringUse = 0, cleanCloses = 0;
    const std::string list = deviceFolder() + "/fs/Windows/Tessaro_Europe1.xml";
    for (int round = 0; round < rounds; ++round) {
        ASSERT_TRUE(startRadio()) << "round " << round << " (seed " << seed << ")";
        const int kind = std::uniform_int_distribution<int>(0, 2)(rng);
        const int delayUs = std::uniform_int_distribution<int>(0, 3000)(rng);
        if (kind == 0) {
            phone({"send", "seekup"});
            std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
            ::kill(radio_.pid, SIGKILL);
            ++duringUse;
        } else {
            // Exit, and a kill while it saves and shuts down (or just after).
            Child closer = spawn(bin("tessaro-phone"), {"send", "close"});
            std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
            ::kill(radio_.pid, SIGKILL);
            closer.wait(8000);
            ++duringClose;
        }
        const int code = radio_.wait(8000);
        if (code == 0) ++cleanCloses;
        // The list is the old or the new one: never a file the next start refuses.
        ASSERT_FALSE(std::filesystem::exists(list + ".bad")) << "round " << round << " (seed " << seed << ")";
        e2e::Run tuner = phone({"tuner"});
        ASSERT_EQ(tuner.code, 0) << tuner.err;
        ASSERT_NE(tuner.out.find("tuner: present"), std::string::npos) << tuner.out;
    }
    // The last start after all the kills comes up and closes in order.
    ASSERT_TRUE(startRadio());
    phone({"send", "close"});
    EXPECT_EQ(radio_.wait(8000), 0);
    EXPECT_FALSE(std::filesystem::exists(list + ".bad"));
    std::printf("soak: %d kills during use, %d during close (%d of which had already ended in order)\n", duringUse,
                duringClose, cleanCloses);
}

TEST_F(Soak, WatchedValuesWrittenThousandsOfTimesLoseNothingAndLeakNothing) {
    ASSERT_TRUE(startRadio());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const long rssBefore = soak::rssKb(radio_.pid);
    const int writes = static_cast<int>(10000 * std::max(1.0, soakSeconds(15) / 15));
    for (int i = 0; i < writes; ++i) {
        // Another program: the RDS service, the volume panel and the backlight settings.
        const std::wstring name = L"HAMMER " + std::to_wstring(i);
        ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro\\RDS", L"PSName", name.c_str()), S_OK);
        ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, L"\\ControlPanel\\Volume", L"Volume", 0x8000u + (i % 0x7000)), S_OK);
        if (i % 100 == 0) {
            ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, L"\\ControlPanel\\BackLight", L"BatteryTimeout", 10 + i % 50), S_OK);
        }
    }
    // The program is still responsive, its state is the last written, and it has not grown.
    const auto t0 = Clock::now();
    e2e::Run s = phone({"screen"});
    EXPECT_EQ(s.code, 0);
    EXPECT_LT(Clock::now() - t0, std::chrono::seconds(3));
    WCHAR last[64] = {};
    ASSERT_EQ(RegistryGetString(HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro\\RDS", L"PSName", last, 64), S_OK);
    EXPECT_EQ(std::wstring(last), L"HAMMER " + std::to_wstring(writes - 1));
    const long rssAfter = soak::rssKb(radio_.pid);
    std::printf("soak: %d writes of each watched value; RSS %ld kB before, %ld kB after\n", writes, rssBefore, rssAfter);
    EXPECT_LE(rssAfter, rssBefore + 4 * 1024);
    phone({"send", "close"});
    EXPECT_EQ(radio_.wait(8000), 0);
}

}  // namespace
