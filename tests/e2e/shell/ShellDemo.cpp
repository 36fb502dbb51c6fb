// The shell demo: a small program of the phone with a main window and its two soft-key
// bars, a pop-up menu rebuilt at each opening, a full-screen dialog with its own bar and
// "ok" button, message boxes, a hidden "FM Radio" window that counts the radio's control
// messages (seek down opens a box 600 ms later), and a message to the alarm program's window. Every reaction is a debug line
// "[SHELLDEMO] ...", so tests see it with tessaro-phone log.
#include "app/state/DisplayMode.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/WideFormat.h"
#include "platform/resources/Resources.h"
#include "platform/shell/Shell.h"
#include "platform/window/Window.h"
#include "ui/support/SoftKey.h"

#include <cwchar>
#include <string>

namespace {

// The window and dialog procedures record what arrives in the shared variables below, log it, and
// invalidate the window so that paintMain later turns the same variables into text. They run on
// the one thread that pumps messages in main. Fonts and g_inst must be set before the main window
// exists, because its WM_CREATE loads the bars through g_inst and painting selects the fonts.
// Choices from the main window's bars arrive as WM_COMMAND and go through command(), while the
// dialog answers its own.
HINSTANCE g_inst = nullptr;
HWND g_main = nullptr;
HWND g_mainBar = nullptr;
HWND g_recordBar = nullptr;
HWND g_dialogBar = nullptr;
int g_taps = 0;
// A negative x means no tap to mark yet, so paintMain leaves out the square.
POINT g_lastTap{-1, -1};
int g_keyDowns = 0;
UINT g_lastKey = 0;
int g_radioMessages = 0;
UINT g_lastRadio = 0;
int g_popupOpenings = 0;
// Drives two things that must agree: the state of soft key 1001 and the grey flag of the pop-up
// item built at the next opening.
bool g_dialogGreyed = false;
int g_dialogTicks = 0;
HFONT g_titleFont = nullptr;
HFONT g_textFont = nullptr;
constexpr UINT_PTR kLateBoxTimer = 7;

// Formats in two steps, so a percent sign in the finished text is not read as a format again. The
// text holds at most 255 characters; with the 12-character prefix and the line end it still fits
// in 300. For example, "command %d" with 1001 gives "[SHELLDEMO] command 1001". Formats may use up
// to three integers.
void logLine(const wchar_t* fmt, int a = 0, int b = 0, int c = 0) {
    wchar_t text[256];
    wchar_t line[300];
    wnsprintfW(text, 256, fmt, a, b, c);
    wnsprintfW(line, 300, L"[SHELLDEMO] %s\r\n", text);
    OutputDebugStringW(line);
}

HFONT makeFont(int height, int weight) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    std::wcscpy(lf.lfFaceName, L"Tahoma");
    return CreateFontIndirectW(&lf);
}

// Returns the bar's window, or null if it could not be created. A hidden bar is fully built and
// only waits for ShowWindow, as the record bar does until command 1005.
HWND makeBar(HWND parent, UINT id, bool hidden) {
    SHMENUBARINFO mbi{};
    mbi.cbSize = 36;
    mbi.hwndParent = parent;
    mbi.dwFlags = SHCMBF_HMENU | SHCMBF_HIDESIPBUTTON | (hidden ? SHCMBF_HIDDEN : 0);
    mbi.nToolBarId = id;
    mbi.hInstRes = g_inst;
    return SHCreateMenuBar(&mbi) ? mbi.hwndMB : nullptr;
}

