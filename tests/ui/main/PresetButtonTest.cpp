// The preset action: tap, hold, empty preset, already-added warning, delete mode, an
// entry that has gone; and the refresh of the real buttons when the list is switched.
#include "MainScreenFixture.h"

#include "channels/ChannelListSwitch.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using mainscreen::MainScreenTest;

namespace {

// Releases preset n the way the pen handler does: Execute, then the button shows what
// the list holds.
void release(int n, bool bLong, bool bDeleteMode = false) {
    // The long-press flag is set directly, so no test has to wait for a real hold.
    CPresetButton& button = PresetButton(n);
    button.m_bLongPressed = bLong ? 1 : 0;
    button.Execute(n, bDeleteMode);
    RefreshPresetButton(n);
}

// Answers the warning box that Execute opens on this thread, from another thread.
class BoxAnswerer {
public:
    // Execute blocks its caller while the box is open, so the answer has to come from a second
    // thread. It polls up to 500 times with 10 ms pauses, about five seconds, then gives up and
    // leaves seen() false.
    BoxAnswerer()
        : thread_([this] {
              for (int i = 0; i < 500 && !stop_; ++i) {
                  if (HWND box = FindWindowW(L"Dialog", L"FM Radio")) {
                      // Set before the box is closed: once release() returns, the flag already
                      // holds its final value and the test can read it without joining the thread.
                      seen_ = true;
                      SendMessageW(box, WM_COMMAND, IDOK, 0);
                      return;
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
          }) {}
    // The stop flag ends the polling early when no box came up; without it the join would wait for
    // the remaining tries. The join also keeps the thread from using a destroyed object.
    ~BoxAnswerer() {
        stop_ = true;
        thread_.join();
    }
    bool seen() const { return seen_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> seen_{false};
    // Declared last on purpose: members are initialised in declaration order, and the thread reads
    // stop_ and writes seen_ as soon as it starts.
    std::thread thread_;
};

}  // namespace

// A tap goes through all the places that show a frequency: the channel manager, the trackbar and
// the tune event, while the preset keeps its channel.
TEST_F(MainScreenTest, TapOnASetPresetTunesToIt) {
    addChannel(9500, 3, L"Jazz");
    RefreshPresetButtons();
    release(3, false);
    EXPECT_EQ(g_ChannelManager.GetCurrentFrequency(), 9500u);
    EXPECT_EQ(g_FreqTrackbar.GetPos(), 9500);
    EXPECT_TRUE(signalled(g_hTuneEvent));
    EXPECT_EQ(btnChannel3.m_dwFrequency, 9500u);
    EXPECT_STREQ(btnChannel3.m_szNote, L"Jazz");
}

TEST_F(MainScreenTest, HoldOnAListChannelRebindsThePresetAndShowsTheNewNote) {
    addChannel(9000, 2, L"Jazz");
    addChannel(9500, 0, L"Talk");
    RefreshPresetButtons();
    // The current channel is 9500, which is in the list without a preset, while preset 2 still
    // holds 9000. The hold must move the preset from one entry to the other.
    g_ChannelManager.SetCurrentChannel(-1, 9500);
    const DWORD dwPresets = g_ChannelManager.m_dwPresetChannelCount;
    release(2, true);
    EXPECT_EQ(channelAt(9000).bPreset, 0) << "the old channel stays in the list without preset";
    EXPECT_EQ(channelAt(9000).nPresetIndex, 0);
    EXPECT_EQ(channelAt(9500).nPresetIndex, 2);
    EXPECT_STREQ(channelAt(9500).szNote, L"");
    // One channel loses its preset and another gains one, so the count ends where it began.
    EXPECT_EQ(g_ChannelManager.m_dwPresetChannelCount, dwPresets);
    EXPECT_EQ(btnChannel2.m_dwFrequency, 9500u);
    EXPECT_STREQ(btnChannel2.m_szNote, L"") << "not the old channel's note";
    // Storing a preset does not retune, as the current channel is the one already playing.
    EXPECT_FALSE(signalled(g_hTuneEvent));
}

TEST_F(MainScreenTest, HoldOffTheListAddsTheCurrentChannelWithTheStationName) {
    addChannel(9000, 2, L"Jazz");
    RefreshPresetButtons();
    setRDSName(L"RADIO 1");
    // 8800 is in neither the list nor a preset, so the hold has to create the entry and takes its
    // note from the station name set above.
    g_ChannelManager.SetCurrentChannel(-1, 8800);
    release(2, true);
    EXPECT_EQ(channelAt(9000).nPresetIndex, 0);
    EXPECT_EQ(channelAt(8800).nPresetIndex, 2);
    EXPECT_STREQ(channelAt(8800).szNote, L"RADIO 1");
    // The new entry was added last, yet it is read at index 0 because 8800 sorts before 9000.
    CHANNELINFO first{};
    ASSERT_TRUE(g_ChannelManager.GetChannel(0, &first));
    EXPECT_EQ(first.dwFrequency, 8800u) << "the list is sorted";
    EXPECT_STREQ(btnChannel2.m_szNote, L"RADIO 1");
}

TEST_F(MainScreenTest, EmptyPresetStoresTheCurrentChannelTappedOrHeld) {
    // An empty preset has nothing to tune to, so tap and hold must do the same. The list is
    // rebuilt for each pass because the first one binds preset 4.
    for (bool bLong : {false, true}) {
        g_ChannelManager.ClearChannelList();
        addChannel(9500, 0, L"");
        setRDSName(L"NEWS");
        g_ChannelManager.SetCurrentChannel(-1, 9500);
        RefreshPresetButtons();
        // The preset was empty, so nothing is unbound and the count must rise by one, unlike in
        // the rebinding test.
        const DWORD dwPresets = g_ChannelManager.m_dwPresetChannelCount;
        release(4, bLong);
        EXPECT_EQ(channelAt(9500).nPresetIndex, 4) << (bLong ? "held" : "tapped");
        EXPECT_EQ(g_ChannelManager.m_dwPresetChannelCount, dwPresets + 1);
        EXPECT_EQ(btnChannel4.m_dwFrequency, 9500u);
        EXPECT_STREQ(btnChannel4.m_szNote, L"NEWS");
    }
    // Not in the list at all: added, bound, sorted.
    g_ChannelManager.SetCurrentChannel(-1, 8760);
    release(5, false);
    EXPECT_EQ(channelAt(8760).nPresetIndex, 5);
}

TEST_F(MainScreenTest, ChannelThatIsAlreadyAPresetIsRefusedWithTheWarning) {
    addChannel(9500, 1, L"Pop");
    RefreshPresetButtons();
    g_ChannelManager.SetCurrentChannel(1, 0);
    // Preset 1 has to be held, since a tap on a set preset would simply tune to it. Preset 3 is
    // empty, so a tap is enough to try to store.
    for (int n : {3, 1}) {  // an empty preset, then the held set preset
        // Created before the release because Execute does not return until the box is answered. It
        // lives for one pass, so its thread is joined before the next box can open.
        BoxAnswerer answerer;
        release(n, n == 1);
        EXPECT_TRUE(answerer.seen()) << "preset " << n;
        EXPECT_EQ(channelAt(9500).nPresetIndex, 1);
        EXPECT_EQ(g_ChannelManager.GetAllChannelCnt(), 1);
    }
    EXPECT_EQ(btnChannel3.m_dwFrequency, 0u);
}

TEST_F(MainScreenTest, DeleteModeUnbindsASetPresetAndLeavesAnEmptyOne) {
    addChannel(9500, 6, L"Rock");
    RefreshPresetButtons();
    // Preset 2 is empty. Outside delete mode this tap would store the current channel, 9000 from
    // SetUp, and the count would become 2.
    release(2, false, true);
    EXPECT_EQ(g_ChannelManager.GetAllChannelCnt(), 1);
    release(6, false, true);
    EXPECT_EQ(channelAt(9500).nPresetIndex, 0);
    EXPECT_EQ(channelAt(9500).bPreset, 0);
    EXPECT_EQ(g_ChannelManager.GetAllChannelCnt(), 1) << "the channel stays in the list";
    EXPECT_EQ(btnChannel6.m_dwFrequency, 0u);
    EXPECT_FALSE(signalled(g_hTuneEvent));
}

// The button keeps a copy of the frequency it showed, so it can name a channel that the list no
// longer has. Unbinding must cope with a lookup that finds nothing.
TEST_F(MainScreenTest, PresetWhoseEntryHasGoneIsSkippedWhenUnbinding) {
    addChannel(9000, 2, L"Jazz");
    RefreshPresetButtons();
    // A scan empties the list; the button still shows what it held.
    g_ChannelManager.ClearChannelList();
    g_ChannelManager.SetCurrentChannel(-1, 9700);
    // The button still shows 9000, which is gone. The missing entry is passed over and 9700 is
    // stored all the same, leaving exactly one channel.
    release(2, true);
    EXPECT_EQ(channelAt(9700).nPresetIndex, 2);
    EXPECT_EQ(g_ChannelManager.GetAllChannelCnt(), 1);
    // The refresh in release() has put 9700 on the button, so clearing the list makes it stale a
    // second time.
    g_ChannelManager.ClearChannelList();
    release(2, false, true);  // delete mode on the stale button
    EXPECT_EQ(g_ChannelManager.GetAllChannelCnt(), 0);
}

TEST_F(MainScreenTest, SwitchingTheListRefreshesTheButtons) {
    // SwitchChannelList reaches the buttons through this hook, so the checks after each switch
    // need no refresh call of their own.
    SetPresetRefreshProc(RefreshPresetButtons);
    addChannel(9000, 1, L"One");
    addChannel(9500, 6, L"Six");
    RefreshPresetButtons();
    ASSERT_EQ(g_TessaroSettings.GetChannelList(), 1u);
    SwitchChannelList();  // FM 2 has no file yet: empty
    EXPECT_EQ(g_TessaroSettings.GetChannelList(), 2u);
    EXPECT_EQ(btnChannel1.m_dwFrequency, 0u);
    EXPECT_EQ(btnChannel6.m_dwFrequency, 0u);
    // Added to list 2 without a refresh, so button 3 shows it only when a later switch comes back
    // to this list.
    addChannel(10000, 3, L"Three");
    // Back to list 1, whose two channels must have survived the switch, and without the channel
    // just added to list 2.
    SwitchChannelList();
    EXPECT_EQ(btnChannel1.m_dwFrequency, 9000u);
    EXPECT_STREQ(btnChannel1.m_szNote, L"One");
    EXPECT_EQ(btnChannel6.m_dwFrequency, 9500u);
    EXPECT_EQ(btnChannel3.m_dwFrequency, 0u);
    SwitchChannelList();
    EXPECT_EQ(btnChannel3.m_dwFrequency, 10000u);
    EXPECT_STREQ(btnChannel3.m_szNote, L"Three");
    // The hook is global and would otherwise stay set for the tests that follow.
    SetPresetRefreshProc(nullptr);
}
