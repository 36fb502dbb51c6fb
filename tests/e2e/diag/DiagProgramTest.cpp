// tessarodiag as a person starts it on the phone: a command string applied to the tuner
// and shown, an empty or overlong one, a second copy taking over, ten at once, Ctrl+Q,
// and About in both orientations.
#include "tests/support/GoldenScreen.h"
#include "tests/support/PhoneSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include <map>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace e2e;

namespace {

struct Command {
    std::string pid;
    std::string code;  // with its argument, but POWER_OFF's (the tool's scratch address)
};

class DiagProgram : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::remove_all(deviceFolder());
        std::filesystem::create_directories(deviceFolder());
        ASSERT_EQ(phone({"state"}).code, 0);
        copies_.reserve(16);  // start() hands out references into it
    }
    void TearDown() override {
        for (Child& c : copies_) {
            if (c.pid > 0) ::kill(c.pid, SIGKILL);
            c.wait(5000);
        }
        phone({"rotate", "portrait"});
    }

    // Starts a copy and waits until it has applied its command.
    Child& start(const std::vector<std::string>& args) {
        const int before = countInLog("[freq : ");
        copies_.push_back(spawn(bin("tessarodiag"), args, {"TESSARO_CLOCK=09:41"}));
        const bool powers = !args.empty() && !args[0].empty() && args[0].size() < 32 && args[0].rfind("00", 0) != 0;
        if (powers) {
            EXPECT_TRUE(waitForCount("[freq : ", before + 1)) << debugLog();
        }
        EXPECT_EQ(phone({"wait-window", "TESSARODIAG", "--timeout", "8000"}).code, 0);
        // Up once its window is the one in front, with its soft key.
        std::string s;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (s.find("softkey left: Help") == std::string::npos && std::chrono::steady_clock::now() < end) {
            s = screen();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_NE(s.find("softkey left: Help"), std::string::npos) << s;
        return copies_.back();
    }

    std::vector<Command> trace() {
        std::vector<Command> out;
        std::istringstream in(phone({"trace"}).out);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string time, pid, program, code, arg;
            if (!(words >> time >> pid >> program >> code >> arg)) continue;
            out.push_back({pid, code == "POWER_OFF" ? code : code + " " + arg});
        }
        return out;
    }
    std::vector<std::string> codesOf(pid_t pid) {
        std::vector<std::string> out;
        for (const Command& c : trace())
            if (c.pid == std::to_string(pid)) out.push_back(c.code);
        return out;
    }
    // True once the copy has ended (it is reaped, without waiting).
    static bool ended(Child& c) {
        if (c.pid <= 0) return true;
        int status = 0;
        if (::waitpid(c.pid, &status, WNOHANG) != c.pid) return false;
        c.pid = -1;
        ::close(c.out);
        c.out = -1;
        return true;
    }
    std::string screen() { return phone({"screen"}).out; }
    std::string tuner() { return phone({"tuner"}).out; }

    std::vector<Child> copies_;
};

const std::vector<std::string> kExampleCommands = {"POWER_ON 1", "SET_OUTPUT 1", "TUNE 8750", "SET_VOLUME 23",
                                                   "GET_FREQUENCY 0"};

TEST_F(DiagProgram, AppliesItsCommandStringShowsItAndQuitsOnCtrlQWithTheRadioOff) {
    Child& diag = start({"01036B0A01"});
    const pid_t pid = diag.pid;
    EXPECT_EQ(codesOf(pid), kExampleCommands) << phone({"trace"}).out;
    EXPECT_NE(tuner().find("frequency: 8750"), std::string::npos) << tuner();
    const std::string log = debugLog();
    EXPECT_NE(log.find("Radio On/Off (1)\r\n\r\nFrequency (875)\r\n\r\nVolume (10)\r\n\r\nOutput Ear/Speaker (1)\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("[freq : 8750]\r\n"), std::string::npos);
    const std::string s = screen();
    EXPECT_NE(s.find("title: TessaroDiag\n"), std::string::npos) << s;
    EXPECT_NE(s.find("softkey left: Help (menu)"), std::string::npos) << s;
    expectGoldenScreen("diag", "main-portrait");

    ASSERT_EQ(phone({"key", "ctrl+q"}).code, 0);
    EXPECT_EQ(diag.wait(5000), 0);
    auto mine = codesOf(pid);
    ASSERT_FALSE(mine.empty());
    EXPECT_EQ(mine.back(), "POWER_OFF");
    EXPECT_NE(tuner().find("power off"), std::string::npos) << tuner();
}

TEST_F(DiagProgram, WithoutACommandStringOrWithAnOverlongOneItOnlyTurnsTheRadioOff) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{std::string(32, '1')}}) {
        phone({"trace", "--clear"});
        Child& diag = start(args);
        const pid_t pid = diag.pid;
        ASSERT_EQ(phone({"key", "ctrl+q"}).code, 0);
        EXPECT_EQ(diag.wait(5000), 0);
        EXPECT_EQ(codesOf(pid), (std::vector<std::string>{"POWER_OFF", "POWER_OFF"}));
    }
    EXPECT_EQ(debugLog().find("Radio On/Off"), std::string::npos);
    EXPECT_EQ(debugLog().find("[freq"), std::string::npos);
}

