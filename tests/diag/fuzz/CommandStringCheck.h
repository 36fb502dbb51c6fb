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
    if (command.dwPower > 0xFF || command.dwVolume > 0xFF || command.dwOutput > 0xFF) return "a 2-digit field beyond FF";
    if (command.dwFrequency > 0xFFFF) return "the frequency beyond FFFF";
    if (MapVolume(command.dwVolume) > 513) return "a volume beyond 513";
    if (command.dwPower == 0 && parsed && length >= 2 && text[0] == L'0' && text[1] == L'1') return "01 read as 0";

    WCHAR display[DIAG_DISPLAY_LENGTH];
    FormatDisplayText(command, parsed, display, DIAG_DISPLAY_LENGTH);
    if ((display[0] == L'\0') == (parsed != FALSE)) return "the display text does not follow parsing";
    return std::nullopt;
}

}  // namespace diagfuzz
