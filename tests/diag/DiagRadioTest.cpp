// What the tool sends to the real tuner for a command string, in order, and what it logs.
#include "drivers/fmr/Presence.h"
#include "platform/kernel/DebugOutput.h"
#include "tests/drivers/fmr/TunerFixture.h"
#include "tools/diag/DiagRadio.h"

#include <sstream>
#include <vector>

namespace tessaro::fmr::testing {
namespace {

// Adds debug capture to the tuner fixture. The base is set up first and torn down last, so capture
// is on only while the fixture's tuner environment exists.
class DiagRadio : public TunerTest {
protected:
    void SetUp() override {
        TunerTest::SetUp();
        kernel::setDebugCapture(true);
    }
    void TearDown() override {
        kernel::setDebugCapture(false);
        TunerTest::TearDown();
    }
    // "CODE ARG -> ANSWER" of every traced command; POWER_OFF's argument (the address of
    // the tool's scratch word) is left out.
    std::vector<std::string> commands() {
        std::vector<std::string> out;
        std::istringstream in(trace());
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string time, pid, program, code, arg, arrow, answer;
            // A line needs all seven words to count. One that ends in "TUNE 8750 -> 1" becomes
            // exactly that text, without time, process and program; shorter lines are skipped.
            if (!(words >> time >> pid >> program >> code >> arg >> arrow >> answer)) continue;
            out.push_back(code == "POWER_OFF" ? code + " -> " + answer : code + " " + arg + " -> " + answer);
        }
        return out;
    }
    // The parser's result is ignored on purpose of the test: refused text leaves all fields 0, and
    // power 0 makes ApplyCommand send just a power-off, as the NotParsed case expects.
    DWORD apply(LPCWSTR text) {
        DIAGCOMMAND command;
        ParseCommandString(text, &command);
        return ApplyCommand(command);
    }
};

// The name becomes part of the test's name, so it must be unique in the table and made of letters
// and digits.
struct SentCase {
    const char* name;
    const wchar_t* text;
    std::vector<std::string> sent;
};

class DiagCommands : public DiagRadio, public ::testing::WithParamInterface<SentCase> {};

TEST_P(DiagCommands, SendsTheCommandsInOrder) {
    apply(GetParam().text);
    // Comparing whole vectors also catches an extra or missing command and a changed answer.
    EXPECT_EQ(commands(), GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DiagCommands,
    ::testing::Values(
        SentCase{"Example", L"01036B0A01",
                 {"POWER_ON 1 -> 1", "SET_OUTPUT 1 -> 1", "TUNE 8750 -> 1", "SET_VOLUME 23 -> 1", "GET_FREQUENCY 0 -> 8750"}},
        SentCase{"Headset", L"0103840100",
                 {"POWER_ON 1 -> 1", "SET_OUTPUT 0 -> 1", "TUNE 9000 -> 1", "SET_VOLUME 5 -> 1", "GET_FREQUENCY 0 -> 9000"}},
        // Any power but 0 turns the radio on, always with band code 1.
        SentCase{"PowerFF", L"FF04380001",
                 {"POWER_ON 1 -> 1", "SET_OUTPUT 1 -> 1", "TUNE 10800 -> 1", "SET_VOLUME 0 -> 1", "GET_FREQUENCY 0 -> 10800"}},
        // A power of -1 is not 0: the radio goes on like any other.
        SentCase{"PowerMinusOne", L"-1036B0A01",
                 {"POWER_ON 1 -> 1", "SET_OUTPUT 1 -> 1", "TUNE 8750 -> 1", "SET_VOLUME 23 -> 1", "GET_FREQUENCY 0 -> 8750"}},
        // Values outside the tuner's range go out unchanged; the tuner refuses or clamps.
        SentCase{"PowerAlone", L"01",
                 {"POWER_ON 1 -> 1", "SET_OUTPUT 0 -> 1", "TUNE 0 -> 0", "SET_VOLUME 0 -> 1", "GET_FREQUENCY 0 -> 8750"}},
        SentCase{"Largest", L"01FFFFFFFF",
                 {"POWER_ON 1 -> 1", "SET_OUTPUT 255 -> 0", "TUNE 655350 -> 0", "SET_VOLUME 513 -> 1",
                  "GET_FREQUENCY 0 -> 8750"}},
        SentCase{"PowerOff", L"00036B0A01", {"POWER_OFF -> 1"}},
        SentCase{"NotParsed", L"", {"POWER_OFF -> 1"}}),
    [](const ::testing::TestParamInfo<SentCase>& info) { return std::string(info.param.name); });

TEST_F(DiagRadio, LogsTheFrequencyTheDriverReportsAndLeavesTheTunerInItsState) {
    EXPECT_EQ(apply(L"01036B0A01"), 8750u);
    EXPECT_NE(kernel::capturedDebugOutput().find(L"[freq : 8750]\r\n"), std::wstring::npos);
    const TunerRegisters r = registers();
    // The tuner stays powered after the command string has been applied; it takes the separate
    // TurnRadioOff to end that.
    EXPECT_TRUE(r.powered);
    EXPECT_EQ(r.frequency, 8750u);
    TurnRadioOff();
    EXPECT_FALSE(registers().powered);
}

TEST_F(DiagRadio, WithoutATunerNothingFailsLoudly) {
    setTunerPresent(folder, false);
    EXPECT_EQ(apply(L"01036B0A01"), 0u);
    // The log line is written even without a tuner, with 0 as the frequency.
    EXPECT_NE(kernel::capturedDebugOutput().find(L"[freq : 0]\r\n"), std::wstring::npos);
    TurnRadioOff();
    // An empty list means that no command reached the trace, from either the command string or the
    // power-off.
    EXPECT_EQ(commands(), std::vector<std::string>{});
}

}  // namespace
}  // namespace tessaro::fmr::testing
