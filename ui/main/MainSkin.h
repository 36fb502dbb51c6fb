// The main screen's skin images and fonts, made with the main window and freed with it.
// The dialogs borrow the fonts and the title band. User-interface thread only.
#pragma once

#include "platform/gdi/Gdi.h"

// Background of the client area, and the title band the dialogs draw: [0] portrait,
// [1] landscape.
extern HBITMAP g_hMainBackground[2];
extern HBITMAP g_hTitleBand[2];

// Title font (15, bold), note font (15), dialog font (17), volume font (20, semibold),
// frequency font (25; [0] medium for portrait, [1] semibold for landscape), preset font
// ([0] 20 portrait, [1] 18 landscape; semibold).
extern HFONT g_hTitleFont;
extern HFONT g_hNoteFont;
extern HFONT g_hDialogFont;
extern HFONT g_hVolumeFont;
extern HFONT g_hFrequencyFont[2];
extern HFONT g_hPresetFont[2];
