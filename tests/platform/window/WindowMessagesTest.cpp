/*
 * Exercises the window system as a program uses it: retrieval order, sends between threads,
 * timers, painting, activation, capture, menus and accelerators. Most tests make their windows
 * through a Fixture, and those windows record what reaches them in one shared list. A test drains
 * its queue with pump or retrieveAll, then compares what take or messagesOf returns. Since all
 * recorder windows share that list, a test empties it with clear or take before the step it
 * measures. Timer tests hold a ScopedVirtualClock, so what is due follows from the advances the
 * test makes.
 */
#include "WindowTestSupport.h"

#include "platform/kernel/Clock.h"
#include "platform/kernel/Kernel.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace wtest;

namespace {

// Returns the message numbers in the order they were retrieved. Each one is dispatched, because an
// undispatched WM_PAINT would be generated again without end. WM_QUIT is noted and ends the loop,
// where pump would leave it out. A sent message never shows up here: PeekMessageW hands it
// straight to the window procedure.
std::vector<UINT> retrieveAll() {
    std::vector<UINT> order;
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        order.push_back(m.message);
        if (m.message == WM_QUIT) break;
        DispatchMessageW(&m);
    }
    return order;
}

}  // namespace

TEST(WindowMessages, RetrievalOrderIsSentPostedQuitPaintTimer) {
    tessaro::kernel::ScopedVirtualClock clock(1000);
    Fixture f;
    HWND h = f.window();
    // Uses up what creating and showing the window left behind, so that the later order holds only
    // what this test causes.
    retrieveAll();
    SetTimer(h, 7, 10, nullptr);
    // 20 ms is past the 10 ms period, so the timer is due before anything else is queued. Timer
    // and paint are set up ahead of the posts on purpose: the expected order then cannot come from
    // order of arrival.
    tessaro::kernel::advanceVirtualClock(20);
    InvalidateRect(h, nullptr, FALSE);
    PostMessageW(h, WM_APP + 1, 0, 0);
    PostMessageW(h, WM_APP + 2, 0, 0);
    std::atomic<bool> sent{false};
    // SendMessageW blocks until the window's own thread serves it, so it needs a second thread.
    // Joining that thread before retrieveAll would wait forever.
    std::thread sender([&] {
        SendMessageW(h, WM_APP + 9, 0, 0);
        sent = true;
    });
    while (pendingSends() == 0) std::this_thread::yield();
    // The send is queued by now but not served, so the first record after this clear has to be the
    // send.
    clear();
    std::vector<UINT> order = retrieveAll();
    sender.join();
    EXPECT_TRUE(sent);
    // The send was served inside the first retrieval, before anything posted.
    std::vector<UINT> handled = messagesOf(h);
    ASSERT_GE(handled.size(), 1u);
    EXPECT_EQ(handled.front(), static_cast<UINT>(WM_APP + 9));
    EXPECT_EQ(order, (std::vector<UINT>{WM_APP + 1, WM_APP + 2, WM_PAINT, WM_TIMER}));
    KillTimer(h, 7);

    // The post is retrieved first, then the quit, which goes ahead of the pending paint.
    // GetMessageW returns FALSE for WM_QUIT, and its wParam is the exit code, here 5.
    PostMessageW(h, WM_APP + 3, 0, 0);
    PostQuitMessage(5);
    InvalidateRect(h, nullptr, FALSE);
    MSG m;
    ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_APP + 3));
    EXPECT_FALSE(GetMessageW(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(m.wParam, 5u);
}

TEST(WindowMessages, CrossThreadSendsBothWaysDoNotLockUp) {
    Fixture f;
    HWND mine = f.window(L"mine");
    std::atomic<HWND> theirs{nullptr};
    std::atomic<bool> stop{false};
    // The other thread's window, asked by us, asks us back before it answers.
    std::thread other([&] {
        // A window's messages are served by the thread that created it, so this window has to be
        // made here and not on the test's thread.
        registerRecorder();
        HWND h = makeWindow(L"theirs");
        // Storing the handle releases the test's thread, which spins until it is set.
        theirs = h;
        MSG m;
        while (!stop) {
            // PeekMessageW serves waiting sends even when it returns FALSE, so the nested exchange
            // works without a posted message.
            if (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
            else WaitForSingleObject(tessaro::window::currentQueue()->wake, 20);
        }
        DestroyWindow(h);
    });
    while (!theirs) std::this_thread::yield();
    setReaction([&](HWND h, UINT msg, WPARAM w, LPARAM, bool& handled) -> LRESULT {
        if (msg == WM_APP + 1 && h == theirs.load()) {
            handled = true;
            // This runs on the other thread while the test's thread is itself blocked in
            // SendMessageW. That blocked thread must serve the nested send, or each would wait for
            // the other.
            return SendMessageW(mine, WM_APP + 2, w, 0) + 1;
        }
        if (msg == WM_APP + 2 && h == mine) {
            handled = true;
            return static_cast<LRESULT>(w) * 10;
        }
        return 0;
    });
    // With w = 4, the inner send to mine returns 4 * 10 = 40 and the outer reaction adds 1, giving
    // 41.
    EXPECT_EQ(SendMessageW(theirs.load(), WM_APP + 1, 4, 0), 41);
    setReaction(nullptr);
    stop = true;
    other.join();
}

TEST(WindowMessages, GoneWindowsTakeNothing) {
    Fixture f;
    // Made without f.window because the test destroys it itself.
    HWND h = makeWindow();
    PostMessageW(h, WM_APP + 5, 0, 0);
    DestroyWindow(h);
    // Drops the records of creation and destruction, so the empty take below speaks only of what
    // came after.
    clear();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(PostMessageW(h, WM_APP, 0, 0));
    EXPECT_EQ(SendMessageW(h, WM_APP, 0, 0), 0);
    // What was posted before it went is dropped, not delivered to a stale handle.
    EXPECT_EQ(pump(), 0);
    EXPECT_TRUE(take().empty());
    EXPECT_FALSE(SetTimer(h, 1, 10, nullptr));
}

TEST(WindowMessages, ThreadEndingCompletesSendsToItsWindows) {
    std::atomic<HWND> theirs{nullptr};
    std::atomic<bool> go{false};
    std::thread other([&] {
        // The thread never destroys this window; its exit has to do so, as the last check
        // confirms.
        theirs = makeWindow(L"short-lived");
        while (!go) std::this_thread::yield();
        // Ends without serving the send that is waiting for it.
        while (pendingSends() == 0) std::this_thread::yield();
    });
    while (!theirs) std::this_thread::yield();
    go = true;
    // The send reaches the other thread's queue, which makes its pendingSends nonzero and lets it
    // end unserved. The blocked call must then return 0 instead of hanging.
    EXPECT_EQ(SendMessageW(theirs.load(), WM_APP, 0, 0), 0);
    other.join();
    EXPECT_FALSE(IsWindow(theirs.load()));
}

TEST(WindowTimers, FireOnTheVirtualClock) {
    tessaro::kernel::ScopedVirtualClock clock(5000);
    Fixture f;
    HWND h = f.window();
    pump();
    // Counts the ticks of timer 500 since the previous call: take empties the list, so no tick is
    // counted twice.
    auto timersSeen = [&] {
        pump();
        int n = 0;
        for (auto& s : take())
            if (s.msg == WM_TIMER && s.wParam == 500) ++n;
        return n;
    };
    SetTimer(h, 500, 200, nullptr);
    // 199 of 200 ms is not yet due; the single millisecond that follows makes it exactly due.
    tessaro::kernel::advanceVirtualClock(199);
    EXPECT_EQ(timersSeen(), 0);
    tessaro::kernel::advanceVirtualClock(1);
    EXPECT_EQ(timersSeen(), 1);
    // A late loop gets one message, not a backlog.
    tessaro::kernel::advanceVirtualClock(1000);
    EXPECT_EQ(timersSeen(), 1);
    // Setting the id again restarts the period.
    tessaro::kernel::advanceVirtualClock(150);
    // 150 ms of the period have passed here. After 100 more, 250 ms have gone since the last tick
    // but only 100 since this call, so nothing fires; another 100 complete the new period.
    SetTimer(h, 500, 200, nullptr);
    tessaro::kernel::advanceVirtualClock(100);
    EXPECT_EQ(timersSeen(), 0);
    tessaro::kernel::advanceVirtualClock(100);
    EXPECT_EQ(timersSeen(), 1);
    // KillTimer reports whether the timer existed, so the second call further down returns FALSE.
    EXPECT_TRUE(KillTimer(h, 500));
    tessaro::kernel::advanceVirtualClock(1000);
    EXPECT_EQ(timersSeen(), 0);
    EXPECT_FALSE(KillTimer(h, 500));
}

namespace {
std::atomic<int> g_procCalls{0};
// Counts calls itself, since a timer with a callback bypasses recordingProc and leaves no record.
void CALLBACK countingProc(HWND, UINT msg, UINT_PTR id, DWORD) {
    if (msg == WM_TIMER && id == 700) ++g_procCalls;
}
}  // namespace

TEST(WindowTimers, CallbackTimersAndWaitingWithADeadline) {
    tessaro::kernel::ScopedVirtualClock clock(0);
    Fixture f;
    HWND h = f.window();
    pump();
    g_procCalls = 0;
    // Ten steps of 1000 ms from zero pass the 9000 ms deadline at the ninth. The steps come from
    // another thread because GetMessageW blocks this one.
    SetTimer(h, 700, 9000, countingProc);
    // GetMessage blocks until the deadline passes on the clock.
    std::thread ticker([] {
        for (int i = 0; i < 10; ++i) tessaro::kernel::advanceVirtualClock(1000);
    });
    MSG m;
    ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
    ticker.join();
    EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
    // For WM_TIMER with a function in lParam, dispatching calls that function in place of the
    // window procedure.
    DispatchMessageW(&m);
    EXPECT_EQ(g_procCalls, 1);
    // The window procedure never saw it: the callback took it.
    for (auto& s : take()) EXPECT_NE(s.msg, static_cast<UINT>(WM_TIMER));
    // A forged WM_TIMER naming a function that is no timer's is not called.
    PostMessageW(h, WM_TIMER, 700, reinterpret_cast<LPARAM>(&retrieveAll));
    pump();
    EXPECT_EQ(g_procCalls, 1);
    KillTimer(h, 700);
}

TEST(WindowPaint, InvalidationsFromAnyThreadBecomeOnePaintOfTheirUnion) {
    Fixture f;
    HWND h = f.window();
    pump();
    std::vector<RECT> painted;
    std::vector<BOOL> erased;
    int erases = 0;
    setReaction([&](HWND w, UINT msg, WPARAM wp, LPARAM, bool& handled) -> LRESULT {
        if (w != h) return 0;
        if (msg == WM_ERASEBKGND) {
            ++erases;
            handled = true;
            return 1;
        }
        if (msg == WM_PAINT) {
            PAINTSTRUCT ps;
            // BeginPaint and EndPaint validate the window. Without them WM_PAINT would keep coming
            // and pump would not return.
            HDC dc = BeginPaint(w, &ps);
            RECT all{0, 0, 240, 348};
            HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
            FillRect(dc, &all, red);
            DeleteObject(red);
            painted.push_back(ps.rcPaint);
            erased.push_back(ps.fErase);
            EndPaint(w, &ps);
            handled = true;
        }
        (void)wp;
        return 0;
    });
    // The worker only invalidates; painting happens in pump on this thread, so the vectors need no
    // lock. Joining first puts both rectangles in before the paint. Their union takes the smallest
    // left and top and the largest right and bottom: 10, 10, 110, 210.
    std::thread worker([&] {
        RECT a{10, 10, 20, 20}, b{100, 200, 110, 210};
        InvalidateRect(h, &a, FALSE);
        InvalidateRect(h, &b, FALSE);
    });
    worker.join();
    pump();
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0].left, 10);
    EXPECT_EQ(painted[0].top, 10);
    EXPECT_EQ(painted[0].right, 110);
    EXPECT_EQ(painted[0].bottom, 210);
    EXPECT_EQ(erases, 0);
    // Only the invalid rectangles received paint, though the whole client was filled.
    auto w = tessaro::window::findLocked(h);
    std::lock_guard g(tessaro::window::lock());
    // The mask drops the top byte. Red is 0x0000FF as an RGB() value but 0xFF0000 here, so the
    // pixel keeps its channels in the opposite order.
    EXPECT_EQ(w->front.pixel(15, 15) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(w->front.pixel(105, 205) & 0xFFFFFF, 0xFF0000u);
    // (60, 100) lies inside rcPaint but in neither rectangle, which shows that drawing is clipped
    // to the region and not to its bounding box.
    EXPECT_EQ(w->front.pixel(60, 100) & 0xFFFFFF, 0u);
}

TEST(WindowPaint, EraseOnlyWhenAskedAndNothingWithoutInvalidation) {
    Fixture f;
    HWND h = f.window();
    pump();
    clear();
    EXPECT_EQ(pump(), 0);  // shown, painted once, now valid
    InvalidateRect(h, nullptr, TRUE);
    pump();
    std::vector<UINT> got = messagesOf(h);
    // WM_PAINT comes first because it is recorded on entry; the erase is sent while that paint is
    // being handled.
    EXPECT_EQ(got, (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
    clear();
    // The hide comes after clear, so the empty list below also means that hiding recorded nothing
    // for this window.
    ShowWindow(h, SW_HIDE);
    InvalidateRect(h, nullptr, FALSE);
    pump();
    EXPECT_TRUE(messagesOf(h).empty()) << "a hidden window is not painted";
}

TEST(WindowActivation, ActivateAndFocusNameTheOtherWindow) {
    Fixture f;
    HWND a = f.window(L"a");
    pump();
    clear();
    // Showing b takes the activation from a, which produces the four messages checked below: both
    // activations, then both focus changes.
    HWND b = f.window(L"b");
    auto seenNow = take();
    std::vector<std::tuple<HWND, UINT, WPARAM, LPARAM>> act;
    for (auto& s : seenNow)
        if (s.msg == WM_ACTIVATE || s.msg == WM_SETFOCUS || s.msg == WM_KILLFOCUS) act.emplace_back(s.hwnd, s.msg, s.wParam, s.lParam);
    ASSERT_EQ(act.size(), 4u);
    EXPECT_EQ(act[0], std::make_tuple(a, static_cast<UINT>(WM_ACTIVATE), WPARAM{WA_INACTIVE}, reinterpret_cast<LPARAM>(b)));
    EXPECT_EQ(act[1], std::make_tuple(b, static_cast<UINT>(WM_ACTIVATE), WPARAM{WA_ACTIVE}, reinterpret_cast<LPARAM>(a)));
    EXPECT_EQ(std::get<0>(act[2]), a);
    EXPECT_EQ(std::get<1>(act[2]), static_cast<UINT>(WM_KILLFOCUS));
    EXPECT_EQ(std::get<0>(act[3]), b);
    EXPECT_EQ(std::get<1>(act[3]), static_cast<UINT>(WM_SETFOCUS));
    EXPECT_EQ(GetForegroundWindow(), b);

    // Another program takes the foreground: deactivation names no window.
    tessaro::window::deactivateForOtherProgram();
    auto last = take();
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.front().hwnd, b);
    EXPECT_EQ(last.front().msg, static_cast<UINT>(WM_ACTIVATE));
    // Only the low word holds the activation state; the high word tells whether the window is
    // minimized.
    EXPECT_EQ(LOWORD(last.front().wParam), WA_INACTIVE);
    EXPECT_EQ(last.front().lParam, 0);

    // Bringing the owner forward with the low bit set activates its owned window.
    HWND owned = f.window(L"owned", WS_VISIBLE, a);
    // Puts b in front first, so that the next change can only come from the call on a.
    SetForegroundWindow(b);
    EXPECT_EQ(GetForegroundWindow(), b);
    SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(a) | 1));
    EXPECT_EQ(GetForegroundWindow(), owned);
    EXPECT_EQ(GetParent(owned), a);
    // Destroying the active window gives the activation back to its owner.
    DestroyWindow(owned);
    EXPECT_EQ(GetForegroundWindow(), a);
}

