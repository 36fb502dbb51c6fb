// The main screen's pen and key handlers on a real window with the virtual clock: the
// seek buttons' tap and hold, the swipe thresholds, the scale's tap and drag, the keys,
// the volume bar, the delete mode, and a turn of the screen in the middle of a press.
#include "MainScreenFixture.h"

#include "platform/kernel/Clock.h"
#include "platform/shell/Shell.h"
#include "platform/window/Window.h"
#include "radio/TessaroDrvInterface.h"
#include "recording/Recorder.h"
#include "ui/main/MainScreen.h"

#include <gtest/gtest.h>

#include <cstdlib>

using mainscreen::MainScreenTest;

namespace {

// Runs while the program's globals are initialised, so the variable is set before a test creates a
// window.
const bool g_noDisplay = [] {
    setenv("TESSARO_DISPLAY", "none", 1);
    return true;
}();

// Only timers come in through the window. The tests call the pen, key and activation handlers
// directly, so other messages get the default treatment.
LRESULT CALLBACK screenProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        OnTimer(hwnd, wParam);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void turn(DWORD dwOrientation) {
    DEVMODE dm{};
    dm.dmSize = sizeof dm;
    dm.dmFields = DM_DISPLAYORIENTATION;
    dm.dmDisplayOrientation = dwOrientation;
    ChangeDisplaySettingsEx(nullptr, &dm, nullptr, 0, nullptr);
}

// Gives the handlers a real window, because the timers they start on it have to come back through
// the message queue. The virtual clock moves only when a test advances it, which makes limits such
// as 1999 against 2000 ms exact.
class MainInputTest : public MainScreenTest {
protected:
    void SetUp() override {
        MainScreenTest::SetUp();
        turn(DMDO_0);
        // The class stays registered for the whole process, and registering the same name twice
        // fails, so this is done once for all tests.
        static const ATOM atom = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = screenProc;
            wc.lpszClassName = L"MainInputTest";
            return RegisterClassW(&wc);
        }();
        (void)atom;
        hwnd_ = CreateWindowExW(0, L"MainInputTest", L"FM Radio", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(hwnd_, nullptr);
        g_hMainWnd = hwnd_;
        // Messages left from creating the window are handled first; only then are the events
        // cleared, so that each test starts with none signalled.
        pump();
        clearEvents();
    }
    void TearDown() override {
        // Cleared before the window goes, so that the global does not hold a dead handle.
        g_hMainWnd = nullptr;
        DestroyWindow(hwnd_);
        pump();
        turn(DMDO_0);
        g_nDisplayMode = 0;
        MainScreenTest::TearDown();
    }

    static void pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    // Advances the clock and lets the window's timers run.
    static void wait(DWORD ms) {
        // The whole interval passes in one jump, then the timers that came due are dispatched.
        tessaro::kernel::advanceVirtualClock(ms);
        pump();
    }
    static void clearEvents() {
        // Called for its side effect: asking whether an event is signalled also uses the signal
        // up.
        for (auto* event : events()) signalled(*event);
        // This event rests in the signalled state, and starting a seek resets it.
        SetEvent(g_hAutoSeekDoneEvent);
    }
    // Tells whether a seek has started since clearEvents(), which leaves the event set.
    static bool seekDoneReset() { return WaitForSingleObject(g_hAutoSeekDoneEvent.load(), 0) != WAIT_OBJECT_0; }

    // No time passes between press and release, so a tap cannot become a hold.
    void tap(int x, int y) {
        OnLButtonDown(hwnd_, x, y);
        OnLButtonUp(hwnd_, x, y);
        pump();
    }

    HWND hwnd_ = nullptr;
    tessaro::kernel::ScopedVirtualClock clock_{100000};
};

// Seek-down button (69, 204, 121, 256), seek-up (121, 204, 173, 256), portrait.
constexpr int kRewX = 90, kFFX = 140, kSeekY = 230;

}  // namespace

