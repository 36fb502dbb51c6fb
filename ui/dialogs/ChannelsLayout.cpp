// The channel list's geometry in both orientations and the row arithmetic built on it.
#include "ui/dialogs/ChannelsState.h"

#include "app/state/DisplayMode.h"
#include "channels/ChannelListManager.h"

// Keeps the pixel sizes for both orientations and converts between row numbers and heights on the
// screen, so painting, pen and motion agree on where a row is.
const CHANNELS_LAYOUT g_ChannelsLayout[2] = {
    // Portrait.
    {{240, 348}, 42, 51, 6, 306, {5, 5}, 55, 150, 140, 200, {0, 0, 233, 50}, {180, 2, 233, 51}, {233, 42, 7, 306}},
    // Landscape.
    {{400, 188}, 47, 47, 3, 141, {13, 4}, 71, 140, 140, 200, {0, 0, 393, 47}, {318, 2, 370, 48}, {393, 47, 7, 141}},
};

const RECT g_rcChannelsBack = {5, 2, 61, 40};
const RECT g_rcChannelsListLabel = {71, 0, 105, 43};
const RECT g_rcChannelsTitle = {105, 0, 240, 43};
const RECT g_rcChannelsDeleteTitle = {15, 0, 240, 42};

const CHANNELS_LAYOUT& ChannelsLayout() { return g_ChannelsLayout[g_nDisplayMode == 1 ? 1 : 0]; }

// Scroll position at which the last row touches the list's lower edge: ten portrait rows give 306
// - 51 * 10 = -204. A list shorter than the window gives a positive value.
int ChannelsBottomLimit(LONG nCount) {
    const CHANNELS_LAYOUT& layout = ChannelsLayout();
    return layout.nListHeight - layout.nRowHeight * static_cast<int>(nCount);
}

int ChannelsRowTop(int i) {
    const CHANNELS_LAYOUT& layout = ChannelsLayout();
    return static_cast<int>(g_fScrollPos) + i * layout.nRowHeight + layout.nListTop;
}

int ChannelsRowAt(POINT ptAt) {
    const CHANNELS_LAYOUT& layout = ChannelsLayout();
    if (ptAt.y <= layout.nListTop || ptAt.y >= layout.nListTop + layout.nListHeight) return -1;
    const LONG n = g_ChannelManager.GetAllChannelCnt();
    const int y0 = ChannelsRowTop(0);
    // Needed when the list is pulled down: division truncates towards zero, so a point just above
    // the first row would otherwise count as row 0.
    if (ptAt.y < y0) return -1;
    const int i = (ptAt.y - y0) / layout.nRowHeight;
    if (i >= n) return -1;
    const int y = ChannelsRowTop(i);
    RECT rc = {layout.rcHit.left, y + layout.rcHit.top, layout.rcHit.right, y + layout.rcHit.bottom};
    return PtInRect(&rc, ptAt) ? i : -1;
}
