// The main screen's skin: every bitmap of the main screen in both orientations, loaded
// once while the main window is created and freed when it is destroyed, and the numbers
// of its PNG resources (decoded at each draw). Arrays of two are indexed by orientation
// ([0] portrait, [1] landscape); button arrays by ButtonImage. A bitmap that could not be
// loaded stays null and draws nothing. The dialogs borrow the title band and the fonts.
// User-interface thread only.
#pragma once

#include "app/state/MainFonts.h"
#include "platform/gdi/Gdi.h"

// Made when the main window is created and freed when it is destroyed.
BOOL LoadMainBitmaps();
void UnloadMainBitmaps();

#define MAIN_ANIMATION_FRAMES 14

// Index of a two-state button's image: normal portrait, normal landscape, pressed
// portrait, pressed landscape.
inline int ButtonImage(BOOL bPressed, int nDisplayMode) { return (bPressed ? 2 : 0) + (nDisplayMode == 1 ? 1 : 0); }

extern HBITMAP g_hMainBackground[2];
extern HBITMAP g_hTitleBand[2];
extern HBITMAP g_hAnimationFrame[MAIN_ANIMATION_FRAMES];
extern HBITMAP g_hFreqTrack;
extern HBITMAP g_hFreqThumb;
extern HBITMAP g_hRecordingDot;
extern HBITMAP g_hPresetButton[4];
extern HBITMAP g_hVolumeButton[4];
extern HBITMAP g_hMuteButton[4];
extern HBITMAP g_hSeekDownButton[4];
extern HBITMAP g_hSeekUpButton[4];
extern HBITMAP g_hPlayButton[4];
extern HBITMAP g_hStopButton[4];
extern HBITMAP g_hVolumeSegmentLow[2];
extern HBITMAP g_hVolumeSegmentMid[2];
extern HBITMAP g_hVolumeSegmentTop[2];
extern HBITMAP g_hVolumePlusMark;
extern HBITMAP g_hVolumeMinusMark;

// PNG resources of the main screen.
#define IDP_TITLE_BUTTON 236
#define IDP_TITLE_BUTTON_PRESSED 237
#define IDP_ADD_MARK 254
#define IDP_DELETE_MARK 311
#define IDP_VOLUME_BUBBLE 308
#define IDP_VOLUME_BAR_PORTRAIT 309
#define IDP_VOLUME_BAR_LANDSCAPE 310