TEST_F(DiagProgram, ASecondCopyMakesTheFirstTurnTheRadioOffAndQuitBeforeItApplies) {
    Child& first = start({"01036B0A01"});
    const pid_t firstPid = first.pid;
    const pid_t secondPid = start({"0103840500"}).pid;
    EXPECT_EQ(copies_[0].wait(5000), 0);
    std::vector<std::string> order;
    for (const Command& c : trace()) order.push_back((c.pid == std::to_string(firstPid) ? "first " : "second ") + c.code);
    const std::vector<std::string> want = {"first POWER_ON 1",   "first SET_OUTPUT 1",  "first TUNE 8750",
                                           "first SET_VOLUME 23", "first GET_FREQUENCY 0", "first POWER_OFF",
                                           "second POWER_ON 1",  "second SET_OUTPUT 0", "second TUNE 9000",
                                           "second SET_VOLUME 13", "second GET_FREQUENCY 0"};
    EXPECT_EQ(order, want);
    EXPECT_NE(tuner().find("frequency: 9000"), std::string::npos) << tuner();
    EXPECT_NE(debugLog().find("Frequency (900)"), std::string::npos);
    EXPECT_FALSE(ended(copies_[1])) << "the second copy stays";
    EXPECT_EQ(copies_[1].pid, secondPid);
}

TEST_F(DiagProgram, TenCopiesStartedAtOnceLeaveOneWithTheTunerInItsState) {
    // Frequencies 88.0 ... 96.1 MHz and volume steps 1 ... 10, one pair per copy.
    std::map<pid_t, std::pair<int, int>> wants;
    for (int i = 0; i < 10; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "01%04X%02X00", 880 + 9 * i, i + 1);
        copies_.push_back(spawn(bin("tessarodiag"), {text}, {"TESSARO_CLOCK=09:41"}));
        wants[copies_.back().pid] = {(880 + 9 * i) * 10, 2 * (i + 1) + 3};
    }
    // Every copy applies its command once; nine of them are then made to quit.
    ASSERT_TRUE(waitForCount("[freq : ", 10, 30000)) << debugLog();
    pid_t remaining = 0;
    for (int round = 0; round < 200 && !remaining; ++round) {
        int alive = 0;
        pid_t last = 0;
        for (Child& c : copies_) {
            if (ended(c)) continue;
            ++alive;
            last = c.pid;
        }
        if (alive == 1) remaining = last;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_NE(remaining, 0) << "exactly one copy remains";
    const std::string t = tuner();
    EXPECT_NE(t.find("power on"), std::string::npos) << t;
    EXPECT_NE(t.find("frequency: " + std::to_string(wants[remaining].first) + " "), std::string::npos) << t;
    // Each copy's commands ran as one block, never mixed with another's: it applied its
    // command, then the next one made it turn the radio off; the remaining one came last.
    const auto all = trace();
    ASSERT_EQ(all.size(), 10u * 6 - 1);
    for (std::size_t block = 0; block < 10; ++block) {
        const std::string pid = all[block * 6].pid;
        const bool last = block == 9;
        EXPECT_EQ(pid == std::to_string(remaining), last) << "block " << block;
        std::vector<std::string> codes;
        for (std::size_t i = block * 6; i < std::min(all.size(), block * 6 + 6); ++i) {
            EXPECT_EQ(all[i].pid, pid) << "command " << i;
            codes.push_back(all[i].code.substr(0, all[i].code.find(' ')));
        }
        std::vector<std::string> want = {"POWER_ON", "SET_OUTPUT", "TUNE", "SET_VOLUME", "GET_FREQUENCY", "POWER_OFF"};
        if (last) want.pop_back();
        EXPECT_EQ(codes, want) << "block " << block;
    }
}

TEST_F(DiagProgram, AboutIsLaidOutForTheScreenAsTurned) {
    start({"01036B0A01"});
    ASSERT_EQ(phone({"key", "ctrl+a"}).code, 0);
    std::string s = screen();
    EXPECT_NE(s.find("title: About TessaroDiag"), std::string::npos) << s;
    EXPECT_NE(s.find("ok button: shown"), std::string::npos) << s;
    EXPECT_EQ(s.find("softkey"), std::string::npos) << s;
    expectGoldenScreen("diag", "about-portrait");
    ASSERT_EQ(phone({"rotate", "landscape"}).code, 0);
    expectGoldenScreen("diag", "about-landscape");
    // Done closes it; the main window follows the screen too.
    ASSERT_EQ(phone({"tap", "333", "-13"}).code, 0);
    s = screen();
    EXPECT_NE(s.find("title: TessaroDiag\n"), std::string::npos) << s;
    expectGoldenScreen("diag", "main-landscape");
    // The menu's About opens the same dialog, laid out for landscape from the start.
    ASSERT_EQ(phone({"menu", "About"}).code, 0);
    expectGoldenScreen("diag", "about-landscape");
    // A newer copy still makes this one quit while its dialog is up.
    start({"0103840500"});
    EXPECT_EQ(copies_[0].wait(5000), 0);
    EXPECT_NE(screen().find("title: TessaroDiag\n"), std::string::npos);
}

}  // namespace