TEST_F(MainInputTest, SeekButtonGivesOneStepOrOneSeekPerPress) {
    struct Case {
        const char* what;
        DWORD heldMs;
        bool bPumpBeforeRelease;  // the timer message is dispatched before the release
        bool bMoveOut;
        bool bSeek;
        bool bStep;
    };
    // What decides is whether the hold timer's message has been handled, not the time alone: 505
    // ms with the message still in the queue gives a step, exactly 500 ms with it handled gives a
    // seek. Sliding off the button cancels both.
    const Case cases[] = {
        {"tap of 300 ms", 300, true, false, false, true},
        {"hold of 600 ms", 600, true, false, true, false},
        {"release at 505 ms before the timer ran", 505, false, false, false, true},
        {"release at exactly 500 ms after the timer ran", 500, true, false, true, false},
        {"moved out, released after 300 ms", 300, true, true, false, false},
        {"moved out, held 600 ms", 600, true, true, false, false},
    };
    for (const Case& c : cases) {
        g_ChannelManager.SetCurrentChannel(-1, 9000);
        g_FreqTrackbar.SetPos(9000);
        clearEvents();
        OnLButtonDown(hwnd_, kRewX, kSeekY);
        EXPECT_EQ(btnRew.m_bPressed, 1) << c.what;
        // y = 300 lies below the button, which ends at 256.
        if (c.bMoveOut) OnMouseMove(hwnd_, kRewX, 300);
        if (c.bPumpBeforeRelease) {
            wait(c.heldMs);
        } else {
            tessaro::kernel::advanceVirtualClock(c.heldMs);
        }
        OnLButtonUp(hwnd_, kRewX, c.bMoveOut ? 300 : kSeekY);
        wait(1000);  // a timer left running would fire now
        EXPECT_EQ(signalled(g_hSeekDownEvent), c.bSeek) << c.what;
        EXPECT_EQ(seekDoneReset(), c.bSeek) << c.what;
        EXPECT_EQ(signalled(g_hTuneEvent), c.bStep) << c.what;
        // One step is 10 units, so a tap takes 9000 to 8990; in the other cases the frequency
        // stays, as the seek is only requested here.
        EXPECT_EQ(g_ChannelManager.GetCurrentFrequency(), c.bStep ? 8990u : 9000u) << c.what;
        EXPECT_EQ(btnRew.m_bPressed | btnRew.m_bLongPressed, 0) << c.what;
    }
}

TEST_F(MainInputTest, SeekStepsWrapAtTheBandEdges) {
    g_ChannelManager.SetCurrentChannel(-1, 8750);
    g_FreqTrackbar.SetPos(8750);
    // A step down from 8750 would leave the band, so it goes to the top, 10800; the step up from
    // there returns to 8750.
    tap(kRewX, kSeekY);
    EXPECT_EQ(g_ChannelManager.GetCurrentFrequency(), 10800u);
    tap(kFFX, kSeekY);
    EXPECT_EQ(g_ChannelManager.GetCurrentFrequency(), 8750u);
    // The shared edge x = 121 belongs to the seek-up button only.
    tap(121, 230);
    EXPECT_EQ(g_ChannelManager.GetCurrentFrequency(), 8760u);
}

