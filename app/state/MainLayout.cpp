/*
 * Keeps the main screen's geometry in one constant table and picks the portrait or landscape
 * rectangle at each lookup. Drawing, hit tests and invalidation that go through GetLayoutRect
 * therefore agree on where an element is. Nothing is cached here, so a new value in g_nDisplayMode
 * counts from the next call.
 */
#include "app/state/MainLayout.h"

#include "app/state/ControlGlobals.h"
#include "app/state/DisplayMode.h"
#include "platform/window/Window.h"

const LAYOUT_ENTRY g_MainLayout[LAYOUT_ELEMENT_COUNT] = {
    {{{5, 2, 61, 40}, {5, 2, 61, 40}}},  // LAYOUT_TITLE_BUTTON
    {{{0, 26, 240, 149}, {0, 26, 210, 133}}},  // LAYOUT_SWEEP_ZONE
    {{{20, 72, 220, 142}, {9, 67, 209, 137}}},  // LAYOUT_ANIMATION
    {{{2, 266, 80, 306}, {220, 48, 279, 86}}},  // LAYOUT_PRESET_BUTTON_1
    {{{81, 266, 159, 306}, {280, 48, 339, 86}}},  // LAYOUT_PRESET_BUTTON_2
    {{{160, 266, 238, 306}, {340, 48, 399, 86}}},  // LAYOUT_PRESET_BUTTON_3
    {{{2, 307, 80, 347}, {220, 87, 279, 125}}},  // LAYOUT_PRESET_BUTTON_4
    {{{81, 307, 159, 347}, {280, 87, 339, 125}}},  // LAYOUT_PRESET_BUTTON_5
    {{{160, 307, 238, 347}, {340, 87, 399, 125}}},  // LAYOUT_PRESET_BUTTON_6
    {{{26, 271, 56, 301}, {235, 52, 265, 82}}},  // LAYOUT_ADD_MARK_1
    {{{105, 271, 135, 301}, {295, 52, 325, 82}}},  // LAYOUT_ADD_MARK_2
    {{{184, 271, 214, 301}, {355, 52, 385, 82}}},  // LAYOUT_ADD_MARK_3
    {{{26, 312, 56, 342}, {235, 91, 265, 121}}},  // LAYOUT_ADD_MARK_4
    {{{105, 312, 135, 342}, {295, 91, 325, 121}}},  // LAYOUT_ADD_MARK_5
    {{{184, 312, 214, 342}, {355, 91, 385, 121}}},  // LAYOUT_ADD_MARK_6
    {{{65, 140, 175, 170}, {60, 130, 180, 160}}},  // LAYOUT_FREQUENCY_TEXT
    {{{11, 204, 63, 256}, {221, 134, 267, 182}}},  // LAYOUT_VOLUME_BUTTON
    {{{69, 204, 121, 256}, {267, 134, 310, 182}}},  // LAYOUT_SEEK_DOWN_BUTTON
    {{{121, 204, 173, 256}, {310, 134, 353, 182}}},  // LAYOUT_SEEK_UP_BUTTON
    {{{177, 204, 229, 256}, {353, 134, 399, 182}}},  // LAYOUT_PLAY_STOP_BUTTON
    {{{100, 200, 150, 220}, {270, 140, 320, 160}}},  // LAYOUT_SEEK_AREA
    {{{0, 63, 38, 225}, {0, 67, 38, 180}}},  // LAYOUT_VOLUME_BAR
    {{{16, 149, 244, 194}, {5, 133, 233, 178}}},  // LAYOUT_FREQUENCY_TRACKBAR
    {{{219, 157, 234, 176}, {5, 142, 20, 161}}},  // LAYOUT_VOLUME_AREA
    {{{124, 13, 180, 27}, {97, 13, 153, 52}}},  // LAYOUT_OUTPUT_AREA
    {{{71, 7, 171, 37}, {71, 7, 171, 37}}},  // LAYOUT_STATION_NAME
    {{{86, 2, 160, 46}, {86, 2, 160, 44}}},  // LAYOUT_RECORDING_TIME
    {{{75, 2, 230, 46}, {75, 2, 240, 44}}},  // LAYOUT_SAVING_TEXT
    {{{179, 2, 235, 40}, {339, 2, 395, 40}}},  // LAYOUT_RECORDING_AREA
    {{{71, 18, 90, 64}, {71, 18, 90, 64}}},  // LAYOUT_RECORDING_DOT
    {{{0, 63, 38, 93}, {0, 67, 38, 97}}},  // LAYOUT_VOLUME_UP_ZONE
    {{{0, 195, 38, 225}, {0, 150, 38, 180}}},  // LAYOUT_VOLUME_DOWN_ZONE
    {{{19, 63, 62, 225}, {19, 67, 62, 180}}},  // LAYOUT_VOLUME_BUBBLE_COLUMN
};

// Turns every mode into 0 or 1, which keeps the index inside the two-element arrays.
int LayoutMode() { return g_nDisplayMode == 1 ? 1 : 0; }

// The element is not range-checked, so LAYOUT_ELEMENT_COUNT must not be passed. The reference
// stays valid, but keeps pointing at the old orientation's rectangle after a turn.
const RECT& GetLayoutRect(MAIN_LAYOUT_ELEMENT eElement) { return g_MainLayout[eElement].rc[LayoutMode()]; }

void InvalidateLayoutRect(MAIN_LAYOUT_ELEMENT eElement) {
    // One read into a local, so the handle tested is the handle used even if another thread
    // changes the global. The test matters because InvalidateRect with a null window repaints
    // every window on the screen.
    HWND hwnd = g_hMainWnd;
    if (hwnd) InvalidateRect(hwnd, &GetLayoutRect(eElement), FALSE);
}
