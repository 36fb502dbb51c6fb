// Painting of the channel list: every row into an off-screen image (with the delete of a
// row released on its delete button in delete mode), the scroll bar, the title band, one
// copy to the dialog.
#include "app/state/ControlGlobals.h"
#include "app/state/DisplayMode.h"
#include "app/state/MainSkin.h"
#include "app/state/TouchVibe.h"
#include "channels/ChannelListManager.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/WideFormat.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"
#include "settings/TessaroSettings.h"
#include "ui/dialogs/ChannelsState.h"
#include "ui/support/BitmapDraw.h"
#include "ui/support/ImageUtil.h"
#include "ui/support/PaintFrame.h"
#include "ui/support/SoftKey.h"

namespace {

// Draws the whole list anew on each paint, and also changes state while doing so: DrawRows moves
// the highlight to the row under the pen, and in delete mode DrawDeleteButton removes the row
// whose button was released. The pen handlers therefore only record the point and phase, and the
// paint that follows acts on them. The title band is drawn last because rows scrolled upwards run
// beneath it.
constexpr COLORREF kSeparatorColour = RGB(118, 118, 118);
constexpr UINT kDeleteButton = 364;
constexpr UINT kDeleteButtonPressed = 365;
constexpr WORD kBackButton = 339;
constexpr WORD kBackButtonPressed = 340;

// "%d.%d" when the band's step is 100 kHz or more (8750 gives 87.5), else "%d.%02d".
void FormatFrequency(DWORD dwFrequency, LPWSTR pszText) {
    // Frequencies and step count in units of 10 kHz, so a step of 10 is 100 kHz. With a finer step
    // 8705 becomes "87.05"; the zero padding keeps it apart from 87.5.
    if (g_TessaroSettings.GetFrequencyStep() >= 10)
        wsprintfW(pszText, L"%d.%d", static_cast<int>(dwFrequency / 100), static_cast<int>((dwFrequency % 100) / 10));
    else
        wsprintfW(pszText, L"%d.%02d", static_cast<int>(dwFrequency / 100), static_cast<int>(dwFrequency % 100));
}

void DrawRowTexts(HDC hdc, const CHANNELS_LAYOUT& layout, int y, LPCWSTR pszFrequency) {
    RECT rcFreq = {layout.nFreqLeft, y, layout.nFreqRight, y + layout.nRowHeight};
    SelectObject(hdc, g_hFrequencyFont[0]);
    DrawTextW(hdc, pszFrequency, -1, &rcFreq, DT_VCENTER);
    RECT rcMhz = {layout.nMhzLeft, y, layout.nMhzRight, y + layout.nRowHeight};
    SelectObject(hdc, g_hTitleFont);
    DrawTextW(hdc, L"MHz", -1, &rcMhz, DT_VCENTER);
}

RECT RowBox(const RECT& rcOffsets, int y) {
    return {rcOffsets.left, y + rcOffsets.top, rcOffsets.right, y + rcOffsets.bottom};
}

// The pen point is on this row's delete button, inside the visible list: a point on the
// title band or below the list would reach a row hidden there.
bool PenOnDeleteButton(const CHANNELS_LAYOUT& layout, int y) {
    if (pt.y <= layout.nListTop || pt.y >= layout.nListTop + layout.nListHeight) return false;
    RECT rc = RowBox(layout.rcDelete, y);
    return PtInRect(&rc, pt) != FALSE;
}

// Draws the idle button unless the pen point is on it; then a press or move shows the pressed
// button, and a release may delete row i.
void DrawDeleteButton(HDC hdc, HWND hDlg, const CHANNELS_LAYOUT& layout, int i, int y, bool bVisible) {
    const RECT rcDelete = RowBox(layout.rcDelete, y);
    if (!PenOnDeleteButton(layout, y)) {
        if (bVisible) AlphaBlendBitmap(hdc, rcDelete.left, rcDelete.top, kDeleteButton, g_hInstance);
        return;
    }
    if (g_nTouchPhase == TOUCH_RELEASED) {
        // Pen-down sets the delta to zero, so a plain tap passes, while a release whose last move
        // shifted the list deletes nothing.
        if (g_fLastMoveDelta == 0.0f) {
            g_ChannelManager.DeleteChannel(i);
            if (g_ChannelManager.GetAllChannelCnt() == 0) EnableSoftkey(g_hDeleteBar, ID_MENU_DELETE_ALL, FALSE);
        }
        InvalidateRect(hDlg, nullptr, FALSE);
        g_fLastMoveDelta = 0.0f;
        PlayTouchReleaseVibe();
        // Uses the release up. After a deletion the next row moves up under the same point, and
        // the repaint requested above would delete that one too.
        pt = {0, 0};
        g_nTouchPhase = TOUCH_DELETED;
        return;
    }
    // The vibration belongs to the press alone; a pen moving over the button shows it pressed
    // without a new one.
    if (g_nTouchPhase == TOUCH_PRESSED) PlayTouchPressVibe();
    AlphaBlendBitmap(hdc, rcDelete.left, rcDelete.top, kDeleteButtonPressed, g_hInstance);
}

void DrawRows(HDC hdc, HWND hDlg, const CHANNELS_LAYOUT& layout, int nScreenWidth) {
    const DWORD dwCurrent = g_ChannelManager.GetCurrentFrequency();
    const int nScroll = static_cast<int>(g_fScrollPos);
    HBITMAP hHighlight = g_hChannelBitmaps[g_nDisplayMode == 1 ? CHBMP_HIGHLIGHT_L : CHBMP_HIGHLIGHT_P];
    // The count is read again on each pass because DrawDeleteButton can shorten the list inside
    // the loop. The repaint it requests then draws the rows at their new places.
    for (int i = 0; i < g_ChannelManager.GetAllChannelCnt(); ++i) {
        CHANNELINFO info{};
        if (!g_ChannelManager.GetChannel(i, &info)) break;
        const int y = ChannelsRowTop(i);
        const int yBottom = y + layout.nRowHeight;
        MoveToEx(hdc, 0, layout.nListTop + nScroll, nullptr);
        LineTo(hdc, nScreenWidth, layout.nListTop + nScroll);
        WCHAR szFrequency[32];
        FormatFrequency(info.dwFrequency, szFrequency);
        // Key-down sets the same pen flag, so without the g_bKeyScrolled test an old pen point
        // could take the highlight back from the row chosen by key.
        if (!g_bKeyScrolled && g_bChannelsPenDown && pt.y > layout.nListTop) {
            RECT rcHit = RowBox(layout.rcHit, y);
            if (PtInRect(&rcHit, pt)) g_nSelectedRow = i;
        }
        // Rows wholly outside the image draw nothing; their state is still kept above.
        const bool bVisible = yBottom >= 0 && y < layout.sizeFrame.cy;
        // The tuned frequency wins over the preset mark, so a preset that is playing shows the
        // play icon.
        const int nIcon = info.dwFrequency == dwCurrent ? CHBMP_PLAY : (info.bPreset ? CHBMP_PRESET : CHBMP_RADIO);
        if (bVisible) {
            DrawRowTexts(hdc, layout, y, szFrequency);
            DrawBitmap(hdc, layout.ptIcon.x, y + layout.ptIcon.y, g_hChannelBitmaps[nIcon], TRUE);
            if (i == g_nSelectedRow) {
                DrawBitmap(hdc, 0, y, hHighlight, TRUE);
                // The highlight bitmap covers the text and icon drawn before it, so both are drawn
                // again on top.
                DrawRowTexts(hdc, layout, y, szFrequency);
                // Relies on the highlighted icons standing in the same order as the plain ones,
                // CHBMP_RADIO_HOT places further on.
                DrawBitmap(hdc, layout.ptIcon.x, y + layout.ptIcon.y, g_hChannelBitmaps[nIcon + CHBMP_RADIO_HOT], TRUE);
            }
        }
        if (g_nChannelsMode == CHANNELS_MODE_DELETE) DrawDeleteButton(hdc, hDlg, layout, i, y, bVisible);
        if (bVisible) {
            MoveToEx(hdc, 0, yBottom, nullptr);
            LineTo(hdc, nScreenWidth, yBottom);
        }
    }
}

void DrawScrollBar(HDC hdc, const CHANNELS_LAYOUT& layout) {
    const LONG n = g_ChannelManager.GetAllChannelCnt();
    // Also keeps n above zero for the divisions below.
    if (n <= layout.nRowsFit) return;
    const RECT& rcTrack = layout.rcTrack;
    StretchBitmap(hdc, rcTrack.left, rcTrack.top, rcTrack.right, rcTrack.bottom, g_hChannelBitmaps[CHBMP_TRACK]);
    // The thumb takes the share of the track that the visible rows take of the list: 12 portrait
    // rows give 6 * 306 / 12 = 153 pixels.
    const UINT nThumbHeight = static_cast<UINT>(layout.nRowsFit * layout.nListHeight) / static_cast<UINT>(n);
    // Negative once the list is scrolled, so subtracting it below moves the thumb down. With 12
    // portrait rows at the bottom, 6 * -306 / 12 = -153 puts its top at 42 + 153 = 195, and it
    // ends at 348, the list's lower edge.
    const int nThumbOffset = static_cast<int>(static_cast<float>(layout.nRowsFit) * g_fScrollPos / static_cast<float>(n));
    StretchBitmap(hdc, rcTrack.left + 2, layout.nListTop - nThumbOffset, 4, static_cast<int>(nThumbHeight),
                  g_hChannelBitmaps[CHBMP_THUMB]);
}

void DrawTitleBand(HDC hdc) {
    DrawBitmap(hdc, 0, 0, g_hTitleBand[g_nDisplayMode == 1 ? 1 : 0], FALSE);
    WCHAR szText[MAX_PATH];
    if (g_nChannelsMode == CHANNELS_MODE_DELETE) {
        SelectObject(hdc, g_hTitleFont);
        LoadStringW(g_hInstance, 116, szText, MAX_PATH);
        RECT rc = g_rcChannelsDeleteTitle;
        DrawTextW(hdc, szText, -1, &rc, DT_SINGLELINE | DT_VCENTER);
        // Delete mode has neither back button nor list label; its title starts further left, where
        // they would be.
        return;
    }
    CImageUtil::GetInstance()->DrawResource(hdc, g_rcChannelsBack, btnBack.m_bPressed ? kBackButtonPressed : kBackButton);
    SelectObject(hdc, g_hTitleFont);
    const DWORD dwList = g_TessaroSettings.GetChannelList();
    RECT rcLabel = g_rcChannelsListLabel;
    // Any list number other than 1 or 2 leaves the label blank.
    if (dwList == 1) DrawTextW(hdc, L"FM 1", -1, &rcLabel, DT_SINGLELINE | DT_VCENTER);
    if (dwList == 2) DrawTextW(hdc, L"FM 2", -1, &rcLabel, DT_SINGLELINE | DT_VCENTER);
    LoadStringW(g_hInstance, 102, szText, MAX_PATH);
    RECT rcTitle = g_rcChannelsTitle;
    DrawTextW(hdc, szText, -1, &rcTitle, DT_SINGLELINE | DT_VCENTER);
}

}  // namespace

