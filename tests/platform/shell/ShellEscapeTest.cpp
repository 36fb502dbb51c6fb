// Esc, the desktop's key for "no" and "away": it closes a pop-up menu and answers a box
// with its Cancel or No, and never reaches a program of the phone.
#include "platform/shell/PopupMenu.h"
#include "platform/shell/Shell.h"
#include "platform/shell/ShellState.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace tessaro::shell;

namespace {

// Set during static initialisation, which runs before the first test body, so the shell finds the
// variable in place whenever a test first calls it.
const bool g_noDisplay = [] {
    setenv("TESSARO_DISPLAY", "none", 1);
    return true;
}();

// Virtual key codes of the key messages that escOwnerProc saw, down and up alike. The menu test
// empties it before Esc is pressed and expects it still empty afterwards.
std::vector<UINT> g_keys;

LRESULT CALLBACK escOwnerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_KEYDOWN || msg == WM_KEYUP) g_keys.push_back(static_cast<UINT>(wp));
    return DefWindowProcW(h, msg, wp, lp);
}

// Empties this thread's queue and returns at once when nothing is waiting. Posted messages reach
// escOwnerProc through it, so a check on g_keys means something only after a pump.
void pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

HWND makeOwner() {
    // Both tests come here, and registering the same class name twice fails, so the static runs
    // RegisterClassW once and keeps its result.
    static bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = escOwnerProc;
        wc.lpszClassName = L"EscOwner";
        return RegisterClassW(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    return CreateWindowExW(0, L"EscOwner", L"Esc", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           nullptr, nullptr, nullptr, nullptr);
}

void pressEscape() {
    keyDown(VK_ESCAPE);
    keyUp(VK_ESCAPE);
}

}  // namespace

TEST(ShellEscape, ClosesAnOpenMenuAndNeverReachesTheProgram) {
    (void)g_noDisplay;
    SHInitExtraControls();
    HWND owner = makeOwner();
    ASSERT_NE(owner, nullptr);
    SHMENUBARINFO mbi{};
    mbi.cbSize = 36;
    mbi.hwndParent = owner;
    mbi.dwFlags = SHCMBF_HMENU | SHCMBF_HIDESIPBUTTON;
    mbi.nToolBarId = 4;
    ASSERT_TRUE(SHCreateMenuBar(&mbi));
    pump();
    // Emptied just before the menu opens, so that a key left from the set-up cannot count against
    // Esc.
    g_keys.clear();
    softKey(1);
    ASSERT_TRUE(popupView().open);
    pressEscape();
    EXPECT_FALSE(popupView().open);
    pressEscape();  // nothing open: nothing happens
    pump();
    EXPECT_TRUE(g_keys.empty());
    DestroyWindow(owner);
    pump();
}

TEST(ShellEscape, AnswersABoxWithItsCancelOrNo) {
    HWND owner = makeOwner();
    ASSERT_NE(owner, nullptr);
    pump();
    struct Case {
        UINT type;
        int answer;  // 0: the box stays
    };
    for (Case c : {Case{MB_YESNO, IDNO}, Case{MB_OKCANCEL, IDCANCEL}, Case{MB_YESNOCANCEL, IDCANCEL},
                   Case{MB_RETRYCANCEL, IDCANCEL}, Case{MB_OK, 0}}) {
        // -2 is no button's id, so a result that was not written cannot pass for an answer.
        std::atomic<int> result{-2};
        // MessageBoxW returns once the box is answered, so it waits on a thread of its own while
        // this one presses the keys.
        std::thread asker([&] { result = MessageBoxW(owner, L"Delete?", L"Esc box", c.type); });
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!currentView().box && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(currentView().box) << "the box never came up";
        pressEscape();
        if (c.answer == 0) {
            // No button to say no with: the box is still there and is answered by hand.
            std::string why;
            EXPECT_TRUE(currentView().box);
            EXPECT_EQ(answerBox(IDOK, why), InputResult::Ok) << why;
            // The case is a copy: the list keeps its 0, while the shared check below now expects
            // IDOK.
            c.answer = IDOK;
        }
        // Joined before the result is read, since the answer is stored after MessageBoxW returns.
        asker.join();
        EXPECT_EQ(result.load(), c.answer) << c.type;
    }
    DestroyWindow(owner);
    pump();
}
