#include "drivers/fmr/RdsBlockSync.h"

#include <utility>

namespace tessaro::fmr {
namespace {

constexpr unsigned kBlockBits = 26;
constexpr std::uint32_t kBlockMask = (1u << kBlockBits) - 1;
// Blocks in a row that were not clean (dropped, or taken only after a correction) before
// synchronisation is given up: a slip of the bit stream makes every block garbage, and
// one garbage block in twenty looks like a correctable one.
constexpr unsigned kLoseSyncAfter = 6;

// Offset words by RdsOffset.
constexpr std::array<std::uint16_t, 5> kOffsetWords = {0x0FC, 0x198, 0x168, 0x350, 0x1B4};

// Parity-check rows: the syndrome contribution of each of the 26 bit positions (bit 0 is
// the last bit sent), that is x^i mod g(x) for g(x) = x^10+x^8+x^7+x^5+x^4+x^3+1.
const std::array<std::uint16_t, kBlockBits>& parityRows() {
    static const std::array<std::uint16_t, kBlockBits> rows = [] {
        std::array<std::uint16_t, kBlockBits> r{};
        std::uint16_t value = 1;
        for (unsigned i = 0; i < kBlockBits; ++i) {
            r[i] = value;
            const bool carry = (value & 0x200) != 0;
            value = static_cast<std::uint16_t>((value << 1) & 0x3FF);
            if (carry) value ^= 0x1B9;  // g(x) without its x^10 term
        }
        return r;
    }();
    return rows;
}

// Error pattern by syndrome for every burst of up to kMaxBurst bits; 0 = not correctable.
const std::array<std::uint32_t, 1024>& burstTable() {
    static const std::array<std::uint32_t, 1024> table = [] {
        std::array<std::uint32_t, 1024> t{};
        for (unsigned length = 1; length <= RdsBlockSync::kMaxBurst; ++length) {
            const unsigned middles = length >= 2 ? 1u << (length - 2) : 1u;
            for (unsigned middle = 0; middle < middles; ++middle) {
                std::uint32_t pattern = length == 1 ? 1u : (1u | (middle << 1) | (1u << (length - 1)));
                for (unsigned shift = 0; shift + length <= kBlockBits; ++shift) {
                    const std::uint32_t error = pattern << shift;
                    const std::uint16_t s = RdsBlockSync::syndrome(error);
                    if (t[s] == 0) t[s] = error;
                }
            }
        }
        return t;
    }();
    return table;
}

// The A, B, C, D sequence index of an offset (C' stands in for C).
unsigned sequenceIndex(RdsOffset offset) {
    switch (offset) {
    case RdsOffset::A: return 0;
    case RdsOffset::B: return 1;
    case RdsOffset::C:
    case RdsOffset::CPrime: return 2;
    default: return 3;
    }
}

}  // namespace

std::uint16_t RdsBlockSync::syndrome(std::uint32_t word) {
    const auto& rows = parityRows();
    std::uint16_t s = 0;
    for (unsigned i = 0; i < kBlockBits; ++i)
        if (word & (1u << i)) s ^= rows[i];
    return s;
}

RdsBlockSync::RdsBlockSync(BlockSink sink) : sink_(std::move(sink)) { burstTable(); }

void RdsBlockSync::reset() {
    register_ = 0;
    bitCount_ = 0;
    synced_ = false;
    expected_ = 0;
    sinceBlock_ = 0;
    badInRow_ = 0;
    candidateIndex_ = -1;
}

void RdsBlockSync::push(std::uint8_t bit) {
    register_ = ((register_ << 1) | (bit & 1u)) & kBlockMask;
    ++bitCount_;
    if (synced_) {
        if (++sinceBlock_ == kBlockBits) {
            sinceBlock_ = 0;
            takeBlock();
        }
        return;
    }
    if (bitCount_ < kBlockBits) return;
    const std::uint16_t s = syndrome(register_);
    for (unsigned o = 0; o < kOffsetWords.size(); ++o) {
        if (s != kOffsetWords[o]) continue;
        const unsigned index = sequenceIndex(static_cast<RdsOffset>(o));
        if (candidateIndex_ >= 0) {
            const std::uint64_t distance = bitCount_ - candidateAt_;
            const std::uint64_t blocks = distance / kBlockBits;
            if (distance % kBlockBits == 0 && blocks > 0 && blocks <= 8 &&
                (static_cast<unsigned>(candidateIndex_) + blocks) % 4 == index) {
                synced_ = true;
                badInRow_ = 0;
                sinceBlock_ = 0;
                expected_ = (index + 1) % 4;
                ++good_;
                sink_({static_cast<RdsOffset>(o), static_cast<std::uint16_t>(register_ >> 10), false});
                return;
            }
        }
        candidateAt_ = bitCount_;
        candidateIndex_ = static_cast<int>(index);
        return;
    }
}

void RdsBlockSync::takeBlock() {
    const unsigned index = expected_;
    expected_ = (expected_ + 1) % 4;
    // C and C' share the third place.
    const RdsOffset candidates[2] = {index == 0   ? RdsOffset::A
                                     : index == 1 ? RdsOffset::B
                                     : index == 2 ? RdsOffset::C
                                                  : RdsOffset::D,
                                     RdsOffset::CPrime};
    const std::uint16_t s = syndrome(register_);
    for (unsigned c = 0; c < (index == 2 ? 2u : 1u); ++c) {
        if (s == kOffsetWords[static_cast<unsigned>(candidates[c])]) {
            badInRow_ = 0;
            ++good_;
            sink_({candidates[c], static_cast<std::uint16_t>(register_ >> 10), false});
            return;
        }
    }
    for (unsigned c = 0; c < (index == 2 ? 2u : 1u); ++c) {
        const std::uint32_t error = burstTable()[s ^ kOffsetWords[static_cast<unsigned>(candidates[c])]];
        if (error != 0) {
            ++good_;
            if (++badInRow_ >= kLoseSyncAfter) {
                synced_ = false;
                candidateIndex_ = -1;
            }
            sink_({candidates[c], static_cast<std::uint16_t>((register_ ^ error) >> 10), true});
            return;
        }
    }
    ++dropped_;
    if (++badInRow_ >= kLoseSyncAfter) {
        synced_ = false;
        candidateIndex_ = -1;
    }
}

}  // namespace tessaro::fmr
