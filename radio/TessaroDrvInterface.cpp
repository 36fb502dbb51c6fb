// The driver interface: each operation sends one command to "FMR1:" and keeps what the
// tuner answered.
#include "radio/TessaroDrvInterface.h"

#include "platform/devices/Devices.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/WideFormat.h"
#include "platform/registry/Registry.h"
#include "radio/DeviceHandles.h"
#include "radio/TessaroIoctl.h"

#include <mutex>

CTessaroDrvInterface g_TessaroDrvInterface;

namespace {

constexpr LPCWSTR kTessaroKey = L"System\\State\\Velmora\\Tessaro";
// Differs from 1, the answer that means success, so a command that never reached the driver counts
// as failed without a separate check.
constexpr DWORD kNoAnswer = 0xFFFFFFFFu;

// Guards the signal-strength handle, which lives for one read.
std::mutex g_csRSSI;
HANDLE g_hRSSI = nullptr;

void Log(LPCWSTR pszLine) { OutputDebugStringW(pszLine); }

// The format must take exactly one int. The buffer size is passed on, so a long line is cut at
// MAX_PATH units.
void LogNumber(LPCWSTR pszFormat, int nValue) {
    WCHAR szLine[MAX_PATH];
    wnsprintfW(szLine, MAX_PATH, pszFormat, nValue);
    OutputDebugStringW(szLine);
}

// Failed writes of the published state are ignored.
void Publish(LPCWSTR pszValue, DWORD dwData) { RegistrySetDWORD(HKEY_LOCAL_MACHINE, kTessaroKey, pszValue, dwData); }

}  // namespace

// Common path of the commands on the shared handle. The driver's answer comes back through the
// parameter that normally counts returned bytes, so no output buffer is passed.
DWORD CTessaroDrvInterface::SendCommand(DWORD dwCode, DWORD dwValue) {
    HANDLE hDevice = tessaro::radio::commandHandle();
    if (hDevice == nullptr) return kNoAnswer;
    DWORD dwAnswer = kNoAnswer;
    // The argument travels as the pointer value itself.
    LPVOID pArgument = reinterpret_cast<LPVOID>(static_cast<std::uintptr_t>(dwValue));
    if (!DeviceIoControl(hDevice, dwCode, pArgument, 0, nullptr, 0, &dwAnswer, nullptr)) {
        // Giving up the handle makes the next command open the device again; this command is not
        // repeated.
        tessaro::radio::dropCommandHandle(hDevice);
        return kNoAnswer;
    }
    return dwAnswer;
}

int CTessaroDrvInterface::TurnOn(DWORD dwRegion) {
    // South-East Asia shares the European band.
    const DWORD dwBand = dwRegion == 3 ? 1 : dwRegion;
    if (SendCommand(IOCTL_RADIO_POWER_ON, dwBand) != 1) {
        Log(L"CeTessaro - Turn On, failed\r\n");
        return 0;
    }
    // Set only after the driver agreed. The other operations, apart from TurnOff, test this flag
    // first and send nothing while it is 0.
    m_bRadioOn = 1;
    Publish(L"RadioOn", 1);
    Log(L"CeTessaro - Turn On, success\r\n");
    return 1;
}

int CTessaroDrvInterface::TurnOff() {
    // When the driver refuses, the flag and the published value keep saying that the radio is on.
    if (SendCommand(IOCTL_RADIO_POWER_OFF, 0) != 1) {
        Log(L"CeTessaro - Turn Off, failed\r\n");
        return 0;
    }
    m_bRadioOn = 0;
    Publish(L"RadioOn", 0);
    Log(L"CeTessaro - Turn Off, success\r\n");
    return 1;
}

int CTessaroDrvInterface::TuneTo(DWORD dwFrequency) {
    if (!m_bRadioOn) return 0;
    // Stored before the command goes out, so GetCurrentFrequency gives the requested value while
    // the tuner is still moving. The registry value follows only after success.
    m_dwFrequency = dwFrequency;
    if (SendCommand(IOCTL_RADIO_TUNE, dwFrequency) != 1) {
        LogNumber(L"////////////////////////////CeTessaro - Tune to[%d], failed\r\n", static_cast<int>(dwFrequency));
        return 0;
    }
    Publish(L"Frequency", dwFrequency);
    LogNumber(L"////////////////////////////CeTessaro - Tune to[%d], success\r\n", static_cast<int>(dwFrequency));
    return 1;
}

DWORD CTessaroDrvInterface::GetFrequency() {
    if (!m_bRadioOn) return kNoAnswer;
    const DWORD dwAnswer = SendCommand(IOCTL_RADIO_GET_FREQUENCY, 0);
    if (dwAnswer == 0) Log(L"CeTessaro - Get Freq., failed\r\n");
    // The answer is kept as it came, even when the command failed: kNoAnswer is then stored and
    // appears in the log as -1.
    m_dwFrequency = dwAnswer;
    LogNumber(L"TuneTo - Get Freq[%d]\r\n", static_cast<int>(dwAnswer));
    return m_dwFrequency.load();
}

DWORD CTessaroDrvInterface::AutoSeekUp() {
    if (!m_bRadioOn) return 0;
    // The argument is the direction: 1 seeks up, 0 seeks down.
    if (SendCommand(IOCTL_RADIO_SEEK, 1) != 1) {
        Log(L"/////////////////////////////CeTessaro - AutoSeek Up, failed\r\n");
        return 0;
    }
    Log(L"///////////////////////////CeTessaro - AutoSeek Up, success\r\n");
    // The seek answers only whether it worked, so the station found is asked for with a second
    // command, which also refreshes m_dwFrequency.
    return GetFrequency();
}

