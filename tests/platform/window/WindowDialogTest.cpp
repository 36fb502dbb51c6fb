/*
 * Runs modal dialogs and message boxes while timers, other threads and the owner window have work
 * of their own. Dialog procedures and the hook given to setReaction run on the test thread inside
 * the modal call, while helper threads send answers or move the virtual clock. Because the
 * callbacks are plain functions, they reach the test through globals such as g_run and g_owner,
 * which must be set before the dialog opens. Apart from the results, the tests look at whether the
 * owner is enabled and in front again afterwards.
 */
#include "WindowTestSupport.h"

#include "platform/kernel/Clock.h"
#include "platform/kernel/Kernel.h"
#include "platform/resources/Resources.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace wtest;

namespace {

// dlg is atomic because the helper thread waits for it to become non-null. The other members are
// touched on the test thread alone.
struct DialogRun {
    std::atomic<HWND> dlg{nullptr};
    LPARAM initParam = 0;
    bool ownerDisabled = false;
    int ownerTimers = 0;
    int sentServed = 0;
    std::wstring staticText;
};
DialogRun* g_run = nullptr;
HWND g_owner = nullptr;

INT_PTR CALLBACK testDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        g_run->dlg = dlg;
        g_run->initParam = lParam;
        g_run->ownerDisabled = !IsWindowEnabled(g_owner);
        wchar_t text[32] = {};
        GetWindowTextW(GetDlgItem(dlg, 202), text, 32);
        g_run->staticText = text;
        // The dialog's own timer brings it back regularly to look at the owner's count, which is
        // what finally ends it.
        SetTimer(dlg, 1, 100, nullptr);
        return TRUE;
    }
    case WM_TIMER:
        // The owner's timer kept running: after a few of them the dialog ends.
        if (g_run->ownerTimers >= 3) EndDialog(dlg, 42);
        return TRUE;
    case WM_APP + 7:
        ++g_run->sentServed;
        // The return value of a dialog procedure only says whether the message was handled. The
        // answer for the sender goes through DWL_MSGRESULT, and TRUE makes it count, so
        // SendMessageW gets 77.
        SetWindowLongW(dlg, DWL_MSGRESULT, 77);
        return TRUE;
    default:
        (void)wParam;
        return FALSE;
    }
}

// Gives nullptr for an id without a dialog resource, which the next test passes on as a missing
// template.
LPCVOID dialogTemplate(UINT id) {
    HRSRC r = FindResourceW(nullptr, MAKEINTRESOURCEW(id), RT_DIALOG);
    return r ? LockResource(LoadResource(nullptr, r)) : nullptr;
}

}  // namespace

TEST(WindowDialogs, ModalLoopKeepsTimersAndSendsFlowingAndRestoresTheOwner) {
    // Timers follow this clock, so none fires until the helper advances it.
    tessaro::kernel::ScopedVirtualClock clock(0);
    Fixture f;
    HWND owner = f.window(L"owner");
    pump();
    g_owner = owner;
    DialogRun run;
    g_run = &run;
    setReaction([&](HWND h, UINT msg, WPARAM wp, LPARAM, bool&) -> LRESULT {
        if (h == owner && msg == WM_TIMER && wp == 9) ++run.ownerTimers;
        return 0;
    });
    // Set before the dialog opens. Its ticks can only be counted if the modal loop also dispatches
    // messages for windows other than the dialog.
    SetTimer(owner, 9, 100, nullptr);
    std::atomic<bool> done{false};
    std::atomic<LRESULT> answer{0};
    std::thread helper([&] {
        // Sends to the dialog while its loop runs, then lets the clock move.
        while (!run.dlg) std::this_thread::yield();
        // The clock has not moved yet, so the dialog cannot have ended through its timer before
        // this send is answered.
        answer = SendMessageW(run.dlg, WM_APP + 7, 0, 0);
        while (!done) {
            // Half a timer period per step: the third tick of the owner, and with it the end of
            // the dialog, comes after about 300 virtual milliseconds.
            tessaro::kernel::advanceVirtualClock(50);
            std::this_thread::yield();
        }
    });
    INT_PTR result = DialogBoxIndirectParamW(nullptr, dialogTemplate(300), owner, testDialogProc, 1234);
    // Stops the helper, which would otherwise go on moving the clock, and joins it while run and
    // done still exist.
    done = true;
    helper.join();
    // The hook refers to locals of this test, so it is removed before they go out of scope.
    setReaction(nullptr);
    KillTimer(owner, 9);
    EXPECT_EQ(result, 42);
    EXPECT_EQ(run.initParam, 1234);
    EXPECT_TRUE(run.ownerDisabled);
    EXPECT_EQ(run.staticText, L"Hello");
    EXPECT_GE(run.ownerTimers, 3);
    EXPECT_EQ(run.sentServed, 1);
    EXPECT_EQ(answer.load(), 77);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_FALSE(IsWindow(run.dlg));
    EXPECT_EQ(GetForegroundWindow(), owner);
}

