// The settings object: construction, start-up load, and each setting written back to the
// registry as it changes.
#include "settings/TessaroSettings.h"

#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/WideFormat.h"
#include "platform/registry/Registry.h"
#include "settings/AppTitle.h"
#include "settings/BandPlan.h"
#include "settings/SettingsKeys.h"

#include <bit>
#include <cstring>

// Constructed during static initialisation, before the entry point runs, and its constructor
// already reads the registry and the title string. What it uses from this and other files must
// therefore be constant-initialised, as kSystemVolumeFactor and the band plan table are; a value
// computed at run time further down this file would still be zero.
CTessaroSettings g_TessaroSettings;

using namespace tessaro::settings;

namespace tessaro::settings {

void LogRegistryFailure(LPCWSTR pszOperation, LPCWSTR pszCall, HRESULT hr) {
    WCHAR szLine[MAX_PATH];
    wnsprintfW(szLine, MAX_PATH, L"[TESSARO APP] CTessaroSettings::%s() %s() FAILED hr = 0x%lx\r\n", pszOperation,
               pszCall, static_cast<DWORD>(hr));
    OutputDebugStringW(szLine);
}

}  // namespace tessaro::settings

namespace {

// 5 / 65535 as the phone has always computed it: the single-precision constant 0x38A000A0.
const float kSystemVolumeFactor = std::bit_cast<float>(0x38A000A0u);

// Reads a DWORD into *pdw; logs a failure under the operation's name and leaves *pdw alone.
bool ReadDWORD(HKEY hRoot, LPCWSTR pszKey, LPCWSTR pszValue, DWORD* pdw, LPCWSTR pszOperation) {
    // The registry call fills a local, so a failure cannot disturb the caller's default.
    DWORD dw = 0;
    const HRESULT hr = RegistryGetDWORD(hRoot, pszKey, pszValue, &dw);
    if (FAILED(hr)) {
        LogRegistryFailure(pszOperation, L"RegistryGetDWORD", hr);
        return false;
    }
    *pdw = dw;
    return true;
}

// Overload for the shared members: other threads see the old value or the new one, never the
// temporary 0.
bool ReadDWORD(HKEY hRoot, LPCWSTR pszKey, LPCWSTR pszValue, std::atomic<DWORD>* pdw, LPCWSTR pszOperation) {
    DWORD dw = 0;
    if (!ReadDWORD(hRoot, pszKey, pszValue, &dw, pszOperation)) return false;
    pdw->store(dw);
    return true;
}

// A failed write is logged and not reported back, so callers keep their in-memory value either
// way.
void WriteDWORD(LPCWSTR pszKey, LPCWSTR pszValue, DWORD dw, LPCWSTR pszOperation) {
    const HRESULT hr = RegistrySetDWORD(HKEY_LOCAL_MACHINE, pszKey, pszValue, dw);
    if (FAILED(hr)) LogRegistryFailure(pszOperation, L"RegistrySetDWORD", hr);
}

}  // namespace

// Sets defaults that hold until GetInitSettings replaces them, and that stay in force for each
// registry value it cannot read. The plan pointer needs no null test because Europe is a row of
// the table.
CTessaroSettings::CTessaroSettings() {
    // Europe, list 1.
    const TESSARO_BAND_PLAN* pPlan = FindBandPlan(TESSARO_REGION_EUROPE);
    m_dwRegion = pPlan->dwRegion;
    m_dwMinFrequency = pPlan->dwMinFrequency;
    m_dwMaxFrequency = pPlan->dwMaxFrequency;
    m_dwFrequencyStep = pPlan->dwFrequencyStep;
    m_dwChannelList = 1;
    m_pszRegionName = pPlan->pszRegionName;
    // Needs the region name and list number set above; here it yields
    // "\Windows\Tessaro_Europe1.xml".
    BuildXMLFileName();

    m_dwPlayInBackGround = 0;
    m_dwResumePlaybackAfterCall = 0;
    m_dwShowStationName = 0;
    m_dwAlternativeFreqency = 0;
    m_dwRecordingCnt = 0;
    m_dwRecLocation = 0;

    WCHAR szTitle[MAX_PATH];
    LoadAppTitle(szTitle, MAX_PATH);
    // Only the path is set here; the folder itself is created by BuildRecordFolder.
    wnsprintfW(m_szRecordFolder, MAX_PATH, L"%s\\%s", L"\\My Documents", szTitle);

    m_dwBacklightTimeout = 0;
    m_dwEarjackConnected = 0;
    m_bVolumeApplied = 1;

    m_fSystemVolume = 0.0f;
    // SetSystemVolume stores the member itself and returns the same value.
    m_fSystemVolume = SetSystemVolume();

    std::memset(m_RDS.szPSName, 0, sizeof(m_RDS.szPSName));
    m_bCallActive = 0;
}

