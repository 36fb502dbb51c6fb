/*
 * Switches lists by asking the settings for the file name twice, before and after the toggle, so
 * the order of save, toggle and load decides which file each step uses.
 */
#include "channels/ChannelListSwitch.h"

#include "channels/ChannelListFile.h"
#include "settings/TessaroSettings.h"

#include <atomic>
#include <string>

namespace {

std::atomic<PRESETREFRESHPROC> g_pfnRefreshPresetButtons{nullptr};

}  // namespace

void SetPresetRefreshProc(PRESETREFRESHPROC pfnRefresh) { g_pfnRefreshPresetButtons.store(pfnRefresh); }

void SwitchChannelList() {
    SaveChannelList(g_TessaroSettings.GetXMLFileName());
    g_TessaroSettings.SetChannelList();
    LoadChannelList(g_TessaroSettings.GetXMLFileName());
    // Loads the pointer once, so the value tested is the value called.
    if (const PRESETREFRESHPROC pfnRefresh = g_pfnRefreshPresetButtons.load()) pfnRefresh();
}
