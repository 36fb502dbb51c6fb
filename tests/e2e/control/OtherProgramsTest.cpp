// What other programs of the phone can do to the radio through its window: control it,
// never lock it out, and nothing else.
#include "RadioSession.h"

#include "platform/base/DeviceFolder.h"
#include "platform/kernel/Kernel.h"
#include "platform/window/Window.h"

#include <string>
#include <vector>

using namespace e2e;

namespace {

const std::string kTessaroKey = "System\\State\\Velmora\\Tessaro";

}  // namespace

class OtherProgramsTest : public RadioTest {
protected:
    // The screen once it shows text, or with gone, once it no longer does (bounded); what
    // it last showed otherwise.
    std::string waitForScreen(const std::string& text, bool gone = false) {
        std::string shown = screen();
        for (int i = 0; i < 200 && (shown.find(text) == std::string::npos) != gone; ++i) shown = screen();
        return shown;
    }
};

TEST_F(OtherProgramsTest, ControlMessagesWhileARefusalBoxIsUpNeverLockTheRadioOut) {
    ASSERT_TRUE(startRadio());
    // The start-up's own headset check has passed: pulling it now is the person's doing.
    ASSERT_TRUE(waitForLog("InitInstance() g_TessaroSettings.SetEarjackStatus() = 1"));
    ASSERT_EQ(phone({"headset", "out"}).code, 0);
    ASSERT_NE(waitForScreen("Headset removed").find("Headset removed"), std::string::npos);
    ASSERT_EQ(phone({"answer", "ok"}).code, 0);
    const std::string answered = waitForScreen("message box", true);
    ASSERT_EQ(answered.find("message box"), std::string::npos) << answered;

    // Each 'on' is refused with the headset box, which waits for a person; more consoles
    // at once than the radio has connections.
    for (int count : {16, 100}) {
        std::vector<Child> senders;
        for (int i = 0; i < count; ++i) senders.push_back(spawn(bin("tessaro-phone"), {"send", "on"}));
        int failed = 0;
        for (Child& s : senders) failed += s.wait(20000) != 0;
        EXPECT_EQ(failed, 0) << count << " consoles";
        const std::string shown = waitForScreen("Headset not connected");
        ASSERT_NE(shown.find("message box: Headset not connected"), std::string::npos) << count << "\n" << shown;
        // One answer closes it: the same refusal was not stacked behind it.
        e2e::Run answered = phone({"answer", "ok"});
        ASSERT_EQ(answered.code, 0) << answered.err;
        EXPECT_EQ(screen().find("message box"), std::string::npos) << count;
        EXPECT_NE(reg("HKLM", kTessaroKey, "RadioOn"), "1");
    }
    EXPECT_GE(countInLog("warning 6 is already on screen"), 16 + 100 - 2);
    EXPECT_EQ(closeRadio(), 0);
}

TEST_F(OtherProgramsTest, OnlyTheControlMessagesComeInFromOtherPrograms) {
    ASSERT_TRUE(startRadio());
    e2e::Run on = phone({"reg", "get", "HKLM", kTessaroKey, "RadioOn"});
    ASSERT_NE(on.out.find("= 1 "), std::string::npos) << on.code << "\n" << on.out << "\n" << on.err;
    tessaro::device::setFolder(deviceFolder());
    HWND radio = FindWindowW(L"FM Radio", nullptr);
    ASSERT_NE(radio, nullptr);
    // The radio's own request to power off (wParam 1: the headset was pulled), the
    // window's end, another private message of the range: refused, each with its line.
    struct Case {
        UINT msg;
        WPARAM wParam;
        const char* line;
    };
    for (Case c : {Case{WM_USER + 0x1A0, 1, "message 0x5a0 from program"}, Case{WM_DESTROY, 0, "message 0x2 from program"},
                   Case{WM_APP + 0x70, 0, "message 0x8070 from program"}}) {
        EXPECT_FALSE(PostMessageW(radio, c.msg, c.wParam, 0)) << std::hex << c.msg;
        EXPECT_TRUE(waitForLog(c.line)) << c.line;
    }
    SetLastError(0);
    SendMessageW(radio, WM_USER + 0x1A0, 1, 0);
    EXPECT_NE(GetLastError(), 0u);
    // The control messages still come in.
    ASSERT_EQ(phone({"send", "seekup"}).code, 0);
    EXPECT_TRUE(waitForLog("WM_TESSARO_SEEKUP,  g_dwSeekedFreq"));
    EXPECT_EQ(reg("HKLM", kTessaroKey, "RadioOn"), "1");
    EXPECT_EQ(closeRadio(), 0);
    tessaro::device::setFolder({});
}