void CTessaroSettings::BuildXMLFileName() {
    wnsprintfW(m_szXMLFileName, MAX_PATH, L"%s_%s%d.%s", L"\\Windows\\Tessaro", m_pszRegionName.load(),
               static_cast<int>(m_dwChannelList.load()), L"xml");
}

// Each setting is read on its own, so one missing value does not stop the others from loading. The
// record location comes last because its failure returns early.
void CTessaroSettings::GetInitSettings() {
    DWORD dwRegion = 0;
    // Going through SetRegion derives band, list and file name in one place, at the price of
    // writing the value just read back to the registry. Without a stored region the constructor's
    // Europe plan stays.
    if (ReadDWORD(HKEY_LOCAL_MACHINE, kPreferenceKey, L"Region", &dwRegion, L"GetInitSettings")) SetRegion(dwRegion);

    ReadDWORD(HKEY_LOCAL_MACHINE, kPreferenceKey, L"PlayInBackground", &m_dwPlayInBackGround, L"GetInitSettings");
    ReadDWORD(HKEY_LOCAL_MACHINE, kPreferenceKey, L"ResumePlaybackAfterCall", &m_dwResumePlaybackAfterCall,
              L"GetInitSettings");
    ReadDWORD(HKEY_LOCAL_MACHINE, kPreferenceKey, L"ShowStationName", &m_dwShowStationName, L"GetInitSettings");
    ReadDWORD(HKEY_LOCAL_MACHINE, kPreferenceKey, L"AlternativeFrequency", &m_dwAlternativeFreqency,
              L"GetInitSettings");

    WCHAR szName[MAX_PATH] = {};
    const HRESULT hr = RegistryGetString(HKEY_LOCAL_MACHINE, kRDSKey, L"PSName", szName, MAX_PATH);
    if (FAILED(hr)) {
        LogRegistryFailure(L"GetInitSettings", L"RegistryGetString", hr);
    } else {
        // The registry was read into a local first, so the lock covers only the copy and readers
        // are not held up by registry access.
        std::lock_guard lock(m_csRDS);
        std::memcpy(m_RDS.szPSName, szName, sizeof(szName));
    }

    DWORD dwLocation = 0;
    const HRESULT hrLocation = RegistryGetDWORD(HKEY_LOCAL_MACHINE, kTessaroKey, L"RecordLocation", &dwLocation);
    if (FAILED(hrLocation)) {
        WCHAR szLine[MAX_PATH];
        wnsprintfW(szLine, MAX_PATH,
                   L"CTessaroSettings::GetInitSettings() RegistryGetString(m_dwRecLocation) FAILED hr = 0x%lx \r\n",
                   static_cast<DWORD>(hrLocation));
        OutputDebugStringW(szLine);
        // The record folder keeps the constructor's "\My Documents" path, and no folder is created
        // at this point.
        return;
    }
    m_dwRecLocation = dwLocation;
    // Called directly instead of through SetRecordLocation, so loading does not write the location
    // back.
    BuildRecordFolder();
}

void CTessaroSettings::SetRegion(DWORD dwRegion) {
    m_dwRegion = dwRegion;
    WriteDWORD(kPreferenceKey, L"Region", dwRegion, L"SetRegion");

    const TESSARO_BAND_PLAN* pPlan = FindBandPlan(dwRegion);
    // The number is already stored and written at this point; region 7, for example, is kept while
    // the previous band stays in use.
    if (pPlan == nullptr) return;
    m_dwMinFrequency = pPlan->dwMinFrequency;
    m_dwMaxFrequency = pPlan->dwMaxFrequency;
    m_dwFrequencyStep = pPlan->dwFrequencyStep;
    m_pszRegionName = pPlan->pszRegionName;
    m_dwChannelList = 1;
    // Comes last because the file name is made from the region name and list just set: region 4
    // gives "\Windows\Tessaro_China1.xml". The "ChannelList" registry value is not touched by the
    // return to list 1.
    BuildXMLFileName();
}

