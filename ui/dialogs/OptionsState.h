// The options dialog's values, its page layout in both orientations and the state of its
// two drop-down lists. The values are copied from the settings when the dialog opens and
// written back on Done; the lists' open state and highlighted rows outlive the dialog.
// User-interface thread only.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/WindowTypes.h"

#define IDM_OPTIONS_MENU 303
#define ID_MENU_DONE 30008
#define ID_MENU_CANCEL 30015

// No highlighted row in a drop-down list.
#define OPT_NO_ROW 100

// The three switches, in the order their keys are tested.
enum OPT_SWITCH { OPT_SWITCH_AF = 0, OPT_SWITCH_TURNOFF, OPT_SWITCH_RESUME, OPT_SWITCH_COUNT };

// One orientation's page at scroll 0 (client pixels).
struct OPTIONS_LAYOUT {
    SIZE sizeFrame;
    RECT rcRegionLabel;
    RECT rcRegionBox;
    RECT rcAFText;
    RECT rcTurnOffText;
    RECT rcResumeText;
    RECT rcOn[OPT_SWITCH_COUNT];
    RECT rcOff[OPT_SWITCH_COUNT];
    RECT rcRecLabel;
    RECT rcRecBox;
    RECT rcRegionListTop;
    RECT rcRegionRows[3];
    RECT rcRegionListBottom;
    RECT rcRecListTop;
    RECT rcRecRows[3];
    RECT rcRecListBottom;
    int nSeparatorY[4];
    POINT ptTrack;
    int nThumbX;
    int nThumbHeight;
    int nScrollLimit;   // the most negative page scroll
    float fThumbFactor; // thumb travel per pixel of page scroll
};

extern const OPTIONS_LAYOUT g_OptionsLayout[2];
extern const RECT g_rcOptionsTitle;
const OPTIONS_LAYOUT& OptionsLayout();
// A rectangle of the page moved by the current scroll.
RECT OptScrolled(const RECT& rcBase);

extern DWORD g_dwOptRegion;
extern DWORD g_dwOptAF;
extern DWORD g_dwOptTurnOff;
extern DWORD g_dwOptResume;
extern DWORD g_dwOptRecLocation;
extern BOOL g_bStorageCard;
extern int g_nOptScroll;
extern int g_nOptLastY;
extern BOOL g_bRegionListOpen;
extern BOOL g_bRecListOpen;
extern int g_nRegionHot;
extern int g_nRecHot;
// The person chose a record location in this opening (else Done keeps the stored one).
extern BOOL g_bOptRecLocationChosen;

// The dialog's own bitmaps: 315, 316 (drop-down boxes), 317, 318 (switch keys), 331
// (thumb), 332 (track).
enum OPT_BITMAP { OPTBMP_BOX_P = 0, OPTBMP_BOX_L, OPTBMP_KEY_OFF, OPTBMP_KEY_ON, OPTBMP_THUMB, OPTBMP_TRACK, OPTBMP_COUNT };
extern HBITMAP g_hOptionBitmaps[OPTBMP_COUNT];

// The name shown for a region: "India, Europe" for 1 when "CSC_Country" is 66; a region
// outside the table shows as the band it gets (Europe).
void GetRegionName(DWORD dwRegion, BOOL bIndia, LPWSTR pszName, int cchName);
// The name shown for a record location: "My Device" for 0 and any value outside 0..2,
// else the storage's folder name (empty when it cannot be read).
void GetRecordLocationName(DWORD dwLocation, LPWSTR pszName, int cchName);
// "CSC_Country" reads 66.
BOOL IsIndiaRegion();

void Options_OnPaint(HWND hDlg);
