// The scan dialog's side of a scan: the confirmation and what it clears, Stop that leaves
// g_bScanning to the worker, Done greyed until the worker has ended, and the stop request
// of a call that keeps the dialog open.
#include "DialogHost.h"

#include "app/state/ControlGlobals.h"
#include "platform/kernel/Kernel.h"
#include "platform/shell/Shell.h"
#include "radio/TessaroDrvInterface.h"
#include "settings/TessaroSettings.h"
#include "ui/dialogs/Dialogs.h"

#include <gtest/gtest.h>

using namespace dialogs_test;

namespace {

// Asks the toolbar for the button's state. The structure starts zeroed, so a query that fills in
// nothing reads as disabled.
bool DoneEnabled() {
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_STATE;
    SendMessageW(g_hScanDoneBar, TB_GETBUTTONINFO, ID_SCAN_DONE, reinterpret_cast<LPARAM>(&info));
    return (info.fsState & TBSTATE_ENABLED) != 0;
}

class ScanDialog : public ::testing::Test {
protected:
    // Sets the conditions under which a scan may start: radio on, no call. The two events replace
    // the program's own, so a test can see what the dialog asks of the worker and play the worker
    // itself.
    void SetUp() override {
        PrepareProgram();
        Turn(0);
        g_bScanning = 0;
        g_TessaroDrvInterface.m_bRadioOn = 1;
        g_TessaroSettings.SetCallActive(FALSE);
        // Auto-reset and not signalled: a wait of 0 ms tells whether the dialog set the event and
        // uses the signal up.
        hStart_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        hOff_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        g_hSelfTuneStartEvent = hStart_;
        g_hSelfTuneOffEvent = hOff_;
    }
    void TearDown() override {
        g_TessaroDrvInterface.m_bRadioOn = 0;
        g_bScanning = 0;
        // The globals let go of the handles before these are closed.
        g_hSelfTuneStartEvent = nullptr;
        g_hSelfTuneOffEvent = nullptr;
        CloseHandle(hStart_);
        CloseHandle(hOff_);
    }
    HANDLE hStart_ = nullptr;
    HANDLE hOff_ = nullptr;
};

}  // namespace

TEST_F(ScanDialog, EmptyListStartsTheWorkerWithoutAsking) {
    FillChannels(0);
    DialogHost host(ScanMainProc, 1);
    EXPECT_TRUE(g_bScanning);
    EXPECT_EQ(WaitForSingleObject(hStart_, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(IsWindowVisible(g_hScanStopBar));
    EXPECT_FALSE(IsWindowVisible(g_hScanDoneBar));
    // Plays the end of the worker's run. This clears g_bScanning before the host is destroyed,
    // since WM_DESTROY during a scan is taken as a stop request.
    ScanChangeMenuBar(IDM_SCAN_DONE_MENU);
}

TEST_F(ScanDialog, AnsweringNoLeavesTheListAndEndsWithZero) {
    FillChannels(3);
    // Has to exist before the host: the host's constructor runs WM_INITDIALOG, which opens the box
    // and does not return until it is answered.
    BoxAnswer no(IDNO);
    DialogHost host(ScanMainProc, 1);
    EXPECT_TRUE(no.answered());
    EXPECT_EQ(g_ChannelManager.GetAllChannelCnt(), 3);
    EXPECT_FALSE(g_bScanning);
}

TEST_F(ScanDialog, CallOrRadioOffEndsBeforeAnythingIsCleared) {
    for (int c = 0; c < 2; ++c) {
        FillChannels(2);
        BoxAnswer yes(IDYES);
        // Round 0 has a call with the radio on, round 1 no call with the radio off. Either one
        // alone must end the dialog, even though Yes is ready as the answer.
        g_TessaroSettings.SetCallActive(c == 0);
        g_TessaroDrvInterface.m_bRadioOn = c == 0;
        DialogHost host(ScanMainProc, 1);
        EXPECT_FALSE(g_bScanning);
        EXPECT_NE(WaitForSingleObject(hStart_, 0), WAIT_OBJECT_0);
        EXPECT_EQ(g_ChannelManager.GetAllChannelCnt(), 2);
    }
}

TEST_F(ScanDialog, StopShowsDoneGreyedAndLeavesTheEndToTheWorker) {
    g_ChannelManager.ClearChannelList();
    // One preset and two plain channels: the Yes clears the plain ones, so the count goes from 3
    // to 1.
    g_ChannelManager.AddChannel(TRUE, 1, 9000, L"");
    g_ChannelManager.AddChannel(FALSE, 0, 9100, L"");
    g_ChannelManager.AddChannel(FALSE, 0, 9200, L"");
    BoxAnswer yes(IDYES);
    DialogHost host(ScanMainProc, 1);
    EXPECT_TRUE(yes.answered());
    ScanChangeMenuBar(IDM_SCAN_STOP_MENU);  // the worker begins
    host.command(ID_STOP);
    EXPECT_TRUE(IsWindowVisible(g_hScanDoneBar));
    EXPECT_FALSE(IsWindowVisible(g_hScanStopBar));
    EXPECT_FALSE(DoneEnabled());
    // Stop only signals the off event; g_bScanning falls when the worker asks for the Done menu
    // bar.
    EXPECT_EQ(WaitForSingleObject(hOff_, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(g_bScanning) << "still set while the worker sorts and tunes";
    // The worker ends its run.
    ScanChangeMenuBar(IDM_SCAN_DONE_MENU);
    EXPECT_FALSE(g_bScanning);
    EXPECT_TRUE(DoneEnabled());
    EXPECT_EQ(g_ChannelManager.GetAllChannelCnt(), 1) << "the preset channel stays";
}

TEST_F(ScanDialog, StopRequestWaitsForTheWorkerAndKeepsTheDialogOpen) {
    FillChannels(0);
    DialogHost host(ScanMainProc, 1);
    ScanChangeMenuBar(IDM_SCAN_STOP_MENU);
    // The worker: told to stop, it signals "ScanDoneEvent" and ends its run.
    HANDLE hWorker = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            WaitForSingleObject(static_cast<HANDLE>(p), INFINITE);
            // Creating an event by a name already in use opens the existing one, so the signal
            // reaches whoever waits on that name.
            HANDLE hDone = CreateEventW(nullptr, FALSE, FALSE, L"ScanDoneEvent");
            SetEvent(hDone);
            CloseHandle(hDone);
            ScanChangeMenuBar(IDM_SCAN_DONE_MENU);
            return 0;
        },
        hOff_, 0, nullptr);
    // Sent as a message instead of through DestroyWindow, so the window itself lives on and can be
    // checked afterwards.
    SendMessageW(host.hwnd(), WM_DESTROY, 0, 0);
    // The worker changes the menu bar after it signals, so the dialog may return first; the checks
    // below must wait for the thread to end.
    WaitForSingleObject(hWorker, INFINITE);
    CloseHandle(hWorker);
    EXPECT_TRUE(IsWindow(host.hwnd()));
    EXPECT_FALSE(g_bScanning);
    EXPECT_TRUE(DoneEnabled());
    for (HBITMAP h : g_hScanPictures) EXPECT_EQ(h, nullptr) << "pictures freed";
}