TEST_F(MainInputTest, SwipeMovesBetweenPresetsPastTwentyPixels) {
    addChannel(8800, 1, L"");
    addChannel(9500, 2, L"");
    addChannel(10200, 3, L"");
    RefreshPresetButtons();
    // Preset 2 is chosen by its number, which makes 9500 current; elsewhere -1 with a frequency
    // sets the frequency itself.
    g_ChannelManager.SetCurrentChannel(2, 0);
    struct Case {
        int x0, x1;
        DWORD dwResult;
    };
    // The limit is more than 20 pixels: 50 to 71 is 21 and moves on to preset 3, 50 to 70 is 20
    // and does nothing. Moving left goes back to preset 1 by the same rule.
    for (Case c : {Case{50, 71, 10200}, Case{50, 70, 9500}, Case{71, 50, 8800}, Case{71, 51, 9500}}) {
        g_ChannelManager.SetCurrentChannel(2, 0);
        clearEvents();
        OnLButtonDown(hwnd_, c.x0, 100);
        OnMouseMove(hwnd_, c.x1, 100);
        OnLButtonUp(hwnd_, c.x1, 100);
        EXPECT_EQ(g_ChannelManager.GetCurrentFrequency(), c.dwResult) << c.x0 << " -> " << c.x1;
        EXPECT_EQ(signalled(g_hTuneEvent), c.x1 - c.x0 > 20 || c.x0 - c.x1 > 20);
    }
    // A press on the seek-up button that slides into the zone is no swipe (and the seek
    // button, left, does not step).
    g_ChannelManager.SetCurrentChannel(2, 0);
    g_FreqTrackbar.SetPos(9500);
    clearEvents();
    // Leaves x = 0 behind as the last press in the swipe zone. If the next gesture were measured
    // from there, its move to x = 200 would look like a swipe.
    OnLButtonDown(hwnd_, 0, 100);
    OnLButtonUp(hwnd_, 0, 100);
    OnLButtonDown(hwnd_, kFFX, kSeekY);
    // The pen travels 60 pixels, from 140 to 200, well past the limit; the press on a button is
    // what rules the swipe out.
    OnMouseMove(hwnd_, 200, 100);
    OnLButtonUp(hwnd_, 200, 100);
    EXPECT_EQ(g_ChannelManager.GetCurrentFrequency(), 9500u);
    EXPECT_FALSE(signalled(g_hTuneEvent));
}

TEST_F(MainInputTest, ScaleTapsAndDragsTuneAsTheyGo) {
    tap(116, 170);
    EXPECT_EQ(g_ChannelManager.GetCurrentFrequency(), 9760u);
    EXPECT_EQ(g_FreqTrackbar.GetPos(), 9760);
    EXPECT_TRUE(signalled(g_hTuneEvent));

    // A release on the scale of a gesture that began elsewhere tunes nothing.
    OnLButtonDown(hwnd_, 230, 120);
    // The release point lies on the scale, but the press at (230, 120) did not arm a drag.
    OnLButtonUp(hwnd_, 50, 170);
    EXPECT_FALSE(signalled(g_hTuneEvent));
    EXPECT_EQ(g_ChannelManager.GetCurrentFrequency(), 9760u);

    // A drag: each move that changes the frequency asks for one tune.
    OnLButtonDown(hwnd_, 116, 170);
    EXPECT_FALSE(signalled(g_hTuneEvent)) << "the pen-down only arms the drag";
    // Far enough left to reach the low end of the band, 8750.
    OnMouseMove(hwnd_, 16, 170);
    EXPECT_EQ(g_ChannelManager.GetCurrentFrequency(), 8750u);
    EXPECT_TRUE(signalled(g_hTuneEvent));
    // Only y changes, so the frequency is the same. The check above used up the first signal, so a
    // second request would show.
    OnMouseMove(hwnd_, 16, 175);
    EXPECT_FALSE(signalled(g_hTuneEvent)) << "same frequency, no second request";
    OnMouseMove(hwnd_, 230, 160);
    EXPECT_EQ(g_ChannelManager.GetCurrentFrequency(), 10800u);
    // The pen is at 230, but the thumb stops at 217, the place of 10800.
    EXPECT_EQ(g_FreqTrackbar.m_ptThumb.x, 217);
    EXPECT_TRUE(signalled(g_hTuneEvent));
    OnMouseMove(hwnd_, 100, 170);
    EXPECT_TRUE(signalled(g_hTuneEvent));
    const DWORD dwDragged = g_ChannelManager.GetCurrentFrequency();
    EXPECT_EQ(g_FreqTrackbar.m_ptThumb.x, 100);
    // Off the scale the drag ends; the release there changes nothing.
    OnMouseMove(hwnd_, 100, 260);
    OnLButtonUp(hwnd_, 100, 260);
    EXPECT_FALSE(signalled(g_hTuneEvent));
    EXPECT_EQ(g_ChannelManager.GetCurrentFrequency(), dwDragged);
    EXPECT_EQ(g_FreqTrackbar.m_bTracking, 0);
}

