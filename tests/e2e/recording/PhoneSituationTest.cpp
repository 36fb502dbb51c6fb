// The phone's situations as its other programs produce them: calls with and without
// resume-after-call, a call counted late, call bits outside the mask, a call during a
// recording, the headset pulled, the station names the RDS service publishes.
#include "RadioSession.h"

#include <chrono>
#include <thread>

using namespace e2e;

namespace {

const std::string kTessaroKey = "System\\State\\Velmora\\Tessaro";
const std::string kPreference = "System\\State\\Velmora\\Tessaro\\Preference";
const std::string kRDSKey = "System\\State\\Velmora\\Tessaro\\RDS";

class SituationTest : public RadioTest {
protected:
    void SetUp() override {
        RadioTest::SetUp();
        writeAir("seek-step-ms 0\nstation 87.50 70 tone:440\n");
    }
    bool waitForScreen(const std::string& text) { return waitScreen(text); }
    // Lets the notification thread and the UI thread act on what was written.
    void settle() {
        const int mark = countInLog("RegistryNotifyRDSName()");
        phone({"rds", "settle-" + std::to_string(mark)});
        waitForCount("RegistryNotifyRDSName()", mark + 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
};

struct CallCase {
    const char* name;
    std::string resume;      // "ResumePlaybackAfterCall"
    std::string background;  // "PlayInBackground"
    std::string onAfter;     // "RadioOn" after the call
};

class CallTest : public SituationTest, public ::testing::WithParamInterface<CallCase> {};

TEST_P(CallTest, ACallTurnsTheRadioOffAndItsEndMayBringItBack) {
    const CallCase& c = GetParam();
    ASSERT_EQ(phone({"reg", "set", "HKLM", kPreference, "ResumePlaybackAfterCall", c.resume}).code, 0);
    ASSERT_EQ(phone({"reg", "set", "HKLM", kPreference, "PlayInBackground", c.background}).code, 0);
    ASSERT_TRUE(startRadio());
    ASSERT_EQ(phone({"call", "incoming"}).code, 0);
    ASSERT_TRUE(waitForLog("RegistryNotifyCallStatus() Incoming Call"));
    ASSERT_TRUE(waitForLog("CeTessaro - Turn Off"));
    EXPECT_EQ(reg("HKLM", kTessaroKey, "RadioOn"), "0");
    // While the call lasts the radio cannot be turned on.
    phone({"send", "on"});
    ASSERT_TRUE(waitForLog(" WM_TESSARO_ON g_TessaroDrvInterface.IsRadioOn() =0"));
    settle();
    EXPECT_EQ(countInLog("CeTessaro - Turn On"), 1);

    ASSERT_EQ(phone({"call", "end"}).code, 0);
    ASSERT_TRUE(waitForLog("RegistryNotifyCallStatus() Ended Call"));
    settle();
    EXPECT_EQ(reg("HKLM", kTessaroKey, "RadioOn"), c.onAfter);
    EXPECT_EQ(closeRadio(), 0);
}

INSTANTIATE_TEST_SUITE_P(Calls, CallTest,
                         ::testing::Values(CallCase{"Resume", "1", "0", "1"}, CallCase{"NoResume", "0", "0", "0"},
                                           CallCase{"ResumeButPlayInBackground", "1", "1", "0"}),
                         [](const ::testing::TestParamInfo<CallCase>& info) { return std::string(info.param.name); });

TEST_F(SituationTest, CallBitsWithoutACountedCallOrOutsideTheMaskLeaveTheRadioPlaying) {
    ASSERT_TRUE(startRadio());
    // "Active Call Count" still 0: the call bit is not taken as a call.
    ASSERT_EQ(phone({"reg", "set", "HKLM", "System\\State\\Phone", "Status", "0x10000"}).code, 0);
    ASSERT_TRUE(waitForLog("RegistryNotifyCallStatus() dwPhoneStatus = 65536"));
    ASSERT_EQ(phone({"reg", "set", "HKLM", "System\\State\\Phone", "Status", "0"}).code, 0);
    ASSERT_TRUE(waitForLog("RegistryNotifyCallStatus() dwPhoneStatus = 0"));
    // Bits outside 0x20030000 run no callback at all.
    ASSERT_EQ(phone({"reg", "set", "HKLM", "System\\State\\Phone", "Status", "0x4001"}).code, 0);
    settle();
    EXPECT_EQ(countInLog("RegistryNotifyCallStatus() dwPhoneStatus"), 2);
    // A "Status" that cannot be read counts as 0: the call is taken as ended.
    ASSERT_EQ(phone({"reg", "delete", "HKLM", "System\\State\\Phone", "Status"}).code, 0);
    ASSERT_TRUE(waitForLog("RegistryNotifyCallStatus() RegistryGetDWORD() FAILED hr = 0x80070002"));
    EXPECT_EQ(countInLog("RegistryNotifyCallStatus() Ended Call"), 2) << "after the 0 above, and now";
    EXPECT_EQ(countInLog("CeTessaro - Turn Off"), 0);
    EXPECT_EQ(reg("HKLM", kTessaroKey, "RadioOn"), "1");
    // Power-on was never blocked: off and on again by the control messages.
    phone({"send", "off"});
    ASSERT_TRUE(waitForLog("CeTessaro - Turn Off"));
    phone({"send", "on"});
    ASSERT_TRUE(waitForCount("CeTessaro - Turn On", 2));
    EXPECT_EQ(closeRadio(), 0);
}

TEST_F(SituationTest, ACallDuringARecordingStopsItAndTheRadio) {
    ASSERT_TRUE(startRadio());
    ASSERT_EQ(phone({"softkey", "right"}).code, 0);
    ASSERT_EQ(phone({"menu", "Record"}).code, 0);
    ASSERT_TRUE(waitForLog("========= ID_REC_READY_BTN_TIMER ========="));
    ASSERT_EQ(phone({"call", "outgoing"}).code, 0);
    ASSERT_TRUE(waitForLog("RegistryNotifyCallStatus() Outgoing Call"));
    ASSERT_TRUE(waitForLog("CeTessaro - Turn Off"));
    ASSERT_TRUE(waitForLog("Recording() RegistrySetDWORD(0)"));
    EXPECT_EQ(reg("HKLM", kTessaroKey, "Recording"), "0");
    EXPECT_TRUE(waitForScreen("softkey left: Scan"));
    EXPECT_EQ(closeRadio(), 0);
}

TEST_F(SituationTest, PullingTheHeadsetTurnsAPlayingRadioOffAndWarnsOnlyThen) {
    ASSERT_TRUE(startRadio());
    ASSERT_EQ(phone({"headset", "out"}).code, 0);
    ASSERT_TRUE(waitForScreen("message box: Headset removed. Radio will be turned off.")) << screen();
    EXPECT_TRUE(waitForLog("CeTessaro - Turn Off"));
    EXPECT_EQ(reg("HKLM", kTessaroKey, "RadioOn"), "0");
    EXPECT_EQ(phone({"answer", "ok"}).code, 0);
    // Plugged in again: the radio stays off. Pulled again while off: no message.
    ASSERT_EQ(phone({"headset", "in"}).code, 0);
    ASSERT_EQ(phone({"headset", "out"}).code, 0);
    settle();
    EXPECT_EQ(countInLog("RegistryNotifyEarjack !g_TessaroSettings.SetEarjackStatus()"), 3);
    EXPECT_EQ(countInLog(" WndProc :: WM_CHANGE_EARJACK"), 1);
    EXPECT_EQ(screen().find("message box"), std::string::npos);
    EXPECT_EQ(reg("HKLM", kTessaroKey, "RadioOn"), "0");
    EXPECT_EQ(closeRadio(), 0);
}

TEST_F(SituationTest, StationNamesOfAnyLengthAreShownOrKeptAndLoggedWhole) {
    ASSERT_TRUE(startRadio());
    ASSERT_EQ(phone({"rds", "RADIO 42"}).code, 0);
    ASSERT_TRUE(waitForLog("RegistryNotifyRDSName() g_TessaroSettings.m_szRDS_PSName  = RADIO 42"));
    // Deleted: the old name stays and is shown again.
    const int before = countInLog("m_szRDS_PSName  = RADIO 42");
    ASSERT_EQ(phone({"reg", "delete", "HKLM", kRDSKey, "PSName"}).code, 0);
    ASSERT_TRUE(waitForCount("m_szRDS_PSName  = RADIO 42", before + 1));
    // Empty, 259 characters (the most the buffer holds) and 300 written by another program.
    ASSERT_EQ(phone({"rds", ""}).code, 0);
    ASSERT_TRUE(waitForLog("m_szRDS_PSName  = \r\n"));
    const std::string longest(259, 'N');
    ASSERT_EQ(phone({"rds", longest}).code, 0);
    ASSERT_TRUE(waitForLog("m_szRDS_PSName  = " + longest + "\r\n"));
    ASSERT_EQ(phone({"reg", "set-string", "HKLM", kRDSKey, "PSName", std::string(300, 'X')}).code, 0);
    ASSERT_TRUE(waitForLog("CTessaroSettings::SetRDSName() RegistryGetString() FAILED"));
    EXPECT_EQ(countInLog(std::string(260, 'X')), 0) << "never past the 260-unit buffer";
    EXPECT_EQ(closeRadio(), 0) << "still running";
}

}  // namespace
