// DrawPresetButtons: the six preset buttons, each with its frequency and note, the add
// mark on an empty one and the delete mark on every one while the delete mode is on.
#include "app/state/MainControls.h"
#include "app/state/MainLayout.h"
#include "app/state/MainSkin.h"
#include "ui/main/FrequencyText.h"
#include "ui/main/MainPaint.h"

void DrawPresetButtons(HDC hdcFrame, HDC hdcSource) {
    const int nMode = LayoutMode();
    const BOOL bDeleteMode = g_bDeleteFavoriteMode;
    for (int n = 1; n <= 6; ++n) {
        CPresetButton& button = PresetButton(n);
        const RECT rc = button.m_rcButton;
        // The face goes first, because the texts and marks are painted over it.
        button.Draw(hdcFrame, hdcSource, g_hPresetButton[ButtonImage(button.m_bPressed, nMode)]);

        if (button.m_dwFrequency != 0) {
            WCHAR szFrequency[16];
            FormatFrequency(button.m_dwFrequency, szFrequency);
            // DT_VCENTER centres the text in its box, so moving only the top edge shifts the text
            // by half as much: with top 100, bottom 140 and a raise of 10, the centre goes from
            // 120 to 115. The note's lowered top pushes it down in the same way.
            DrawScreenText(hdcFrame, g_hPresetFont[nMode], g_crMainText, szFrequency,
                           {rc.left, rc.top - kPresetFrequencyRaise, rc.right, rc.bottom},
                           DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
            DrawScreenText(hdcFrame, g_hNoteFont, n == 1 ? g_crFirstPresetNote : g_crMainText, button.m_szNote,
                           {rc.left, rc.top + kPresetNoteDrop, rc.right - kPresetNoteInset, rc.bottom},
                           DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_WORD_ELLIPSIS);
        } else if (!bDeleteMode) {
            // Relies on the six add-mark elements being consecutive in the enum: button 3 uses
            // LAYOUT_ADD_MARK_1 + 2.
            DrawSkinPng(hdcFrame, GetLayoutRect(static_cast<MAIN_LAYOUT_ELEMENT>(LAYOUT_ADD_MARK_1 + n - 1)),
                        IDP_ADD_MARK);
        }

        // Stands apart from the chain above so that empty presets get the mark too. It is a square
        // in the button's lower left corner.
        if (bDeleteMode)
            DrawSkinPng(hdcFrame, {rc.left, rc.bottom - kDeleteMarkSize, rc.left + kDeleteMarkSize, rc.bottom},
                        IDP_DELETE_MARK);
    }
}