TEST_F(MainInputTest, StepKeysStepOnAPressAndSeekWhenHeld) {
    g_FreqTrackbar.SetPos(9000);
    OnKeyDown(hwnd_, VK_LEFT);
    OnKeyUp(hwnd_, VK_LEFT);
    EXPECT_EQ(g_ChannelManager.GetCurrentFrequency(), 8990u);
    EXPECT_TRUE(signalled(g_hTuneEvent));
    EXPECT_FALSE(signalled(g_hSeekDownEvent));

    // Three key-downs still count as a press and give a step; the fourth makes it a hold and gives
    // a seek. The run of 200000 checks that the counter stops at kKeyCountLimit.
    for (int nDowns : {3, 4, 200000}) {
        clearEvents();
        // A held key arrives as repeated key-downs with no key-up between them.
        for (int i = 0; i < nDowns; ++i) OnKeyDown(hwnd_, VK_RIGHT);
        EXPECT_LE(g_nRightKeyCount, kKeyCountLimit);
        OnKeyUp(hwnd_, VK_RIGHT);
        const bool bSeek = nDowns > 3;
        EXPECT_EQ(signalled(g_hSeekUpEvent), bSeek) << nDowns << " key-downs";
        EXPECT_EQ(seekDoneReset(), bSeek);
        EXPECT_EQ(signalled(g_hTuneEvent), !bSeek) << nDowns << " key-downs";
        // The key-up must clear the count, or the next press would start as a hold.
        EXPECT_EQ(g_nRightKeyCount, 0);
    }
    // A key-up whose key-down this window never saw does nothing.
    const DWORD dwBefore = g_ChannelManager.GetCurrentFrequency();
    // The left key's count is 0 here, and that is how a stray key-up is known.
    OnKeyUp(hwnd_, VK_LEFT);
    EXPECT_EQ(g_ChannelManager.GetCurrentFrequency(), dwBefore);
    EXPECT_FALSE(signalled(g_hTuneEvent));
}

TEST_F(MainInputTest, VolumeKeysAndTheVolumeBar) {
    g_VolumeTrackbar.SetPos(5);
    OnKeyDown(hwnd_, VK_UP);
    EXPECT_TRUE(g_bShowVolumeBar);
    // 5 is the top, so the key leaves the level alone but still shows the bar and signals the
    // event.
    EXPECT_EQ(g_VolumeTrackbar.GetPos(), 5);
    EXPECT_TRUE(signalled(g_hVolumeEvent)) << "still applied at the top";
    wait(1999);
    EXPECT_TRUE(g_bShowVolumeBar);
    OnKeyDown(hwnd_, VK_DOWN);  // restarts the two seconds
    EXPECT_EQ(g_VolumeTrackbar.GetPos(), 4);
    // 3998 ms have passed since the first key but only 1999 since the second, so the bar is still
    // up; one more millisecond closes it.
    wait(1999);
    EXPECT_TRUE(g_bShowVolumeBar);
    wait(1);
    EXPECT_FALSE(g_bShowVolumeBar);

    // Opened by the volume button, the bar stays until a tap outside it.
    tap(30, 230);
    EXPECT_TRUE(g_bShowVolumeBar);
    wait(5000);
    EXPECT_TRUE(g_bShowVolumeBar);
    // The volume-down zone (0, 195, 38, 225): held, then released.
    clearEvents();
    OnLButtonDown(hwnd_, 10, 200);
    EXPECT_TRUE(g_bVolumeDownHeld);
    OnLButtonUp(hwnd_, 10, 200);
    EXPECT_FALSE(g_bVolumeDownHeld);
    // One step down, from 4 to 3.
    EXPECT_EQ(g_VolumeTrackbar.GetPos(), 3);
    EXPECT_TRUE(signalled(g_hVolumeEvent));
    // While it is shown a press presses no other button; a release outside closes it.
    OnLButtonDown(hwnd_, 100, 280);
    EXPECT_EQ(btnChannel2.m_bPressed, 0);
    OnLButtonUp(hwnd_, 100, 280);
    EXPECT_FALSE(g_bShowVolumeBar);
    EXPECT_EQ(btnChannel2.m_dwFrequency, 0u) << "the preset was not stored";
}

