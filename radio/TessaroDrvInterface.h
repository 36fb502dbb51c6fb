// The program's side of the tuner: the commands of "FMR1:" and the program's copy of the
// tuner state, which the rest of the program reads instead of asking the driver.
//
// Threads: the UI thread, RadioInterfaceThread and SelfTuneThread all call in; the UI
// thread sends Cancel while a seek runs on a worker. The state words are atomics; the
// command handle is opened once under a lock, but commands are not serialised here, so a
// Cancel reaches the driver while a seek is still blocked in it.
#pragma once

#include "platform/base/WinTypes.h"

#include <atomic>

class CTessaroDrvInterface {
public:
    CTessaroDrvInterface() = default;
    CTessaroDrvInterface(const CTessaroDrvInterface&) = delete;
    CTessaroDrvInterface& operator=(const CTessaroDrvInterface&) = delete;

    int TurnOn(DWORD dwRegion);
    int TurnOff();
    int TuneTo(DWORD dwFrequency);
    // The tuned frequency; (DWORD)-1 while off; whatever the driver answered otherwise.
    DWORD GetFrequency();
    // The frequency the seek stopped on, or 0.
    DWORD AutoSeekUp();
    DWORD AutoSeekDown();
    int SetVolume(DWORD dwLevel);
    int SetHeadset(BOOL bHeadset);
    int SetStereo(BOOL bStereo);
    int SetAF(BOOL bAF);
    int Cancel();
    int GetRSSI();
    BOOL IsRadioOn() const { return m_bRadioOn.load(); }

    DWORD GetCurrentFrequency() const { return m_dwFrequency.load(); }
    DWORD GetVolume() const { return m_dwVolume.load(); }
    BOOL IsHeadset() const { return m_bHeadset.load(); }
    BOOL IsStereo() const { return m_bStereo.load(); }
    BOOL IsAF() const { return m_bAF.load(); }
    int GetLastRSSI() const { return m_nRSSI.load(); }

    std::atomic<DWORD> m_dwFrequency{0};
    std::atomic<DWORD> m_dwVolume{0};
    std::atomic<BOOL> m_bRadioOn{0};
    std::atomic<BOOL> m_bHeadset{1};
    std::atomic<BOOL> m_bStereo{0};
    std::atomic<BOOL> m_bAF{0};
    std::atomic<int> m_nRSSI{0};

private:
    // One command on the shared command handle; the driver's answer, or -1.
    DWORD SendCommand(DWORD dwCode, DWORD dwValue);
};

extern CTessaroDrvInterface g_TessaroDrvInterface;
