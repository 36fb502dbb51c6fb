// The program's persistent settings, held in memory and written back to the registry as
// each one changes; the region's band plan and the current channel-list file name; the
// record location and the storage card.
//
// Threads: the notification thread refreshes the system volume, the backlight time-out,
// the headset state and the RDS name while the UI thread and the workers read them, so
// every word shared between threads is an atomic, and the RDS name is copied out under a
// lock (CopyRDSName). The text fields m_szXMLFileName and m_szRecordFolder are changed
// only on the UI thread (options dialog, list switch, start-up).
#pragma once

#include "platform/base/WinTypes.h"

#include <atomic>
#include <mutex>

struct TESSARO_RDS_INFO {
    WCHAR szPSName[MAX_PATH];
};

class CTessaroSettings {
public:
    CTessaroSettings();
    CTessaroSettings(const CTessaroSettings&) = delete;
    CTessaroSettings& operator=(const CTessaroSettings&) = delete;

    // Loads region, options, RDS name and record location at start (after the
    // constructor). "ChannelList" is never read: the program starts on list 1.
    void GetInitSettings();

    // Region 0..4 sets its band plan, list 1 and the file name; any other number is stored
    // and written but leaves band, list and file name as they were.
    void SetRegion(DWORD dwRegion);
    // Toggles list 1 <-> 2, rebuilds the file name and writes "ChannelList".
    void SetChannelList();
    void SetPlayInBackGround(DWORD dwValue);
    void SetResumePlaybackAfterCall(DWORD dwValue);
    void SetAlternativeFrequency(DWORD dwValue);
    // Clears the RDS name and reads "PSName" into it (guarded against readers).
    void SetRDSName();
    DWORD GetRecordingCnt();
    void UpdateRecordingCnt();
    DWORD SetBacklightTimeout();
    // Every caller passes 0: re-read "EarjackStatus".
    DWORD SetEarjackStatus(DWORD dwValue);
    float SetSystemVolume();
    void SetRadioVolume(DWORD dwVolume);
    DWORD GetRadioVolume();

    // Record location and storage card.
    BOOL IsStorageCardInserted();
    BOOL IsFolder(LPCWSTR pszPath);
    void SetRecordLocation(DWORD dwLocation);

    // Plain accessors.
    DWORD GetMinFrequency() const { return m_dwMinFrequency.load(); }
    DWORD GetMaxFrequency() const { return m_dwMaxFrequency.load(); }
    DWORD GetFrequencyStep() const { return m_dwFrequencyStep.load(); }
    DWORD GetChannelList() const { return m_dwChannelList.load(); }
    DWORD GetRegion() const { return m_dwRegion.load(); }
    LPCWSTR GetRegionName() const { return m_pszRegionName.load(); }
    LPCWSTR GetXMLFileName() const { return m_szXMLFileName; }
    LPCWSTR GetRecordFolder() const { return m_szRecordFolder; }
    DWORD GetRecordLocation() const { return m_dwRecLocation.load(); }
    DWORD GetRecordingCount() const { return m_dwRecordingCnt.load(); }
    DWORD GetBacklightTimeout() const { return m_dwBacklightTimeout.load(); }
    DWORD GetEarjackConnected() const { return m_dwEarjackConnected.load(); }
    float GetSystemVolume() const { return m_fSystemVolume.load(); }
    BOOLEAN GetVolumeApplied() const { return m_bVolumeApplied.load(); }
    void SetVolumeApplied(BOOLEAN bApplied) { m_bVolumeApplied.store(bApplied); }
    BOOLEAN GetCallActive() const { return m_bCallActive.load(); }
    void SetCallActive(BOOLEAN bActive) { m_bCallActive.store(bActive); }
    DWORD GetPlayInBackGround() const { return m_dwPlayInBackGround.load(); }
    DWORD GetResumePlaybackAfterCall() const { return m_dwResumePlaybackAfterCall.load(); }
    DWORD GetShowStationName() const { return m_dwShowStationName.load(); }
    DWORD GetAlternativeFrequency() const { return m_dwAlternativeFreqency.load(); }
    // Copies the RDS name (always terminated, cut to cchDest - 1) while no refresh runs.
    void CopyRDSName(LPWSTR pszDest, DWORD cchDest) const;

    // Fields, in the order the program has always declared them.
    WCHAR m_szRecordFolder[MAX_PATH];
    WCHAR m_szXMLFileName[MAX_PATH];
    TESSARO_RDS_INFO m_RDS;  // read through CopyRDSName; written only by SetRDSName
    std::atomic<BOOLEAN> m_bCallActive;
    std::atomic<DWORD> m_dwMinFrequency;
    std::atomic<DWORD> m_dwMaxFrequency;
    std::atomic<DWORD> m_dwFrequencyStep;
    std::atomic<DWORD> m_dwChannelList;
    std::atomic<LPCWSTR> m_pszRegionName;
    std::atomic<DWORD> m_dwRecordingCnt;
    std::atomic<DWORD> m_dwBacklightTimeout;
    std::atomic<DWORD> m_dwEarjackConnected;
    std::atomic<BOOLEAN> m_bVolumeApplied;
    std::atomic<float> m_fSystemVolume;
    std::atomic<DWORD> m_dwRegion;
    std::atomic<DWORD> m_dwPlayInBackGround;
    std::atomic<DWORD> m_dwResumePlaybackAfterCall;
    std::atomic<DWORD> m_dwShowStationName;
    std::atomic<DWORD> m_dwAlternativeFreqency;
    std::atomic<DWORD> m_dwRecLocation;

private:
    void BuildXMLFileName();
    // Steps shared by SetRecordLocation and start-up: build and create the record folder.
    void BuildRecordFolder();
    // Reads a storage folder name; a name holding a path separator or a ".." component is
    // treated as unreadable (empty).
    void ReadStorageFolderName(LPCWSTR pszOperation, LPCWSTR pszValueName, LPWSTR pszDest, DWORD cchDest);

    mutable std::mutex m_csRDS;
};

extern CTessaroSettings g_TessaroSettings;
