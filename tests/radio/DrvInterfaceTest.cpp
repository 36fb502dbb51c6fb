/*
 * Drives CTessaroDrvInterface against a test tuner and checks each command in several places: the
 * return value, the chip's registers, the value cached in the object, the registry and the debug
 * line. Commands share one handle kept outside the object, while each signal read opens its own,
 * and the failure tests rest on that difference. Most tests turn the radio on first, because the
 * other commands are refused while it is off.
 */
#include "radio/TessaroDrvInterface.h"

#include "drivers/fmr/Presence.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/Text.h"
#include "platform/registry/Registry.h"
#include "radio/DeviceHandles.h"
#include "tests/drivers/fmr/TunerFixture.h"

#include <atomic>
#include <thread>

namespace tessaro::fmr::testing {
namespace {

constexpr LPCWSTR kTessaroKey = L"System\\State\\Velmora\\Tessaro";

DWORD registryValue(LPCWSTR name) {
    // A value the read leaves untouched comes back as this pattern, so a missing entry cannot pass
    // for 0.
    DWORD value = 0xDEADBEEFu;
    RegistryGetDWORD(HKEY_LOCAL_MACHINE, kTessaroKey, name, &value);
    return value;
}

class DrvInterface : public TunerTest {
protected:
    void SetUp() override {
        TunerTest::SetUp();
        std::string air(defaultAirText());
        // 14 is the length of "seek-step-ms 8". The default text must contain it, or replace
        // throws. A step of 0 ms lets the seeks run without delay.
        air.replace(air.find("seek-step-ms 8"), 14, "seek-step-ms 0");
        writeAir(folder, air);
        // The command handle outlives a test's drv object, so it is dropped here and again in
        // TearDown; otherwise a test could start on its predecessor's handle.
        radio::resetDeviceHandles();
        kernel::setDebugCapture(true);
    }
    void TearDown() override {
        kernel::setDebugCapture(false);
        radio::resetDeviceHandles();
        TunerTest::TearDown();
    }
    std::wstring log() const { return kernel::capturedDebugOutput(); }
    std::string traceLines() { return trace(); }
    // Each trace line ends in a newline, so two equal counts mean that nothing reached the driver
    // in between.
    size_t traceCount() {
        const std::string lines = trace();
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), '\n'));
    }

    CTessaroDrvInterface drv;
};

TEST_F(DrvInterface, TurnOnSendsTheBandCodeOfTheRegion) {
    // Region 3 shares band 1 with region 1; the other regions listed keep their own number. The
    // radio is not turned off between cases, so turning it on again must also succeed and change
    // the band.
    const std::pair<DWORD, DWORD> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 1}, {4, 4}};
    for (const auto& [region, band] : cases) {
        EXPECT_EQ(drv.TurnOn(region), 1);
        EXPECT_EQ(registers().band, band) << "region " << region;
    }
    EXPECT_TRUE(drv.IsRadioOn());
    EXPECT_EQ(registryValue(L"RadioOn"), 1u);
    EXPECT_NE(log().find(L"CeTessaro - Turn On, success\r\n"), std::wstring::npos);
    EXPECT_EQ(drv.TurnOff(), 1);
    EXPECT_FALSE(drv.IsRadioOn());
    EXPECT_EQ(registryValue(L"RadioOn"), 0u);
    EXPECT_NE(log().find(L"CeTessaro - Turn Off, success\r\n"), std::wstring::npos);
}

TEST_F(DrvInterface, VolumeMapping) {
    ASSERT_EQ(drv.TurnOn(1), 1);
    // Level 0 stays 0 so that silence is kept; the other levels are sent 5 higher, for example 25
    // as 30.
    const std::pair<DWORD, DWORD> cases[] = {{0, 0}, {1, 6}, {25, 30}, {30, 35}, {100, 105}};
    for (const auto& [level, sent] : cases) {
        EXPECT_EQ(drv.SetVolume(level), 1);
        // The object keeps the value sent, not the level asked for.
        EXPECT_EQ(drv.m_dwVolume.load(), sent);
        EXPECT_NE(traceLines().find(" SET_VOLUME " + std::to_string(sent) + " -> 1\n"), std::string::npos);
        EXPECT_NE(log().find(L"CeTessaro - Set Volume (" + std::to_wstring(sent) + L"), success\r\n"),
                  std::wstring::npos);
    }
    EXPECT_EQ(registers().volume, 30u);  // the chip clamps what it cannot play
}

