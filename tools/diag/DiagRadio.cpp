/*
 * Sends the radio driver its commands, with one handle opened for each sequence and nothing kept
 * between calls. ApplyCommand either hands over to TurnRadioOff or sends power, output, tuning and
 * volume in that order, then asks for the frequency. Both go through SendRadioCommand.
 */
#include "tools/diag/DiagRadio.h"

#include "platform/kernel/Kernel.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/WideFormat.h"
#include "tools/diag/DiagDriver.h"

namespace {

constexpr DWORD kSettleMs = 50;

HANDLE OpenRadio() { return CreateFileW(L"FMR1:", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr); }

// The value travels as the input-buffer pointer itself; the answer comes back in the
// returned-byte count.
DWORD SendRadioCommand(HANDLE hRadio, DWORD dwCode, LPVOID pInput) {
    DWORD dwOutput = 0;
    // Starts at 0 so that the answer is defined even when the call fails without writing a count.
    DWORD dwReturned = 0;
    DeviceIoControl(hRadio, dwCode, pInput, sizeof(DWORD), &dwOutput, sizeof dwOutput, &dwReturned, nullptr);
    return dwReturned;
}

// The result is a number in pointer form and must not be dereferenced; it is widened to pointer
// size before the cast.
LPVOID AsInput(DWORD dwValue) { return reinterpret_cast<LPVOID>(static_cast<ULONG_PTR>(dwValue)); }

void CloseRadio(HANDLE hRadio) {
    if (hRadio != INVALID_HANDLE_VALUE) CloseHandle(hRadio);
}

}  // namespace

void TurnRadioOff() {
    HANDLE hRadio = OpenRadio();
    DWORD dwScratch = 0;
    SendRadioCommand(hRadio, IOCTL_RADIO_POWER_OFF, &dwScratch);
    CloseRadio(hRadio);
    Sleep(kSettleMs);
}

DWORD ApplyCommand(const DIAGCOMMAND& command) {
    if (command.dwPower == 0) {
        TurnRadioOff();
        return 0;
    }
    Sleep(kSettleMs);
    HANDLE hRadio = OpenRadio();
    SendRadioCommand(hRadio, IOCTL_RADIO_POWER_ON, AsInput(DIAG_BAND_CODE));
    SendRadioCommand(hRadio, IOCTL_RADIO_SET_OUTPUT, AsInput(command.dwOutput));
    // A command value of 875 (87.5 MHz) goes out as 8750, which counts in 10 kHz steps.
    SendRadioCommand(hRadio, IOCTL_RADIO_TUNE, AsInput(command.dwFrequency * 10));
    // Step 5 goes out as 13, step 0 as 0.
    SendRadioCommand(hRadio, IOCTL_RADIO_SET_VOLUME, AsInput(MapVolume(command.dwVolume)));
    const DWORD dwFrequency = SendRadioCommand(hRadio, IOCTL_RADIO_GET_FREQUENCY, AsInput(0));
    WCHAR szLine[64];
    wsprintfW(szLine, L"[freq : %d]\r\n", static_cast<int>(dwFrequency));
    OutputDebugStringW(szLine);
    CloseRadio(hRadio);
    return dwFrequency;
}
