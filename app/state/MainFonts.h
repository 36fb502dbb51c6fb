// The main screen's fonts, all "Tahoma" from a zero-filled logical font with only height
// (cell height in pixels) and weight set, created once while the main window is created
// and deleted when it is destroyed. The dialogs borrow them. Arrays of two are indexed by
// orientation. A font that could not be created stays null. User-interface thread only.
#pragma once

#include "platform/gdi/Gdi.h"

extern HFONT g_hTitleFont;        // 15 bold: list label, station name, recording texts
extern HFONT g_hNoteFont;         // 15 normal: preset notes
extern HFONT g_hDialogFont;       // 17 normal: the dialogs
extern HFONT g_hVolumeFont;       // 20 semibold: the number in the volume bubble
extern HFONT g_hFrequencyFont[2]; // 25: [0] medium, [1] semibold
extern HFONT g_hPresetFont[2];    // semibold: [0] 20, [1] 18

// Made when the main window is created and deleted when it is destroyed.
void CreateMainFonts();
void DeleteMainFonts();