// Draws one row 22 pixels high, centred vertically: y 52 covers 52 to 74, just above the next row
// at 76. The font and colour stay selected in the DC, so the caller must put the old font back.
void line(HDC dc, int y, const std::wstring& text, HFONT font, COLORREF colour) {
    RECT r{12, y, 396, y + 22};
    SelectObject(dc, font);
    SetTextColor(dc, colour);
    DrawTextW(dc, text.c_str(), -1, &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
}

void paintMain(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    // Composed off screen and copied in one go, as the radio's screens are.
    HDC mem = CreateCompatibleDC(dc);
    // Made from the window's DC, because a new memory DC holds a monochrome bitmap and one
    // compatible with it would lose the colours.
    HBITMAP bm = CreateCompatibleBitmap(dc, rc.right, rc.bottom);
    HGDIOBJ oldBm = SelectObject(mem, bm);
    HBRUSH bg = CreateSolidBrush(RGB(18, 38, 58));
    FillRect(mem, &rc, bg);
    DeleteObject(bg);
    RECT stripe{0, 0, rc.right, 40};
    HBRUSH band = CreateSolidBrush(RGB(32, 84, 120));
    FillRect(mem, &stripe, band);
    DeleteObject(band);
    SetBkMode(mem, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(mem, g_titleFont);
    line(mem, 9, L"Shell demo", g_titleFont, RGB(255, 255, 255));
    wchar_t buf[128];
    wnsprintfW(buf, 128, L"%s %dx%d", g_nDisplayMode ? L"Landscape" : L"Portrait", static_cast<int>(rc.right), static_cast<int>(rc.bottom));
    line(mem, 52, buf, g_textFont, RGB(200, 220, 240));
    wnsprintfW(buf, 128, L"Taps: %d  last at %d, %d", g_taps, static_cast<int>(g_lastTap.x), static_cast<int>(g_lastTap.y));
    line(mem, 76, buf, g_textFont, RGB(200, 220, 240));
    wnsprintfW(buf, 128, L"Key downs: %d  last 0x%x", g_keyDowns, g_lastKey);
    line(mem, 100, buf, g_textFont, RGB(200, 220, 240));
    wnsprintfW(buf, 128, L"Radio messages: %d  last 0x%x", g_radioMessages, g_lastRadio);
    line(mem, 124, buf, g_textFont, RGB(200, 220, 240));
    if (g_lastTap.x >= 0) {
        // FillRect leaves out the right and bottom edges, so the + 5 gives a 9x9 square centred on
        // the tap: x 100 fills 96 to 104.
        RECT mark{g_lastTap.x - 4, g_lastTap.y - 4, g_lastTap.x + 5, g_lastTap.y + 5};
        HBRUSH dot = CreateSolidBrush(RGB(255, 200, 40));
        FillRect(mem, &mark, dot);
        DeleteObject(dot);
    }
    SelectObject(mem, oldFont);
    BitBlt(dc, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCCOPY);
    // The bitmap must be out of the DC before it is deleted.
    SelectObject(mem, oldBm);
    DeleteObject(bm);
    DeleteDC(mem);
    EndPaint(hwnd, &ps);
}

INT_PTR CALLBACK demoDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        // The done button flag puts "ok" in the top bar; pressing it arrives below as WM_COMMAND
        // with IDOK.
        SHINITDLGINFO info{SHIDIM_FLAGS, dlg, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN};
        SHInitDialog(&info);
        g_dialogBar = makeBar(dlg, 101, false);
        g_dialogTicks = 0;
        SetTimer(dlg, 1, 500, nullptr);
        logLine(L"dialog open, parameter %d", static_cast<int>(lParam));
        return TRUE;
    }
    case WM_TIMER:
        ++g_dialogTicks;
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(dlg, &ps);
        RECT rc;
        GetClientRect(dlg, &rc);
        HBRUSH bg = CreateSolidBrush(RGB(40, 39, 42));
        FillRect(dc, &rc, bg);
        DeleteObject(bg);
        SetBkMode(dc, TRANSPARENT);
        line(dc, 12, L"Demo dialog", g_titleFont, RGB(255, 255, 255));
        line(dc, 40, L"Done ends it, Ask asks first,", g_textFont, RGB(220, 220, 220));
        line(dc, 62, L"the ok button ends it too.", g_textFont, RGB(220, 220, 220));
        EndPaint(dlg, &ps);
        return TRUE;
    }
    case WM_ERASEBKGND:
        return TRUE;
    case WM_SETTINGCHANGE:
        g_nDisplayMode = GetDisplayMode();
        InvalidateRect(dlg, nullptr, FALSE);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            logLine(L"dialog ok button");
            // The value given to EndDialog becomes the result of DialogBoxParamW in command(), so
            // this one is logged there as "dialog result 1".
            EndDialog(dlg, IDOK);
            return TRUE;
        case 1101:
            EndDialog(dlg, 1101);
            return TRUE;
        case 1102: {
            int answer = MessageBoxW(dlg, L"Close the dialog?", L"Demo dialog", MB_YESNO | MB_ICONQUESTION);
            logLine(L"dialog answer %d", answer);
            // Yes is 6 and ends the dialog with 1102; No is 7 and leaves it open.
            if (answer == IDYES) EndDialog(dlg, 1102);
            return TRUE;
        }
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

