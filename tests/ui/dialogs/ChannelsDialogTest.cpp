// The channel list dialog: its pixels (rows, marks, scroll bar), delete mode and the pen
// rules that keep it from deleting rows nobody touched, "Delete all", the pop-up, and a
// hundred openings that leave nothing behind.
#include "DialogHost.h"

#include "app/state/ControlGlobals.h"
#include "platform/gdi/Gdi.h"
#include "platform/kernel/Clock.h"
#include "platform/window/WindowSystem.h"
#include "radio/TessaroDrvInterface.h"
#include "settings/TessaroSettings.h"
#include "ui/dialogs/ChannelsState.h"
#include "ui/dialogs/DialogCommon.h"
#include "ui/dialogs/Dialogs.h"
#include "ui/support/AppDialog.h"

#include <gtest/gtest.h>

using namespace dialogs_test;

namespace {

class ChannelsDialog : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareProgram();
        Turn(0);
    }
    tessaro::kernel::ScopedVirtualClock clock_{1000};
};

// The dialog's painted pixel at (x, y) of its client area.
COLORREF PixelAt(HWND hwnd, int x, int y) {
    HDC hdc = GetDC(hwnd);
    COLORREF c = GetPixel(hdc, x, y);
    ReleaseDC(hwnd, hdc);
    return c;
}

bool Contains(DWORD dwFrequency) { return g_ChannelManager.IsInChannelList(dwFrequency) >= 0; }

}  // namespace

TEST_F(ChannelsDialog, ScrollBarAppearsOnceTheRowsDoNotFitWithTheThumbOfItsShare) {
    struct Case {
        int mode;
        int count;
        bool bar;
        int thumbHeight;
    };
    for (Case c : {Case{0, 6, false, 0}, Case{0, 7, true, 262}, Case{1, 3, false, 0}, Case{1, 4, true, 105}}) {
        Turn(c.mode);
        FillChannels(c.count);
        DialogHost host(ChannelsMainProc);
        g_nSelectedRow = -1;  // no highlight bar under the track
        InvalidateRect(host.hwnd(), nullptr, FALSE);
        host.pump();
        const CHANNELS_LAYOUT& layout = ChannelsLayout();
        const int x = layout.rcTrack.left + 3;
        const int yTop = layout.nListTop;
        // The thumb is drawn over the track from the list top down for its height.
        const COLORREF top = PixelAt(host.hwnd(), x, yTop + 1);
        const COLORREF below = PixelAt(host.hwnd(), x, yTop + c.thumbHeight + 1);
        if (!c.bar) {
            EXPECT_EQ(top, RGB(0, 0, 0)) << c.count << " rows: no bar";
        } else {
            EXPECT_NE(top, RGB(0, 0, 0)) << c.count << " rows: the thumb";
            EXPECT_NE(top, below) << c.count << " rows: the thumb ends at " << c.thumbHeight;
            EXPECT_EQ(PixelAt(host.hwnd(), x, yTop + c.thumbHeight - 1), top);
        }
    }
    Turn(0);
}

TEST_F(ChannelsDialog, CurrentChannelShowsThePlayMarkAlsoWhenBoundToAPreset) {
    g_ChannelManager.ClearChannelList();
    g_ChannelManager.AddChannel(TRUE, 1, 8750, L"");
    g_ChannelManager.AddChannel(TRUE, 2, 8760, L"");
    g_ChannelManager.AddChannel(FALSE, 0, 8770, L"");
    g_ChannelManager.SetCurrentChannel(-1, 8750);
    DialogHost host(ChannelsMainProc);
    g_nSelectedRow = -1;  // no highlight over the marks
    InvalidateRect(host.hwnd(), nullptr, FALSE);
    host.pump();
    // The three icons differ; compare each row's icon area with the others.
    auto icon = [&](int row) {
        std::vector<COLORREF> px;
        for (int y = 0; y < 40; y += 2)
            for (int x = 0; x < 40; x += 2) px.push_back(PixelAt(host.hwnd(), 5 + x, 42 + row * 51 + 5 + y));
        return px;
    };
    EXPECT_NE(icon(0), icon(1)) << "play mark on the current preset channel, star on the other";
    EXPECT_NE(icon(1), icon(2)) << "star on a preset channel, plain radio on the rest";
}

TEST_F(ChannelsDialog, DeleteModeDeletesOnlyOnACleanReleaseInsideTheVisibleList) {
    FillChannels(10);
    DialogHost host(ChannelsMainProc);
    host.command(ID_MENU_DELETE_MODE);
    host.pump();
    EXPECT_EQ(g_nChannelsMode, CHANNELS_MODE_DELETE);

    // Row 0 pushed up under the title band: its delete button lies at y 14..63.
    g_fScrollPos = -30.0f;
    host.down(200, 30);
    host.up(200, 30);
    host.pump();
    EXPECT_TRUE(Contains(8750)) << "a tap on the title band deletes nothing under it";

    // A slide that ends on a delete button deletes nothing.
    g_fScrollPos = 0.0f;
    host.down(200, 150);
    host.move(200, 160);
    host.up(200, 160);
    host.pump();
    for (int i = 0; i < 50; ++i) host.tick();
    EXPECT_EQ(g_ChannelManager.GetAllChannelCnt(), 10);

    // A clean tap on row 2's button deletes that row only.
    g_fScrollPos = 0.0f;
    host.down(200, 160);
    host.up(200, 160);
    host.pump();
    EXPECT_EQ(g_ChannelManager.GetAllChannelCnt(), 9);
    EXPECT_FALSE(Contains(8770));
    EXPECT_EQ(pt.x, 0);
    EXPECT_EQ(g_nTouchPhase, TOUCH_DELETED);
}

