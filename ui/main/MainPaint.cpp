// OnPaint: the whole client area composed off-screen from the skin and the state of the
// radio, the channel list, the recorder and the screen's controls, then copied at once.
#include "ui/main/MainPaint.h"

#include "app/state/ControlGlobals.h"
#include "app/state/MainControls.h"
#include "app/state/MainLayout.h"
#include "app/state/MainSkin.h"
#include "channels/ChannelListManager.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"
#include "radio/TessaroDrvInterface.h"
#include "recording/Recorder.h"
#include "settings/TessaroSettings.h"
#include "ui/main/FrequencyText.h"
#include "ui/main/MainScreen.h"
#include "ui/main/MainScreenState.h"
#include "ui/support/BitmapDraw.h"
#include "ui/support/ImageUtil.h"

#include <cwchar>

namespace {

constexpr UINT IDS_SAVING = 37;

void DrawTitleButton(HDC hdcFrame) {
    const RECT& rc = GetLayoutRect(LAYOUT_TITLE_BUTTON);
    DrawSkinPng(hdcFrame, rc, btnTitle.m_bPressed ? IDP_TITLE_BUTTON_PRESSED : IDP_TITLE_BUTTON);
    const DWORD dwList = g_TessaroSettings.GetChannelList();
    // Lists other than 1 and 2 have no label: the button image is drawn without text.
    LPCWSTR pszLabel = dwList == 1 ? L"FM 1" : dwList == 2 ? L"FM 2" : nullptr;
    if (pszLabel)
        DrawScreenText(hdcFrame, g_hTitleFont, g_crMainText, pszLabel, rc, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
}

void DrawFrequencyTrackbar(HDC hdcFrame, HDC hdcSource) {
    const RECT& rc = GetLayoutRect(LAYOUT_FREQUENCY_TRACKBAR);
    // The track goes first so that the thumb, drawn next, lies on top of it.
    DrawKeyedBitmap(hdcFrame, hdcSource, rc.left + kFreqTrackDx, rc.top + kFreqTrackDy, g_hFreqTrack);
    RECT rcThumb;
    g_FreqTrackbar.GetThumbRect(&rcThumb);
    DrawKeyedBitmap(hdcFrame, hdcSource, rcThumb.left, rcThumb.top, g_hFreqThumb);
}

void DrawFrequency(HDC hdcFrame) {
    WCHAR szText[32];
    FormatFrequency(g_ChannelManager.GetCurrentFrequency(), szText);
    // The formatted text already ends with a blank, so "87.5 " becomes "87.5 MHz". The buffer must
    // hold the 16 units the formatter may use plus these three letters and the terminator; 32 is
    // enough.
    std::wcscat(szText, L"MHz");
    DrawScreenText(hdcFrame, g_hFrequencyFont[LayoutMode()], g_crMainText, szText, GetLayoutRect(LAYOUT_FREQUENCY_TEXT),
                   DT_SINGLELINE | DT_RIGHT);
}

void DrawRecording(HDC hdcFrame, HDC hdcSource) {
    // Read once, so that a status change during the paint cannot mix two branches. Status 0 draws
    // nothing.
    const int nStatus = g_Recording.nRecordingStatus;
    if (nStatus == 1 || nStatus == 2) {
        // The flag hides only the dot; the time stays visible in both states.
        if (g_Recording.bShowProgressing) {
            const RECT& rcDot = GetLayoutRect(LAYOUT_RECORDING_DOT);
            DrawKeyedBitmap(hdcFrame, hdcSource, rcDot.left, rcDot.top, g_hRecordingDot);
        }
        WCHAR szTime[32];
        GetRecordingTimeText(szTime);
        DrawScreenText(hdcFrame, g_hTitleFont, g_crMainText, szTime, GetLayoutRect(LAYOUT_RECORDING_TIME),
                       DT_CENTER | DT_VCENTER);
    } else if (nStatus == 3) {
        WCHAR szSaving[64];
        // LoadStringW returns 0 when the string cannot be loaded; the test then keeps the unfilled
        // buffer from being drawn.
        if (LoadStringW(g_hInstance, IDS_SAVING, szSaving, 64) > 0)
            DrawScreenText(hdcFrame, g_hTitleFont, g_crMainText, szSaving, GetLayoutRect(LAYOUT_SAVING_TEXT), DT_VCENTER);
    }
}

void DrawStationName(HDC hdcFrame) {
    // The name gives way to the recorder in every non-zero status, the saving text of status 3
    // included.
    if (g_Recording.nRecordingStatus != 0 || g_TessaroSettings.GetShowStationName() == 0) return;
    WCHAR szName[MAX_PATH];
    g_TessaroSettings.CopyRDSName(szName, MAX_PATH);
    DrawScreenText(hdcFrame, g_hTitleFont, g_crMainText, szName, GetLayoutRect(LAYOUT_STATION_NAME),
                   DT_WORD_ELLIPSIS | DT_SINGLELINE | DT_VCENTER);
}

}  // namespace

// Draws at the bitmap's own size, leaving the frame untouched wherever a pixel has the key colour.
// A null or unreadable bitmap is skipped, so one absent image does not stop the rest of the paint.
// hdcSource is a scratch context that the callers share.
void DrawKeyedBitmap(HDC hdcFrame, HDC hdcSource, int x, int y, HBITMAP hBitmap) {
    BITMAP bm{};
    if (!hBitmap || !GetObjectW(hBitmap, sizeof bm, &bm)) return;
    HGDIOBJ hOld = SelectObject(hdcSource, hBitmap);
    TransparentImage(hdcFrame, x, y, bm.bmWidth, bm.bmHeight, hdcSource, 0, 0, bm.bmWidth, bm.bmHeight,
                     g_crTransparentKey);
    // A bitmap can be selected into only one context at a time and cannot be deleted while
    // selected, so the previous object goes back after each draw.
    SelectObject(hdcSource, hOld);
}

// The box is taken by value because DrawTextW wants a writable rectangle, while callers pass
// entries of the shared layout. Text colour stays changed afterwards; the background mode is the
// caller's, set to transparent in PaintMainScreen.
void DrawScreenText(HDC hdc, HFONT hFont, COLORREF crText, LPCWSTR pszText, RECT rcBox, UINT uFormat) {
    if (!hFont) return;
    HGDIOBJ hOld = SelectObject(hdc, hFont);
    SetTextColor(hdc, crText);
    DrawTextW(hdc, pszText, -1, &rcBox, uFormat);
    SelectObject(hdc, hOld);
}

void DrawSkinPng(HDC hdc, const RECT& rc, WORD wResourceId) {
    CImageUtil::GetInstance()->DrawResource(hdc, rc, wResourceId);
}

// Later calls paint over earlier ones, so the order is the stacking order: the background must
// come first, and the volume bar must follow the controls it may cover.
void DrawMainFrame(HDC hdcFrame, HDC hdcSource) {
    const int nMode = LayoutMode();
    const SIZE sz = g_szMainClient[nMode];

    BITMAP bm{};
    if (HBITMAP hBackground = g_hMainBackground[nMode]; hBackground && GetObjectW(hBackground, sizeof bm, &bm)) {
        HGDIOBJ hOld = SelectObject(hdcSource, hBackground);
        // Width comes from the client area but height from the bitmap, so exactly the bitmap's
        // rows are filled, from the top down.
        BitBlt(hdcFrame, 0, 0, sz.cx, bm.bmHeight, hdcSource, 0, 0, SRCCOPY);
        SelectObject(hdcSource, hOld);
    }

    SetTextColor(hdcFrame, g_crMainText);
    DrawPresetButtons(hdcFrame, hdcSource);
    DrawTitleButton(hdcFrame);
    // The unsigned cast keeps the index within the array even for a negative counter, where a
    // signed remainder could be negative.
    DrawKeyedBitmap(hdcFrame, hdcSource, GetLayoutRect(LAYOUT_ANIMATION).left, GetLayoutRect(LAYOUT_ANIMATION).top,
                    g_hAnimationFrame[static_cast<unsigned>(g_nAnimationFrame) % MAIN_ANIMATION_FRAMES]);
    DrawFrequencyTrackbar(hdcFrame, hdcSource);

    // Level 0 selects the mute set; pressed state and orientation then pick the image within
    // whichever set was chosen.
    const HBITMAP* phVolume = g_VolumeTrackbar.GetPos() == 0 ? g_hMuteButton : g_hVolumeButton;
    btnVolume.Draw(hdcFrame, hdcSource, phVolume[ButtonImage(btnVolume.m_bPressed, nMode)]);
    if (g_bShowVolumeBar) DrawVolumeBar(hdcFrame, hdcSource);

    DrawFrequency(hdcFrame);
    DrawRecording(hdcFrame, hdcSource);

    if (g_TessaroDrvInterface.IsRadioOn()) {
        btnStop.Draw(hdcFrame, hdcSource, g_hStopButton[ButtonImage(btnStop.m_bPressed, nMode)]);
    } else {
        btnPlay.Draw(hdcFrame, hdcSource, g_hPlayButton[ButtonImage(btnPlay.m_bPressed, nMode)]);
    }
    btnRew.Draw(hdcFrame, hdcSource, g_hSeekDownButton[ButtonImage(btnRew.m_bPressed, nMode)]);
    btnFF.Draw(hdcFrame, hdcSource, g_hSeekUpButton[ButtonImage(btnFF.m_bPressed, nMode)]);

    DrawStationName(hdcFrame);
}

void PaintMainScreen(HDC hdc) {
    const SIZE sz = g_szMainClient[LayoutMode()];
    HDC hdcFrame = CreateCompatibleDC(hdc);
    // Made from the window's hdc, not hdcFrame: a new memory context holds a one-pixel monochrome
    // bitmap, and a bitmap compatible with it would lose all colour.
    HBITMAP hFrame = CreateCompatibleBitmap(hdc, sz.cx, sz.cy);
    HGDIOBJ hOld = SelectObject(hdcFrame, hFrame);
    SetBkMode(hdcFrame, TRANSPARENT);
    HDC hdcSource = CreateCompatibleDC(hdc);

    DrawMainFrame(hdcFrame, hdcSource);
    // An opaque copy: every pixel of the frame reaches the screen, so no part of the
    // previous frame can show through (a keyed copy would leave any frame pixel that
    // happens to be the key colour as it was).
    BitBlt(hdc, 0, 0, sz.cx, sz.cy, hdcFrame, 0, 0, SRCCOPY);

    // The frame bitmap has to leave its context before DeleteObject, which fails on a bitmap that
    // is still selected.
    SelectObject(hdcFrame, hOld);
    DeleteObject(hFrame);
    DeleteDC(hdcFrame);
    DeleteDC(hdcSource);
}

// BeginPaint marks the damaged area as valid; without it WM_PAINT would keep coming. The whole
// frame is composed each time, but output is clipped to that area.
void OnPaint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    if (hdc) PaintMainScreen(hdc);
    EndPaint(hwnd, &ps);
}