// The member decides the toggle, not the registry. A list number other than 1 or 2 changes
// nothing, but the current file name is still logged.
void CTessaroSettings::SetChannelList() {
    const DWORD dwList = m_dwChannelList.load();
    if (dwList == 1 || dwList == 2) {
        const DWORD dwNew = dwList == 1 ? 2 : 1;
        m_dwChannelList = dwNew;
        // The file name is built from m_dwChannelList, so the new number has to be stored first;
        // Europe then goes from "Tessaro_Europe1.xml" to "Tessaro_Europe2.xml".
        BuildXMLFileName();
        WriteDWORD(kPreferenceKey, L"ChannelList", dwNew, L"SetChannelList");
        OutputDebugStringW(dwNew == 1 ? L"[TESSARO APP] SetChannelList() RegistrySetDWORD(1)\r\n"
                                      : L"[TESSARO APP] SetChannelList() RegistrySetDWORD(2)\r\n");
    }
    WCHAR szLine[2 * MAX_PATH];
    wnsprintfW(szLine, 2 * MAX_PATH, L"CTessaroSettings::SetChannelList() m_szXMLFileName = %s\r\n", m_szXMLFileName);
    OutputDebugStringW(szLine);
}

// As in the two setters below, memory changes before the registry, so a failed write leaves the
// option in force until the program ends.
void CTessaroSettings::SetPlayInBackGround(DWORD dwValue) {
    m_dwPlayInBackGround = dwValue;
    WriteDWORD(kPreferenceKey, L"PlayInBackground", dwValue, L"SetPlayInBackGround");
}

void CTessaroSettings::SetResumePlaybackAfterCall(DWORD dwValue) {
    m_dwResumePlaybackAfterCall = dwValue;
    WriteDWORD(kPreferenceKey, L"ResumePlaybackAfterCall", dwValue, L"SetResumePlaybackAfterCall");
}

void CTessaroSettings::SetAlternativeFrequency(DWORD dwValue) {
    m_dwAlternativeFreqency = dwValue;
    WriteDWORD(kPreferenceKey, L"AlternativeFrequency", dwValue, L"SetAlternativeFrequency");
}

void CTessaroSettings::SetRDSName() {
    // Zeroed in full because the whole array is copied below, including the units after the
    // terminator.
    WCHAR szName[MAX_PATH] = {};
    const HRESULT hr = RegistryGetString(HKEY_LOCAL_MACHINE, kRDSKey, L"PSName", szName, MAX_PATH);
    if (FAILED(hr)) {
        LogRegistryFailure(L"SetRDSName", L"RegistryGetString", hr);
        // An unreadable name becomes an empty one, so the previous station's name does not linger.
        std::memset(szName, 0, sizeof(szName));
    }
    // Readers (the painter, the seek worker's note) copy the name under the same lock, so
    // they see the old name or the new one, never a half-cleared buffer.
    std::lock_guard lock(m_csRDS);
    std::memcpy(m_RDS.szPSName, szName, sizeof(szName));
}

void CTessaroSettings::CopyRDSName(LPWSTR pszDest, DWORD cchDest) const {
    if (pszDest == nullptr || cchDest == 0) return;
    std::lock_guard lock(m_csRDS);
    DWORD i = 0;
    // The i + 1 test reserves the last unit for the terminator: with cchDest 6, "RADIO ONE" is cut
    // to "RADIO". The MAX_PATH test stops the loop even if the stored name had no terminator.
    for (; i + 1 < cchDest && i < MAX_PATH && m_RDS.szPSName[i] != L'\0'; ++i) pszDest[i] = m_RDS.szPSName[i];
    pszDest[i] = L'\0';
}

// Refreshes the cached count that UpdateRecordingCnt builds on. An unreadable value counts as 0,
// and that 0 replaces the cached number too.
DWORD CTessaroSettings::GetRecordingCnt() {
    DWORD dwCount = 0;
    ReadDWORD(HKEY_LOCAL_MACHINE, kTessaroKey, L"RecordingCount", &dwCount, L"GetRecordingCnt");
    m_dwRecordingCnt = dwCount;
    return dwCount;
}

