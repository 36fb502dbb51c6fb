// RDS blocks from the bit stream. Each block is 26 bits: 16 data bits and a 10-bit check
// word with the block's offset word (A, B, C, C', D) added. Synchronisation is found when
// two blocks whose syndromes name offsets one or more blocks apart line up; from then on
// each 26 bits are checked against the offset expected next. A block whose syndrome
// points at a burst of up to kMaxBurst bits is corrected; any other damaged block is
// dropped. Too many blocks in a row that were not clean and synchronisation is searched
// for again.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace tessaro::fmr {

enum class RdsOffset : std::uint8_t { A, B, C, CPrime, D };

struct RdsBlock {
    RdsOffset offset;
    std::uint16_t data;
    bool corrected;
};

class RdsBlockSync {
public:
    // Bursts of up to this many bits are corrected (the code could take 5, at the price of
    // taking a third of the blocks that are pure noise as good ones).
    static constexpr unsigned kMaxBurst = 2;

    using BlockSink = std::function<void(const RdsBlock&)>;
    explicit RdsBlockSync(BlockSink sink);

    void push(std::uint8_t bit);
    void reset();
    bool synchronised() const { return synced_; }
    // Blocks taken (good or corrected) and dropped since the start.
    std::uint64_t goodBlocks() const { return good_; }
    std::uint64_t droppedBlocks() const { return dropped_; }

    // The syndrome of a 26-bit word (0 for a code word with no offset).
    static std::uint16_t syndrome(std::uint32_t word);

private:
    void takeBlock();

    BlockSink sink_;
    std::uint32_t register_ = 0;  // the last 26 bits, the newest in bit 0
    std::uint64_t bitCount_ = 0;
    bool synced_ = false;
    unsigned expected_ = 0;  // index in A, B, C, D of the next block while synchronised
    unsigned sinceBlock_ = 0;
    unsigned badInRow_ = 0;
    // Search: where and which offset the last candidate block was seen.
    std::uint64_t candidateAt_ = 0;
    int candidateIndex_ = -1;
    std::uint64_t good_ = 0, dropped_ = 0;
};

}  // namespace tessaro::fmr