TEST_F(MainInputTest, DeleteModeEndsWithTheNextReleaseAfterItsAction) {
    g_FreqTrackbar.SetPos(9000);
    // The mode is set directly. The tap must still do its own work, the step from 9000 to 9010,
    // and the same release then ends the mode.
    g_bDeleteFavoriteMode = 1;
    tap(kFFX, kSeekY);
    EXPECT_EQ(g_ChannelManager.GetCurrentFrequency(), 9010u);
    EXPECT_EQ(g_bDeleteFavoriteMode, 0);
}

TEST_F(MainInputTest, SeamsAndReleasesWithoutAPressHitNothing) {
    // x = 80 is the seam beside preset button 2 and belongs to none of the six; x = 81 is that
    // button's first column.
    OnLButtonDown(hwnd_, 80, 286);
    for (int n = 1; n <= 6; ++n) EXPECT_EQ(PresetButton(n).m_bPressed, 0) << n;
    OnLButtonUp(hwnd_, 80, 286);
    OnLButtonDown(hwnd_, 81, 286);
    EXPECT_EQ(btnChannel2.m_bPressed, 1);
    OnLButtonUp(hwnd_, 81, 286);
    EXPECT_EQ(btnChannel2.m_dwFrequency, 9000u) << "the empty preset stored the current channel";
    // Releases with no press before them, and points far outside the client area.
    for (POINT pt : {POINT{116, 170}, POINT{140, 230}, POINT{-5, -5}, POINT{5000, 5000}}) {
        OnLButtonUp(hwnd_, pt.x, pt.y);
        OnMouseMove(hwnd_, pt.x, pt.y);
    }
    EXPECT_FALSE(signalled(g_hTuneEvent));
    EXPECT_EQ(g_ChannelManager.GetCurrentFrequency(), 9000u);
}

TEST_F(MainInputTest, TurningTheScreenEndsAPressAndLaysOutForLandscape) {
    g_FreqTrackbar.SetPos(9000);
    OnLButtonDown(hwnd_, kRewX, kSeekY);
    turn(DMDO_90);
    // Called by hand: turn() changes the display only, and it is this handler that lays the screen
    // out again and drops the press.
    OnSettingChange(hwnd_);
    EXPECT_EQ(g_nDisplayMode, 1);
    EXPECT_EQ(btnRew.m_rcButton.left, 267);
    EXPECT_EQ(g_FreqTrackbar.m_nX1, 5);
    EXPECT_EQ(g_FreqTrackbar.m_nX2, 233);
    // Past the 500 ms of a hold, so a timer left from before the turn would have started a seek by
    // now.
    wait(600);
    // The pen comes up on the seek-down button in its new place. The press ended with the turn, so
    // this is neither a step nor a seek.
    OnLButtonUp(hwnd_, 280, 150);  // on the landscape seek-down button
    EXPECT_FALSE(signalled(g_hSeekDownEvent));
    EXPECT_FALSE(signalled(g_hTuneEvent));
    EXPECT_EQ(g_ChannelManager.GetCurrentFrequency(), 9000u);
    // From now on the landscape rectangles are hit.
    tap(280, 150);
    EXPECT_EQ(g_ChannelManager.GetCurrentFrequency(), 8990u);

    // A drag begun in landscape ends when the screen turns back: later moves tune nothing.
    OnLButtonDown(hwnd_, 100, 150);
    OnMouseMove(hwnd_, 60, 150);
    EXPECT_TRUE(signalled(g_hTuneEvent));
    const DWORD dwDragged = g_ChannelManager.GetCurrentFrequency();
    turn(DMDO_0);
    OnSettingChange(hwnd_);
    // The point is on the portrait scale, so a drag that had outlived the turn would tune here.
    OnMouseMove(hwnd_, 200, 170);
    OnLButtonUp(hwnd_, 200, 170);
    EXPECT_FALSE(signalled(g_hTuneEvent));
    EXPECT_EQ(g_ChannelManager.GetCurrentFrequency(), dwDragged);
}

