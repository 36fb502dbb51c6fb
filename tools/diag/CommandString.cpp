#include "tools/diag/CommandString.h"

#include "platform/kernel/WideFormat.h"

#include <cwchar>

namespace {

struct Field {
    int nStart;  // 0-based position of the first character
    int nWidth;
};

constexpr Field kPowerField{0, 2};
constexpr Field kFrequencyField{2, 4};
constexpr Field kVolumeField{6, 2};
constexpr Field kOutputField{8, 2};

// The field's characters as a string of their own, so the conversion sees only them.
DWORD ReadField(LPCWSTR pszCommand, int cchCommand, Field field) {
    WCHAR szField[8] = {};
    for (int i = 0; i < field.nWidth && field.nStart + i < cchCommand; ++i) szField[i] = pszCommand[field.nStart + i];
    // Four hexadecimal digits at most, so no overflow. A minus sign keeps its meaning:
    // "-1" is the unsigned word of -1, a power that is not 0 and so turns the radio on.
    const long lValue = std::wcstol(szField, nullptr, 16);
    return static_cast<DWORD>(lValue);
}

}  // namespace

BOOL ParseCommandString(LPCWSTR pszCommand, DIAGCOMMAND* pCommand) {
    if (!pCommand) return FALSE;
    *pCommand = DIAGCOMMAND{};
    if (!pszCommand) return FALSE;
    int cchCommand = 0;
    while (cchCommand <= DIAG_MAX_COMMAND_LENGTH && pszCommand[cchCommand] != L'\0') ++cchCommand;
    if (cchCommand == 0 || cchCommand > DIAG_MAX_COMMAND_LENGTH) return FALSE;
    pCommand->dwPower = ReadField(pszCommand, cchCommand, kPowerField);
    pCommand->dwFrequency = ReadField(pszCommand, cchCommand, kFrequencyField);
    pCommand->dwVolume = ReadField(pszCommand, cchCommand, kVolumeField);
    pCommand->dwOutput = ReadField(pszCommand, cchCommand, kOutputField);
    return TRUE;
}

DWORD MapVolume(DWORD dwVolume) { return dwVolume == 0 ? 0 : 2 * dwVolume + 3; }

void FormatDisplayText(const DIAGCOMMAND& command, BOOL bParsed, LPWSTR pszText, int cchText) {
    if (!pszText || cchText <= 0) return;
    pszText[0] = L'\0';
    if (!bParsed) return;
    wnsprintfW(pszText, cchText,
               L"Radio On/Off (%d)\r\n\r\nFrequency (%d)\r\n\r\nVolume (%d)\r\n\r\nOutput Ear/Speaker (%d)\r\n",
               static_cast<int>(command.dwPower), static_cast<int>(command.dwFrequency),
               static_cast<int>(command.dwVolume), static_cast<int>(command.dwOutput));
}
