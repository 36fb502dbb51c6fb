// A device folder of more than a thousand characters (Linux allows 4096): the radio, the
// check tool and every console command work there as anywhere else.
#include "RadioSession.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

using namespace e2e;

namespace {

namespace fs = std::filesystem;

class DeepDeviceFolderTest : public RadioTest {
protected:
    void SetUp() override {
        const char* base = std::getenv("TESSARO_DEVICE");
        ASSERT_NE(base, nullptr) << "TESSARO_DEVICE names the test's device folder";
        top_ = base;
        fs::remove_all(top_);
        fs::path deep = top_;
        while (deep.native().size() < 1050) deep /= std::string(50, 'f');
        deep /= "device";
        ASSERT_GT(deep.native().size(), 1000u);
        // Every program this test starts finds the folder the way a person's would.
        ::setenv("TESSARO_DEVICE", deep.c_str(), 1);
        RadioTest::SetUp();
        writeAir("seek-step-ms 0\nstation 87.50 70 tone:440 ONE\nstation 95.00 70 tone:660 TWO\n");
    }
    void TearDown() override {
        RadioTest::TearDown();
        ::setenv("TESSARO_DEVICE", top_.c_str(), 1);
    }

    // Runs one console command; its output, failing the test with what it said otherwise.
    std::string ok(const std::vector<std::string>& args) {
        const e2e::Run r = phone(args);
        std::string line;
        for (const auto& a : args) line += a + " ";
        EXPECT_EQ(r.code, 0) << line << "\n" << r.out << r.err;
        return r.out;
    }
    bool waitFor(const std::function<bool()>& done, int timeoutMs = 10000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        do {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }
    bool waitForScreen(const std::string& text) {
        return waitFor([&] { return screen().find(text) != std::string::npos; });
    }

    fs::path top_;
};

TEST_F(DeepDeviceFolderTest, TheConsoleTheRadioAndTheCheckToolWorkThere) {
    const fs::path device = deviceFolder();
    EXPECT_TRUE(fs::is_regular_file(device / "registry.db"));

    // The phone's state, the registry and the tuner, with no program running.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"headset", "out"}, {"headset", "in"}, {"call", "incoming"}, {"call", "end"}, {"battery", "80"},
             {"rds", "DEEP FM"}, {"volume", "40000"}, {"tvout", "off"}, {"camera", "off"}, {"alarm", "off"},
             {"card", "insert", "Deep Card"}, {"card", "remove", "Deep Card"}, {"storage", "normal"},
             {"rotate", "portrait"}, {"reg", "set", "HKLM", "Software\\Deep", "Number", "7"},
             {"reg", "set-string", "HKCU", "Software\\Deep", "Text", "tief"},
             {"reg", "delete", "HKCU", "Software\\Deep", "Text"}, {"ioctl", "POWER_ON", "1"}, {"ioctl", "GET_RSSI"},
             {"ioctl", "POWER_OFF"}, {"tuner", "use", "simulated"}, {"trace", "--clear"}, {"log", "--clear"},
             {"event", "set", "EVT_Deep"}})
        ok(args);
    EXPECT_NE(ok({"reg", "get", "HKLM", "Software\\Deep", "Number"}).find("= 7 (0x7)"), std::string::npos);
    EXPECT_NE(phone({"reg", "get", "HKCU", "Software\\Deep", "Text"}).code, 0);
    EXPECT_NE(ok({"state"}).find("Pelt_Battery\" = 80"), std::string::npos);
    EXPECT_NE(ok({"tuner"}).find("power off"), std::string::npos);
    ok({"trace"});
    ok({"log"});
    Child watcher = spawn(bin("tessaro-phone"), {"reg", "watch", "HKLM", "Software\\Deep", "Number", "--count", "1"});
    // Its "watching" line goes to standard error: writes go on until one is reported.
    std::string reported;
    for (int value = 100; value < 150 && reported.empty(); ++value) {
        ok({"reg", "set", "HKLM", "Software\\Deep", "Number", std::to_string(value)});
        reported = watcher.readUntil("\n", 200);
    }
    EXPECT_NE(reported.find("= 1"), std::string::npos) << reported;
    EXPECT_EQ(watcher.wait(5000), 0);

    // The radio, with the alarm program waiting for its notice.
    ok({"alarm", "on"});
    Child desk = spawn(bin("tessaro-phone"), {"wakedesk", "--count", "1"});
    ASSERT_NE(desk.readUntil("ready", 5000).find("ready"), std::string::npos);
    ASSERT_TRUE(startRadio()) << debugLog();
    EXPECT_NE(desk.readUntil("WM_WAKEDESK_NOTIFY", 5000).find("WM_WAKEDESK_NOTIFY"), std::string::npos);
    EXPECT_EQ(desk.wait(5000), 0);
    ok({"alarm", "off"});
    ASSERT_TRUE(waitFor([&] { return phone({"tuner"}).out.find("power on") != std::string::npos; }));
    const fs::path shot = device / "fs" / "My Documents" / "deep.png";
    ok({"screenshot", shot.string()});
    EXPECT_GT(fs::file_size(shot), 0u);
    ok({"send", "seekup"});
    ok({"key", "right"});
    ok({"tap", "120", "300"});
    ok({"press", "120", "300"});
    ok({"move", "121", "300"});
    ok({"release", "121", "300"});
    ok({"hold", "120", "300", "50"});
    ok({"rotate", "landscape"});
    ok({"rotate", "portrait"});

    // A message box to answer: recording on a full store is refused.
    ok({"storage", "full"});
    ok({"softkey", "right"});
    ok({"menu", "Record"});
    ok({"answer", "ok"});
    ok({"storage", "normal"});

    // A scan to its end.
    ASSERT_TRUE(waitForScreen("softkey left: Scan")) << screen();
    ok({"softkey", "left"});
    ASSERT_TRUE(waitForScreen("scan now?")) << screen();  // the seek above stored a channel
    ok({"answer", "yes"});
    ASSERT_TRUE(waitForScreen("softkey left: Done")) << screen();
    ok({"softkey", "left"});
    ASSERT_TRUE(waitForScreen("softkey left: Scan")) << screen();
    // The power key: the radio tells the phone by its named event that it is done.
    Child finished = spawn(bin("tessaro-phone"), {"event", "wait", "EVT_VlmTessaro_Finished", "--timeout", "10000"});
    ASSERT_TRUE(waitFor([&] { return fs::exists(device / "run/events/ev-EVT_VlmTessaro_Finished"); }));
    ok({"powerkey"});
    EXPECT_NE(finished.readUntil("set", 10000).find("set"), std::string::npos);
    EXPECT_EQ(finished.wait(5000), 0);
    ok({"send", "close"});
    EXPECT_EQ(runToEnd(10000), 0);
    ok({"wait-window", "FM Radio", "--gone", "--timeout", "5000"});

    // The check tool, whose power of -1 turns the radio on; Ctrl+Q ends it.
    Child diag = spawn(bin("tessarodiag"), {"-1036B0A01"});
    ok({"wait-window", "TESSARODIAG", "--timeout", "8000"});
    EXPECT_TRUE(waitForScreen("softkey left: Help")) << screen();
    EXPECT_TRUE(waitFor([&] { return phone({"tuner"}).out.find("frequency: 8750") != std::string::npos; }));
    ok({"key", "ctrl+q"});
    EXPECT_EQ(diag.wait(8000), 0);
    EXPECT_NE(ok({"tuner"}).find("power off"), std::string::npos);
}

}  // namespace