TEST(WindowDialogs, MissingTemplateFailsWithoutEffect) {
    Fixture f;
    HWND owner = f.window(L"owner");
    pump();
    // Drops the messages of creation, so the empty record at the end means that the failed calls
    // did not even disable and re-enable the owner.
    clear();
    EXPECT_EQ(dialogTemplate(999), nullptr);
    // Three ways to fail, all giving -1: a null template, a resource id that does not exist, and a
    // text that is no dialog.
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, dialogTemplate(999), owner, testDialogProc, 0), -1);
    EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(999), owner, testDialogProc, 0), -1);
    const char bad[] = "NOT A DIALOG\n";
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, bad, owner, testDialogProc, 0), -1);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetForegroundWindow(), owner);
    EXPECT_EQ(FindWindowW(L"Dialog", nullptr), nullptr);
    EXPECT_TRUE(messagesOf(owner).empty());
}

TEST(WindowDialogs, MessageBoxOnAnotherThreadIsAnsweredByCommand) {
    Fixture f;
    HWND owner = f.window(L"FM Radio");
    pump();
    // An expected value of -1 marks an answer that the box does not offer and must ignore. The
    // last row shows that a box with only an OK button reports IDOK even for IDCANCEL.
    struct Case {
        UINT type;
        WPARAM answer;
        int expected;
    };
    for (Case c : {Case{MB_YESNO | MB_ICONWARNING, IDNO, IDNO}, Case{MB_YESNO, IDOK, -1}, Case{MB_OK | MB_SETFOREGROUND, IDOK, IDOK},
                   Case{MB_OK, IDCANCEL, IDOK}}) {
        // Holds -2 until MessageBoxW has returned, which is how the test tells that the box is
        // still open.
        std::atomic<int> result{-2};
        std::thread notifier([&] { result = MessageBoxW(owner, L"Headset removed.", L"FM Radio", c.type); });
        HWND box = nullptr;
        while (!(box = FindWindowW(L"Dialog", L"FM Radio"))) std::this_thread::yield();
        EXPECT_FALSE(IsWindowEnabled(owner));
        // A send returns only after the box has handled the command, so the check for a box still
        // open comes after the refusal and not ahead of it.
        SendMessageW(box, WM_COMMAND, c.answer, 0);
        if (c.expected == -1) {
            // An answer the box does not offer leaves it open; then it is answered.
            EXPECT_EQ(result.load(), -2);
            SendMessageW(box, WM_COMMAND, IDYES, 0);
            c.expected = IDYES;
        }
        notifier.join();
        EXPECT_EQ(result.load(), c.expected);
        EXPECT_TRUE(IsWindowEnabled(owner));
        EXPECT_EQ(FindWindowW(L"Dialog", L"FM Radio"), nullptr);
    }
}

namespace {

HWND g_nestedDialog = nullptr;
bool g_reenableOwner = false;

// Leaves the dialog open. The message for the owner is posted, not sent, so it is handled by the
// modal loop once the dialog is up, and that handler ends the dialog.
INT_PTR CALLBACK nestedDialogProc(HWND dlg, UINT msg, WPARAM, LPARAM) {
    if (msg != WM_INITDIALOG) return FALSE;
    g_nestedDialog = dlg;
    if (g_reenableOwner) EnableWindow(g_owner, TRUE);  // as the radio's dialogs do
    // Something the owner is told while its dialog is up (a pulled headset, say).
    PostMessageW(g_owner, WM_APP + 9, 0, 0);
    return TRUE;
}

}  // namespace

TEST(WindowDialogs, ABoxOfTheOwnerClosedOverItsDialogGivesTheFrontBackToTheDialog) {
  // With the owner disabled by its dialog, and with the owner enabled again by the dialog.
  for (bool reenable : {false, true}) {
    SCOPED_TRACE(reenable ? "owner enabled again" : "owner disabled");
    g_reenableOwner = reenable;
    Fixture f;
    HWND owner = f.window(L"FM Radio");
    pump();
    g_owner = owner;
    HWND frontAfterBox = nullptr;
    // Starts as true, so the round with a disabled owner cannot pass unless the handler really
    // ran.
    bool ownerEnabledAfterBox = true;
    setReaction([&](HWND h, UINT msg, WPARAM, LPARAM, bool&) -> LRESULT {
        if (h != owner || msg != WM_APP + 9) return 0;
        // The owner's handler shows a box over the dialog; once it is answered the dialog,
        // not the owner it disables, is in front again.
        std::thread answerer([] {
            // Polls on a thread of its own, started before the box, because MessageBoxW holds the
            // handler until the box is answered.
            HWND box = nullptr;
            while (!(box = FindWindowW(L"Dialog", L"Headset"))) std::this_thread::yield();
            SendMessageW(box, WM_COMMAND, IDOK, 0);
        });
        MessageBoxW(owner, L"Headset removed.", L"Headset", MB_OK | MB_SETFOREGROUND);
        answerer.join();
        // Read right after the box has closed and before EndDialog, which moves the front on to
        // the owner.
        frontAfterBox = GetForegroundWindow();
        ownerEnabledAfterBox = IsWindowEnabled(owner) != FALSE;
        EndDialog(g_nestedDialog, 5);
        return 0;
    });
    INT_PTR result = DialogBoxIndirectParamW(nullptr, dialogTemplate(300), owner, nestedDialogProc, 0);
    setReaction(nullptr);
    EXPECT_EQ(result, 5);
    EXPECT_EQ(frontAfterBox, g_nestedDialog);
    // The box must leave the owner as it found it: still disabled in the first round and still
    // enabled in the second. Once the outer dialog is gone, the owner is enabled in both.
    EXPECT_EQ(ownerEnabledAfterBox, reenable);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetForegroundWindow(), owner);
  }
}
