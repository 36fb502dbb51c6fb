// The window system: classes, windows, per-thread message queues, sent and posted
// messages, painting from update regions, timers, capture, activation and focus, modal
// dialogs, message boxes, menus and accelerators. Windows may belong to any thread;
// invalidating from any thread never waits for the owner.
#pragma once

#include "platform/window/WindowTypes.h"

// Classes and windows.
ATOM RegisterClassW(const WNDCLASSW* lpWndClass);
BOOL UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance);
HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle,
                     int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                     HINSTANCE hInstance, LPVOID lpParam);
inline HWND CreateWindowW(LPCWSTR cls, LPCWSTR name, DWORD style, int x, int y, int w, int h,
                          HWND parent, HMENU menu, HINSTANCE inst, LPVOID param) {
    // The extended style is fixed at 0; a caller that needs one has to use CreateWindowExW.
    return CreateWindowExW(0, cls, name, style, x, y, w, h, parent, menu, inst, param);
}
BOOL DestroyWindow(HWND hWnd);
LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL IsWindow(HWND hWnd);
BOOL IsWindowVisible(HWND hWnd);
BOOL IsWindowEnabled(HWND hWnd);
BOOL ShowWindow(HWND hWnd, int nCmdShow);
BOOL EnableWindow(HWND hWnd, BOOL bEnable);
HWND GetParent(HWND hWnd);
HWND GetWindow(HWND hWnd, UINT uCmd);
BOOL GetClientRect(HWND hWnd, LPRECT lpRect);
// The rectangle holds edges, not a size, and right and bottom are exclusive: left 10 and right 250
// make a width of 240. MoveWindow and SetWindowPos take that width, not the right edge.
BOOL GetWindowRect(HWND hWnd, LPRECT lpRect);
BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);
// Moves collected and applied together (EndDeferWindowPos).
using HDWP = struct HDWP__*;
HDWP BeginDeferWindowPos(int nNumWindows);
// By the Win32 contract the handle returned here, not the one passed in, goes into the next call
// and finally into EndDeferWindowPos; a null result ends the sequence.
HDWP DeferWindowPos(HDWP hWinPosInfo, HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags);
BOOL EndDeferWindowPos(HDWP hWinPosInfo);
BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString);
// As in Win32, nMaxCount counts the terminating null, so a buffer of 8 takes at most 7 characters
// of the title.
int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount);
int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount);
LONG_PTR GetWindowLongW(HWND hWnd, int nIndex);
// Values are as wide as a pointer, so an object's address can be kept here; holding the result in
// a 32-bit variable would cut it on a 64-bit build.
LONG_PTR SetWindowLongW(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId);
// Top-level windows by class and title (either may be null), in this process first and
// then in every other running program of the device.
HWND FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName);
BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint);
BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint);

// Messages.
BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
BOOL PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
BOOL TranslateMessage(const MSG* lpMsg);
LRESULT DispatchMessageW(const MSG* lpMsg);
void PostQuitMessage(int nExitCode);
BOOL WaitMessage();
// Which messages other programs may post or send to a window of this program. A window
// that allows any takes from them only those it allows (and WM_NULL); MSGFLT_RESET gives
// it the platform's rule back (the WM_APP range, WM_NULL, WM_CLOSE, WM_DESTROY,
// WM_COMMAND). A message whose parameters are pointers never comes from another program.
// The last parameter must be null here.
#define MSGFLT_RESET 0
#define MSGFLT_ALLOW 1
#define MSGFLT_DISALLOW 2
BOOL ChangeWindowMessageFilterEx(HWND hWnd, UINT message, DWORD action, void* pChangeFilterStruct);

// Painting.
BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
BOOL ValidateRect(HWND hWnd, const RECT* lpRect);
BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase);
BOOL UpdateWindow(HWND hWnd);
HDC BeginPaint(HWND hWnd, PAINTSTRUCT* lpPaint);
// Closes the paint that BeginPaint opened and takes the same PAINTSTRUCT; a DC from GetDC goes
// back through ReleaseDC instead.
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);
HDC GetDC(HWND hWnd);
int ReleaseDC(HWND hWnd, HDC hDC);

// Timers.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
// Window and id must both match, and FALSE means no such timer. With a null window the calling
// thread's own queue is searched, so a thread timer has to be killed on the thread that set it,
// and with the id SetTimer returned: the id passed in is replaced, the first time by 0x7001.
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);

// Capture, activation, focus.
HWND SetCapture(HWND hWnd);
BOOL ReleaseCapture();
HWND GetCapture();
HWND SetFocus(HWND hWnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hWnd);
HWND GetActiveWindow();
// A handle with its lowest bit set brings the window's owned windows forward too.
BOOL SetForegroundWindow(HWND hWnd);
HWND GetForegroundWindow();

