// The radio under whole-system stress, as the phone would meet it: used at random for a
// while, and the registry values it watches written by another program thousands of
// times. Each run prints its seed and its outcomes.
#include "SoakFixture.h"

#include "platform/kernel/Text.h"
#include "platform/registry/Registry.h"

#include <deque>
#include <thread>

using namespace e2e;
using soak::Action;
using soak::Clock;
using soak::Soak;
using soak::soakSeconds;
using soak::soakSeed;

namespace {

TEST_F(Soak, RandomUseNeitherCrashesNorHangsNorLeaks) {
    const std::uint32_t seed = soakSeed();
    const double seconds = soakSeconds(15);
    std::printf("soak: random use for %.0f s, seed %u (TESSARO_SOAK_SEED=%u replays it)\n", seconds, seed, seed);
    soak::ActionGenerator gen(seed);
    ASSERT_TRUE(startRadio());

    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    long actions = 0, orderlyEnds = 0, slowScreens = 0, answeredStacks = 0;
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
    // The program's top-level windows as its listing names them: class and title.
    auto topLevelWindows = [&] {
        std::ifstream in(deviceFolder() + "/run/" + std::to_string(radio_.pid) + ".windows");
        std::string text, line;
        while (std::getline(in, line)) text += "  " + line.substr(line.find('\t') + 1) + "\n";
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
            soak::ObjectCounts now = soak::parseObjects(s.out);
            ASSERT_GE(now.windows, 0) << s.out;
            if (now.windows > 40) {
                // Boxes the phone's events open stack up while nobody answers them (the
                // headset pulled, the battery empty, a recording stopped: each opens its
                // own over the last). A person answers them; what stays after that leaked.
                ++answeredStacks;
                for (int i = 0; i < 100; ++i) {
                    if (phone({"answer", "ok", "--timeout", "0"}).code != 0 && phone({"answer", "no", "--timeout", "0"}).code != 0) break;
                }
                s = phone({"screen"});
                now = soak::parseObjects(s.out);
            }
            ASSERT_LE(now.windows, 40) << "windows pile up (seed " << seed << ")\n"
                                       << s.out << "top-level windows:\n" << topLevelWindows() << recentText();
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
    std::printf("soak: %ld actions, %ld orderly ends and restarts, %ld slow screens, %ld stacks of boxes answered; "
                "objects at the end: %ld handles, %ld GDI, %ld windows, %ld timers, RSS %ld kB (baseline %ld kB)\n",
                actions, orderlyEnds, slowScreens, answeredStacks, last.handles, last.gdi, last.windows, last.timers, lastRss, baselineRss);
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

TEST_F(Soak, WatchedValuesWrittenThousandsOfTimesLoseNothingAndLeakNothing) {
    ASSERT_TRUE(startRadio());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const long rssBefore = soak::rssKb(radio_.pid);
    // 10 000 writes of each value; a long run goes on writing until its time is up.
    const auto end = Clock::now() + std::chrono::duration<double>(soakSeconds(0));
    long writes = 0, slowScreens = 0;
    long rssWarm = -1, rssHigh = 0;
    auto check = [&] {
        const auto t0 = Clock::now();
        e2e::Run s = phone({"screen"});
        if (s.code != 0) return false;
        if (Clock::now() - t0 > std::chrono::seconds(2)) ++slowScreens;
        const long rss = soak::rssKb(radio_.pid);
        if (rssWarm < 0) rssWarm = rss;
        rssHigh = std::max(rssHigh, rss);
        return true;
    };
    for (; writes < 10000 || Clock::now() < end; ++writes) {
        // Another program: the RDS service, the volume panel and the backlight settings.
        const std::wstring name = L"HAMMER " + std::to_wstring(writes);
        ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro\\RDS", L"PSName", name.c_str()), S_OK);
        ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, L"\\ControlPanel\\Volume", L"Volume",
                                   static_cast<DWORD>(0x8000 + writes % 0x7000)), S_OK);
        if (writes % 100 == 0) {
            ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, L"\\ControlPanel\\BackLight", L"BatteryTimeout",
                                       static_cast<DWORD>(10 + writes % 50)), S_OK);
        }
        if (writes % 5000 == 4999) {
            ASSERT_TRUE(check()) << "the screen did not answer after " << writes + 1 << " writes";
        }
        ASSERT_TRUE(radioAlive()) << "after " << writes + 1 << " writes";
    }
    // The program is still responsive, its state is the last written, and it has not grown.
    ASSERT_TRUE(check());
    WCHAR last[64] = {};
    ASSERT_EQ(RegistryGetString(HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro\\RDS", L"PSName", last, 64), S_OK);
    EXPECT_EQ(std::wstring(last), L"HAMMER " + std::to_wstring(writes - 1));
    // What the program last read of the system volume is the last write, as after one
    // calm write of the same value.
    auto lastRead = [] {
        const std::string log = debugLog();
        const auto at = log.rfind("m_fSystemVolume = ");
        return at == std::string::npos ? std::string() : log.substr(at, log.find('\n', at) - at);
    };
    // The callbacks run on one thread, a pass over what changed at a time: once a second
    // station name written after a write has been read, the pass that read that write is
    // over, and any callback that read the value before it has logged.
    int marks = 0;
    auto settle = [&] {
        for (int i = 0; i < 2; ++i) {
            const std::string mark = "SETTLE " + std::to_string(++marks);
            ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro\\RDS", L"PSName",
                                        tessaro::text::toWide(mark).c_str()),
                      S_OK);
            ASSERT_TRUE(waitForLog("m_szRDS_PSName  = " + mark, 30000));
        }
    };
    // The log is emptied first, and the last reading taken once the write was handled: a
    // callback of the previous write may still log while the log is emptied.
    auto writeVolumeCalmly = [&](DWORD value) {
        clearDebugLog();
        EXPECT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, L"\\ControlPanel\\Volume", L"Volume", value), S_OK);
        settle();
        return lastRead();
    };
    settle();
    const std::string afterHammer = lastRead();
    const std::string other = writeVolumeCalmly(0x1000);  // a value the hammer never writes
    const std::string calm = writeVolumeCalmly(static_cast<DWORD>(0x8000 + (writes - 1) % 0x7000));
    EXPECT_NE(other, calm);
    EXPECT_EQ(afterHammer, calm) << "the last write was lost";
    const long rssAfter = soak::rssKb(radio_.pid);
    std::printf("soak: %ld writes of each watched value, %ld slow screens; RSS %ld kB before, %ld kB after the first "
                "5000, %ld kB at most, %ld kB at the end\n",
                writes, slowScreens, rssBefore, rssWarm, rssHigh, rssAfter);
    EXPECT_EQ(slowScreens, 0);
    EXPECT_LE(rssAfter, rssBefore + 4 * 1024);
    EXPECT_LE(rssHigh, rssWarm + 4 * 1024) << "memory grows with the writes";
    phone({"send", "close"});
    EXPECT_EQ(radio_.wait(8000), 0);
}

}  // namespace