TEST_F(MainInputTest, DeactivationToAnotherProgramAfterTheFirstSavesTheList) {
    // Where the program's \Windows folder lies on the test machine.
    const std::filesystem::path list = folder_ / "fs" / "Windows" / "Tessaro_Europe1.xml";
    addChannel(9500, 1, L"Pop");
    g_bIgnoreNextDeactivate = TRUE;
    // With this setting at 1 the radio is turned off when another program comes forward, as the
    // last deactivation below shows.
    g_TessaroSettings.SetPlayInBackGround(1);
    ASSERT_EQ(g_TessaroDrvInterface.TurnOn(1), 1);
    // Uses up g_bIgnoreNextDeactivate: the list is not saved and the radio stays on.
    OnActivate(hwnd_, WA_INACTIVE, nullptr);  // the first one after start-up
    EXPECT_FALSE(std::filesystem::exists(list));
    EXPECT_FALSE(signalled(g_hRadioOffEvent));
    // The last argument is the window that becomes active. One of the program's own does not count
    // as leaving; null stands for another program's window.
    OnActivate(hwnd_, WA_INACTIVE, hwnd_);  // a window of this program comes forward
    EXPECT_FALSE(std::filesystem::exists(list));
    OnActivate(hwnd_, WA_INACTIVE, nullptr);
    EXPECT_TRUE(std::filesystem::exists(list));
    EXPECT_TRUE(signalled(g_hRadioOffEvent)) << "turned off in the background";
    g_TessaroDrvInterface.TurnOff();
    g_TessaroSettings.SetPlayInBackGround(0);

    // Coming back refreshes the presets from the list.
    g_ChannelManager.ClearChannelList();
    OnActivate(hwnd_, WA_ACTIVE, nullptr);
    EXPECT_EQ(btnChannel1.m_dwFrequency, 0u);
}

TEST_F(MainInputTest, TimersAnimateBlinkSettleTheRecordingAndStartLongPressSeeks) {
    // The animation has 14 frames, 0 to 13, so the fourteenth tick returns to frame 0.
    for (int i = 1; i <= 14; ++i) {
        OnTimer(hwnd_, 500);
        EXPECT_EQ(g_nAnimationFrame, i % 14);
    }
    g_Recording.bShowProgressing = 1;
    // Each tick of timer 600 flips the flag, which gives the blink.
    OnTimer(hwnd_, 600);
    EXPECT_EQ(g_Recording.bShowProgressing, 0);
    OnTimer(hwnd_, 600);
    EXPECT_EQ(g_Recording.bShowProgressing, 1);
    struct Case {
        int nFrom, nTo;
    };
    // Timer 800 moves on two states only, 1 to 2 and 3 to 0; 2 and 0 stay as they are.
    for (Case c : {Case{1, 2}, Case{3, 0}, Case{2, 2}, Case{0, 0}}) {
        g_Recording.nRecordingStatus = c.nFrom;
        OnTimer(hwnd_, 800);
        EXPECT_EQ(g_Recording.nRecordingStatus, c.nTo) << c.nFrom;
    }
    g_Recording.nRecordingStatus = 0;

    tessaro::kernel::setDebugCapture(true);
    tessaro::kernel::clearCapturedDebugOutput();
    // Calls the seek-up button's hold timer directly, with no press before it.
    OnTimer(hwnd_, 1100);
    EXPECT_TRUE(signalled(g_hSeekUpEvent));
    EXPECT_TRUE(seekDoneReset());
    EXPECT_EQ(btnFF.m_bLongPressed, 1);
    IdleTimerResetProc(hwnd_, WM_TIMER, 700, 0);
    OnTimer(hwnd_, 12345);  // not one of the screen's: ignored
    // Copied before the capture is switched off.
    const std::wstring log = tessaro::kernel::capturedDebugOutput();
    tessaro::kernel::setDebugCapture(false);
    EXPECT_NE(log.find(L"[TESSARO APP] CHANNELSCANTYPE_MANUAL long pressed Done,  g_dwSeekedFreq = "), std::wstring::npos);
    EXPECT_NE(log.find(L"[TESSARO APP] IdleTimerResetProc()TimerResetted\r\n"), std::wstring::npos);
    // No release follows the hold above, so the long-press flag of btnFF has to be cleared here.
    ClearButtonFlags();
}
