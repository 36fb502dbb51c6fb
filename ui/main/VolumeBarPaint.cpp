// DrawVolumeBar: the pop-up volume bar at the left edge, with the mark of a held zone,
// one segment per level and the bubble that shows the level's number.
#include "app/state/MainControls.h"
#include "app/state/MainLayout.h"
#include "app/state/MainSkin.h"
#include "platform/kernel/WideFormat.h"
#include "ui/main/MainPaint.h"
#include "ui/main/MainScreenState.h"

#include <algorithm>

void DrawVolumeBar(HDC hdcFrame, HDC hdcSource) {
    const int nMode = LayoutMode();
    const RECT& rcBar = GetLayoutRect(LAYOUT_VOLUME_BAR);
    DrawSkinPng(hdcFrame, rcBar, nMode == 1 ? IDP_VOLUME_BAR_LANDSCAPE : IDP_VOLUME_BAR_PORTRAIT);

    if (g_bVolumeUpHeld) {
        DrawKeyedBitmap(hdcFrame, hdcSource, g_ptVolumePlusMark[nMode].x, g_ptVolumePlusMark[nMode].y, g_hVolumePlusMark);
    } else if (g_bVolumeDownHeld) {
        DrawKeyedBitmap(hdcFrame, hdcSource, g_ptVolumeMinusMark[nMode].x, g_ptVolumeMinusMark[nMode].y,
                        g_hVolumeMinusMark);
    }

    // The level is 0..kVolumeBarTop (the trackbar is held to it); anything else is drawn
    // as the nearest level rather than as no bar at all.
    const int nLevel = static_cast<int>(std::clamp<LONG>(g_VolumeTrackbar.GetPos(), 0, kVolumeBarTop));
    const int x = rcBar.left + kVolumeSegmentInset;
    const int nBase = g_nVolumeSegmentBase[nMode];
    const int nPitch = g_nVolumeSegmentPitch[nMode];
    if (nLevel >= 1) DrawKeyedBitmap(hdcFrame, hdcSource, x, nBase, g_hVolumeSegmentLow[nMode]);
    if (nLevel == kVolumeBarTop) {
        for (int i = 1; i <= 3; ++i) DrawKeyedBitmap(hdcFrame, hdcSource, x, nBase - i * nPitch, g_hVolumeSegmentMid[nMode]);
        // The top segment is two pixels shorter, so it sits two lower.
        DrawKeyedBitmap(hdcFrame, hdcSource, x, nBase - 4 * nPitch + 2, g_hVolumeSegmentTop[nMode]);
    } else {
        for (int i = 1; i < nLevel; ++i) DrawKeyedBitmap(hdcFrame, hdcSource, x, nBase - i * nPitch, g_hVolumeSegmentMid[nMode]);
    }

    const RECT& rcColumn = GetLayoutRect(LAYOUT_VOLUME_BUBBLE_COLUMN);
    const int nTop = nBase - nLevel * nPitch;
    DrawSkinPng(hdcFrame, {rcColumn.left, nTop, rcColumn.right, nTop + kVolumeBubbleHeight}, IDP_VOLUME_BUBBLE);
    WCHAR szLevel[8];
    wnsprintfW(szLevel, 8, L"%d", nLevel);
    DrawScreenText(hdcFrame, g_hVolumeFont, g_crVolumeNumber, szLevel,
                   {kVolumeNumberLeft, nTop, rcColumn.right, nTop + kVolumeBubbleHeight},
                   DT_SINGLELINE | DT_CENTER | DT_VCENTER);
}