// Dialogs.
INT_PTR DialogBoxIndirectParamW(HINSTANCE hInstance, LPCVOID hDialogTemplate, HWND hWndParent,
                                DLGPROC lpDialogFunc, LPARAM dwInitParam);
INT_PTR DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                        DLGPROC lpDialogFunc, LPARAM dwInitParam);
// In Win32, nResult becomes the return value of the DialogBox call that is running hDlg.
BOOL EndDialog(HWND hDlg, INT_PTR nResult);
LRESULT DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam);
HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
int GetDlgCtrlID(HWND hWnd);
BOOL SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString);
LRESULT SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL MapDialogRect(HWND hDlg, LPRECT lpRect);
int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);

// Icons (resources of type ICON; the pixels are the resource's image).
HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName);
BOOL DestroyIcon(HICON hIcon);
BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon);

// Menus.
HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU hMenu);
HMENU LoadMenuW(HINSTANCE hInstance, LPCWSTR lpMenuName);
BOOL AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem);
BOOL InsertMenuW(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem);
BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
// By the Win32 contract this detaches a submenu without destroying it, so the caller still owns
// it, while DeleteMenu destroys it along with the item.
BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
int GetMenuItemCount(HMENU hMenu);
UINT GetMenuItemID(HMENU hMenu, int nPos);
HMENU GetSubMenu(HMENU hMenu, int nPos);
UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);
int GetMenuStringW(HMENU hMenu, UINT uIDItem, LPWSTR lpString, int cchMax, UINT flags);
BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);

// Accelerators.
HACCEL LoadAcceleratorsW(HINSTANCE hInstance, LPCWSTR lpTableName);
HACCEL CreateAcceleratorTableW(const ACCEL* paccel, int cAccel);
BOOL DestroyAcceleratorTable(HACCEL hAccel);
// A non-zero result means the message was used up as an accelerator, and the loop must then skip
// TranslateMessage and DispatchMessageW for it.
int TranslateAcceleratorW(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg);
short GetKeyState(int nVirtKey);
short GetAsyncKeyState(int vKey);

// Dialog keyboard handling: the phone's dialogs take their keys themselves.
BOOL IsDialogMessageW(HWND hDlg, LPMSG lpMsg);
HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName);

// The usual names without the W.
using WNDCLASS = WNDCLASSW;
using CREATESTRUCT = CREATESTRUCTW;
// Macros know no scope: after this header a class member called GetMessage is compiled as
// GetMessageW too, so its declaration and its callers must both see these definitions or the names
// will not link.
#define RegisterClass RegisterClassW
#define UnregisterClass UnregisterClassW
#define CreateWindowEx CreateWindowExW
// Leads to the inline function above, so each argument is evaluated once and type-checked.
#define CreateWindow CreateWindowW
#define DefWindowProc DefWindowProcW
#define DefDlgProc DefDlgProcW
#define SendMessage SendMessageW
#define PostMessage PostMessageW
#define GetMessage GetMessageW
#define PeekMessage PeekMessageW
#define DispatchMessage DispatchMessageW
#define FindWindow FindWindowW
#define MessageBox MessageBoxW
#define DialogBoxIndirectParam DialogBoxIndirectParamW
#define DialogBoxParam DialogBoxParamW
#define DialogBoxW(inst, name, owner, proc) DialogBoxParamW(inst, name, owner, proc, 0)
// Expands in two steps, first to DialogBoxW and then, with its four arguments, to DialogBoxParamW
// with an init parameter of 0. A dialog that needs a value at start-up has to be opened with
// DialogBoxParam.
#define DialogBox DialogBoxW
#define DialogBoxIndirect(inst, tmpl, owner, proc) DialogBoxIndirectParamW(inst, tmpl, owner, proc, 0)
#define SetWindowText SetWindowTextW
#define GetWindowText GetWindowTextW
#define GetClassName GetClassNameW
#define SetWindowLong SetWindowLongW
#define GetWindowLong GetWindowLongW
#define LoadMenu LoadMenuW
#define InsertMenu InsertMenuW
#define AppendMenu AppendMenuW
#define GetMenuString GetMenuStringW
#define LoadAccelerators LoadAcceleratorsW
#define TranslateAccelerator TranslateAcceleratorW
#define CreateAcceleratorTable CreateAcceleratorTableW
#define LoadIcon LoadIconW
#define LoadCursor LoadCursorW
#define SetDlgItemText SetDlgItemTextW
#define SendDlgItemMessage SendDlgItemMessageW
#define IsDialogMessage IsDialogMessageW
#define PostThreadMessage PostThreadMessageW
