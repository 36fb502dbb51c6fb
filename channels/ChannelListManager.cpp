/*
 * Holds the channel list as a vector in list order, beside a set of its frequencies and two counts
 * that must change together with it. Public operations take the mutex and then call private
 * helpers that expect it to be held; since std::mutex is not recursive, code under the lock must
 * use those helpers and not the public methods. Presets are the numbers 1 to 6, found by scanning
 * the vector, and a current channel with preset 0 is one tuned without a preset. List indices are
 * plain vector positions, so deleting or sorting can make an index obtained earlier point to
 * another entry.
 */
#include "channels/ChannelListManager.h"

#include "channels/ChannelNote.h"
#include "channels/ChannelSort.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/WideFormat.h"
#include "platform/registry/Registry.h"
#include "settings/BandPlan.h"
#include "settings/SettingsKeys.h"
#include "settings/TessaroSettings.h"

#include <cstdarg>
#include <cwchar>

CChannelListManager g_ChannelManager;

namespace {

constexpr LPCWSTR kFrequencyValue = L"Frequency";

// Every note enters the list through here. A null becomes the empty note, and longer text is cut
// to MAX_PATH - 1 UTF-16 units, the default field of fitNote.
std::wstring StoredNote(LPCWSTR pszNote) {
    return std::wstring(tessaro::channels::fitNote(pszNote ? std::wstring_view(pszNote) : std::wstring_view()));
}

}  // namespace

CChannelListManager::CChannelListManager() : m_dwPresetChannelCount(0), m_dwAllChannelCount(0), m_CurrentChannel{} {
    // Built before the entry point, when the settings are still on their first plan
    // (Europe); the band table is constant data, safe to read at any time.
    m_CurrentChannel.dwFrequency = FindBandPlan(TESSARO_REGION_EUROPE)->dwMinFrequency;
}

void CChannelListManager::Log(LPCWSTR pszFormat, ...) {
    static constexpr WCHAR kPrefix[] = L"[TESSARO APP] ";
    constexpr std::size_t cchPrefix = _countof(kPrefix) - 1;
    // The prefix takes 14 of the MAX_PATH (260) characters, which leaves 246 for the text with its
    // terminator. The longest line is thus 259 characters, and the line end with its own
    // terminator brings it to 262 of the 264 available.
    WCHAR szLine[MAX_PATH + 4];
    std::wmemcpy(szLine, kPrefix, cchPrefix);
    va_list args;
    va_start(args, pszFormat);
    const int cchText = wvnsprintfW(szLine + cchPrefix, MAX_PATH - static_cast<int>(cchPrefix), pszFormat, args);
    va_end(args);
    // A negative result means the text was cut, so the length is measured from what was written.
    const std::size_t cchLine = cchPrefix + (cchText < 0 ? std::wcslen(szLine + cchPrefix) : static_cast<std::size_t>(cchText));
    // Three characters are copied so that the terminator comes along with the line end.
    std::wmemcpy(szLine + cchLine, L"\r\n", 3);
    OutputDebugStringW(szLine);
}

// Copies without a length check and relies on the note having been cut when it was stored.
// Characters behind the new terminator keep their old values, which matters to a caller that
// reuses one structure for several entries.
void CChannelListManager::FillInfo(const Entry& entry, CHANNELINFO* pInfo) {
    pInfo->dwFrequency = entry.dwFrequency;
    std::wmemcpy(pInfo->szNote, entry.strNote.data(), entry.strNote.size());
    pInfo->szNote[entry.strNote.size()] = L'\0';
    pInfo->nPresetIndex = entry.nPresetIndex;
    pInfo->bPreset = entry.bPreset;
}

int CChannelListManager::AddChannel(BOOLEAN bPreset, INT nPresetIndex, DWORD dwFrequency, LPCWSTR pszNote) {
    std::lock_guard lock(m_cs);
    // The duplicate test and the append share one lock, so two threads adding the same frequency
    // cannot both succeed.
    if (FindFrequency(dwFrequency) != -1) return 0;

    m_channels.push_back(Entry{dwFrequency, nPresetIndex, bPreset, StoredNote(pszNote)});
    m_frequencies.insert(dwFrequency);
    m_dwAllChannelCount.fetch_add(1);
    // The preset count follows the flag alone; the preset number is stored as given.
    if (bPreset) m_dwPresetChannelCount.fetch_add(1);

    Log(L"AddChannel() ChannelInfo.dwFrequency = %d , m_dwAllChannelCount = %d", dwFrequency,
        m_dwAllChannelCount.load());
    return 1;
}