TEST_F(DrvInterface, OutputStereoAndAFAreNormalisedAndTheOutputInverted) {
    ASSERT_EQ(drv.TurnOn(1), 1);
    EXPECT_EQ(drv.SetHeadset(FALSE), 1);
    // The register runs opposite to the flag: 1 is the speaker, 0 the headset. The object and the
    // registry keep the flag as given, reduced to 0 or 1, so 7 is stored as 1.
    EXPECT_EQ(registers().output, 1u);
    EXPECT_EQ(drv.m_bHeadset.load(), 0);
    EXPECT_EQ(registryValue(L"Headset"), 0u);
    EXPECT_EQ(drv.SetHeadset(7), 1);
    EXPECT_EQ(registers().output, 0u);
    EXPECT_EQ(drv.m_bHeadset.load(), 1);
    EXPECT_EQ(registryValue(L"Headset"), 1u);
    EXPECT_EQ(drv.SetStereo(5), 1);
    EXPECT_EQ(drv.m_bStereo.load(), 1);
    EXPECT_EQ(drv.SetAF(2), 1);
    EXPECT_EQ(drv.m_bAF.load(), 1);
    EXPECT_EQ(registers().af, 1u);
    const std::wstring lines = log();
    for (LPCWSTR line : {L"CeTessaro - Set to Speaker, success\r\n", L"CeTessaro - Set to Headset, success\r\n",
                         L"CeTessaro - Set to Stereo, success\r\n", L"CeTessaro - AF Enabled, success\r\n"})
        EXPECT_NE(lines.find(line), std::wstring::npos) << text::toUtf8(line);
}

TEST_F(DrvInterface, RefusedWhileOffWithoutTouchingTheDriver) {
    const size_t before = traceCount();
    EXPECT_EQ(drv.TuneTo(9500), 0);
    // A refused frequency read gives all ones, where the seeks and the signal read give 0.
    EXPECT_EQ(drv.GetFrequency(), 0xFFFFFFFFu);
    EXPECT_EQ(drv.GetRSSI(), 0);
    EXPECT_EQ(drv.AutoSeekUp(), 0u);
    EXPECT_EQ(drv.AutoSeekDown(), 0u);
    EXPECT_EQ(drv.SetVolume(3), 0);
    EXPECT_EQ(drv.SetHeadset(TRUE), 0);
    EXPECT_EQ(drv.SetStereo(TRUE), 0);
    EXPECT_EQ(drv.SetAF(TRUE), 0);
    EXPECT_EQ(drv.Cancel(), 0);
    EXPECT_EQ(traceCount(), before);
    // The refusal comes before the frequency is stored, so 9500 leaves no trace in the object.
    EXPECT_EQ(drv.m_dwFrequency.load(), 0u);
}

TEST_F(DrvInterface, WithoutATunerEveryCommandRetriesTheOpen) {
    ASSERT_TRUE(setTunerPresent(folder, false));
    EXPECT_EQ(drv.TurnOn(1), 0);
    EXPECT_FALSE(drv.IsRadioOn());
    EXPECT_NE(log().find(L"CeTessaro - Turn On, failed\r\n"), std::wstring::npos);
    EXPECT_EQ(drv.TurnOff(), 0);
    EXPECT_NE(log().find(L"CeTessaro - Turn Off, failed\r\n"), std::wstring::npos);
    ASSERT_TRUE(setTunerPresent(folder, true));
    // Nothing is reset in between, so a failed open is not remembered and the next command tries
    // again.
    EXPECT_EQ(drv.TurnOn(1), 1);
}

TEST_F(DrvInterface, FailedCallClosesTheHandleAndTheNextCommandReopensIt) {
    ASSERT_EQ(drv.TurnOn(1), 1);
    const HANDLE first = radio::commandHandle();
    // Only the next control call on the device fails: the first tune uses that up, and the second
    // opens a new handle and succeeds.
    devices::failNextIoControls(L"FMR1:", 1);
    EXPECT_EQ(drv.TuneTo(9500), 0);
    EXPECT_NE(log().find(L"////////////////////////////CeTessaro - Tune to[9500], failed\r\n"), std::wstring::npos);
    EXPECT_EQ(drv.TuneTo(9500), 1);
    EXPECT_NE(radio::commandHandle(), first);
    // The old handle value is used on purpose: had it only been replaced and not closed, this call
    // could still reach the driver.
    EXPECT_EQ(DeviceIoControl(first, kGetFrequency, nullptr, 0, nullptr, 0, nullptr, nullptr), FALSE);  // closed
    EXPECT_EQ(registers().frequency, 9500u);
}

TEST_F(DrvInterface, TuneToRecordsTheFrequencyEvenWhenRefused) {
    ASSERT_EQ(drv.TurnOn(1), 1);
    ASSERT_EQ(drv.TuneTo(9500), 1);
    EXPECT_EQ(registryValue(L"Frequency"), 9500u);
    EXPECT_NE(log().find(L"////////////////////////////CeTessaro - Tune to[9500], success\r\n"), std::wstring::npos);
    EXPECT_EQ(drv.TuneTo(7600), 0);  // below the European band
    // The object takes the requested frequency before the outcome is known, while the registry
    // changes only on success and so still holds 9500.
    EXPECT_EQ(drv.m_dwFrequency.load(), 7600u);
    EXPECT_EQ(registryValue(L"Frequency"), 9500u);
    EXPECT_NE(log().find(L"////////////////////////////CeTessaro - Tune to[7600], failed\r\n"), std::wstring::npos);
}

