// What a station says in RDS, from its blocks: PI (blocks A and C'), PTY, the programme
// service name (groups 0A/0B, two characters a group) and radiotext (2A: four characters,
// 2B: two). A piece of the name whose blocks (B and D) passed their check words with no
// correction is taken at first sight; a piece from a corrected block, and any piece of
// radiotext, only once it has been received twice alike in a row, so a block the
// correction got wrong cannot put wrong characters on the screen. A name is shown once all
// its pieces are taken. A new PI (another station) forgets all.
#pragma once

#include "drivers/fmr/RdsBlockSync.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tessaro::fmr {

class RdsDecoder {
public:
    void push(const RdsBlock& block);
    void reset();

    std::optional<std::uint16_t> pi() const { return pi_; }
    int pty() const { return pty_; }
    // The whole name, trailing blanks removed; empty until every piece is in.
    const std::wstring& ps() const { return ps_; }
    const std::wstring& radiotext() const { return radiotext_; }
    std::uint64_t groups() const { return groups_; }

private:
    template <std::size_t N>
    struct Pieces {
        std::array<std::uint64_t, N> seen{};       // last received, with bit 32 set when present
        std::array<std::uint64_t, N> confirmed{};  // taken, with bit 32 set when present
    };
    void group(std::uint16_t b, std::optional<std::uint16_t> c, std::optional<std::uint16_t> d, bool clean);
    void takePi(std::uint16_t pi);
    void updatePs();
    void updateRadiotext();

    std::array<std::optional<std::uint16_t>, 4> blocks_;  // A, B, C (or C'), D of the group
    std::array<bool, 4> corrected_{};                     // which of them the check word corrected
    bool cPrime_ = false;
    unsigned next_ = 0;
    std::optional<std::uint16_t> pi_;
    std::optional<std::uint16_t> piCandidate_;
    int pty_ = -1;
    int ptyCandidate_ = -1;
    Pieces<4> psPieces_;            // two characters each
    Pieces<16> textPieces_;         // four (2A) or two (2B) characters each
    int textFlag_ = -1;             // the A/B flag of the radiotext being collected
    bool textVersionB_ = false;
    std::wstring ps_;
    std::wstring radiotext_;
    std::uint64_t groups_ = 0;
};

// The RDS character of a byte as a wide character (the basic Latin set as is; the rest of
// the table's letters where they are common, '?' otherwise).
wchar_t rdsCharacter(std::uint8_t code);

}  // namespace tessaro::fmr