void Channels_OnPaint(HWND hDlg) {
    CPaintFrame frame(hDlg);
    const CHANNELS_LAYOUT& layout = ChannelsLayout();
    frame.Create(layout.sizeFrame.cx, layout.sizeFrame.cy);
    HDC hdc = frame.Target();
    HDC hdcMem = frame.Dc();
    frame.UsePen(CreatePen(PS_SOLID, 1, kSeparatorColour));
    frame.UseFont(g_hTitleFont);
    SetTextColor(hdcMem, RGB(255, 255, 255));
    WCHAR szLine[64];
    wsprintfW(szLine, L"[TESSARO APP] pt.x = %d, pt.y = %d, \r\n", static_cast<int>(pt.x), static_cast<int>(pt.y));
    OutputDebugStringW(szLine);

    DrawRows(hdcMem, hDlg, layout, layout.sizeFrame.cx);
    DrawScrollBar(hdcMem, layout);
    DrawTitleBand(hdcMem);

    // Source and target have the same size, so nothing is scaled; pixels in the key colour are
    // left out of the copy.
    TransparentImage(hdc, 0, 0, layout.sizeFrame.cx, layout.sizeFrame.cy, hdcMem, 0, 0, layout.sizeFrame.cx,
                     layout.sizeFrame.cy, g_crTransparentKey);
}
