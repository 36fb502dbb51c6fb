/*
 * Sends raw commands to the tuner through an open "FMR1:" handle, then compares the answer word
 * with the marks the command leaves: registers, trace lines, the published name in the registry
 * and debug output. Each test starts in an empty device folder made by the shared fixture, which
 * opens nothing by itself. A test that needs its own stations writes air.conf first and opens
 * afterwards, since the open parses that file. Most commands answer 0 until a power-on has been
 * sent.
 */
#include "tests/drivers/fmr/TunerFixture.h"

#include "drivers/fmr/Presence.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/registry/Registry.h"

namespace tessaro::fmr::testing {
namespace {

using TunerCommands = TunerTest;

// Keeps three results apart: a name, an empty name (a station without one, or the tuner off) and
// "<missing>" when the registry read fails, so a lost value cannot pass for an empty one.
std::wstring publishedName() {
    wchar_t name[MAX_PATH] = L"?";
    const HRESULT hr = RegistryGetString(HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro\\RDS", L"PSName", name,
                                         MAX_PATH);
    return SUCCEEDED(hr) ? std::wstring(name) : L"<missing>";
}

TEST_F(TunerCommands, ArgumentTravelsInThePointerWhateverTheSizeSays) {
    openDevice();
    EXPECT_EQ(send(kPowerOn, 1), 1u);
    EXPECT_EQ(send(kTune, 9500, 0), 1u);
    EXPECT_EQ(send(kGetFrequency, 0), 9500u);
    EXPECT_EQ(send(kTune, 10070, 4), 1u);  // the check tool passes size 4
    EXPECT_EQ(send(kGetFrequency, 0, 4), 10070u);
    EXPECT_EQ(rssi(), 66);  // METRO in the default air

    // GET_RSSI needs its 4-byte buffer; an unknown code is not served.
    LONG small = -1;
    EXPECT_FALSE(DeviceIoControl(handle, kGetRSSI, nullptr, 0, &small, 2, nullptr, nullptr));
    // The 7 is a marker: a refused code must leave the caller's answer word as it was, not set it
    // to 0.
    DWORD answer = 7;
    EXPECT_FALSE(DeviceIoControl(handle, CTL_CODE(FILE_DEVICE_UNKNOWN, 40, METHOD_BUFFERED, FILE_ANY_ACCESS), nullptr,
                                 0, nullptr, 0, &answer, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    EXPECT_EQ(answer, 7u);
}

TEST_F(TunerCommands, BandsAndRefusedTunes) {
    struct Case {
        DWORD band;
        DWORD frequency;
        DWORD answer;
    };
    // Frequencies count in 10 kHz, so 8750 is 87.50 MHz. The rows probe the edges: band 1 takes
    // both 8750 and 10800 but neither 8740 nor 10810, band 0 takes 10790 but refuses 10800, and
    // band 2 reaches down to 7600.
    const Case cases[] = {
        {1, 8750, 1}, {1, 10800, 1}, {1, 8740, 0}, {1, 7600, 0}, {1, 10810, 0},
        {0, 10790, 1}, {0, 10800, 0}, {0, 8750, 1},
        {2, 7600, 1}, {2, 7590, 0}, {2, 10800, 1},
        {4, 9135, 1}, {4, 8749, 0},
        {3, 7600, 0}, {7, 10800, 1}, {7, 7600, 0},  // unknown codes behave as Europe
    };
    openDevice();
    for (const Case& c : cases) {
        ASSERT_EQ(send(kPowerOn, c.band), 1u);
        // 9000 lies inside every band listed, so it gives a known start. A refused tune must leave
        // it: for {2, 7590, 0} the tuner answers 0 and still reports 9000.
        ASSERT_EQ(send(kTune, 9000), 1u);
        EXPECT_EQ(send(kTune, c.frequency), c.answer) << "band " << c.band << " f " << c.frequency;
        EXPECT_EQ(send(kGetFrequency, 0), c.answer ? c.frequency : 9000u) << "band " << c.band;
    }
}

TEST_F(TunerCommands, PowerOnMovesAFrequencyOutsideTheNewBandToItsBottom) {
    openDevice();
    send(kPowerOn, 2);
    send(kTune, 7800);
    // A second power-on, with no power-off between, switches the band. 7800 was valid in band 2
    // but lies below band 1, so the tuner moves to 8750.
    send(kPowerOn, 1);
    EXPECT_EQ(send(kGetFrequency, 0), 8750u);
}

TEST_F(TunerCommands, OffTunerAnswersZeroButKeepsItsRegisters) {
    openDevice();
    send(kPowerOn, 1);
    send(kTune, 9500);
    send(kPowerOff, 0);
    // The off tuner still serves these codes: send() expects each call to succeed, and the 0 is
    // the answer word. The tune asks for 9600 so that a write slipping through would show in the
    // registers.
    for (DWORD code : {kTune, kGetFrequency, kSetVolume, kSetOutput, kSetStereo, kSetAF, kSeek})
        EXPECT_EQ(send(code, code == kTune ? 9600 : 1), 0u) << codeName(code);
    EXPECT_EQ(rssi(), 0);
    EXPECT_EQ(send(kCancel, 0), 1u);
    // Read from the registers directly, because GET_FREQUENCY answers 0 while the tuner is off.
    EXPECT_EQ(registers().frequency, 9500u);
    EXPECT_EQ(send(kPowerOn, 1), 1u);
    EXPECT_EQ(send(kGetFrequency, 0), 9500u);
}

TEST_F(TunerCommands, SettingsAreCheckedAndVolumeIsClamped) {
    openDevice();
    send(kPowerOn, 1);
    EXPECT_EQ(send(kSetVolume, 18), 1u);
    EXPECT_EQ(registers().volume, 18u);
    EXPECT_EQ(send(kSetVolume, 105), 1u);  // start-up may send more than the chip takes
    EXPECT_EQ(registers().volume, 30u);
    EXPECT_EQ(send(kSetOutput, 1), 1u);
    EXPECT_EQ(send(kSetStereo, 0), 1u);
    EXPECT_EQ(send(kSetAF, 1), 1u);
    // A refused output changes nothing: the 1 set above must still be there below.
    EXPECT_EQ(send(kSetOutput, 2), 0u);
    const TunerRegisters regs = registers();
    EXPECT_EQ(regs.output, 1u);
    EXPECT_EQ(regs.stereo, 0u);
    EXPECT_EQ(regs.af, 1u);
}

TEST_F(TunerCommands, EveryCommandIsTraced) {
    openDevice();
    send(kPowerOn, 4);
    send(kTune, 10900);
    send(kTune, 9065);
    // The trace shows "-" for the argument of GET_RSSI, and its answer is the signal value,
    // although that travels in the output buffer. The refused tune above is traced as well, with
    // answer 0.
    rssi();
    const std::string lines = trace();
    EXPECT_NE(lines.find(" POWER_ON 4 -> 1\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find(" TUNE 10900 -> 0\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find(" TUNE 9065 -> 1\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find(" GET_RSSI - -> 41\n"), std::string::npos) << lines;
    // time, process id, program name lead every line
    EXPECT_EQ(lines.substr(10, 1), "T");
    EXPECT_NE(lines.find(" " + std::to_string(::getpid()) + " "), std::string::npos);
}

TEST_F(TunerCommands, PublishesTheRdsNameOfTheTunedStation) {
    openDevice();
    send(kPowerOn, 1);
    send(kTune, 8810);
    // Read without waiting: with this recorded air the name is published by the time the tune
    // returns.
    EXPECT_EQ(publishedName(), L"CLASSIC");
    send(kTune, 9640);  // a station without a name
    EXPECT_EQ(publishedName(), L"");
    send(kTune, 9150);
    EXPECT_EQ(publishedName(), L"NEWS 24");
    send(kPowerOff, 0);
    EXPECT_EQ(publishedName(), L"");
}

// A seek whose steps take no time publishes the name once, for where it ends: one that
// goes round the band back to its lone station leaves the published name alone (a scan
// makes 150 of those), one that ends on another station names that one.
TEST_F(TunerCommands, ZeroTimeSeekPublishesTheNameOnlyWhereItEnds) {
    writeAir(folder, "noise-floor 0\nseek-step-ms 0\nstation 95.00 60 tone:440 ONE\n");
    openDevice();
    send(kPowerOn, 1);
    send(kTune, 9500);
    ASSERT_EQ(publishedName(), L"ONE");
    // Written behind the tuner's back: any write of the name by a seek replaces it.
    ASSERT_TRUE(SUCCEEDED(
        RegistrySetString(HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro\\RDS", L"PSName", L"untouched")));
    for (DWORD upwards : {1u, 0u}) {
        // The only station is the one tuned, so the seek comes back to 9500 in either direction
        // and still answers 1.
        EXPECT_EQ(send(kSeek, upwards), 1u);
        EXPECT_EQ(send(kGetFrequency, 0), 9500u);
        EXPECT_EQ(publishedName(), L"untouched") << "upwards " << upwards;
    }

    writeAir(folder, "noise-floor 0\nseek-step-ms 0\nstation 95.00 60 tone:440 ONE\nstation 101.00 60 tone:550 TWO\n");
    openDevice();
    // No power-on follows the reopen: closing the handle does not switch the tuner off, so the
    // seek runs at once with the new air.
    EXPECT_EQ(send(kSeek, 1), 1u);
    EXPECT_EQ(send(kGetFrequency, 0), 10100u);
    EXPECT_EQ(publishedName(), L"TWO");
}

TEST_F(TunerCommands, AbsentTunerCannotBeOpened) {
    ASSERT_TRUE(setTunerPresent(folder, false));
    // Opened by hand because openDevice() asserts success. The fixture's handle stays invalid, so
    // teardown has nothing to close.
    EXPECT_EQ(CreateFileW(L"FMR1:", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEV_NOT_EXIST));
    ASSERT_TRUE(setTunerPresent(folder, true));
    openDevice();
    EXPECT_EQ(send(kPowerOn, 1), 1u);
}

TEST_F(TunerCommands, MalformedAirFailsTheOpenNamingTheLine) {
    writeAir(folder, "threshold 12\nstation 88.10 50 banjo:3\n");
    kernel::setDebugCapture(true);
    EXPECT_EQ(CreateFileW(L"FMR1:", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    EXPECT_NE(kernel::capturedDebugOutput().find(L"air.conf line 2: unknown sound 'banjo:3'"), std::wstring::npos)
        << text::toUtf8(kernel::capturedDebugOutput());
    // The fixture's teardown does not reset the capture, so it is switched off here.
    kernel::setDebugCapture(false);
    writeAir(folder, "station 88.10 50 noise\n");
    openDevice();
}

TEST_F(TunerCommands, MissingAirIsWrittenWithTheDefault) {
    openDevice();
    std::ifstream in(folder / "air.conf");
    const std::string text(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(text, std::string(defaultAirText()));
}

TEST_F(TunerCommands, InjectedFailureDoesNotReachTheDriver) {
    openDevice();
    send(kPowerOn, 1);
    devices::failNextIoControls(L"FMR1:", 1);
    DWORD answer = 0xFFFFFFFFu;
    // Called directly, since send() would count the failed call as a test failure.
    EXPECT_FALSE(DeviceIoControl(handle, kTune, reinterpret_cast<LPVOID>(9500), 0, nullptr, 0, &answer, nullptr));
    EXPECT_EQ(answer, 0xFFFFFFFFu);
    // The one injected failure is used up, so this command is served. 8750 is where a fresh tuner
    // stands after power-on in band 1, which shows that the 9500 never arrived.
    EXPECT_EQ(send(kGetFrequency, 0), 8750u);
    EXPECT_EQ(trace().find("TUNE"), std::string::npos);
}

}  // namespace
}  // namespace tessaro::fmr::testing