DWORD CTessaroDrvInterface::AutoSeekDown() {
    if (!m_bRadioOn) return 0;
    if (SendCommand(IOCTL_RADIO_SEEK, 0) != 1) {
        Log(L"////////////////////////////CeTessaro - AutoSeek Down, failed\r\n");
        return 0;
    }
    Log(L"/////////////////////////CeTessaro - AutoSeek Down, success\r\n");
    return GetFrequency();
}

int CTessaroDrvInterface::SetVolume(DWORD dwLevel) {
    if (!m_bRadioOn) return 0;
    // Zero stays zero and other levels move up by five, so 1 becomes 6 and 10 becomes 15.
    // GetVolume returns this mapped value; passing it back in here would add five again.
    const DWORD dwMapped = dwLevel == 0 ? 0 : dwLevel + 5;
    m_dwVolume = dwMapped;
    if (SendCommand(IOCTL_RADIO_SET_VOLUME, dwMapped) != 1) {
        LogNumber(L"CeTessaro - Set Volume (%d), failed\r\n", static_cast<int>(dwMapped));
        return 0;
    }
    LogNumber(L"CeTessaro - Set Volume (%d), success\r\n", static_cast<int>(dwMapped));
    return 1;
}

// Returns 1 whenever the radio is on, even if the driver refused. A caller that needs the outcome
// must read IsHeadset, which changes only on success.
int CTessaroDrvInterface::SetHeadset(BOOL bHeadset) {
    if (!m_bRadioOn) return 0;
    const BOOL bFlag = bHeadset ? 1 : 0;
    // The driver's output code is the other way round: 0 headset, 1 loudspeaker.
    if (SendCommand(IOCTL_RADIO_SET_OUTPUT, bFlag ? 0 : 1) == 1) {
        m_bHeadset = bFlag;
        Publish(L"Headset", static_cast<DWORD>(bFlag));
        Log(bFlag ? L"CeTessaro - Set to Headset, success\r\n" : L"CeTessaro - Set to Speaker, success\r\n");
    } else {
        Log(bFlag ? L"CeTessaro - Set to Headset, failed\r\n" : L"CeTessaro - Set to Speaker, failed\r\n");
    }
    return 1;
}

// Follows the same contract as SetHeadset: the return value tells that the radio was on, and
// IsStereo tells which mode the driver accepted.
int CTessaroDrvInterface::SetStereo(BOOL bStereo) {
    if (!m_bRadioOn) return 0;
    const BOOL bFlag = bStereo ? 1 : 0;
    if (SendCommand(IOCTL_RADIO_SET_STEREO, static_cast<DWORD>(bFlag)) == 1) {
        m_bStereo = bFlag;
        Log(bFlag ? L"CeTessaro - Set to Stereo, success\r\n" : L"CeTessaro - Set to Mono, success\r\n");
    } else {
        Log(bFlag ? L"CeTessaro - Set to Stereo, failed\r\n" : L"CeTessaro - Set to Mono, failed\r\n");
    }
    return 1;
}

// The flag is reduced to 0 or 1 before it is sent, and IsAF keeps its old value when the driver
// refuses.
int CTessaroDrvInterface::SetAF(BOOL bAF) {
    if (!m_bRadioOn) return 0;
    const BOOL bFlag = bAF ? 1 : 0;
    if (SendCommand(IOCTL_RADIO_SET_AF, static_cast<DWORD>(bFlag)) == 1) {
        m_bAF = bFlag;
        Log(bFlag ? L"CeTessaro - AF Enabled, success\r\n" : L"CeTessaro - AF Disabled, success\r\n");
    } else {
        Log(bFlag ? L"CeTessaro - AF Enabled, failed\r\n" : L"CeTessaro - AF Disabled, failed\r\n");
    }
    return 1;
}

// Changes no stored state; whether the driver accepted the cancel shows only in the log.
int CTessaroDrvInterface::Cancel() {
    if (!m_bRadioOn) return 0;
    Log(SendCommand(IOCTL_RADIO_CANCEL, 0) == 1 ? L"CeTessaro - Cancel, success\r\n"
                                                 : L"CeTessaro - Cancel, failed\r\n");
    return 1;
}

// Uses a handle of its own, opened and closed within the call, so a failure here leaves the
// command handle alone. The lock spans the whole read because that handle is a shared variable.
int CTessaroDrvInterface::GetRSSI() {
    if (!m_bRadioOn) return 0;
    std::lock_guard guard(g_csRSSI);
    if (g_hRSSI == nullptr) {
        g_hRSSI = CreateFileW(L"FMR1:", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (g_hRSSI == INVALID_HANDLE_VALUE) g_hRSSI = nullptr;
    }
    // Here the answer arrives in the output buffer, unlike in SendCommand. The starting value of
    // -1 marks a read that delivered nothing.
    LONG nValue = -1;
    // With no handle the call fails and the value stays -1.
    DeviceIoControl(g_hRSSI, IOCTL_RADIO_GET_RSSI, nullptr, 0, &nValue, sizeof(nValue), nullptr, nullptr);
    if (nValue == -1) LogNumber(L"CeTessaro - Get RSSI (%d), failed\r\n", -1);
    // A failed read is stored too, so GetLastRSSI returns -1 until a later read succeeds.
    m_nRSSI = static_cast<int>(nValue);
    if (g_hRSSI != nullptr) CloseHandle(g_hRSSI);
    g_hRSSI = nullptr;
    return m_nRSSI.load();
}
