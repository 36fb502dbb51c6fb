// Shared helpers of the channel tests: a readable form of an entry, a list built from a
// table, and the settings reset to a known state.
#pragma once

#include "channels/ChannelListManager.h"
#include "platform/registry/Registry.h"
#include "settings/TessaroSettings.h"

#include <ostream>
#include <string>
#include <vector>

namespace channeltest {

struct Entry {
    DWORD dwFrequency;
    BOOLEAN bPreset;
    INT nPresetIndex;
    std::wstring note;
    bool operator==(const Entry&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Entry& e) {
    os << "{" << e.dwFrequency << ", " << int(e.bPreset) << ", " << e.nPresetIndex << ", \"";
    for (wchar_t ch : e.note) {
        if (ch >= 32 && ch < 127) os << char(ch);
        else os << "\\u{" << std::hex << static_cast<unsigned>(ch) << std::dec << "}";
    }
    return os << "\"}";
}

inline std::vector<Entry> entriesOf(const CChannelListManager& manager) {
    std::vector<Entry> entries;
    manager.ForEachChannel([&](const CHANNELINFO& info) {
        entries.push_back({info.dwFrequency, info.bPreset, info.nPresetIndex, info.szNote});
    });
    return entries;
}

inline void fill(CChannelListManager& manager, const std::vector<Entry>& entries) {
    manager.ClearChannelList();
    for (const Entry& e : entries) manager.AddChannel(e.bPreset, e.nPresetIndex, e.dwFrequency, e.note.c_str());
}

inline void setRDSName(LPCWSTR pszName) {
    RegistrySetString(HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Tessaro\\RDS", L"PSName", pszName);
    g_TessaroSettings.SetRDSName();
}

// Europe, list 1, no RDS name.
inline void resetSettings() {
    g_TessaroSettings.SetRegion(1);
    setRDSName(L"");
}

}  // namespace channeltest
