// The shell demo driven entirely through tessaro-phone, as a person would: soft keys,
// pop-up menus, a dialog, message boxes, pen and keys, turning the screen, the radio's
// control messages and the alarm program's window, with golden screenshots.
#include "tests/support/PhoneSession.h"

#include "platform/gdi/ImageCodec.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include <signal.h>
#include <unistd.h>

using namespace e2e;

namespace {

std::string goldenDir() {
    const char* src = std::getenv("TESSARO_SOURCE");
    return std::string(src ? src : ".") + "/tests/golden/shell";
}

bool updating() {
    const char* u = std::getenv("TESSARO_UPDATE_GOLDENS");
    return u && std::string(u) == "1";
}

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Takes a screenshot and compares it with the golden of that name, pixel for pixel. With
// TESSARO_UPDATE_GOLDENS=1 the golden is written instead.
void expectScreen(const std::string& name) {
    std::string shot = deviceFolder() + "/" + name + ".png";
    e2e::Run r = phone({"screenshot", shot});
    ASSERT_EQ(r.code, 0) << r.err;
    std::string golden = goldenDir() + "/" + name + ".png";
    if (updating()) {
        std::filesystem::create_directories(goldenDir());
        std::filesystem::copy_file(shot, golden, std::filesystem::copy_options::overwrite_existing);
        return;
    }
    auto want = tessaro::gdi::decodePng(readFile(golden));
    ASSERT_TRUE(want.ok) << "no golden " << golden << " (run scripts/update-goldens)";
    auto got = tessaro::gdi::decodePng(readFile(shot));
    ASSERT_TRUE(got.ok) << got.error;
    ASSERT_EQ(got.image.width, want.image.width) << name;
    ASSERT_EQ(got.image.height, want.image.height) << name;
    // Compared in 4x4 blocks: a glyph drawn a pixel aside as the text renderer is tuned
    // moves little of a block's average, while what a person would see as another screen
    // (a bar, a box, a word, a colour) moves whole blocks.
    int w = got.image.width, h = got.image.height;
    int differ = 0, blocks = 0;
    for (int by = 0; by + 4 <= h; by += 4)
        for (int bx = 0; bx + 4 <= w; bx += 4) {
            ++blocks;
            for (int shift = 0; shift < 24; shift += 8) {
                int sa = 0, sb = 0;
                for (int y = by; y < by + 4; ++y)
                    for (int x = bx; x < bx + 4; ++x) {
                        std::size_t i = static_cast<std::size_t>(y) * w + x;
                        sa += static_cast<int>((got.image.pixels[i] >> shift) & 0xFF);
                        sb += static_cast<int>((want.image.pixels[i] >> shift) & 0xFF);
                    }
                if (std::abs(sa - sb) / 16 > 24) {
                    ++differ;
                    break;
                }
            }
        }
    EXPECT_LE(differ, blocks / 100) << name << " differs from its golden in " << differ << " of " << blocks
                                    << " blocks; see " << shot;
}

// CPU time (user + system) the process has used so far, in milliseconds.
long cpuMs(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), {});
    std::istringstream fields(all.substr(all.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    // After the name: state is field 3, utime 14 and stime 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    return (utime + stime) * 1000 / ::sysconf(_SC_CLK_TCK);
}

std::string screen() {
    e2e::Run r = phone({"screen"});
    EXPECT_EQ(r.code, 0) << r.err;
    return r.out;
}

class ShellDemo : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(phone({"rotate", "portrait"}).code, 0);
        phone({"log", "--clear"});
        demo_ = spawn(bin("shelldemo"), {}, {"TESSARO_CLOCK=09:41"});
        ASSERT_GT(demo_.pid, 0);
        e2e::Run up = phone({"wait-window", "ShellDemo", "--timeout", "10000"});
        ASSERT_EQ(up.code, 0) << up.err;
        ASSERT_TRUE(waitForLog("[SHELLDEMO] ready"));
    }
    void TearDown() override {
        if (demo_.pid > 0) {
            phone({"menu", "Exit"});
            demo_.wait(5000);
        }
        phone({"rotate", "portrait"});
    }
    Child demo_;
};

}  // namespace

