// The two lists the crash test saves in turn: different lengths, flags and notes, so any
// mix of the two on disk shows.
#pragma once

#include "channels/ChannelListManager.h"

#include <string>

namespace channeltest {

inline void fillCrashList(CChannelListManager& manager, int nWhich) {
    manager.ClearChannelList();
    const int nCount = nWhich == 0 ? 150 : 400;
    for (int i = 0; i < nCount; ++i) {
        const std::wstring note = (nWhich == 0 ? L"old list " : L"new list, a longer note ") + std::to_wstring(i);
        manager.AddChannel(i % 10 == nWhich, i % 7, static_cast<DWORD>(8750 + i * (nWhich + 1)), note.c_str());
    }
}

}  // namespace channeltest