int CChannelListManager::DeleteChannel(int iIndex) {
    std::lock_guard lock(m_cs);
    Log(L" CChannelListManager::DeleteChannel() iIndex = %d, m_dwAllChannelCount = %d", iIndex,
        m_dwAllChannelCount.load());
    if (iIndex < 0 || static_cast<std::size_t>(iIndex) >= m_channels.size()) return 0;

    // The flag and the frequency are read before the erase, which destroys the entry. Entries
    // behind it move down: after deleting index 2, the former index 3 is index 2.
    const auto it = m_channels.begin() + iIndex;
    if (it->bPreset) m_dwPresetChannelCount.fetch_sub(1);
    m_frequencies.erase(it->dwFrequency);
    m_channels.erase(it);
    m_dwAllChannelCount.fetch_sub(1);
    return 1;
}

void CChannelListManager::UpdateChannel(int iIndex, BOOLEAN bPreset, INT nPresetIndex, DWORD dwFrequency,
                                        LPCWSTR pszNote) {
    std::lock_guard lock(m_cs);
    // The frequency must be the entry's own: taking another entry's would leave two
    // entries on one frequency and lose this one's.
    const int iFound = FindFrequency(dwFrequency);
    // An index beyond the list can never equal a found position. The separate test for -1 is
    // needed because an iIndex of -1 would otherwise match "not found" and be used to index the
    // vector.
    if (iFound == -1 || iFound != iIndex) return;

    Entry& entry = m_channels[static_cast<std::size_t>(iIndex)];
    // Compares the old flag with the new one before it is overwritten, so the count moves only
    // when the flag really changes.
    if (entry.bPreset && !bPreset) m_dwPresetChannelCount.fetch_sub(1);
    else if (!entry.bPreset && bPreset) m_dwPresetChannelCount.fetch_add(1);
    entry.bPreset = bPreset;
    entry.nPresetIndex = nPresetIndex;
    entry.dwFrequency = dwFrequency;
    entry.strNote = StoredNote(pszNote);
}

// The current channel stays as it is, so emptying or reloading the list does not alter the current
// frequency.
void CChannelListManager::ClearChannelList() {
    std::lock_guard lock(m_cs);
    m_channels.clear();
    m_frequencies.clear();
    m_dwAllChannelCount.store(0);
    m_dwPresetChannelCount.store(0);
}

int CChannelListManager::IsInChannelList(DWORD dwFrequency) {
    std::lock_guard lock(m_cs);
    return FindFrequency(dwFrequency);
}

int CChannelListManager::FindFrequency(DWORD dwFrequency) {
    Log(L"CChannelListManager::IsInChannelList() dwFrequency = %d", dwFrequency);
    // The set knows only whether the frequency is present. Its position changes with deletes and
    // sorts, so it is looked up in the vector.
    if (!m_frequencies.contains(dwFrequency)) return -1;
    for (std::size_t i = 0; i < m_channels.size(); ++i) {
        if (m_channels[i].dwFrequency == dwFrequency) {
            Log(L"CChannelListManager::IsInChannelList() index = %d, dwFrequency = %d", static_cast<int>(i),
                dwFrequency);
            return static_cast<int>(i);
        }
    }
    return -1;
}

int CChannelListManager::IsAvailable(DWORD dwFrequency) {
    std::lock_guard lock(m_cs);
    return IsAvailableLocked(dwFrequency);
}

int CChannelListManager::IsAvailableLocked(DWORD dwFrequency) {
    Log(L"CChannelListManager::IsAvailable() dwFequency = %d", dwFrequency);
    return g_TessaroSettings.GetMinFrequency() <= dwFrequency && dwFrequency <= g_TessaroSettings.GetMaxFrequency()
               ? 1
               : 0;
}

