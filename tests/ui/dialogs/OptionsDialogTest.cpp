// The options dialog: the page drag and its stops, the lists, the names it shows, Done
// writing the settings back (a region change reloading the list), Cancel writing nothing,
// a stored card location kept while the card is away, and the haptics order of a key.
#include "DialogHost.h"

#include "app/state/MainControls.h"
#include "app/state/TouchVibe.h"
#include "channels/ChannelListFile.h"
#include "platform/files/Files.h"
#include "platform/immvibe/ImmVibeStandIn.h"
#include "platform/kernel/Clock.h"
#include "platform/registry/Registry.h"
#include "platform/resources/Resources.h"
#include "settings/TessaroSettings.h"
#include "ui/dialogs/Dialogs.h"
#include "ui/dialogs/OptionsState.h"

#include <gtest/gtest.h>

#include <string>

using namespace dialogs_test;

namespace {

constexpr LPCWSTR kTessaroKey = L"System\\State\\Velmora\\Tessaro";

class OptionsDialog : public ::testing::Test {
protected:
    // The dialog keeps its state in globals that outlive a test, so open lists and hot rows are
    // reset here. Region 1 is the starting point that the Japan and Cancel tests measure against.
    void SetUp() override {
        PrepareProgram();
        Turn(0);
        CreateDirectoryW(L"\\Windows", nullptr);
        g_TessaroSettings.SetRegion(1);
        g_bRegionListOpen = FALSE;
        g_bRecListOpen = FALSE;
        g_nRegionHot = OPT_NO_ROW;
        g_nRecHot = OPT_NO_ROW;
    }
    tessaro::kernel::ScopedVirtualClock clock_{1000};
};

// Reads the registry directly, past the settings object, whose copy in memory can differ from what
// is stored. The preset 0xFFFF tells a read that leaves dw alone from a stored 0, 1 or 2.
DWORD Stored(LPCWSTR pszValue) {
    DWORD dw = 0xFFFF;
    RegistryGetDWORD(HKEY_LOCAL_MACHINE, kTessaroKey, pszValue, &dw);
    return dw;
}

}  // namespace

TEST_F(OptionsDialog, PageDragStopsAtItsLimitsAndMovesEveryBoxWithIt) {
    DialogHost host(OptionsMainProc);
    host.down(120, 300);
    host.move(120, 250);
    host.move(120, 200);
    host.up(120, 200);
    // The pen rose 100 pixels, from 300 to 200, but the page stops at -88.
    EXPECT_EQ(g_nOptScroll, -88);
    // The record box now lies at 305..338: a tap there opens its list.
    host.down(150, 320);
    host.up(150, 320);
    EXPECT_TRUE(g_bRecListOpen);
    // The same tap on the open box closes the list again.
    host.down(150, 320);
    host.up(150, 320);
    EXPECT_FALSE(g_bRecListOpen);
    host.down(120, 100);
    host.move(120, 400);
    // The pen went down 300 pixels, which from -88 would give 212; the page stops at 0.
    EXPECT_EQ(g_nOptScroll, 0);
    host.up(120, 400);
}

