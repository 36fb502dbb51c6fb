// The options dialog: the values copied from the settings, the pen on the page (the two
// drop-down lists, the three switches, the drag), Done writing everything back in order
// and Cancel writing nothing. Painting is OptionsPaint.cpp.
#include "ui/dialogs/Dialogs.h"

#include "channels/ChannelListFile.h"
#include "channels/ChannelListManager.h"
#include "control/ControlGlobals.h"
#include "control/RadioPower.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/WideFormat.h"
#include "platform/registry/Registry.h"
#include "platform/window/Window.h"
#include "radio/TessaroDrvInterface.h"
#include "settings/SettingsKeys.h"
#include "settings/TessaroSettings.h"
#include "ui/dialogs/DialogCommon.h"
#include "ui/dialogs/OptionsState.h"
#include "ui/main/MainControls.h"
#include "ui/support/DisplayMode.h"
#include "ui/support/TouchVibe.h"

DWORD g_dwOptRegion = 0;
DWORD g_dwOptAF = 0;
DWORD g_dwOptTurnOff = 0;
DWORD g_dwOptResume = 0;
DWORD g_dwOptRecLocation = 0;
BOOL g_bStorageCard = FALSE;
// Added to the y of each page rectangle: 0 at the top, negative further down, not below
// nScrollLimit.
int g_nOptScroll = 0;
int g_nOptLastY = 0;
BOOL g_bRegionListOpen = FALSE;
BOOL g_bRecListOpen = FALSE;
int g_nRegionHot = OPT_NO_ROW;
int g_nRecHot = OPT_NO_ROW;
BOOL g_bOptRecLocationChosen = FALSE;
HBITMAP g_hOptionBitmaps[OPTBMP_COUNT] = {};