int CChannelListManager::GetVectorListIndex(int nPresetIndex) {
    std::lock_guard lock(m_cs);
    return FindPreset(nPresetIndex);
}

int CChannelListManager::FindPreset(int nPresetIndex) {
    int iFound = -1;
    // Other numbers are not searched at all, so an entry stored with preset index 0 is not found
    // by asking for 0. If two entries share a number, the one earlier in the list wins, and
    // sorting can change which one that is.
    if (nPresetIndex >= 1 && nPresetIndex <= 6) {
        for (std::size_t i = 0; i < m_channels.size(); ++i) {
            if (m_channels[i].nPresetIndex == nPresetIndex) {
                iFound = static_cast<int>(i);
                break;
            }
        }
    }
    Log(L"GetVectorListIndex() nPresetIndex = %d -> nVertorIndex = %d", nPresetIndex, iFound);
    return iFound;
}

DWORD CChannelListManager::GetFrequenccy(int nPresetIndex) {
    std::lock_guard lock(m_cs);
    return PresetFrequency(nPresetIndex);
}

// Uses 0 for "no entry on this preset", which lets the stepping methods test a preset with a
// single call.
DWORD CChannelListManager::PresetFrequency(int nPresetIndex) {
    Log(L"GetFrequenccy() nIndex = %d", nPresetIndex);
    const int i = FindPreset(nPresetIndex);
    return i == -1 ? 0 : m_channels[static_cast<std::size_t>(i)].dwFrequency;
}

LPCWSTR CChannelListManager::GetNote(int nPresetIndex, LPWSTR pszNote, DWORD cchNote) {
    std::lock_guard lock(m_cs);
    const int i = FindPreset(nPresetIndex);
    // With a buffer given, the null result tells a preset without an entry from one whose note is
    // empty.
    if (i == -1) {
        if (pszNote && cchNote) pszNote[0] = L'\0';
        return nullptr;
    }
    if (pszNote && cchNote) tessaro::channels::copyNote(pszNote, cchNote, m_channels[static_cast<std::size_t>(i)].strNote);
    return pszNote;
}

int CChannelListManager::SetCurrentChannel(int nPresetIndex, DWORD dwFrequency) {
    std::lock_guard lock(m_cs);
    if (nPresetIndex == -1) {
        // Zero is the only frequency refused here; neither the band nor the list is consulted.
        if (dwFrequency == 0) return 0;
        WCHAR szRDS[MAX_PATH];
        g_TessaroSettings.CopyRDSName(szRDS, MAX_PATH);
        m_CurrentChannel.dwFrequency = dwFrequency;
        // Preset 0 makes the next step up start at preset 1 and the next step down at preset 6.
        m_CurrentChannel.nPresetIndex = 0;
        tessaro::channels::copyNote(m_CurrentChannel.szNote, CHANNEL_NOTE_CCH, szRDS);
        return 1;
    }
    // In this branch the frequency comes from the entry, and the dwFrequency argument is ignored.
    const int i = FindPreset(nPresetIndex);
    if (i == -1) return 0;
    const Entry& entry = m_channels[static_cast<std::size_t>(i)];
    m_CurrentChannel.nPresetIndex = entry.nPresetIndex;
    m_CurrentChannel.dwFrequency = entry.dwFrequency;
    tessaro::channels::copyNote(m_CurrentChannel.szNote, CHANNEL_NOTE_CCH, entry.strNote);
    return 1;
}

// Only returns a preset number; the current channel changes when the caller hands that number to
// SetCurrentChannel. With presets 2 and 5 bound and 5 current, it tries 6, wraps from 7 to 1, and
// returns 2.
int CChannelListManager::FavoriteChannelUp() {
    std::lock_guard lock(m_cs);
    Log(L"FavoriteChannelUp()  m_dwPresetChannelCount = %d", m_dwPresetChannelCount.load());
    if (m_dwPresetChannelCount.load() == 0) return 0;
    int nCandidate = m_CurrentChannel.nPresetIndex + 1;
    // Eight tries are more than the six presets, so from a current preset of 0 to 6 each one is
    // tested, the current one last. If it is the only one bound, it is returned itself.
    for (int nTry = 0; nTry < 8; ++nTry) {
        if (nCandidate == 7) nCandidate = 1;
        if (PresetFrequency(nCandidate) != 0) return nCandidate;
        ++nCandidate;
    }
    return 0;
}

