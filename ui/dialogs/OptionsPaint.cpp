// Painting of the options page: labels, the region and record boxes, the separators, the
// three switches, the open drop-down list, the fixed scroll bar and title band.
#include "app/state/ControlGlobals.h"
#include "app/state/DisplayMode.h"
#include "app/state/MainSkin.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"
#include "ui/dialogs/OptionsState.h"
#include "ui/support/BitmapDraw.h"
#include "ui/support/ImageUtil.h"
#include "ui/support/PaintFrame.h"

namespace {

constexpr COLORREF kSeparatorColour = RGB(242, 242, 242);

struct LIST_IMAGES {
    WORD wTop, wRow, wRowHot, wBottom;
};
// Portrait, landscape.
constexpr LIST_IMAGES kListImages[2] = {{329, 323, 324, 327}, {330, 325, 326, 328}};

// The text moves with the page, because its rectangle goes through OptScrolled; the title is drawn
// without this helper to stay in place.
void DrawString(HDC hdc, UINT nString, const RECT& rcBase, UINT uFormat) {
    WCHAR szText[MAX_PATH];
    LoadStringW(g_hInstance, nString, szText, MAX_PATH);
    RECT rc = OptScrolled(rcBase);
    DrawTextW(hdc, szText, -1, &rc, uFormat);
}

// Each switch has two keys, and OPTBMP_KEY_ON marks the chosen one, whichever side it is on. With
// value 1 the On key gets it; with 0, or any number but 1, the Off key does. The captions follow
// in a second pass so that they lie over the pictures.
void DrawSwitches(HDC hdc, const OPTIONS_LAYOUT& layout) {
    const DWORD dwValues[OPT_SWITCH_COUNT] = {g_dwOptAF, g_dwOptTurnOff, g_dwOptResume};
    HBITMAP hOn = g_hOptionBitmaps[OPTBMP_KEY_ON];
    HBITMAP hOff = g_hOptionBitmaps[OPTBMP_KEY_OFF];
    for (int i = 0; i < OPT_SWITCH_COUNT; ++i) {
        const RECT rcOn = OptScrolled(layout.rcOn[i]);
        const RECT rcOff = OptScrolled(layout.rcOff[i]);
        DrawBitmap(hdc, rcOn.left, rcOn.top, dwValues[i] == 1 ? hOn : hOff, TRUE);
        DrawBitmap(hdc, rcOff.left, rcOff.top, dwValues[i] == 1 ? hOff : hOn, TRUE);
    }
    SetTextColor(hdc, RGB(0, 0, 0));
    for (int i = 0; i < OPT_SWITCH_COUNT; ++i) {
        DrawString(hdc, 109, layout.rcOn[i], DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        DrawString(hdc, 110, layout.rcOff[i], DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    // The labels drawn after the switches rely on white.
    SetTextColor(hdc, RGB(255, 255, 255));
}

// An open drop-down list: top edge, three rows with their names, bottom edge.
void DrawList(HDC hdc, const RECT& rcTop, const RECT (&rcRows)[3], const RECT& rcBottom, int nHot,
              const WCHAR (&szNames)[3][MAX_PATH], int nTextIndent, UINT uFormat) {
    const LIST_IMAGES& images = kListImages[g_nDisplayMode == 1 ? 1 : 0];
    CImageUtil* pImages = CImageUtil::GetInstance();
    pImages->DrawResource(hdc, OptScrolled(rcTop), images.wTop);
    for (int i = 0; i < 3; ++i) {
        RECT rc = OptScrolled(rcRows[i]);
        // OPT_NO_ROW is 100, which no row index equals, so every row then gets the plain picture.
        pImages->DrawResource(hdc, rc, i == nHot ? images.wRowHot : images.wRow);
        // Indented after the picture is drawn: only the text moves, and the picture keeps the full
        // row.
        rc.left += nTextIndent;
        DrawTextW(hdc, szNames[i], -1, &rc, uFormat);
    }
    pImages->DrawResource(hdc, OptScrolled(rcBottom), images.wBottom);
}

void DrawScrollBar(HDC hdc, const OPTIONS_LAYOUT& layout) {
    DrawBitmap(hdc, layout.ptTrack.x, layout.ptTrack.y, g_hOptionBitmaps[OPTBMP_TRACK], FALSE);
    // u is 0 or negative, so subtracting it moves the thumb down. In portrait at scroll -88, -88 *
    // 0.7766498 is cut to -68: the thumb starts at 42 + 68 = 110 and ends at 347, inside the
    // 348-pixel frame.
    const int u = static_cast<int>(static_cast<float>(g_nOptScroll) * layout.fThumbFactor);
    StretchBitmap(hdc, layout.nThumbX, layout.ptTrack.y - u, 4, layout.nThumbHeight, g_hOptionBitmaps[OPTBMP_THUMB]);
}

}  // namespace

// Draws from back to front into an off-screen image, then copies it once: page, open list, scroll
// bar, title band. The order matters, since each later part covers what lies under it.
void Options_OnPaint(HWND hDlg) {
    CPaintFrame frame(hDlg);
    // Asked once per paint and passed to each GetRegionName call, so the box and the list agree.
    const BOOL bIndia = IsIndiaRegion();
    const OPTIONS_LAYOUT& layout = OptionsLayout();
    const bool bLandscape = g_nDisplayMode == 1;
    frame.Create(layout.sizeFrame.cx, layout.sizeFrame.cy);
    HDC hdc = frame.Target();
    HDC hdcMem = frame.Dc();
    SetTextColor(hdcMem, RGB(255, 255, 255));
    frame.UseFont(g_hTitleFont);

    DrawString(hdcMem, 108, layout.rcRegionLabel, DT_SINGLELINE | DT_VCENTER);
    const RECT rcRegionBox = OptScrolled(layout.rcRegionBox);
    DrawBitmap(hdcMem, rcRegionBox.left, rcRegionBox.top, g_hOptionBitmaps[bLandscape ? OPTBMP_BOX_L : OPTBMP_BOX_P], TRUE);
    WCHAR szName[MAX_PATH];
    GetRegionName(g_dwOptRegion, bIndia, szName, MAX_PATH);
    RECT rc = rcRegionBox;
    DrawTextW(hdcMem, szName, -1, &rc, DT_NOPREFIX | DT_VCENTER | DT_CENTER);

    frame.UsePen(CreatePen(PS_SOLID, 1, kSeparatorColour));
    for (int y : layout.nSeparatorY) {
        MoveToEx(hdcMem, 0, y + g_nOptScroll, nullptr);
        // LineTo leaves out its end point, so ending at cx still fills the last column, cx - 1.
        LineTo(hdcMem, layout.sizeFrame.cx, y + g_nOptScroll);
    }
    DrawString(hdcMem, 34, layout.rcAFText, DT_WORDBREAK);
    DrawString(hdcMem, 31, layout.rcTurnOffText, DT_WORDBREAK);
    DrawSwitches(hdcMem, layout);
    DrawString(hdcMem, 32, layout.rcResumeText, DT_WORDBREAK);
    DrawString(hdcMem, 111, layout.rcRecLabel, DT_SINGLELINE | DT_VCENTER);

    const RECT rcRecBox = OptScrolled(layout.rcRecBox);
    DrawBitmap(hdcMem, rcRecBox.left, rcRecBox.top, g_hOptionBitmaps[bLandscape ? OPTBMP_BOX_L : OPTBMP_BOX_P], TRUE);
    GetRecordLocationName(g_dwOptRecLocation, szName, MAX_PATH);
    rc = rcRecBox;
    rc.left += 5;
    DrawTextW(hdcMem, szName, -1, &rc, DT_SINGLELINE | DT_VCENTER);

    WCHAR szNames[3][MAX_PATH];
    // In portrait this list covers the first switch and two separators, so it must come after
    // them. A region of 3 or 4 shows in the box but has no row here.
    if (g_bRegionListOpen) {
        for (DWORD i = 0; i < 3; ++i) GetRegionName(i, bIndia, szNames[i], MAX_PATH);
        DrawList(hdcMem, layout.rcRegionListTop, layout.rcRegionRows, layout.rcRegionListBottom, g_nRegionHot, szNames, 0,
                 DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    if (g_bRecListOpen) {
        for (DWORD i = 0; i < 3; ++i) GetRecordLocationName(i, szNames[i], MAX_PATH);
        DrawList(hdcMem, layout.rcRecListTop, layout.rcRecRows, layout.rcRecListBottom, g_nRecHot, szNames, 10,
                 DT_SINGLELINE | DT_VCENTER);
    }
    DrawScrollBar(hdcMem, layout);
    // Drawn at a fixed place after the page, so parts scrolled up to the top vanish beneath it.
    DrawBitmap(hdcMem, 0, 0, g_hTitleBand[bLandscape ? 1 : 0], FALSE);
    WCHAR szTitle[MAX_PATH];
    LoadStringW(g_hInstance, 106, szTitle, MAX_PATH);
    rc = g_rcOptionsTitle;
    DrawTextW(hdcMem, szTitle, -1, &rc, DT_NOPREFIX | DT_VCENTER);

    // Pixels of the colour g_crTransparentKey are left out of the copy.
    TransparentImage(hdc, 0, 0, layout.sizeFrame.cx, layout.sizeFrame.cy, hdcMem, 0, 0, layout.sizeFrame.cx,
                     layout.sizeFrame.cy, g_crTransparentKey);
}
