// Loading and freeing the main screen's bitmaps.
#include "app/state/MainSkin.h"

#include "app/state/ControlGlobals.h"

#include <iterator>

HBITMAP g_hMainBackground[2] = {};
HBITMAP g_hTitleBand[2] = {};
// The 14 frames use the consecutive resources 271 to 284. Raising MAIN_ANIMATION_FRAMES also needs
// a new row in kSkin, or the added slot stays null.
HBITMAP g_hAnimationFrame[MAIN_ANIMATION_FRAMES] = {};
HBITMAP g_hFreqTrack = nullptr;
HBITMAP g_hFreqThumb = nullptr;
HBITMAP g_hRecordingDot = nullptr;
// Filled in ButtonImage order, which the resource numbers do not follow: index 1, normal
// landscape, is 229 and index 2, pressed portrait, is 227. The numbers therefore have to be listed
// in kSkin and cannot be counted up from a base.
HBITMAP g_hPresetButton[4] = {};
HBITMAP g_hVolumeButton[4] = {};
HBITMAP g_hMuteButton[4] = {};
HBITMAP g_hSeekDownButton[4] = {};
HBITMAP g_hSeekUpButton[4] = {};
HBITMAP g_hPlayButton[4] = {};
HBITMAP g_hStopButton[4] = {};
// The volume segments have no pressed state, so the index is the orientation alone, not
// ButtonImage.
HBITMAP g_hVolumeSegmentLow[2] = {};
HBITMAP g_hVolumeSegmentMid[2] = {};
HBITMAP g_hVolumeSegmentTop[2] = {};
HBITMAP g_hVolumePlusMark = nullptr;
HBITMAP g_hVolumeMinusMark = nullptr;

namespace {

// Holds the address of the global handle, not its value, so the same constant table serves both
// loading and freeing. A new bitmap needs its variable and one row, and both loops then cover it.
struct SKIN_BITMAP {
    HBITMAP* phBitmap;
    WORD wResourceId;
};

// Every bitmap the main screen keeps, with its resource number. Button rows are in the
// order of their arrays: normal portrait, normal landscape, pressed portrait, pressed
// landscape.
constexpr SKIN_BITMAP kSkin[] = {
    {&g_hMainBackground[0], 138},   {&g_hMainBackground[1], 199},
    {&g_hTitleBand[0], 224},        {&g_hTitleBand[1], 225},
    {&g_hAnimationFrame[0], 271},   {&g_hAnimationFrame[1], 272},   {&g_hAnimationFrame[2], 273},
    {&g_hAnimationFrame[3], 274},   {&g_hAnimationFrame[4], 275},   {&g_hAnimationFrame[5], 276},
    {&g_hAnimationFrame[6], 277},   {&g_hAnimationFrame[7], 278},   {&g_hAnimationFrame[8], 279},
    {&g_hAnimationFrame[9], 280},   {&g_hAnimationFrame[10], 281},  {&g_hAnimationFrame[11], 282},
    {&g_hAnimationFrame[12], 283},  {&g_hAnimationFrame[13], 284},
    {&g_hFreqTrack, 269},           {&g_hFreqThumb, 270},           {&g_hRecordingDot, 179},
    {&g_hPresetButton[0], 226},     {&g_hPresetButton[1], 229},     {&g_hPresetButton[2], 227},
    {&g_hPresetButton[3], 231},
    {&g_hVolumeButton[0], 351},     {&g_hVolumeButton[1], 353},     {&g_hVolumeButton[2], 352},
    {&g_hVolumeButton[3], 354},
    {&g_hMuteButton[0], 347},       {&g_hMuteButton[1], 349},       {&g_hMuteButton[2], 348},
    {&g_hMuteButton[3], 350},
    {&g_hSeekDownButton[0], 264},   {&g_hSeekDownButton[1], 266},   {&g_hSeekDownButton[2], 265},
    {&g_hSeekDownButton[3], 267},
    {&g_hSeekUpButton[0], 255},     {&g_hSeekUpButton[1], 259},     {&g_hSeekUpButton[2], 258},
    {&g_hSeekUpButton[3], 263},
    {&g_hPlayButton[0], 286},       {&g_hPlayButton[1], 288},       {&g_hPlayButton[2], 287},
    {&g_hPlayButton[3], 289},
    {&g_hStopButton[0], 290},       {&g_hStopButton[1], 292},       {&g_hStopButton[2], 291},
    {&g_hStopButton[3], 295},
    {&g_hVolumeSegmentLow[0], 300}, {&g_hVolumeSegmentLow[1], 303},
    {&g_hVolumeSegmentMid[0], 301}, {&g_hVolumeSegmentMid[1], 304},
    {&g_hVolumeSegmentTop[0], 302}, {&g_hVolumeSegmentTop[1], 305},
    {&g_hVolumePlusMark, 366},      {&g_hVolumeMinusMark, 367},
};

}  // namespace

// Needs g_hInstance set first, which InitInstance does before it creates the window. Old handles
// are overwritten without being freed, so UnloadMainBitmaps must come between two loads.
BOOL LoadMainBitmaps() {
    BOOL bAll = TRUE;
    for (const SKIN_BITMAP& skin : kSkin) {
        *skin.phBitmap = LoadBitmapW(g_hInstance, MAKEINTRESOURCEW(skin.wResourceId));
        // A failure is only noted and the loop goes on, so one missing bitmap does not cost the
        // rest; FALSE means at least one slot is null, not that nothing was loaded.
        if (*skin.phBitmap == nullptr) bAll = FALSE;
    }
    return bAll;
}

// Walks the same table as the load and sets each freed slot to null, so a second call finds
// nothing to delete and a later load starts from empty slots. No bitmap may still be selected into
// a device context, as DeleteObject would then fail and the handle would be lost.
void UnloadMainBitmaps() {
    // Each handle for itself: one that failed to load keeps no other from being freed.
    for (const SKIN_BITMAP& skin : kSkin) {
        if (*skin.phBitmap != nullptr) {
            DeleteObject(*skin.phBitmap);
            *skin.phBitmap = nullptr;
        }
    }
}
