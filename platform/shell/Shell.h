// The phone shell: soft-key menu bars, full-screen dialogs with the "ok" button, the input
// panel, the idle timer, the display orientation, and the standard activation handlers.
#pragma once

#include "platform/window/Window.h"

// ---- Menu bars ----

#define SHCMBF_EMPTYBAR 0x0001
#define SHCMBF_HIDDEN 0x0002
#define SHCMBF_HIDESIPBUTTON 0x0004
#define SHCMBF_COLORBK 0x0008
#define SHCMBF_HMENU 0x0010

struct SHMENUBARINFO {
    DWORD cbSize;
    HWND hwndParent;
    DWORD dwFlags;
    UINT nToolBarId;  // menu resource id (with SHCMBF_HMENU)
    HINSTANCE hInstRes;
    int nBmpId;
    int cBmpImages;
    HWND hwndMB;      // out: the menu bar window
    COLORREF clrBk;
};
using PSHMENUBARINFO = SHMENUBARINFO*;

// Creates the soft-key bar of hwndParent from menu nToolBarId: the first top-level item is
// the left soft key, the second the right one; a pop-up item opens its pop-up menu. The bar
// is shown unless SHCMBF_HIDDEN; ShowWindow shows and hides it.
BOOL SHCreateMenuBar(SHMENUBARINFO* pmbi);

// Toolbar button state by command, sent to a menu bar window.
#define TB_SETBUTTONINFO (WM_USER + 64)
#define TB_GETBUTTONINFO (WM_USER + 63)
#define TBIF_IMAGE 0x0001
#define TBIF_TEXT 0x0002
#define TBIF_STATE 0x0004
#define TBIF_STYLE 0x0008
#define TBIF_COMMAND 0x0020
#define TBIF_BYINDEX 0x80000000
#define TBSTATE_CHECKED 0x01
#define TBSTATE_PRESSED 0x02
#define TBSTATE_ENABLED 0x04
#define TBSTATE_HIDDEN 0x08
#define TBSTATE_INDETERMINATE 0x10

struct TBBUTTONINFOW {
    UINT cbSize;
    DWORD dwMask;
    int idCommand;
    int iImage;
    BYTE fsState;
    BYTE fsStyle;
    WORD cx;
    DWORD_PTR lParam;
    LPWSTR pszText;
    int cchText;
};
using TBBUTTONINFO = TBBUTTONINFOW;

// Enables or greys a soft key by command or (bByIndex) by position. S_OK, or E_FAIL when
// the bar or the key does not exist.
HRESULT SHEnableSoftkey(HWND hwndMenuBar, UINT uid, BOOL bByIndex, BOOL bEnable);
// The menu bar window of hwnd that is shown (null if none).
HWND SHFindMenuBar(HWND hwnd);

// ---- Dialogs ----

#define SHIDIM_FLAGS 0x0001
#define SHIDIF_DONEBUTTON 0x0001
#define SHIDIF_SIZEDLG 0x0002
#define SHIDIF_SIZEDLGFULLSCREEN 0x0004
#define SHIDIF_SIPDOWN 0x0008
#define SHIDIF_FULLSCREENNOMENUBAR 0x0010
#define SHIDIF_EMPTYMENU 0x0020

struct SHINITDLGINFO {
    DWORD dwMask;
    HWND hDlg;
    DWORD dwFlags;
};
BOOL SHInitDialog(SHINITDLGINFO* pshidi);

// ---- Input panel, idle timer, extra controls ----

#define SIPF_OFF 0x00000000
#define SIPF_ON 0x00000001
BOOL SipShowIM(DWORD dwFlag);

enum SIPSTATE { SIP_UP = 0, SIP_DOWN, SIP_FORCEDOWN, SIP_UNCHANGED, SIP_INPUTDIALOG };
BOOL SHSipPreference(HWND hwnd, SIPSTATE st);

// Restarts the device's idle countdown (the argument names what to reset; any value
// restarts it).
void SHIdleTimerReset();
void SHIdleTimerResetEx(DWORD dwFlags);
BOOL SHInitExtraControls();

// ---- Activation and settings-change handlers ----

struct SHACTIVATEINFO {
    DWORD cbSize;
    HWND hwndLastFocus;
    UINT fSipUp : 1;
    UINT fSipOnDeactivation : 1;
    UINT fActive : 1;
    UINT fReserved : 29;
};
BOOL SHHandleWMActivate(HWND hwnd, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* psai, DWORD dwFlags);
BOOL SHHandleWMSettingChange(HWND hwnd, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* psai);

// ---- Screen size and full-screen windows ----

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
// The screen's width and height in pixels as it is turned now.
int GetSystemMetrics(int nIndex);

#define SHFS_SHOWTASKBAR 0x0001
#define SHFS_HIDETASKBAR 0x0002
#define SHFS_SHOWSIPBUTTON 0x0004
#define SHFS_HIDESIPBUTTON 0x0008
#define SHFS_SHOWSTARTICON 0x0010
#define SHFS_HIDESTARTICON 0x0020
// The bars of this phone always stay; accepted and ignored.
BOOL SHFullScreen(HWND hwndRequester, DWORD dwState);

// ---- Display settings ----

#define CCHDEVICENAME 32
#define CCHFORMNAME 32
#define DM_DISPLAYORIENTATION 0x00800000L
#define DM_DISPLAYQUERYORIENTATION 0x01000000L
#define DMDO_0 0
#define DMDO_90 1
#define DMDO_180 2
#define DMDO_270 4
#define CDS_TEST 0x00000002
#define CDS_RESET 0x40000000
#define DISP_CHANGE_SUCCESSFUL 0
#define DISP_CHANGE_FAILED (-1)
#define DISP_CHANGE_BADMODE (-2)
#define DISP_CHANGE_BADPARAM (-5)

// The display-mode record, 192 bytes as on the phone.
struct DEVMODEW {
    WCHAR dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    short dmOrientation;
    short dmPaperSize;
    short dmPaperLength;
    short dmPaperWidth;
    short dmScale;
    short dmCopies;
    short dmDefaultSource;
    short dmPrintQuality;
    short dmColor;
    short dmDuplex;
    short dmYResolution;
    short dmTTOption;
    short dmCollate;
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
    DWORD dmDisplayOrientation;
};
static_assert(sizeof(DEVMODEW) == 192, "the display-mode record is 192 bytes");
using DEVMODE = DEVMODEW;

// With CDS_TEST (or lpDevMode->dmFields asking for DM_DISPLAYORIENTATION only to read),
// fills in dmDisplayOrientation (and DM_DISPLAYQUERYORIENTATION: the orientations offered)
// and changes nothing. Without CDS_TEST, DM_DISPLAYORIENTATION turns the screen.
LONG ChangeDisplaySettingsEx(LPCWSTR lpszDeviceName, DEVMODEW* lpDevMode, HWND hwnd, DWORD dwflags, LPVOID lParam);
#define ChangeDisplaySettingsExW ChangeDisplaySettingsEx
