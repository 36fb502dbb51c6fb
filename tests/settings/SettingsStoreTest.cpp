/*
 * Checks how CTessaroSettings builds its state from the registry and writes changes back. Most
 * tests put values in the registry through the fixture's helpers, build an object, and compare its
 * getters, its public file name and the captured debug log. The order matters: values are stored
 * before the object is built or before GetInitSettings runs, because those are the moments they
 * are read. A second object built in the same test stands for a restarted program, which knows no
 * more than the registry holds. The last test also uses a second thread to read the RDS name while
 * it is being refreshed.
 */
#include "settings/TessaroSettings.h"

#include "tests/settings/SettingsFixture.h"

#include <bit>
#include <thread>

namespace tessaro::settings::testing {
namespace {

using SettingsStore = SettingsTest;
// The HRESULT form of the Win32 error ERROR_FILE_NOT_FOUND (2 in the low word, facility 7 above
// it), which a read of an absent registry value reports.
constexpr LPCWSTR kMissing = L"FAILED hr = 0x80070002";

// With nothing stored, the failed reads leave the defaults in place, and the failures for the
// region and the record folder show up in the log.
TEST_F(SettingsStore, EmptyRegistryKeepsTheEuropeanDefaults) {
    CTessaroSettings settings;
    settings.GetInitSettings();
    EXPECT_EQ(settings.GetRegion(), 1u);
    EXPECT_EQ(settings.GetMinFrequency(), 8750u);
    EXPECT_EQ(settings.GetMaxFrequency(), 10800u);
    EXPECT_EQ(settings.GetFrequencyStep(), 10u);
    EXPECT_STREQ(settings.m_szXMLFileName, L"\\Windows\\Tessaro_Europe1.xml");
    EXPECT_STREQ(settings.GetRegionName(), L"Europe");
    EXPECT_EQ(settings.GetPlayInBackGround(), 0u);
    EXPECT_EQ(settings.GetResumePlaybackAfterCall(), 0u);
    EXPECT_EQ(settings.GetShowStationName(), 0u);
    EXPECT_EQ(settings.GetAlternativeFrequency(), 0u);
    EXPECT_EQ(settings.GetVolumeApplied(), 1);
    EXPECT_EQ(settings.GetCallActive(), 0);
    EXPECT_EQ(hklm(kPreference, L"Region"), 0xDEADBEEFu);  // its read failed, so it was not written back
    EXPECT_TRUE(logged(std::wstring(L"[TESSARO APP] CTessaroSettings::GetInitSettings() RegistryGetDWORD() ") +
                       kMissing + L"\r\n"));
    // No record location stored: the default folder stays and is not created.
    EXPECT_STREQ(settings.GetRecordFolder(), L"\\My Documents\\FM Radio");
    EXPECT_TRUE(logged(L"CTessaroSettings::GetInitSettings() RegistryGetString(m_dwRecLocation) FAILED hr = "
                       L"0x80070002 \r\n"));
    EXPECT_FALSE(std::filesystem::exists(folder / "fs" / "My Documents" / "FM Radio"));
}

// The frequencies count in hundredths of a megahertz, so 8750 is 87.50 MHz and a step of 10 is 100
// kHz. The USA band ends at 10790 because its step is 20: 8750 + 102 * 20 = 10790, while 10800
// would fall between two steps.
TEST_F(SettingsStore, RegionsSetTheirBandPlanAndFileName) {
    struct Case {
        DWORD region;
        DWORD min, max, step;
        LPCWSTR file;
    };
    const Case cases[] = {
        {0, 8750, 10790, 20, L"\\Windows\\Tessaro_USA1.xml"},
        {1, 8750, 10800, 10, L"\\Windows\\Tessaro_Europe1.xml"},
        {2, 7600, 10800, 10, L"\\Windows\\Tessaro_Japan1.xml"},
        {3, 8750, 10800, 10, L"\\Windows\\Tessaro_South-East Asia1.xml"},
        {4, 8750, 10800, 1, L"\\Windows\\Tessaro_China1.xml"},
    };
    for (const Case& c : cases) {
        // The stored region of the previous case is overwritten here, and the object below is new,
        // so no band limit can carry over from one case to the next.
        setHKLM(kPreference, L"Region", c.region);
        CTessaroSettings settings;
        settings.GetInitSettings();
        EXPECT_EQ(settings.GetRegion(), c.region);
        EXPECT_EQ(settings.GetMinFrequency(), c.min) << c.region;
        EXPECT_EQ(settings.GetMaxFrequency(), c.max) << c.region;
        EXPECT_EQ(settings.GetFrequencyStep(), c.step) << c.region;
        EXPECT_STREQ(settings.m_szXMLFileName, c.file);
    }
}

// Region 2 is loaded first so that the band differs from the European default. If region 7 reset
// the band, the minimum would read 8750 instead of Japan's 7600.
TEST_F(SettingsStore, RegionOutsideTheTableIsStoredButKeepsTheBand) {
    setHKLM(kPreference, L"Region", 2);
    CTessaroSettings settings;
    settings.GetInitSettings();
    settings.SetRegion(7);
    EXPECT_EQ(settings.GetRegion(), 7u);
    EXPECT_EQ(hklm(kPreference, L"Region"), 7u);
    EXPECT_EQ(settings.GetMinFrequency(), 7600u);
    EXPECT_STREQ(settings.m_szXMLFileName, L"\\Windows\\Tessaro_Japan1.xml");
}

TEST_F(SettingsStore, ChannelListTogglesAndARestartBeginsOnListOne) {
    CTessaroSettings settings;
    // GetInitSettings has not run, so the toggle starts from the constructor's own state, Europe
    // with list 1. The digit before .xml is the list number.
    settings.SetChannelList();
    EXPECT_EQ(settings.GetChannelList(), 2u);
    EXPECT_STREQ(settings.m_szXMLFileName, L"\\Windows\\Tessaro_Europe2.xml");
    EXPECT_EQ(hklm(kPreference, L"ChannelList"), 2u);
    EXPECT_TRUE(logged(L"[TESSARO APP] SetChannelList() RegistrySetDWORD(2)\r\n"
                       L"CTessaroSettings::SetChannelList() m_szXMLFileName = \\Windows\\Tessaro_Europe2.xml\r\n"));
    settings.SetRegion(0);  // a region change goes back to list 1
    EXPECT_EQ(settings.GetChannelList(), 1u);
    EXPECT_STREQ(settings.m_szXMLFileName, L"\\Windows\\Tessaro_USA1.xml");
    EXPECT_EQ(hklm(kPreference, L"ChannelList"), 2u);  // SetRegion does not write it

    // The registry still holds 2 while the object is on list 1. Two toggles go 1, 2, 1 and must
    // leave 1 stored; toggling the stored value instead would go 2, 1, 2 and end on 2.
    settings.SetChannelList();
    settings.SetChannelList();
    EXPECT_EQ(settings.GetChannelList(), 1u);
    EXPECT_EQ(hklm(kPreference, L"ChannelList"), 1u);
    EXPECT_TRUE(logged(L"[TESSARO APP] SetChannelList() RegistrySetDWORD(1)\r\n"));

    // A stored 2 is not taken up at start. The region does come back from the registry:
    // SetRegion(0) stored it above, hence the USA file name.
    setHKLM(kPreference, L"ChannelList", 2);
    CTessaroSettings restarted;
    restarted.GetInitSettings();
    EXPECT_EQ(restarted.GetChannelList(), 1u);
    EXPECT_STREQ(restarted.m_szXMLFileName, L"\\Windows\\Tessaro_USA1.xml");
}

TEST_F(SettingsStore, SystemVolumeUsesTheLow16BitsAndTheSinglePrecisionFactor) {
    // The factor is given by its bits so that the exact comparisons below use the very same float.
    // It is close to 5 / 65535, which maps the 16-bit volume range onto 0 to 5.
    const float factor = std::bit_cast<float>(0x38A000A0u);
    struct Case {
        bool present;
        DWORD raw;
        float expected;
    };
    // Bits above the low 16 are dropped, so 0x1FFFF and 0xFFFFFFFF both count as 65535. An absent
    // value counts as a raw 4, about 0.0003, whereas a stored 0 gives exactly 0.
    const Case cases[] = {
        {true, 0xFFFF, 65535.0f * factor}, {true, 0x1FFFF, 65535.0f * factor},  {true, 0xFFFFFFFF, 65535.0f * factor},
        {false, 0, 4.0f * factor},         {true, 0x3000, 12288.0f * factor},    {true, 0, 0.0f},
    };
    for (const Case& c : cases) {
        // The value set by the case before is still in the registry, so an absent value has to be
        // made by deleting it.
        if (c.present) setHKCU(L"\\ControlPanel\\Volume", L"Volume", c.raw);
        else RegistryDeleteValue(HKEY_CURRENT_USER, L"\\ControlPanel\\Volume", L"Volume");
        CTessaroSettings settings;
        EXPECT_EQ(settings.GetSystemVolume(), c.expected) << std::hex << c.raw;
        EXPECT_EQ(settings.SetSystemVolume(), c.expected);
    }
    EXPECT_FLOAT_EQ(65535.0f * factor, 5.0f);
    EXPECT_NEAR(4.0f * factor, 0.0003f, 0.00001f);
    setHKCU(L"\\ControlPanel\\Volume", L"Volume", 0xFFFF);
    kernel::clearCapturedDebugOutput();
    // Building the object is the one step between clearing the capture and checking it, so the log
    // line shows that the constructor itself runs SetSystemVolume.
    CTessaroSettings settings;
    EXPECT_TRUE(logged(L"[TESSARO APP] CTessaroSettings::SetSystemVolume()  m_fSystemVolume = 5.000000\r\n")) << log().c_str();
}

TEST_F(SettingsStore, BacklightTimeoutIsTheSmallerOfTheTwoComparedUnsigned) {
    struct Case {
        bool battery, ac;
        DWORD batteryValue, acValue, expected;
    };
    // A missing timeout counts as 0 and therefore wins as the smaller one. In the last case
    // 0xFFFFFFFF against 5 gives 5; compared as signed numbers it would be -1 and win.
    const Case cases[] = {
        {true, true, 60, 0, 0},          {true, true, 30, 60, 30},  {true, false, 30, 0, 0},
        {false, false, 0, 0, 0},         {true, true, 0xFFFFFFFF, 5, 5},
    };
    for (const Case& c : cases) {
        // Both values are removed before each case. Otherwise the third case would still find the
        // 60 stored by the second and give 30 instead of 0.
        RegistryDeleteValue(HKEY_CURRENT_USER, L"\\ControlPanel\\BackLight", L"BatteryTimeout");
        RegistryDeleteValue(HKEY_CURRENT_USER, L"\\ControlPanel\\BackLight", L"ACTimeout");
        if (c.battery) setHKCU(L"\\ControlPanel\\BackLight", L"BatteryTimeout", c.batteryValue);
        if (c.ac) setHKCU(L"\\ControlPanel\\BackLight", L"ACTimeout", c.acValue);
        CTessaroSettings settings;
        EXPECT_EQ(settings.SetBacklightTimeout(), c.expected);
        EXPECT_EQ(settings.GetBacklightTimeout(), c.expected);
        EXPECT_TRUE(logged(L"[TESSARO APP] CTessaroSettings::SetBacklightTimeout() m_dwBacklightTimeout = " +
                           std::to_wstring(static_cast<int>(c.expected)) + L"\r\n"));
    }
}

TEST_F(SettingsStore, CountsVolumeHeadsetAndOptions) {
    CTessaroSettings settings;
    EXPECT_EQ(settings.GetRecordingCnt(), 0u);
    settings.UpdateRecordingCnt();
    EXPECT_EQ(hklm(kTessaro, L"RecordingCount"), 1u);
    setHKLM(kTessaro, L"RecordingCount", 41);
    // This read also refreshes the object's own count, from which the next update goes on: 41 + 1
    // = 42, not 101.
    EXPECT_EQ(settings.GetRecordingCnt(), 41u);
    setHKLM(kTessaro, L"RecordingCount", 100);  // not re-read before counting on
    settings.UpdateRecordingCnt();
    EXPECT_EQ(hklm(kTessaro, L"RecordingCount"), 42u);

    // Nothing is stored under Volume yet, so this is the default that a failed read leaves in
    // place.
    EXPECT_EQ(settings.GetRadioVolume(), 20u);
    settings.SetRadioVolume(4);
    EXPECT_EQ(hklm(kTessaro, L"Volume"), 4u);
    EXPECT_EQ(settings.GetRadioVolume(), 4u);

    // An argument of 0 makes the call look up the headset state in the registry, while the 9
    // further down is taken as the state itself, with no value stored.
    EXPECT_EQ(settings.SetEarjackStatus(0), 0u);  // missing: unchanged
    setHKLM(L"System\\State\\Velmora\\Earjack", L"EarjackStatus", 1);
    EXPECT_EQ(settings.SetEarjackStatus(0), 1u);
    EXPECT_TRUE(logged(L"[TESSARO APP] CTessaroSettings::SetEarjackStatus() m_dwEarjackConnected = 1\r\n"));
    RegistryDeleteValue(HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Earjack", L"EarjackStatus");
    EXPECT_EQ(settings.SetEarjackStatus(0), 1u);  // a failed read leaves it
    EXPECT_EQ(settings.SetEarjackStatus(9), 9u);

    settings.SetPlayInBackGround(1);
    settings.SetResumePlaybackAfterCall(1);
    settings.SetAlternativeFrequency(1);
    setHKLM(kPreference, L"ShowStationName", 1);
    // These options are 0 by default, so a 1 in the new object can have come from nowhere but the
    // registry. That proves the three setters wrote their values.
    CTessaroSettings restarted;
    restarted.GetInitSettings();
    EXPECT_EQ(restarted.GetPlayInBackGround(), 1u);
    EXPECT_EQ(restarted.GetResumePlaybackAfterCall(), 1u);
    EXPECT_EQ(restarted.GetShowStationName(), 1u);
    EXPECT_EQ(restarted.GetAlternativeFrequency(), 1u);
}

TEST_F(SettingsStore, UnusableRegistryIsLoggedAndTheProgramGoesOn) {
    // A folder where the database should be: every registry call fails.
    std::filesystem::create_directories(folder / "registry.db");
    CTessaroSettings settings;
    settings.SetPlayInBackGround(1);
    settings.SetRegion(4);
    // The setters change the object even when the write fails: the option reads 1, and region 4
    // has brought its step of 1.
    EXPECT_EQ(settings.GetPlayInBackGround(), 1u);
    EXPECT_EQ(settings.GetFrequencyStep(), 1u);
    EXPECT_EQ(settings.GetRadioVolume(), 20u);
    // The text stops after 0x8 because the leading bit of an HRESULT marks a failure; which error
    // a broken database gives is left open.
    EXPECT_TRUE(logged(L"[TESSARO APP] CTessaroSettings::SetPlayInBackGround() RegistrySetDWORD() FAILED hr = 0x8"))
        << log().c_str();
    EXPECT_TRUE(logged(L"[TESSARO APP] CTessaroSettings::SetRegion() RegistrySetDWORD() FAILED hr = 0x8"));
    EXPECT_TRUE(logged(L"[TESSARO APP] CTessaroSettings::GetRadioVolume() RegistryGetDWORD() FAILED hr = 0x8"));
}

TEST_F(SettingsStore, RdsNameIsRefilledWholeAndReadersNeverSeeItHalfCleared) {
    CTessaroSettings settings;
    setString(L"System\\State\\Velmora\\Tessaro\\RDS", L"PSName", L"CLASSIC");
    settings.GetInitSettings();
    WCHAR name[MAX_PATH];
    settings.CopyRDSName(name, MAX_PATH);
    EXPECT_STREQ(name, L"CLASSIC");
    // The size counts the terminating null, so 4 leaves room for three characters.
    settings.CopyRDSName(name, 4);
    EXPECT_STREQ(name, L"CLA");

    RegistryDeleteValue(HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro\\RDS", L"PSName");
    // The value is gone, so this refresh has to empty the name rather than keep CLASSIC.
    settings.SetRDSName();
    settings.CopyRDSName(name, MAX_PATH);
    EXPECT_STREQ(name, L"");

    // The notification thread refreshes the name while the painter reads it.
    setString(L"System\\State\\Velmora\\Tessaro\\RDS", L"PSName", L"NEWS 24");
    std::atomic<bool> done{false};
    std::thread refresher([&] {
        // Each pass rereads the same stored name, so any other text seen by the reader could only
        // be a half-finished refresh.
        for (int i = 0; i < 200; ++i) settings.SetRDSName();
        done = true;
    });
    int reads = 0;
    while (!done.load()) {
        settings.CopyRDSName(name, MAX_PATH);
        const std::wstring seen = name;
        // Empty is allowed because the name was cleared above and the first refresh may not have
        // finished yet. A fragment such as NEW would fail.
        ASSERT_TRUE(seen.empty() || seen == L"NEWS 24") << reads;
        ++reads;
    }
    // Joining first guarantees that all 200 refreshes are over, so the last copy must hold the
    // full name.
    refresher.join();
    settings.CopyRDSName(name, MAX_PATH);
    EXPECT_STREQ(name, L"NEWS 24");
}

}  // namespace
}  // namespace tessaro::settings::testing