// Takes only messages 0x8066 to 0x8069 and replies with the number less 0x8000, so 0x8068 returns
// 0x68 to a sender that waits. The late-box timer is set on g_main because mainProc handles it; a
// second seek down within 600 ms restarts that timer, so one box comes, not two.
LRESULT CALLBACK radioProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg >= 0x8066 && msg <= 0x8069) {
        ++g_radioMessages;
        g_lastRadio = msg;
        logLine(L"radio message 0x%x", static_cast<int>(msg));
        // Seek down asks its question a moment later, as a worker's question comes.
        if (msg == 0x8069) SetTimer(g_main, kLateBoxTimer, 600, nullptr);
        InvalidateRect(g_main, nullptr, FALSE);
        return static_cast<LRESULT>(msg - 0x8000);
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Dialogs and boxes opened here run their own message loop, so mainProc can be entered again
// before this call returns. An id without a case, such as the pop-up's 1002, is only logged.
void command(HWND hwnd, UINT id) {
    logLine(L"command %d", static_cast<int>(id));
    switch (id) {
    case 1001: {
        INT_PTR r = DialogBoxParamW(g_inst, MAKEINTRESOURCEW(200), hwnd, demoDialogProc, 77);
        logLine(L"dialog result %d", static_cast<int>(r));
        break;
    }
    case 1003: {
        int r = MessageBoxW(hwnd, L"Keep the changes?", L"Shell demo", MB_YESNO | MB_ICONWARNING | MB_SETFOREGROUND);
        logLine(L"answer %d", r);
        break;
    }
    case 1004:
        g_dialogGreyed = !g_dialogGreyed;
        EnableSoftkey(g_mainBar, 1001, g_dialogGreyed ? FALSE : TRUE);
        break;
    case 1005:
        // The new bar is shown before the old one is hidden, so there is no moment without a bar;
        // 1201 does the reverse in the same order.
        ShowWindow(g_recordBar, SW_SHOW);
        ShowWindow(g_mainBar, SW_HIDE);
        InvalidateRect(hwnd, nullptr, FALSE);
        break;
    case 1201:
        ShowWindow(g_mainBar, SW_SHOW);
        ShowWindow(g_recordBar, SW_HIDE);
        InvalidateRect(hwnd, nullptr, FALSE);
        break;
    case 1006: {
        HWND desk = FindWindowW(L"WAKEDESK", nullptr);
        // SendMessageW waits until the other window has handled the message, so the log line
        // follows the delivery. With no such window nothing is sent and 0 is logged.
        if (desk && IsWindow(desk)) SendMessageW(desk, 0x80C9, 0, 0);
        logLine(L"wake desk %d", desk ? 1 : 0);
        break;
    }
    case 1099:
        SendMessageW(hwnd, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

LRESULT CALLBACK mainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        // Set here rather than from the return value in main, since messages can arrive before
        // CreateWindowExW returns.
        g_main = hwnd;
        g_mainBar = makeBar(hwnd, 100, false);
        g_recordBar = makeBar(hwnd, 102, true);
        g_nDisplayMode = GetDisplayMode();
        return 0;
    case WM_PAINT:
        paintMain(hwnd);
        return 0;
    // paintMain covers the whole client area, so erasing first would only add flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
        // Capture keeps the moves and the release coming here when the pen leaves the client area.
        SetCapture(hwnd);
        logLine(L"pen down %d %d", static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    case WM_MOUSEMOVE:
        logLine(L"pen move %d %d", static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    case WM_LBUTTONUP:
        ReleaseCapture();
        ++g_taps;
        // Each half of lParam is unsigned until cast: a release 20 pixels above the client area
        // comes as 65516 and must become -20.
        g_lastTap = POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        logLine(L"pen up %d %d", g_lastTap.x, g_lastTap.y);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_KEYDOWN:
        ++g_keyDowns;
        g_lastKey = static_cast<UINT>(wParam);
        // Bit 30 tells whether the key was already down: 0 for the first press, 1 for repeats.
        logLine(L"key down 0x%x repeat %d", static_cast<int>(wParam), static_cast<int>((lParam >> 30) & 1));
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_KEYUP:
        logLine(L"key up 0x%x", static_cast<int>(wParam));
        return 0;
    case WM_COMMAND:
        command(hwnd, LOWORD(wParam));
        return 0;
    case WM_TIMER:
        if (wParam == kLateBoxTimer) {
            // Stopped before the box opens, because the box's own message loop would otherwise
            // deliver the timer again every 600 ms and stack up more boxes.
            KillTimer(hwnd, kLateBoxTimer);
            int r = MessageBoxW(hwnd, L"Seek again?", L"Shell demo", MB_YESNO | MB_ICONQUESTION);
            logLine(L"late answer %d", r);
        }
        return 0;
    case WM_INITMENUPOPUP: {
        HMENU popup = reinterpret_cast<HMENU>(wParam);
        ++g_popupOpenings;
        wchar_t text[64];
        wnsprintfW(text, 64, L"Opened %d", g_popupOpenings);
        // The first item is replaced, not added, so the menu keeps its length and its other items
        // their places; the third opening shows "Opened 3".
        DeleteMenu(popup, 0, MF_BYPOSITION);
        InsertMenuW(popup, 0, MF_BYPOSITION | MF_STRING | (g_dialogGreyed ? MF_GRAYED : 0), 1002, text);
        logLine(L"popup built %d", g_popupOpenings);
        return 0;
    }
    case WM_ACTIVATE:
        logLine(L"activate %d other %d", LOWORD(wParam), lParam ? 1 : 0);
        return 0;
    case WM_SETTINGCHANGE:
        g_nDisplayMode = GetDisplayMode();
        logLine(L"setting change, display mode %d", g_nDisplayMode.load());
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

int main() {
    g_inst = GetModuleHandleW(nullptr);
    SHInitExtraControls();
    g_titleFont = makeFont(17, FW_BOLD);
    g_textFont = makeFont(15, FW_NORMAL);
    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = mainProc;
    wc.hInstance = g_inst;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = L"ShellDemo";
    RegisterClassW(&wc);
    WNDCLASSW rc{};
    rc.lpfnWndProc = radioProc;
    rc.hInstance = g_inst;
    rc.lpszClassName = L"FM Radio";
    RegisterClassW(&rc);
    // Never made visible and of zero size, this window exists to be found by its name and to
    // receive the control messages.
    CreateWindowExW(0, L"FM Radio", L"FM Radio", 0, 0, 0, 0, 0, nullptr, nullptr, g_inst, nullptr);
    HWND main = CreateWindowExW(0, L"ShellDemo", L"Shell demo", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, nullptr, nullptr, g_inst, nullptr);
    if (!main) return 1;
    // Paints at once, so the first picture is drawn before "ready" is logged.
    UpdateWindow(main);
    logLine(L"ready");
    MSG m;
    // GetMessageW returns 0 on the quit message posted by WM_DESTROY, whose wParam is the exit
    // code, here 0.
    while (GetMessageW(&m, nullptr, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    logLine(L"bye");
    return static_cast<int>(m.wParam);
}
