// The colours the shell draws its boxes, pop-up menus and soft-key bar in: the palette of
// the skin (scripts/skin/skinlib/theme.py), so the shell's own parts sit on the dark skin
// as one look. Words are 0x00RRGGBB, as the screen's surface holds them.
#pragma once

#include <cstdint>

namespace tessaro::shell::theme {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kGrey = 0xA9A9A9;         // disabled keys and items
constexpr std::uint32_t kGlyph = 0xE4E8ED;        // lettering on a key at rest

constexpr std::uint32_t kAccent = 0x147DCE;       // pressed and highlighted
constexpr std::uint32_t kAccentLight = 0x46A2EC;
constexpr std::uint32_t kAccentDark = 0x0A5496;
constexpr std::uint32_t kAccentEdge = 0x78BEF5;

constexpr std::uint32_t kBandTop = 0x32363D;      // the bands across the screen
constexpr std::uint32_t kBandBottom = 0x16181C;
constexpr std::uint32_t kBandLine = 0x464B53;

constexpr std::uint32_t kFaceTop = 0x464B53;      // a key at rest
constexpr std::uint32_t kFaceBottom = 0x26292E;
constexpr std::uint32_t kFaceEdge = 0x60666F;

constexpr std::uint32_t kPanelTop = 0x383C43;     // a box or list raised over the screen
constexpr std::uint32_t kPanelBottom = 0x1E2126;
constexpr std::uint32_t kPanelEdge = 0x5C626A;
constexpr std::uint32_t kPanelShade = 0x1E2024;   // under a panel's last row

}  // namespace tessaro::shell::theme