namespace {

// Indexed by OPT_BITMAP, so the order must match that enumeration.
constexpr WORD kOptionBitmapIds[OPTBMP_COUNT] = {315, 316, 317, 318, 331, 332};

// The layout holds positions at scroll 0, so the rectangle is moved before the test. PtInRect
// leaves out the right and bottom edges, so touching rows cannot both match: in portrait at scroll
// 0, y = 128 belongs to region row 1, not row 0.
bool Hit(const RECT& rcBase, int x, int y) {
    RECT rc = OptScrolled(rcBase);
    return PtInRect(&rc, POINT{x, y}) != FALSE;
}

// The first of the three rows containing the point, or -1.
int RowHit(const RECT (&rcRows)[3], int x, int y) {
    for (int i = 0; i < 3; ++i)
        if (Hit(rcRows[i], x, y)) return i;
    return -1;
}

void Options_OnInitDialog(HWND hDlg) {
    InitFullScreenDialog(hDlg);
    CreateDialogMenuBar(hDlg, IDM_OPTIONS_MENU);
    for (int i = 0; i < OPTBMP_COUNT; ++i)
        g_hOptionBitmaps[i] = LoadBitmapW(g_hInstance, MAKEINTRESOURCEW(kOptionBitmapIds[i]));
    g_dwOptRegion = g_TessaroSettings.GetRegion();
    g_dwOptAF = g_TessaroSettings.GetAlternativeFrequency();
    g_dwOptTurnOff = g_TessaroSettings.GetPlayInBackGround();
    g_dwOptResume = g_TessaroSettings.GetResumePlaybackAfterCall();
    g_dwOptRecLocation = g_TessaroSettings.GetRecordLocation();
    g_bOptRecLocationChosen = FALSE;
    g_bStorageCard = g_TessaroSettings.IsStorageCardInserted();
    g_nOptScroll = 0;
}

void FreeOptionBitmaps() {
    for (HBITMAP& hBitmap : g_hOptionBitmaps) {
        if (hBitmap) DeleteObject(hBitmap);
        hBitmap = nullptr;
    }
}

// The new region's band, list and channels; the tuner is re-powered by the seek worker.
void ApplyRegion() {
    // Saved before SetRegion and loaded after it, with the file name asked for anew each time, so
    // a name that depends on the region follows the change.
    SaveChannelList(g_TessaroSettings.GetXMLFileName());
    g_TessaroSettings.SetRegion(g_dwOptRegion);
    LoadChannelList(g_TessaroSettings.GetXMLFileName());
    RefreshPresetButtons();
    // Read after SetRegion, so the range is the new region's; the slider and the current channel
    // both start again at its low end.
    const DWORD dwMin = g_TessaroSettings.GetMinFrequency();
    g_FreqTrackbar.SetRange(static_cast<LONG>(dwMin), static_cast<LONG>(g_TessaroSettings.GetMaxFrequency()),
                            static_cast<LONG>(g_TessaroSettings.GetFrequencyStep()));
    g_FreqTrackbar.SetPos(static_cast<LONG>(dwMin));
    g_ChannelManager.SetCurrentChannel(-1, dwMin);
    // A radio that is off stays off; a new region does not switch it on.
    if (g_TessaroDrvInterface.IsRadioOn()) {
        SetEvent(g_hRadioOffEvent);
        SetEvent(g_hRadioOnEvent);
    }
}

void Options_OnDone(HWND hDlg) {
    // Skipped for an unchanged region, because ApplyRegion reloads the channel list and moves the
    // tuning to the bottom of the band.
    if (g_dwOptRegion != g_TessaroSettings.GetRegion()) ApplyRegion();
    g_TessaroSettings.SetPlayInBackGround(g_dwOptTurnOff);
    g_TessaroSettings.SetResumePlaybackAfterCall(g_dwOptResume);
    WCHAR szLine[160];
    wsprintfW(szLine, L"g_dwAlternativeFreqencyEnabled = %d,  g_TessaroSettings.GetAlternativeFrequency () = %d \r\n",
              static_cast<int>(g_dwOptAF), static_cast<int>(g_TessaroSettings.GetAlternativeFrequency()));
    OutputDebugStringW(szLine);
    g_TessaroSettings.SetAlternativeFrequency(g_dwOptAF);
    // Passes on the value read back from the settings, not the dialog's copy, so the tuner gets
    // what the settings report.
    g_TessaroDrvInterface.SetAF(g_TessaroSettings.GetAlternativeFrequency());
    // The location shown is 0 while a chosen card is missing; only a choice made here
    // replaces the stored one. Otherwise the stored choice is applied again, so a card
    // that has come back is used from now on. A phone with no stored choice (new, or a
    // value deleted or of another type) stores the location shown.
    DWORD dwStored = 0;
    // With 2 stored and the card missing at opening, the box shows 0: Done without a choice reads
    // 2 and sets it again, while tapping row 0 first makes Done set 0.
    if (!g_bOptRecLocationChosen &&
        SUCCEEDED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, tessaro::settings::kTessaroKey, L"RecordLocation", &dwStored)))
        g_TessaroSettings.SetRecordLocation(dwStored);
    else
        g_TessaroSettings.SetRecordLocation(g_dwOptRecLocation);
    wsprintfW(szLine, L"[TESSARO APP]  Options_OnCommand :: ID_MENU_DONE dwRegion = %d \r\n",
              static_cast<int>(g_TessaroSettings.GetRegion()));
    OutputDebugStringW(szLine);
    EndDialog(hDlg, IDOK);
}

void Options_OnCommand(HWND hDlg, WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case ID_MENU_DONE:
    // The title bar's "ok" button arrives as IDOK and saves just like Done.
    case IDOK:
        Options_OnDone(hDlg);
        break;
    case ID_MENU_CANCEL:
        OutputDebugStringW(L"[TESSARO APP]  Options_OnCommand :: ID_MENU_CANCEL \r\n");
        EndDialog(hDlg, 0);
        break;
    default:
        DefWindowProcW(hDlg, WM_COMMAND, wParam, lParam);
        break;
    }
}

// With WA_INACTIVE the handle is the window gaining activation, despite its name, and it may be
// null. A window that is named leaves the radio as it is. The test uses the dialog's own switch
// value, so a tap on that switch counts here before Done has stored it.
void Options_OnActivate(UINT nState, HWND hwndPrevious) {
    if (nState != WA_INACTIVE) return;
    WCHAR szLine[128];
    wsprintfW(szLine, L"[TESSARO APP] Options_OnActivate() WA_INACTIVE hWndPrevious = 0x%lx\r\n",
              static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(hwndPrevious)));
    OutputDebugStringW(szLine);
    if (!hwndPrevious && g_dwOptTurnOff == 1 && g_TessaroDrvInterface.IsRadioOn()) TessaroOnOff();
}