TEST_F(ShellDemo, SoftKeysPopUpsAndBarsInBothOrientations) {
    std::string s = screen();
    EXPECT_NE(s.find("title: Shell demo"), std::string::npos) << s;
    EXPECT_NE(s.find("softkey left: Dialog\n"), std::string::npos) << s;
    EXPECT_NE(s.find("softkey right: Menu (menu)"), std::string::npos) << s;
    expectScreen("main-portrait");

    // The pop-up is rebuilt by its owner each time it opens.
    ASSERT_EQ(phone({"softkey", "right"}).code, 0);
    EXPECT_TRUE(waitForLog("popup built 1"));
    s = screen();
    EXPECT_NE(s.find("menu item: Opened 1"), std::string::npos) << s;
    expectScreen("popup-portrait");
    ASSERT_EQ(phone({"softkey", "right"}).code, 0);
    EXPECT_EQ(screen().find("menu item:"), std::string::npos) << "the second press closes it";

    // Greying a soft key leaves it shown; pressing it then does nothing.
    ASSERT_EQ(phone({"menu", "Grey dialog"}).code, 0);
    EXPECT_NE(screen().find("softkey left: Dialog (greyed)"), std::string::npos);
    ASSERT_EQ(phone({"softkey", "left"}).code, 0);
    EXPECT_EQ(countInLog("command 1001"), 0);
    e2e::Run greyed = phone({"menu", "Opened 3"});
    EXPECT_NE(greyed.code, 0) << "the rebuilt item is greyed while the key is";
    ASSERT_EQ(phone({"menu", "Grey dialog"}).code, 0);
    EXPECT_NE(screen().find("softkey left: Dialog\n"), std::string::npos);

    // Exactly one of the two bars is shown.
    ASSERT_EQ(phone({"menu", "Switch bar"}).code, 0);
    s = screen();
    EXPECT_NE(s.find("softkey left: Stop"), std::string::npos) << s;
    EXPECT_EQ(s.find("softkey right"), std::string::npos) << s;
    ASSERT_EQ(phone({"menu", "Stop"}).code, 0);
    EXPECT_NE(screen().find("softkey left: Dialog"), std::string::npos);

    // Turning the screen resizes the window and tells it.
    ASSERT_EQ(phone({"rotate", "landscape"}).code, 0);
    EXPECT_TRUE(waitForLog("setting change, display mode 1"));
    EXPECT_NE(screen().find("screen: 400x240 angle 90"), std::string::npos);
    expectScreen("main-landscape");
    ASSERT_EQ(phone({"softkey", "right"}).code, 0);
    expectScreen("popup-landscape");
    ASSERT_EQ(phone({"rotate", "180"}).code, 0);
    EXPECT_TRUE(waitForLog("setting change, display mode 0")) << "turned by 180 degrees is portrait";
    // The pop-up opened in landscape stays open, over the portrait bar, its first item
    // where the pen finds it.
    s = screen();
    ASSERT_NE(s.find("menu item: Opened"), std::string::npos) << s;
    ASSERT_EQ(phone({"tap", "200", "204"}).code, 0);
    EXPECT_TRUE(waitForLog("command 1002"));
}

TEST_F(ShellDemo, DialogAndMessageBoxesAnsweredByPenKeysAndSoftKeys) {
    ASSERT_EQ(phone({"softkey", "left"}).code, 0);
    EXPECT_TRUE(waitForLog("dialog open, parameter 77"));
    std::string s = screen();
    EXPECT_NE(s.find("title: Demo dialog"), std::string::npos) << s;
    EXPECT_NE(s.find("ok button: shown"), std::string::npos) << s;
    EXPECT_NE(s.find("softkey left: Done"), std::string::npos) << s;
    expectScreen("dialog-portrait");

    ASSERT_EQ(phone({"menu", "Ask"}).code, 0);
    s = screen();
    EXPECT_NE(s.find("message box: Close the dialog?"), std::string::npos) << s;
    EXPECT_NE(s.find("softkey left: Yes"), std::string::npos) << s;
    expectScreen("box-portrait");
    ASSERT_EQ(phone({"answer", "no"}).code, 0);
    EXPECT_TRUE(waitForLog("dialog answer 7"));
    EXPECT_NE(screen().find("title: Demo dialog"), std::string::npos) << "No keeps the dialog";

    // The "ok" button of the top bar, tapped where it is drawn (above the client area).
    ASSERT_EQ(phone({"tap", "173", "-13"}).code, 0);
    EXPECT_TRUE(waitForLog("dialog result 1"));
    EXPECT_NE(screen().find("title: Shell demo"), std::string::npos);

    // A message box of the main window: the Enter key gives its first button, the right
    // soft key its second.
    ASSERT_EQ(phone({"menu", "Message box"}).code, 0);
    ASSERT_EQ(phone({"key", "return"}).code, 0);
    EXPECT_TRUE(waitForLog("answer 6"));
    ASSERT_EQ(phone({"menu", "Message box"}).code, 0);
    ASSERT_EQ(phone({"softkey", "right"}).code, 0);
    EXPECT_TRUE(waitForLog("answer 7"));
    // With no box on screen, answer waits its time out and fails.
    const auto asked = std::chrono::steady_clock::now();
    e2e::Run none = phone({"answer", "ok", "--timeout", "400"});
    EXPECT_EQ(none.code, 1) << "no box is on screen now";
    EXPECT_NE(none.err.find("no message box"), std::string::npos) << none.err;
    EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(400));
    EXPECT_EQ(phone({"answer", "ok", "--timeout"}).code, 2);
    EXPECT_EQ(phone({"answer", "ok", "--wait", "10"}).code, 2);
    // A box that comes up a moment after the input that asks for it is waited for.
    ASSERT_EQ(phone({"send", "seekdown"}).code, 0);
    ASSERT_EQ(phone({"answer", "yes"}).code, 0);
    EXPECT_TRUE(waitForLog("late answer 6"));

    ASSERT_EQ(phone({"rotate", "landscape"}).code, 0);
    ASSERT_EQ(phone({"softkey", "left"}).code, 0);
    ASSERT_EQ(phone({"menu", "Ask"}).code, 0);
    expectScreen("box-landscape");
    ASSERT_EQ(phone({"answer", "yes"}).code, 0);
    EXPECT_TRUE(waitForLog("dialog result 1102"));
}