TEST(WindowCapture, CaptureIsOneWindowAndGoesWithIt) {
    Fixture f;
    HWND a = f.window(L"a");
    HWND b = f.window(L"b");
    // SetCapture returns the previous holder: none at first, then a.
    EXPECT_EQ(SetCapture(a), nullptr);
    EXPECT_EQ(SetCapture(b), a);
    EXPECT_EQ(GetCapture(), b);
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
    SetCapture(a);
    DestroyWindow(a);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST(WindowMenus, ByPositionAndCommand) {
    HMENU bar = LoadMenuW(nullptr, MAKEINTRESOURCEW(400));
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(GetMenuItemCount(bar), 2);
    EXPECT_EQ(GetMenuItemID(bar, 0), 30000u);
    HMENU popup = GetSubMenu(bar, 1);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(GetMenuItemCount(popup), 4);
    // The bar's own items are 30000 and the pop-up, so finding 32779 through the bar means the
    // search by command goes down into pop-ups.
    EXPECT_TRUE(GetMenuState(bar, 32779, MF_BYCOMMAND) & MF_GRAYED);
    // Rebuild the first two items as a pop-up handler does.
    EXPECT_TRUE(DeleteMenu(popup, 0, MF_BYPOSITION));
    // Position 0 again: after the first deletion the next item has moved up into it.
    EXPECT_TRUE(DeleteMenu(popup, 0, MF_BYPOSITION));
    EXPECT_TRUE(InsertMenuW(popup, 0, MF_BYPOSITION | MF_STRING | MF_GRAYED, 30002, L"Speaker off"));
    EXPECT_TRUE(InsertMenuW(popup, 1, MF_BYPOSITION | MF_STRING, 32788, L"Record"));
    ASSERT_EQ(GetMenuItemCount(popup), 4);
    wchar_t text[32];
    GetMenuStringW(popup, 0, text, 32, MF_BYPOSITION);
    EXPECT_STREQ(text, L"Speaker off");
    EXPECT_TRUE(GetMenuState(popup, 0, MF_BYPOSITION) & MF_GRAYED);
    EXPECT_FALSE(GetMenuState(popup, 1, MF_BYPOSITION) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(popup, 2, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_FALSE(DeleteMenu(popup, 9, MF_BYPOSITION));
    EXPECT_EQ(LoadMenuW(nullptr, MAKEINTRESOURCEW(401)), nullptr);
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_EQ(GetMenuItemCount(popup), -1) << "the pop-up goes with its menu";
}

TEST(WindowAccelerators, CtrlLetterBecomesACommand) {
    Fixture f;
    HWND h = f.window();
    HACCEL table = LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(2));
    ASSERT_NE(table, nullptr);
    // Built by hand and passed straight to TranslateAcceleratorW, so no key message goes through
    // the queue.
    MSG key{h, WM_KEYDOWN, 'A', 1, 0, {0, 0}};
    clear();
    EXPECT_EQ(TranslateAcceleratorW(h, table, &key), 0) << "without Ctrl";
    // Ctrl is taken from the key state and not from the message, so it must be set before
    // translating and released afterwards.
    tessaro::window::setKeyDown(VK_CONTROL, true);
    EXPECT_EQ(TranslateAcceleratorW(h, table, &key), 1);
    key.wParam = 'Q';
    EXPECT_EQ(TranslateAcceleratorW(h, table, &key), 1);
    tessaro::window::setKeyDown(VK_CONTROL, false);
    std::vector<WPARAM> commands;
    for (auto& s : take())
        if (s.msg == WM_COMMAND) commands.push_back(LOWORD(s.wParam));
    // A gives 40002 and Q gives 40000; the try without Ctrl adds nothing. The commands are
    // recorded without a pump, so they are sent and not posted.
    EXPECT_EQ(commands, (std::vector<WPARAM>{40002, 40000}));
    DestroyAcceleratorTable(table);
}
