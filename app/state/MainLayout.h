// The main screen's layout: every element's rectangle in portrait and in landscape, in
// client coordinates of the main window. Hit tests include the left and top edges and
// exclude the right and bottom ones (PtInRect); a repaint invalidates exactly the rectangle.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/gdi/Rect.h"

enum MAIN_LAYOUT_ELEMENT {
    LAYOUT_TITLE_BUTTON = 0,
    LAYOUT_SWEEP_ZONE,
    LAYOUT_ANIMATION,
    LAYOUT_PRESET_BUTTON_1,
    LAYOUT_PRESET_BUTTON_2,
    LAYOUT_PRESET_BUTTON_3,
    LAYOUT_PRESET_BUTTON_4,
    LAYOUT_PRESET_BUTTON_5,
    LAYOUT_PRESET_BUTTON_6,
    LAYOUT_ADD_MARK_1,
    LAYOUT_ADD_MARK_2,
    LAYOUT_ADD_MARK_3,
    LAYOUT_ADD_MARK_4,
    LAYOUT_ADD_MARK_5,
    LAYOUT_ADD_MARK_6,
    LAYOUT_FREQUENCY_TEXT,
    LAYOUT_VOLUME_BUTTON,
    LAYOUT_SEEK_DOWN_BUTTON,
    LAYOUT_SEEK_UP_BUTTON,
    LAYOUT_PLAY_STOP_BUTTON,
    LAYOUT_SEEK_AREA,
    LAYOUT_VOLUME_BAR,
    LAYOUT_FREQUENCY_TRACKBAR,
    LAYOUT_VOLUME_AREA,
    LAYOUT_OUTPUT_AREA,
    LAYOUT_STATION_NAME,
    LAYOUT_RECORDING_TIME,
    LAYOUT_SAVING_TEXT,
    LAYOUT_RECORDING_AREA,
    LAYOUT_RECORDING_DOT,
    LAYOUT_VOLUME_UP_ZONE,
    LAYOUT_VOLUME_DOWN_ZONE,
    LAYOUT_VOLUME_BUBBLE_COLUMN,
    LAYOUT_ELEMENT_COUNT
};

struct LAYOUT_ENTRY {
    RECT rc[2];  // portrait, landscape
};

extern const LAYOUT_ENTRY g_MainLayout[LAYOUT_ELEMENT_COUNT];

// The element's rectangle for the orientation in g_nDisplayMode (0 portrait, 1 landscape;
// any other value reads as portrait).
const RECT& GetLayoutRect(MAIN_LAYOUT_ELEMENT eElement);
// The member of a pair to use now: 1 in landscape, else 0.
int LayoutMode();

// The client area the frame covers: 240x348 portrait, 400x188 landscape.
inline constexpr SIZE g_szMainClient[2] = {{240, 348}, {400, 188}};

// The volume bar: y of the lowest level segment, the distance between two segments, and
// where the plus and minus marks sit while their zone is held.
inline constexpr int g_nVolumeSegmentBase[2] = {172, 140};
inline constexpr int g_nVolumeSegmentPitch[2] = {20, 12};
inline constexpr POINT g_ptVolumePlusMark[2] = {{8, 71}, {8, 77}};
inline constexpr POINT g_ptVolumeMinusMark[2] = {{8, 199}, {8, 159}};
inline constexpr int kVolumeSegmentInset = 11;  // segment x = volume bar left + this
inline constexpr int kVolumeBubbleHeight = 34;
inline constexpr int kVolumeNumberLeft = 25;    // left edge of the bubble's number

// The frequency track image sits at (trackbar left - 4, trackbar top + 33).
inline constexpr int kFreqTrackDx = -4;
inline constexpr int kFreqTrackDy = 33;

// Preset button texts: the frequency in the button with its top raised by 10, the note
// with its top lowered by 20 and its right edge moved in by 8; the delete mark is a
// square of 25 in the bottom-left corner.
inline constexpr int kPresetFrequencyRaise = 10;
inline constexpr int kPresetNoteDrop = 20;
inline constexpr int kPresetNoteInset = 8;
inline constexpr int kDeleteMarkSize = 25;
// Invalidates the element's rectangle of the main window (any thread).
void InvalidateLayoutRect(MAIN_LAYOUT_ELEMENT eElement);
