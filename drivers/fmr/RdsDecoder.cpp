#include "drivers/fmr/RdsDecoder.h"

namespace tessaro::fmr {
namespace {

// Bit 32 lies above any 32-bit piece, so a received piece of value zero still differs from an
// empty slot.
constexpr std::uint64_t kPresent = 1ull << 32;

// Takes a piece when it arrives twice alike in a row, or at once when `clean`; true when
// the taken value changed.
template <std::size_t N>
bool receivePiece(std::array<std::uint64_t, N>& seen, std::array<std::uint64_t, N>& confirmed, std::size_t index,
                  std::uint32_t value, bool clean = false) {
    const std::uint64_t tagged = value | kPresent;
    const bool twice = seen[index] == tagged;
    seen[index] = tagged;
    if (!(twice || clean) || confirmed[index] == tagged) return false;
    confirmed[index] = tagged;
    return true;
}

void appendChar(std::wstring& text, std::uint8_t code) { text.push_back(rdsCharacter(code)); }

std::wstring trimmed(std::wstring text) {
    while (!text.empty() && text.back() == L' ') text.pop_back();
    return text;
}

}  // namespace

wchar_t rdsCharacter(std::uint8_t code) {
    if (code >= 0x20 && code <= 0x7D && code != 0x24 && code != 0x5E && code != 0x60) return static_cast<wchar_t>(code);
    switch (code) {
    case 0x24: return L'\u00A4';  // currency sign
    case 0x5E: return L'\u2015';
    case 0x60: return L'\u2551';
    case 0x7E: return L'\u00AF';
    case 0x81: return L'\u00E0';
    case 0x82: return L'\u00E9';
    case 0x83: return L'\u00E8';
    case 0x84: return L'\u00ED';
    case 0x85: return L'\u00EC';
    case 0x86: return L'\u00F3';
    case 0x87: return L'\u00F2';
    case 0x88: return L'\u00FA';
    case 0x89: return L'\u00F9';
    case 0x8A: return L'\u00D1';
    case 0x8B: return L'\u00C7';
    case 0x8D: return L'\u00DF';
    case 0x91: return L'\u00E4';
    case 0x92: return L'\u00EA';
    case 0x93: return L'\u00EB';
    case 0x95: return L'\u00EE';
    case 0x97: return L'\u00F6';
    case 0x99: return L'\u00FC';
    case 0x9B: return L'\u00F1';
    case 0x9C: return L'\u00E7';
    case 0xD1: return L'\u00C4';
    case 0xD7: return L'\u00D6';
    case 0xD9: return L'\u00DC';
    default: return L'?';
    }
}

void RdsDecoder::reset() { *this = RdsDecoder(); }

void RdsDecoder::push(const RdsBlock& block) {
    const unsigned place = block.offset == RdsOffset::A        ? 0
                           : block.offset == RdsOffset::B      ? 1
                           : block.offset == RdsOffset::D      ? 3
                                                               : 2;
    if (place == 0) {
        blocks_ = {};
        next_ = 0;
    }
    // A block out of turn starts a partial group: earlier places stay missing.
    if (place < next_) blocks_ = {};
    blocks_[place] = block.data;
    corrected_[place] = block.corrected;
    if (place == 2) cPrime_ = block.offset == RdsOffset::CPrime;
    next_ = place + 1;
    if (place == 0) takePi(block.data);
    if (place == 2 && cPrime_) takePi(block.data);
    if (place == 3) {
        if (blocks_[1]) group(*blocks_[1], blocks_[2], blocks_[3], !corrected_[1] && !corrected_[3]);
        blocks_ = {};
        next_ = 0;
    }
}

void RdsDecoder::takePi(std::uint16_t pi) {
    const bool twice = piCandidate_ == pi;
    piCandidate_ = pi;
    if (!twice || pi_ == pi) return;
    if (pi_) {
        // Another station: forget what the last one said.
        const auto candidate = piCandidate_;
        // This clears the group in progress too: when C' confirms the change, B is gone, so the D
        // that follows yields no group.
        reset();
        piCandidate_ = candidate;
    }
    pi_ = pi;
}

void RdsDecoder::group(std::uint16_t b, std::optional<std::uint16_t> c, std::optional<std::uint16_t> d, bool clean) {
    ++groups_;
    const unsigned type = b >> 12;
    const bool versionB = (b & 0x0800) != 0;
    const int pty = (b >> 5) & 31;
    if (ptyCandidate_ == pty) pty_ = pty;
    ptyCandidate_ = pty;

    if (type == 0 && d) {
        // Both blocks of the piece (its place in B, its characters in D) as sent: a
        // wrong value passing a check word by chance is far rarer than a wrong correction.
        if (receivePiece(psPieces_.seen, psPieces_.confirmed, b & 3u, *d, clean)) updatePs();
        return;
    }
    if (type == 2) {
        const int flag = (b >> 4) & 1;
        if (flag != textFlag_ || versionB != textVersionB_) {
            // A/B flag toggled: the station starts a new text.
            textPieces_ = {};
            textFlag_ = flag;
            textVersionB_ = versionB;
            radiotext_.clear();
        }
        const unsigned segment = b & 15u;
        if (versionB) {
            if (d && receivePiece(textPieces_.seen, textPieces_.confirmed, segment, *d)) updateRadiotext();
        } else if (c && d) {
            const std::uint32_t four = (static_cast<std::uint32_t>(*c) << 16) | *d;
            if (receivePiece(textPieces_.seen, textPieces_.confirmed, segment, four)) updateRadiotext();
        }
    }
}

void RdsDecoder::updatePs() {
    std::wstring name;
    for (std::uint64_t piece : psPieces_.confirmed) {
        if (!(piece & kPresent)) return;  // not all of it yet
        appendChar(name, static_cast<std::uint8_t>(piece >> 8));
        appendChar(name, static_cast<std::uint8_t>(piece));
    }
    ps_ = trimmed(name);
}

void RdsDecoder::updateRadiotext() {
    std::wstring text;
    const unsigned perPiece = textVersionB_ ? 2 : 4;
    for (unsigned i = 0; i < textPieces_.confirmed.size(); ++i) {
        const std::uint64_t piece = textPieces_.confirmed[i];
        if (!(piece & kPresent)) return;  // a gap before the end: not complete yet
        for (unsigned k = 0; k < perPiece; ++k) {
            // The shifts are 24, 16, 8, 0 for four characters and 8, 0 for two; the cast drops the
            // presence bit and the characters above.
            const auto code = static_cast<std::uint8_t>(piece >> (8 * (perPiece - 1 - k)));
            // A carriage return ends the text, so later segments need not have arrived.
            if (code == 0x0D) {
                radiotext_ = trimmed(text);
                return;
            }
            appendChar(text, code);
        }
    }
    radiotext_ = trimmed(text);
}

}  // namespace tessaro::fmr
