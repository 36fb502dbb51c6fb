// A dialog procedure of the program run in a plain window of the test's own thread, on the
// virtual clock: the test sends the pen and keys, moves the clock one millisecond at a
// time and handles what is due (timers, then paints) before it looks at the state.
#pragma once

#include "channels/ChannelListManager.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace dialogs_test {

// Fonts, title bands, resources and the headless shell, once per program.
void PrepareProgram();
// The list of the channels dialog: frequencies 8750, 8760, ... (step 10 units).
void FillChannels(int nCount, DWORD dwFirst = 8750);
// Answers the next message box (IDYES, IDNO, IDOK) from another thread once it shows.
class BoxAnswer {
public:
    explicit BoxAnswer(int nAnswer);
    ~BoxAnswer();
    bool answered() const { return m_bAnswered; }

private:
    std::atomic<bool> m_bAnswered{false};  // before the thread that sets it
    std::thread m_thread;
};

// Turns the screen: 0 portrait, 1 landscape.
void Turn(int nMode);

class DialogHost {
public:
    explicit DialogHost(DLGPROC pfnProc, LPARAM lParam = 0);
    ~DialogHost();
    HWND hwnd() const { return m_hwnd; }
    void down(int x, int y) { SendMessageW(m_hwnd, WM_LBUTTONDOWN, 0, MAKELPARAM(x, y)); }
    void move(int x, int y) { SendMessageW(m_hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }
    void up(int x, int y) { SendMessageW(m_hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }
    void key(UINT vk) {
        SendMessageW(m_hwnd, WM_KEYDOWN, vk, 0);
        SendMessageW(m_hwnd, WM_KEYUP, vk, 0);
    }
    void command(WORD id) { SendMessageW(m_hwnd, WM_COMMAND, id, 0); }
    // Handles everything due now (timers, paints).
    void pump();
    // Moves the virtual clock by 1 ms and handles what is due.
    void tick();

private:
    HWND m_hwnd = nullptr;
};

}  // namespace dialogs_test
