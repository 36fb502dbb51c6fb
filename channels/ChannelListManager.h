// The channel list of the current region and list number, each entry with its optional
// preset binding and note, and the current channel (the program's current frequency).
//
// Threads: the UI thread, the seek worker and the self-tune worker all call in. Every
// operation takes the one lock of the manager for its whole run, and every read of an
// entry hands out a copy, so a reader never sees an entry half-written by another thread.
// The two counts are atomics that callers may read directly at any time. Nothing is
// called out of the manager while the lock is held except the debug output and the
// settings' RDS name; the registry is reached outside the lock.
#pragma once

#include "channels/ChannelInfo.h"
#include "platform/base/WinTypes.h"

#include <atomic>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

class CChannelListManager {
public:
    CChannelListManager();
    CChannelListManager(const CChannelListManager&) = delete;
    CChannelListManager& operator=(const CChannelListManager&) = delete;

    // 1 when appended; 0 when dwFrequency is already in the list (nothing changes).
    int AddChannel(BOOLEAN bPreset, INT nPresetIndex, DWORD dwFrequency, LPCWSTR pszNote);
    // 1 when removed. An index outside the list is refused with 0.
    int DeleteChannel(int iIndex);
    // Rewrites flag, preset index and note of entry iIndex. Changes nothing when the index
    // is outside the list or dwFrequency is not the frequency of that entry.
    void UpdateChannel(int iIndex, BOOLEAN bPreset, INT nPresetIndex, DWORD dwFrequency, LPCWSTR pszNote);
    void ClearChannelList();

    // List index of the entry with that frequency, or -1.
    int IsInChannelList(DWORD dwFrequency);
    // 1 when the frequency lies inside the current band plan, both edges included.
    int IsAvailable(DWORD dwFrequency);
    // List index of the first entry bound to preset 1..6, or -1.
    int GetVectorListIndex(int nPresetIndex);
    // Frequency of the preset's entry, or 0.
    DWORD GetFrequenccy(int nPresetIndex);
    // Copies the preset's note into pszNote (cchNote units, cut and terminated) and
    // returns pszNote; with no entry on that preset the buffer is emptied and the result is
    // null.
    LPCWSTR GetNote(int nPresetIndex, LPWSTR pszNote, DWORD cchNote);

    // nPresetIndex -1: tuned by frequency (0 changes nothing), the RDS name becomes the
    // note. Otherwise the preset's entry becomes the current channel. 1 when it changed.
    int SetCurrentChannel(int nPresetIndex, DWORD dwFrequency);
    // Next bound preset above / below the current one, wrapping; 0 when there is none.
    int FavoriteChannelUp();
    int PresetChannelDown();

    // Order 0 sorts ascending by frequency; any other order leaves the list alone. 1.
    int SortChannelList(int nOrder);
    LONG GetAllChannelCnt() const { return m_dwAllChannelCount.load(); }

    // Last frequency from the registry ("Frequency"), the band's lowest when missing or
    // outside the band. Always 1.
    int LoadLastFrequency();
    // 1 when the current frequency was written to the registry, else 0.
    int SaveLastFrequency();

    // Entry reads for callers: copies, taken under the lock.
    // FALSE (and *pChannelInfo untouched) for an index outside the list.
    BOOL GetChannel(int iIndex, CHANNELINFO* pChannelInfo) const;
    CHANNELINFO GetCurrentChannel() const;
    DWORD GetCurrentFrequency() const;

    // Calls visit(const CHANNELINFO&) for every entry in list order, under the lock, so
    // the whole list is seen in one state. The visitor must not call the manager.
    template <class Visitor>
    void ForEachChannel(Visitor&& visit) const {
        std::lock_guard lock(m_cs);
        CHANNELINFO info{};
        for (const Entry& entry : m_channels) {
            FillInfo(entry, &info);
            visit(static_cast<const CHANNELINFO&>(info));
        }
    }

    // Counts, kept under the lock and readable at any time.
    std::atomic<DWORD> m_dwPresetChannelCount;
    std::atomic<LONG> m_dwAllChannelCount;

private:
    // The stored form of an entry: the note as text cut to the field, so a long list costs
    // what its notes hold rather than a full field per entry.
    struct Entry {
        DWORD dwFrequency;
        INT nPresetIndex;
        BOOLEAN bPreset;
        std::wstring strNote;
    };

    static void FillInfo(const Entry& entry, CHANNELINFO* pInfo);
    static void Log(LPCWSTR pszFormat, ...);

    // The operations' bodies; the caller holds m_cs.
    int FindFrequency(DWORD dwFrequency);
    int IsAvailableLocked(DWORD dwFrequency);
    int FindPreset(int nPresetIndex);
    DWORD PresetFrequency(int nPresetIndex);

    mutable std::mutex m_cs;
    CHANNELINFO m_CurrentChannel;
    std::vector<Entry> m_channels;
    // The frequencies of m_channels: answers "not in the list" without a scan, which keeps
    // loading a long file linear.
    std::unordered_set<DWORD> m_frequencies;
};

extern CChannelListManager g_ChannelManager;
