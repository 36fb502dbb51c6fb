// One fuzz input through the command-string parser, with what must hold for any input:
// the bytes are read as UTF-32 units (what a command line becomes), and the result is
// checked against the string's length and the fields' widths. Returns the first broken
// rule, or nothing.
#pragma once

#include "tools/diag/CommandString.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

namespace diagfuzz {

inline std::optional<std::string> checkInput(const std::uint8_t* data, std::size_t size) {
    // Exactly the units given and a terminator, so a read beyond it shows under ASan.
    std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
    if (size >= sizeof(wchar_t)) std::memcpy(text.data(), data, (size / sizeof(wchar_t)) * sizeof(wchar_t));
    const std::size_t length = std::wcslen(text.data());

    DIAGCOMMAND command{9, 9, 9, 9};
    const BOOL parsed = ParseCommandString(text.data(), &command);
    if ((parsed != FALSE) != (length >= 1 && length <= DIAG_MAX_COMMAND_LENGTH)) return "parsed does not follow the length";
    if (!parsed && (command.dwPower | command.dwFrequency | command.dwVolume | command.dwOutput) != 0)
        return "a string that was not parsed left values";
    // Read as signed, a field says no more than its characters can: a sign and one digit
    // at the least, all digits at the most.
    const auto within = [](DWORD value, int low, int high) {
        const auto signedValue = static_cast<std::int32_t>(value);
        return signedValue >= low && signedValue <= high;
    };
    if (!within(command.dwPower, -0xF, 0xFF) || !within(command.dwVolume, -0xF, 0xFF) ||
        !within(command.dwOutput, -0xF, 0xFF))
        return "a 2-character field beyond -F..FF";
    if (!within(command.dwFrequency, -0xFFF, 0xFFFF)) return "the frequency beyond -FFF..FFFF";
    if (command.dwVolume <= 0xFF && MapVolume(command.dwVolume) > 513) return "a volume beyond 513";
    if (command.dwPower == 0 && parsed && length >= 2 && text[0] == L'0' && text[1] == L'1') return "01 read as 0";
    if (command.dwPower != 0xFFFFFFFF && parsed && length >= 2 && text[0] == L'-' && text[1] == L'1')
        return "-1 lost its sign";

    WCHAR display[DIAG_DISPLAY_LENGTH];
    FormatDisplayText(command, parsed, display, DIAG_DISPLAY_LENGTH);
    if ((display[0] == L'\0') == (parsed != FALSE)) return "the display text does not follow parsing";
    return std::nullopt;
}

}  // namespace diagfuzz