// Mirrors the upward step: with presets 2 and 5 bound and 2 current, it tries 1, wraps from 0 to
// 6, and returns 5.
int CChannelListManager::PresetChannelDown() {
    std::lock_guard lock(m_cs);
    Log(L"PresetChannelDown()  m_dwPresetChannelCount = %d", m_dwPresetChannelCount.load());
    if (m_dwPresetChannelCount.load() == 0) return 0;
    int nCandidate = m_CurrentChannel.nPresetIndex - 1;
    for (int nTry = 0; nTry < 8; ++nTry) {
        if (nCandidate < 1) nCandidate = 6;
        if (PresetFrequency(nCandidate) != 0) return nCandidate;
        --nCandidate;
    }
    return 0;
}

int CChannelListManager::SortChannelList(int nOrder) {
    if (nOrder != 0) return 1;
    std::lock_guard lock(m_cs);
    // Only the vector is reordered; the frequency set and the counts do not depend on order.
    tessaro::channels::quickSortFirstPivot(m_channels.begin(), m_channels.end(),
                                           [](const Entry& entry) { return entry.dwFrequency; });
    return 1;
}

int CChannelListManager::LoadLastFrequency() {
    DWORD dwValue = 0;
    const HRESULT hr = RegistryGetDWORD(HKEY_LOCAL_MACHINE, tessaro::settings::kTessaroKey, kFrequencyValue, &dwValue);
    if (FAILED(hr)) {
        Log(L"CChannelListManager::LoadLastFrequency() RegistryGetDWORD() FAILED hr = 0x%lx", static_cast<DWORD>(hr));
    }

    std::lock_guard lock(m_cs);
    // The value counts only after a successful read, so a failed one cannot pass as a frequency.
    // The band test uses the locked form because the mutex is already held here.
    if (SUCCEEDED(hr) && IsAvailableLocked(dwValue) == 1) m_CurrentChannel.dwFrequency = dwValue;
    else m_CurrentChannel.dwFrequency = g_TessaroSettings.GetMinFrequency();
    // The registry holds just a frequency, so the channel starts without a preset or a note.
    m_CurrentChannel.nPresetIndex = 0;
    m_CurrentChannel.szNote[0] = L'\0';
    return 1;
}

int CChannelListManager::SaveLastFrequency() {
    // Takes a copy under the lock and writes it after the lock is released; a channel change
    // during the write is not part of what is saved.
    const DWORD dwFrequency = GetCurrentFrequency();
    const HRESULT hr = RegistrySetDWORD(HKEY_LOCAL_MACHINE, tessaro::settings::kTessaroKey, kFrequencyValue, dwFrequency);
    if (FAILED(hr)) {
        Log(L"CChannelListManager::SaveLastFrequency() RegistrySetDWORD() FAILED hr = 0x%lx", static_cast<DWORD>(hr));
        return 0;
    }
    return 1;
}

// The structure is cleared before it is filled, so nothing of the caller's old content remains
// behind the note. Both checks come first, which keeps a refused call from touching it.
BOOL CChannelListManager::GetChannel(int iIndex, CHANNELINFO* pChannelInfo) const {
    std::lock_guard lock(m_cs);
    if (!pChannelInfo || iIndex < 0 || static_cast<std::size_t>(iIndex) >= m_channels.size()) return FALSE;
    *pChannelInfo = CHANNELINFO{};
    FillInfo(m_channels[static_cast<std::size_t>(iIndex)], pChannelInfo);
    return TRUE;
}

CHANNELINFO CChannelListManager::GetCurrentChannel() const {
    std::lock_guard lock(m_cs);
    return m_CurrentChannel;
}

DWORD CChannelListManager::GetCurrentFrequency() const {
    std::lock_guard lock(m_cs);
    return m_CurrentChannel.dwFrequency;
}