// Gives the feedback of a press: vibration, row highlight and the baseline for the drag. Values
// and open lists change in OnPenUp. It also runs after OnPenUp on a release, with whatever list
// that left open.
void OnPenDown(HWND hDlg, int x, int y) {
    const OPTIONS_LAYOUT& layout = OptionsLayout();
    if (Hit(layout.rcRegionBox, x, y)) PlayTouchPressVibe();
    if (g_bRegionListOpen && !g_bRecListOpen) {
        const int nRow = RowHit(layout.rcRegionRows, x, y);
        if (nRow >= 0) g_nRegionHot = nRow;
        InvalidateRect(hDlg, nullptr, FALSE);
    }
    if (Hit(layout.rcRecBox, x, y)) PlayTouchPressVibe();
    if (g_bRecListOpen) {
        if (g_bRegionListOpen) {
            g_nOptLastY = y;
            return;
        }
        const int nRow = RowHit(layout.rcRecRows, x, y);
        if (nRow >= 0) g_nRecHot = nRow;
        // Row 2 is the storage card and cannot be highlighted without one. This branch asks for no
        // repaint itself; the OnDrag call that follows OnPenDown does.
        if (g_nRecHot == 2 && !g_bStorageCard)
            g_nRecHot = OPT_NO_ROW;
        else
            InvalidateRect(hDlg, nullptr, FALSE);
    }
    if (!g_bRegionListOpen && !g_bRecListOpen) {
        for (int i = 0; i < OPT_SWITCH_COUNT; ++i) {
            if (Hit(layout.rcOn[i], x, y) || Hit(layout.rcOff[i], x, y)) {
                PlayTouchPressVibe();
                break;
            }
        }
    }
    g_nOptLastY = y;
}

// Lets OnSwitchKeys store each value through one expression. A further switch needs its own case,
// or it would write g_dwOptResume.
DWORD* SwitchValue(int nSwitch) {
    switch (nSwitch) {
    case OPT_SWITCH_AF:
        return &g_dwOptAF;
    case OPT_SWITCH_TURNOFF:
        return &g_dwOptTurnOff;
    default:
        return &g_dwOptResume;
    }
}

void OnSwitchKeys(HWND hDlg, int x, int y) {
    const OPTIONS_LAYOUT& layout = OptionsLayout();
    for (int i = 0; i < OPT_SWITCH_COUNT; ++i) {
        // Tries the On key, then the Off key, and stores 1 or 0 to match. In portrait at scroll 0,
        // a release at (170, 150) misses rcOn[0], which ends at 163, hits rcOff[0] and puts 0 in
        // g_dwOptAF.
        for (int nOn = 1; nOn >= 0; --nOn) {
            if (!Hit(nOn ? layout.rcOn[i] : layout.rcOff[i], x, y)) continue;
            *SwitchValue(i) = static_cast<DWORD>(nOn);
            RECT rcOn = OptScrolled(layout.rcOn[i]);
            RECT rcOff = OptScrolled(layout.rcOff[i]);
            InvalidateRect(hDlg, &rcOn, FALSE);
            InvalidateRect(hDlg, &rcOff, FALSE);
            PlayTouchReleaseVibe();
            return;
        }
    }
}

void OnRecordListUp(HWND hDlg, int x, int y) {
    const int nRow = RowHit(OptionsLayout().rcRecRows, x, y);
    if (nRow >= 0) {
        g_nRecHot = OPT_NO_ROW;
        g_bRecListOpen = FALSE;
        g_dwOptRecLocation = static_cast<DWORD>(nRow);
        g_bOptRecLocationChosen = TRUE;
    }
    if (g_dwOptRecLocation == 2 && !g_bStorageCard)
        g_dwOptRecLocation = 0;
    else
        InvalidateRect(hDlg, nullptr, FALSE);
}