// Adds one to the cached count, not to the registry's, so GetRecordingCnt must have run before.
// With 7 cached it stores and writes 8; straight after construction it would write 1 whatever the
// registry held.
void CTessaroSettings::UpdateRecordingCnt() {
    const DWORD dwCount = m_dwRecordingCnt.load() + 1;
    m_dwRecordingCnt = dwCount;
    WriteDWORD(kTessaroKey, L"RecordingCount", dwCount, L"UpdateRecordingCnt");
}

DWORD CTessaroSettings::SetBacklightTimeout() {
    DWORD dwBattery = 0;
    DWORD dwAC = 0;
    ReadDWORD(HKEY_CURRENT_USER, kBackLightKey, L"BatteryTimeout", &dwBattery, L"SetBacklightTimeout");
    ReadDWORD(HKEY_CURRENT_USER, kBackLightKey, L"ACTimeout", &dwAC, L"SetBacklightTimeout");
    // The shorter time-out wins: 30 on battery and 60 on AC give 30. A value that could not be
    // read is still 0 here, so the result is then 0.
    const DWORD dwTimeout = dwBattery < dwAC ? dwBattery : dwAC;
    m_dwBacklightTimeout = dwTimeout;
    WCHAR szLine[MAX_PATH];
    wnsprintfW(szLine, MAX_PATH, L"[TESSARO APP] CTessaroSettings::SetBacklightTimeout() m_dwBacklightTimeout = %d\r\n",
               static_cast<int>(dwTimeout));
    OutputDebugStringW(szLine);
    return dwTimeout;
}

// A nonzero argument is stored as given without touching the registry. With 0 the registry
// decides, and if that read fails the last known state is kept and returned.
DWORD CTessaroSettings::SetEarjackStatus(DWORD dwValue) {
    if (dwValue != 0) {
        m_dwEarjackConnected = dwValue;
    } else {
        ReadDWORD(HKEY_LOCAL_MACHINE, kEarjackKey, L"EarjackStatus", &m_dwEarjackConnected, L"SetEarjackStatus");
    }
    const DWORD dwConnected = m_dwEarjackConnected.load();
    WCHAR szLine[MAX_PATH];
    wnsprintfW(szLine, MAX_PATH, L"[TESSARO APP] CTessaroSettings::SetEarjackStatus() m_dwEarjackConnected = %d\r\n",
               static_cast<int>(dwConnected));
    OutputDebugStringW(szLine);
    return dwConnected;
}

float CTessaroSettings::SetSystemVolume() {
    DWORD dwRaw = 4;
    if (!ReadDWORD(HKEY_CURRENT_USER, kVolumeKey, L"Volume", &dwRaw, L"SetSystemVolume")) dwRaw = 4;
    // Only the low 16 bits count, so any high word is dropped. The factor maps 0 to 65535 onto 0
    // to 5: 0x8000 gives about 2.5 and 0xFFFF about 5.0.
    const float fVolume = static_cast<float>(dwRaw & 0xFFFFu) * kSystemVolumeFactor;
    m_fSystemVolume = fVolume;

    WCHAR szNumber[64];
    wnsprintfW(szNumber, 64, L"%f", static_cast<double>(fVolume));
    WCHAR szLine[MAX_PATH];
    wnsprintfW(szLine, MAX_PATH, L"[TESSARO APP] CTessaroSettings::SetSystemVolume()  m_fSystemVolume = %s\r\n",
               szNumber);
    OutputDebugStringW(szLine);
    return fVolume;
}

// No member mirrors this volume; the registry holds the only copy, and GetRadioVolume reads it
// afresh on each call.
void CTessaroSettings::SetRadioVolume(DWORD dwVolume) {
    WriteDWORD(kTessaroKey, L"Volume", dwVolume, L"SetRadioVolume");
}

DWORD CTessaroSettings::GetRadioVolume() {
    DWORD dwVolume = 20;
    // A volume that cannot be read is reported as 20, and this default is not written back.
    if (!ReadDWORD(HKEY_LOCAL_MACHINE, kTessaroKey, L"Volume", &dwVolume, L"GetRadioVolume")) dwVolume = 20;
    return dwVolume;
}
