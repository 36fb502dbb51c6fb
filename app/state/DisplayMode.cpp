#include "app/state/DisplayMode.h"

#include "platform/shell/Shell.h"

#include <cstring>

std::atomic<int> g_nDisplayMode{0};

int GetDisplayMode() {
    DEVMODE devMode;
    std::memset(&devMode, 0, sizeof devMode);
    devMode.dmSize = 192;
    devMode.dmFields = DM_DISPLAYORIENTATION;
    // Only reads: a failed query leaves the zeroed record, which reads as portrait.
    ChangeDisplaySettingsEx(nullptr, &devMode, nullptr, CDS_TEST, nullptr);
    if (devMode.dmDisplayOrientation == DMDO_0 || devMode.dmDisplayOrientation == DMDO_180) return 0;
    return 1;
}

int UpdateDisplayMode() {
    g_nDisplayMode = GetDisplayMode();
    return g_nDisplayMode;
}