// The boxes first open or close their lists; the release then goes to what is open now: the region
// rows, the record rows, or the switches if both lists are closed. The tap that opens a list
// chooses nothing, because the box lies outside the rows.
void OnPenUp(HWND hDlg, int x, int y) {
    const OPTIONS_LAYOUT& layout = OptionsLayout();
    bool bRecordStep = false;
    // Each box works only while the other list is closed, which keeps the two lists from being
    // open together.
    if (Hit(layout.rcRegionBox, x, y) && !g_bRecListOpen) {
        g_bRegionListOpen = !g_bRegionListOpen;
        InvalidateRect(hDlg, nullptr, FALSE);
        PlayTouchReleaseVibe();
    }
    if (Hit(layout.rcRecBox, x, y) && !g_bRegionListOpen) {
        g_bRecListOpen = !g_bRecListOpen;
        InvalidateRect(hDlg, nullptr, FALSE);
        PlayTouchReleaseVibe();
    }
    if (!g_bRegionListOpen) {
        if (g_bRecListOpen) {
            bRecordStep = true;
        } else {
            OnSwitchKeys(hDlg, x, y);
            return;
        }
    }
    if (!bRecordStep) {
        const int nRow = RowHit(layout.rcRegionRows, x, y);
        if (nRow >= 0) {
            g_nRegionHot = OPT_NO_ROW;
            g_bRegionListOpen = FALSE;
            g_dwOptRegion = static_cast<DWORD>(nRow);
        }
        InvalidateRect(hDlg, nullptr, FALSE);
        if (!g_bRecListOpen) return;
    }
    OnRecordListUp(hDlg, x, y);
}

void OnDrag(HWND hDlg, int y) {
    const OPTIONS_LAYOUT& layout = OptionsLayout();
    // From scroll -80 with the last y at 200, a move to 180 gives -100, held at -88 in portrait.
    // g_nOptLastY still becomes 180, so a drag back moves the page at once.
    g_nOptScroll = g_nOptScroll + y - g_nOptLastY;
    if (g_nOptScroll > 0) g_nOptScroll = 0;
    if (g_nOptScroll < layout.nScrollLimit) g_nOptScroll = layout.nScrollLimit;
    g_nOptLastY = y;
    InvalidateRect(hDlg, nullptr, FALSE);
}

// Pen coordinates as signed client pixels.
int PenX(LPARAM lParam) { return static_cast<short>(LOWORD(lParam)); }
int PenY(LPARAM lParam) { return static_cast<short>(HIWORD(lParam)); }

}  // namespace

INT_PTR CALLBACK OptionsMainProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        Options_OnInitDialog(hDlg);
        return TRUE;
    case WM_PAINT:
        Options_OnPaint(hDlg);
        return TRUE;
    case WM_COMMAND:
        Options_OnCommand(hDlg, wParam, lParam);
        return TRUE;
    case WM_ACTIVATE:
        Options_OnActivate(LOWORD(wParam), reinterpret_cast<HWND>(lParam));
        return TRUE;
    case WM_SETTINGCHANGE:
        // Must come first, because OptionsLayout picks the page by g_nDisplayMode. A landscape
        // scroll of -92 then becomes -88 in portrait.
        g_nDisplayMode = GetDisplayMode();
        // The page of the other orientation is shorter or longer: keep the scroll inside it.
        if (g_nOptScroll < OptionsLayout().nScrollLimit) g_nOptScroll = OptionsLayout().nScrollLimit;
        InvalidateRect(hDlg, nullptr, FALSE);
        return TRUE;
    case WM_ERASEBKGND:
        // A modal dialog's owner is disabled while the dialog is up, so it is enabled again here.
        // TRUE marks the message as handled, which keeps the default background erase from
        // running.
        EnableOwner(hDlg);
        return TRUE;
    case WM_DESTROY:
        FreeOptionBitmaps();
        return TRUE;
    case WM_LBUTTONUP:
        // OnPenDown sets g_nOptLastY to this y, so OnDrag adds 0: the release itself does not
        // scroll, but the page is repainted.
        OnPenUp(hDlg, PenX(lParam), PenY(lParam));
        OnPenDown(hDlg, PenX(lParam), PenY(lParam));
        OnDrag(hDlg, PenY(lParam));
        return FALSE;
    case WM_LBUTTONDOWN:
        OnPenDown(hDlg, PenX(lParam), PenY(lParam));
        OnDrag(hDlg, PenY(lParam));
        return FALSE;
    case WM_MOUSEMOVE:
        OnDrag(hDlg, PenY(lParam));
        return FALSE;
    default:
        return FALSE;
    }
}