TEST_F(DrvInterface, SeeksReturnTheFrequencyReadAfterwards) {
    ASSERT_EQ(drv.TurnOn(1), 1);
    ASSERT_EQ(drv.TuneTo(8750), 1);
    // Frequencies are in hundredths of a megahertz: from 87.50 the next station up is 88.10.
    // Seeking down from there finds nothing below and comes round from the top to 107.90.
    EXPECT_EQ(drv.AutoSeekUp(), 8810u);
    EXPECT_EQ(drv.m_dwFrequency.load(), 8810u);
    EXPECT_EQ(drv.AutoSeekDown(), 10790u);  // wraps below the bottom
    const std::wstring lines = log();
    EXPECT_NE(lines.find(L"\n///////////////////////////CeTessaro - AutoSeek Up, success\r\n"), std::wstring::npos);
    EXPECT_NE(lines.find(L"\n/////////////////////////CeTessaro - AutoSeek Down, success\r\n"), std::wstring::npos);
    EXPECT_NE(lines.find(L"TuneTo - Get Freq[8810]\r\n"), std::wstring::npos);
}

TEST_F(DrvInterface, TunerSwitchedOffBehindTheProgramFailsSeekAndFrequencyRead) {
    ASSERT_EQ(drv.TurnOn(1), 1);
    // The power-off goes through the fixture's own handle, so drv still believes the radio is on.
    // Its calls therefore reach the driver and fail there instead of being refused beforehand.
    openDevice();
    send(kPowerOff, 0);  // another program of the phone
    EXPECT_EQ(drv.AutoSeekUp(), 0u);
    EXPECT_EQ(drv.AutoSeekDown(), 0u);
    // The driver answers here, so the result is 0. When the call itself fails, as at the end of
    // this test, it is all ones.
    EXPECT_EQ(drv.GetFrequency(), 0u);
    const std::wstring lines = log();
    EXPECT_NE(lines.find(L"\n/////////////////////////////CeTessaro - AutoSeek Up, failed\r\n"), std::wstring::npos);
    EXPECT_NE(lines.find(L"\n////////////////////////////CeTessaro - AutoSeek Down, failed\r\n"), std::wstring::npos);
    EXPECT_NE(lines.find(L"CeTessaro - Get Freq., failed\r\nTuneTo - Get Freq[0]\r\n"), std::wstring::npos);
    // A failed transport stores the unanswered word.
    devices::failNextIoControls(L"FMR1:", 1);
    EXPECT_EQ(drv.GetFrequency(), 0xFFFFFFFFu);
}

TEST_F(DrvInterface, EachSignalReadOpensAndClosesItsOwnHandle) {
    ASSERT_EQ(drv.TurnOn(1), 1);
    ASSERT_EQ(drv.TuneTo(8810), 1);
    EXPECT_EQ(drv.GetRSSI(), 58);
    EXPECT_EQ(drv.GetRSSI(), 58);
    EXPECT_EQ(drv.m_nRSSI.load(), 58);
    ASSERT_TRUE(setTunerPresent(folder, false));  // the command handle stays usable
    // -1 marks a read whose open failed, as distinct from the 0 given while the radio is off.
    EXPECT_EQ(drv.GetRSSI(), -1);
    EXPECT_NE(log().find(L"CeTessaro - Get RSSI (-1), failed\r\n"), std::wstring::npos);
    EXPECT_EQ(drv.TuneTo(9830), 1);
}

TEST_F(DrvInterface, CancelReachesTheDriverWhileASeekRunsOnAWorker) {
    // The only station lies below the starting point of 96.00, so a seek upwards has to go round
    // the band at 50 ms a step. That leaves ample time to cancel it.
    writeAir(folder, "seek-step-ms 50\nstation 95.00 40 noise\n");
    ASSERT_EQ(drv.TurnOn(1), 1);
    ASSERT_EQ(drv.TuneTo(9600), 1);
    // Starts at a value the seek does not return here, so the 0 checked later must have been
    // stored by the worker.
    std::atomic<DWORD> found{0xFFFFFFFFu};
    std::thread worker([&] { found = drv.AutoSeekUp(); });
    while (registers().seeking == 0) std::this_thread::yield();
    // Sent only once the chip reports a seek, since an earlier cancel would have nothing to stop.
    // It must not wait for the seek, which is still blocking the worker.
    EXPECT_EQ(drv.Cancel(), 1);
    worker.join();
    EXPECT_EQ(found.load(), 0u);
    EXPECT_NE(log().find(L"CeTessaro - Cancel, success\r\n"), std::wstring::npos);
    EXPECT_NE(log().find(L"CeTessaro - AutoSeek Up, failed\r\n"), std::wstring::npos);
}

}  // namespace
}  // namespace tessaro::fmr::testing