TEST_F(ShellDemo, PenAndKeysReachTheWindowAsOnThePhone) {
    ASSERT_EQ(phone({"tap", "100", "150"}).code, 0);
    EXPECT_TRUE(waitForLog("pen up 100 150"));
    // A gesture stays with its window and its capture, also above the client area.
    ASSERT_EQ(phone({"press", "20", "30"}).code, 0);
    ASSERT_EQ(phone({"move", "20", "-20"}).code, 0);
    ASSERT_EQ(phone({"release", "20", "-20"}).code, 0);
    EXPECT_TRUE(waitForLog("pen move 20 -20"));
    EXPECT_TRUE(waitForLog("pen up 20 -20"));
    ASSERT_EQ(phone({"hold", "60", "60", "50"}).code, 0);
    EXPECT_TRUE(waitForLog("pen up 60 60"));
    expectScreen("pen-portrait");

    ASSERT_EQ(phone({"key", "left"}).code, 0);
    EXPECT_TRUE(waitForLog("key down 0x25 repeat 0"));
    EXPECT_TRUE(waitForLog("key up 0x25"));
    // A held key repeats as the keypad does.
    ASSERT_EQ(phone({"key", "right", "down"}).code, 0);
    EXPECT_TRUE(waitForLog("key down 0x27 repeat 1", 3000));
    ASSERT_EQ(phone({"key", "right", "up"}).code, 0);
    EXPECT_TRUE(waitForLog("key up 0x27"));

    e2e::Run outside = phone({"tap", "500", "10"});
    EXPECT_EQ(outside.code, 2);
    EXPECT_NE(outside.err.find("outside the screen"), std::string::npos) << outside.err;
    e2e::Run badKey = phone({"key", "banana"});
    EXPECT_EQ(badKey.code, 2);
}

TEST_F(ShellDemo, ControlMessagesAndTheAlarmWindowCrossProcesses) {
    ASSERT_EQ(phone({"send", "seekup"}).code, 0);
    EXPECT_TRUE(waitForLog("radio message 0x8068"));
    ASSERT_EQ(phone({"send", "on"}).code, 0);
    EXPECT_TRUE(waitForLog("radio message 0x8066"));

    Child desk = spawn(bin("tessaro-phone"), {"wakedesk", "--count", "1"});
    ASSERT_NE(desk.readUntil("ready", 5000).find("ready"), std::string::npos);
    ASSERT_EQ(phone({"menu", "Wake desk"}).code, 0);
    EXPECT_TRUE(waitForLog("wake desk 1"));
    EXPECT_NE(desk.readUntil("WM_WAKEDESK_NOTIFY", 5000).find("WM_WAKEDESK_NOTIFY wParam=0 lParam=0"), std::string::npos);
    EXPECT_EQ(desk.wait(5000), 0);

    // A second program takes the foreground: the first is deactivated with no window of
    // its own named, and the console talks to the one in front.
    Child second = spawn(bin("shelldemo"), {}, {"TESSARO_CLOCK=09:41"});
    EXPECT_TRUE(waitForLog("activate 0 other 0"));
    EXPECT_TRUE(waitForCount("[SHELLDEMO] ready", 2));
    ASSERT_EQ(phone({"menu", "Exit"}).code, 0);
    EXPECT_EQ(second.wait(5000), 0);
    // The one in front before it comes back, told with no window of its own named.
    EXPECT_TRUE(waitForCount("activate 1 other 0", 3));
    EXPECT_NE(screen().find("title: Shell demo"), std::string::npos) << "the first one is still there";

    // The demo leaves; then nothing answers.
    ASSERT_EQ(phone({"menu", "Exit"}).code, 0);
    EXPECT_EQ(demo_.wait(5000), 0);
    EXPECT_EQ(phone({"wait-window", "ShellDemo", "--gone", "--timeout", "3000"}).code, 0);
    e2e::Run send = phone({"send", "on"});
    EXPECT_EQ(send.code, 1);
    EXPECT_NE(send.err.find("not running"), std::string::npos) << send.err;
    EXPECT_EQ(phone({"tap", "10", "10"}).code, 1);
    EXPECT_EQ(phone({"wait-window", "ShellDemo", "--timeout", "100"}).code, 1);
}