TEST_F(ChannelsDialog, ReleaseBeforeARotationDeletesNothingAfterIt) {
    // (340, 100) lies on row 1's delete button in landscape.
    struct Case {
        bool rotate;
        bool deleted;
    };
    for (Case c : {Case{false, true}, Case{true, false}}) {
        Turn(c.rotate ? 0 : 1);
        FillChannels(10);
        DialogHost host(ChannelsMainProc);
        host.command(ID_MENU_DELETE_MODE);
        host.pump();
        g_fLastMoveDelta = 0.0f;
        SendMessageW(host.hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(340, 100));
        if (c.rotate) {
            Turn(1);
            SendMessageW(host.hwnd(), WM_SETTINGCHANGE, 0, 0);
        }
        host.pump();
        EXPECT_EQ(!Contains(8760), c.deleted) << (c.rotate ? "rotated" : "not rotated");
    }
    Turn(0);
}

TEST_F(ChannelsDialog, EnteringDeleteModeForgetsTheTapThatCameBefore) {
    FillChannels(10);
    DialogHost host(ChannelsMainProc);
    g_TessaroDrvInterface.m_bRadioOn = 0;
    pt = {200, 160};
    g_nTouchPhase = TOUCH_RELEASED;
    host.command(ID_MENU_DELETE_MODE);
    host.pump();
    EXPECT_EQ(g_ChannelManager.GetAllChannelCnt(), 10);
}

TEST_F(ChannelsDialog, PopupGreysDeleteModeWhileTheListIsEmpty) {
    for (int count : {0, 3}) {
        FillChannels(count);
        DialogHost host(ChannelsMainProc);
        HMENU hMenu = CreatePopupMenu();
        AppendMenuW(hMenu, MF_STRING, ID_MENU_DELETE_MODE, L"Delete mode");
        SendMessageW(host.hwnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hMenu), 0);
        ASSERT_EQ(GetMenuItemCount(hMenu), 1);
        EXPECT_EQ(GetMenuItemID(hMenu, 0), static_cast<UINT>(ID_MENU_DELETE_MODE));
        EXPECT_EQ((GetMenuState(hMenu, 0, MF_BYPOSITION) & MF_GRAYED) != 0, count == 0) << count << " channels";
        DestroyMenu(hMenu);
    }
}

TEST_F(ChannelsDialog, FrequenciesShowTwoDecimalsOnlyInTheChinaBand) {
    // One row drawn with each band's step: the text of 87.51 is wider than that of 87.5.
    auto inked = [](DWORD region) {
        g_TessaroSettings.SetRegion(region);
        g_ChannelManager.ClearChannelList();
        g_ChannelManager.AddChannel(FALSE, 0, 8751, L"");
        DialogHost host(ChannelsMainProc);
        g_nSelectedRow = -1;
        InvalidateRect(host.hwnd(), nullptr, FALSE);
        host.pump();
        int right = 0;
        for (int x = 55; x < 138; ++x)
            for (int y = 45; y < 90; ++y)
                if (PixelAt(host.hwnd(), x, y) != RGB(0, 0, 0)) right = x;
        return right;
    };
    const int europe = inked(1);
    const int china = inked(4);
    g_TessaroSettings.SetRegion(1);
    EXPECT_GT(china, europe + 8);
}

TEST_F(ChannelsDialog, OpeningAndClosingAHundredTimesLeavesNoObjectsBehind) {
    FillChannels(150);
    g_TessaroDrvInterface.m_bRadioOn = 0;
    // A real modal opening: painted once, then closed by its "ok" button.
    static DLGPROC const closer = [](HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
        INT_PTR handled = ChannelsMainProc(hDlg, message, wParam, lParam);
        if (message == WM_INITDIALOG) PostMessageW(hDlg, WM_APP, 0, 0);
        if (message == WM_APP) {
            UpdateWindow(hDlg);
            SendMessageW(hDlg, WM_COMMAND, IDOK, 0);
        }
        return handled;
    };
    auto open = [] { return OpenAppDialog(nullptr, IDD_CHANNELS, closer, 0); };
    ASSERT_EQ(open(), IDOK);
    const std::size_t objects = tessaro::gdi::liveObjects();
    std::size_t windows;
    {
        std::lock_guard g(tessaro::window::lock());
        windows = tessaro::window::allWindowsLocked().size();
    }
    for (int i = 0; i < 100; ++i) ASSERT_EQ(open(), IDOK);
    EXPECT_EQ(tessaro::gdi::liveObjects(), objects);
    std::lock_guard g(tessaro::window::lock());
    EXPECT_EQ(tessaro::window::allWindowsLocked().size(), windows);
}
