// The hardware keys on the main screen: the action key switches the radio, left and right
// step (or seek when held), up and down set the volume.
#include "ui/main/MainScreen.h"

#include "app/state/AppLog.h"
#include "app/state/ControlGlobals.h"
#include "app/state/MainControls.h"
#include "channels/ChannelListManager.h"
#include "control/RadioPower.h"
#include "platform/kernel/Kernel.h"
#include "radio/TessaroDrvInterface.h"
#include "ui/main/MainInput.h"
#include "ui/main/MainScreenState.h"

#include <algorithm>

namespace {

// More key-downs than this (auto-repeat included) make a long press: a seek.
constexpr int kKeyLongPress = 3;

void CountKeyDown(int* pnCount) { *pnCount = std::min(*pnCount + 1, kKeyCountLimit); }

// Key-up of left or right: held long, a seek; pressed briefly, one band step.
void ReleaseStepKey(int* pnCount, bool bUp) {
    const int nCount = *pnCount;
    *pnCount = 0;
    // A key-up whose key-down went to another window steps nothing.
    if (nCount == 0) return;
    if (nCount > kKeyLongPress) {
        StartSeek(bUp);
        return;
    }
    StepFrequency(bUp);
}

}  // namespace

void OnKeyDown(HWND hwnd, UINT nKey) {
    AppLog(L"OnKeyDown :: 0x%lx ", static_cast<unsigned long>(nKey));
    switch (nKey) {
    case VK_RETURN:
        g_TessaroDrvInterface.Cancel();
        TessaroOnOff();
        InvalidateElement(hwnd, LAYOUT_FREQUENCY_TRACKBAR);
        break;
    case VK_LEFT:
        CountKeyDown(&g_nLeftKeyCount);
        break;
    case VK_RIGHT:
        CountKeyDown(&g_nRightKeyCount);
        break;
    case VK_UP:
        StepVolume(hwnd, true);
        break;
    case VK_DOWN:
        StepVolume(hwnd, false);
        break;
    default:
        break;
    }
}

void OnKeyUp(HWND hwnd, UINT nKey) {
    if (nKey == VK_LEFT) {
        ReleaseStepKey(&g_nLeftKeyCount, false);
    } else if (nKey == VK_RIGHT) {
        ReleaseStepKey(&g_nRightKeyCount, true);
    }
    InvalidateAll(hwnd);
}