TEST_F(ShellDemo, AStoppedProgramIsStillThereAndAKilledOneIsCleanedUp) {
    // Stopped (a debugger, a busy second): it is not answering, but it still runs, so the
    // others still find its window and reach it once it goes on.
    const std::string pid = std::to_string(demo_.pid);
    ASSERT_EQ(::kill(demo_.pid, SIGSTOP), 0);
    e2e::Run found = phone({"wait-window", "ShellDemo", "--timeout", "3000"});
    EXPECT_EQ(found.code, 0) << found.err;
    ASSERT_EQ(::kill(demo_.pid, SIGCONT), 0);
    EXPECT_NE(screen().find("title: Shell demo"), std::string::npos);
    EXPECT_EQ(phone({"send", "seekup"}).code, 0);
    EXPECT_TRUE(waitForLog("radio message 0x8068"));

    // Killed: its listing is removed at the next look.
    const std::filesystem::path run = deviceFolder() + "/run";
    ASSERT_TRUE(std::filesystem::exists(run / (pid + ".windows")));
    ::kill(demo_.pid, SIGKILL);
    demo_.wait(5000);
    EXPECT_EQ(phone({"wait-window", "ShellDemo", "--gone", "--timeout", "3000"}).code, 0);
    for (const char* ext : {".windows", ".sock", ".alive"})
        EXPECT_FALSE(std::filesystem::exists(run / (pid + ext))) << ext;
    EXPECT_EQ(phone({"screen"}).code, 1);
}

TEST_F(ShellDemo, AProgramAtRestCostsNextToNothing) {
    // Nothing moves on screen and nobody touches it: the display thread sleeps.
    ASSERT_NE(screen().find("title: Shell demo"), std::string::npos);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const long before = cpuMs(demo_.pid);
    std::this_thread::sleep_for(std::chrono::seconds(4));
    const long used = cpuMs(demo_.pid) - before;
    EXPECT_LE(used, 20) << "ms of CPU in 4 s at rest";
    // And it still wakes for what it must show.
    ASSERT_EQ(phone({"softkey", "right"}).code, 0);
    EXPECT_NE(screen().find("menu item: Opened"), std::string::npos);
}

TEST(ShellDeepFolder, AProgramOfADeviceFolderDeeperThanASocketPathIsReached) {
    // run/<pid>.sock of this folder is longer than a socket address can hold.
    const std::string shallow = deviceFolder();
    const std::string deep = shallow + "/" + std::string(100, 'd');
    std::filesystem::create_directories(deep);
    struct Restore {
        std::string folder;
        ~Restore() { ::setenv("TESSARO_DEVICE", folder.c_str(), 1); }
    } restore{shallow};
    ::setenv("TESSARO_DEVICE", deep.c_str(), 1);
    Child demo = spawn(bin("shelldemo"), {}, {"TESSARO_CLOCK=09:41"});
    ASSERT_GT(demo.pid, 0);
    ASSERT_EQ(phone({"wait-window", "ShellDemo", "--timeout", "10000"}).code, 0);
    ASSERT_TRUE(waitForLog("[SHELLDEMO] ready"));
    e2e::Run sent = phone({"send", "seekup"});
    EXPECT_EQ(sent.code, 0) << sent.err;
    EXPECT_TRUE(waitForLog("radio message 0x8068"));
    EXPECT_EQ(phone({"menu", "Exit"}).code, 0);
    EXPECT_EQ(demo.wait(5000), 0);
}
