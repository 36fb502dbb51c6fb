// The command string the tool is started with: four fixed-width hexadecimal fields,
// power (characters 1-2), frequency in 100 kHz (3-6), volume step (7-8) and output
// (9-10). Pure functions: no driver, no window.
#pragma once

#include "platform/base/WinTypes.h"

// Longer strings than this are not parsed at all.
constexpr int DIAG_MAX_COMMAND_LENGTH = 31;
// Enough for the display text with four values of ten digits.
constexpr int DIAG_DISPLAY_LENGTH = 260;

struct DIAGCOMMAND {
    DWORD dwPower = 0;      // 0: radio off; otherwise on, with the other three applied
    DWORD dwFrequency = 0;  // 100 kHz units (875 = 87.5 MHz)
    DWORD dwVolume = 0;     // volume step before MapVolume
    DWORD dwOutput = 0;     // passed to the driver's output command unchanged
};

// Reads the fields of pszCommand into *pCommand. TRUE when the string was parsed: it holds
// 1 to 31 characters. A null, empty or longer string is not parsed and leaves all four
// values 0. Each field converts on its own as wcstol does in base 16 (leading blanks, a
// sign, an optional 0x, up to the first character that is not a hexadecimal digit); a
// field cut short by the string's end is read as far as it goes, and an empty or unreadable
// field reads 0. A negative field is the 32-bit word of its value ("-1" is 0xFFFFFFFF), so
// read as signed a field stays within what its characters can say (power, volume and
// output -15 to 255, frequency -4095 to 65535). Never reads past the terminator.
BOOL ParseCommandString(LPCWSTR pszCommand, DIAGCOMMAND* pCommand);

// The value the driver is sent for a volume step: 0 for 0, else 2 x step + 3.
DWORD MapVolume(DWORD dwVolume);

// The window's text for a parsed command (the volume before MapVolume); empty when the
// command string was not parsed. Always terminated within cchText.
void FormatDisplayText(const DIAGCOMMAND& command, BOOL bParsed, LPWSTR pszText, int cchText);