TEST_F(OptionsDialog, NamesOfRegionsAndLocationsIncludingValuesOutsideTheTables) {
    struct Case {
        DWORD region;
        BOOL india;
        const wchar_t* name;
    };
    // The India flag changes the name for region 1 only: region 2 with the flag set is still
    // Japan. Region 7 has no entry and falls back to Europe.
    for (Case c : {Case{0, FALSE, L"USA"}, Case{1, FALSE, L"Europe"}, Case{1, TRUE, L"India, Europe"},
                   Case{2, TRUE, L"Japan"}, Case{3, FALSE, L"South-East Asia"}, Case{4, FALSE, L"China"},
                   Case{7, FALSE, L"Europe"}}) {
        WCHAR sz[MAX_PATH];
        GetRegionName(c.region, c.india, sz, MAX_PATH);
        EXPECT_EQ(std::wstring(sz), c.name) << "region " << c.region;
    }
    // Location 1 takes its name from InStorageFolder. ExStorageFolder is deleted so that location
    // 2 has no name to find and must come back empty; location 5, outside the table, falls back to
    // the name of location 0.
    RegistrySetString(HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\SDCARD", L"InStorageFolder", L"Storage");
    RegistryDeleteValue(HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\SDCARD", L"ExStorageFolder");
    struct Location {
        DWORD location;
        const wchar_t* name;
    };
    for (Location c : {Location{0, L"My Device"}, Location{1, L"Storage"}, Location{2, L""}, Location{5, L"My Device"}}) {
        WCHAR sz[MAX_PATH];
        wmemset(sz, L'x', MAX_PATH);  // what an earlier read left there
        GetRecordLocationName(c.location, sz, MAX_PATH);
        EXPECT_EQ(std::wstring(sz), c.name) << "location " << c.location;
    }
}

TEST_F(OptionsDialog, DoneWithJapanSavesTheOldListLoadsTheNewOneAndMovesTheTrackbar) {
    FillChannels(3);
    g_ChannelManager.SetCurrentChannel(-1, 8760);
    // Removed first, so that finding the file after Done proves this run wrote it.
    DeleteFileW(L"\\Windows\\Tessaro_Europe1.xml");
    {
        DialogHost host(OptionsMainProc);
        host.down(150, 66);
        host.up(150, 66);
        ASSERT_TRUE(g_bRegionListOpen);
        // With the list open, y = 191 picks region 2; the Cancel test taps y = 100 for region 0.
        host.down(150, 191);
        host.up(150, 191);
        EXPECT_FALSE(g_bRegionListOpen);
        // The choice sits in the dialog's working copy until Done writes it to the settings.
        EXPECT_EQ(g_dwOptRegion, 2u);
        host.command(ID_MENU_DONE);
    }
    EXPECT_EQ(g_TessaroSettings.GetRegion(), 2u);
    EXPECT_NE(GetFileAttributesW(L"\\Windows\\Tessaro_Europe1.xml"), INVALID_FILE_ATTRIBUTES) << "the old list saved";
    EXPECT_EQ(g_ChannelManager.GetAllChannelCnt(), 0) << "the Japan list (none yet) loaded";
    // The current frequency was 8760 before Done; the region change moves it to 7600, and the
    // trackbar must show the same value.
    EXPECT_EQ(g_ChannelManager.GetCurrentFrequency(), 7600u);
    EXPECT_EQ(g_FreqTrackbar.GetPos(), 7600);

    // The same region again reloads nothing.
    g_ChannelManager.AddChannel(FALSE, 0, 8000, L"");
    {
        DialogHost host(OptionsMainProc);
        host.command(ID_MENU_DONE);
    }
    EXPECT_EQ(g_ChannelManager.GetAllChannelCnt(), 1);
    // Puts back the region that the other tests start from.
    g_TessaroSettings.SetRegion(1);
}

TEST_F(OptionsDialog, CancelAfterChangingEverythingLeavesEverySettingAsItWas) {
    // All start at 0, so that each tap below has to turn its value to 1 and a Cancel that wrote
    // anything would show.
    g_TessaroSettings.SetAlternativeFrequency(0);
    g_TessaroSettings.SetPlayInBackGround(0);
    g_TessaroSettings.SetResumePlaybackAfterCall(0);
    g_TessaroSettings.SetRecordLocation(0);
    const DWORD before[] = {Stored(L"RecordLocation")};
    DialogHost host(OptionsMainProc);
    // One tap each for alternative frequency, turn-off and resume, with the page not scrolled.
    for (POINT p : {POINT{130, 150}, POINT{130, 240}, POINT{130, 330}}) {
        host.down(p.x, p.y);
        host.up(p.x, p.y);
    }
    host.down(150, 66);
    host.up(150, 66);
    host.down(150, 100);
    host.up(150, 100);
    // These checks prove that the taps took effect; without them the test would also pass if every
    // tap had missed.
    EXPECT_EQ(g_dwOptAF, 1u);
    EXPECT_EQ(g_dwOptTurnOff, 1u);
    EXPECT_EQ(g_dwOptResume, 1u);
    EXPECT_EQ(g_dwOptRegion, 0u);
    host.command(ID_MENU_CANCEL);
    EXPECT_EQ(g_TessaroSettings.GetRegion(), 1u);
    EXPECT_EQ(g_TessaroSettings.GetAlternativeFrequency(), 0u);
    EXPECT_EQ(g_TessaroSettings.GetPlayInBackGround(), 0u);
    EXPECT_EQ(g_TessaroSettings.GetResumePlaybackAfterCall(), 0u);
    EXPECT_EQ(Stored(L"RecordLocation"), before[0]);
}

TEST_F(OptionsDialog, DoneKeepsAStoredCardLocationWhileTheCardIsAway) {
    g_TessaroSettings.SetRecordLocation(2);
    // Now the registry holds 2 while the settings object holds 0. Done with nothing touched must
    // not write that 0 over the stored 2.
    g_TessaroSettings.m_dwRecLocation = 0;  // what start-up makes of 2 without a card
    {
        DialogHost host(OptionsMainProc);
        host.command(ID_MENU_DONE);
    }
    EXPECT_EQ(Stored(L"RecordLocation"), 2u);
    // A location the person chooses is stored.
    {
        DialogHost host(OptionsMainProc);
        // The drag brings the record box into reach: the page ends at -88, so the box lies at
        // 305..338 and y = 320 hits it.
        host.down(120, 300);
        host.move(120, 200);
        host.up(120, 200);
        host.down(150, 320);
        host.up(150, 320);
        ASSERT_TRUE(g_bRecListOpen);
        // The row lies at 321 on the unscrolled page, so at 321 - 88 = 233 on the screen, above
        // the box that opened the list.
        host.down(150, 321 - 88);  // row 1, internal storage
        host.up(150, 321 - 88);
        host.command(ID_MENU_DONE);
    }
    EXPECT_EQ(Stored(L"RecordLocation"), 1u);
}

TEST_F(OptionsDialog, ReleaseOnAKeyPlaysTheReleaseEffectThenThePressEffect) {
    // The value and the cleared open flag have to be in place before InitTouchVibe runs.
    RegistrySetDWORD(HKEY_CURRENT_USER, TOUCHVIBE_KEY, TOUCHVIBE_VALUE, 1);
    tessaro::immvibe::reset();
    g_bVibeOpen = false;
    InitTouchVibe();
    DialogHost host(OptionsMainProc);
    // Counted once the dialog is up, so that calls made while it opened are left out.
    const std::size_t first = tessaro::immvibe::state().calls.size();
    // A release with no press before it, so both effects played come from the release alone.
    host.up(130, 150);
    std::vector<const VibeUInt8*> played;
    const auto calls = tessaro::immvibe::state().calls;
    for (std::size_t i = first; i < calls.size(); ++i)
        if (calls[i].call == tessaro::immvibe::Call::Play) played.push_back(calls[i].effectSet);
    // The effects are compared by address, not by content; this counts on LockResource giving the
    // same pointer each time for one resource.
    auto effect = [](UINT id) {
        return static_cast<const VibeUInt8*>(LockResource(LoadResource(nullptr, FindResourceW(nullptr, MAKEINTRESOURCEW(id), RT_RCDATA))));
    };
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0], effect(IDR_VIBE_RELEASE));
    EXPECT_EQ(played[1], effect(IDR_VIBE_PRESS));
    CloseTouchVibe();
}
