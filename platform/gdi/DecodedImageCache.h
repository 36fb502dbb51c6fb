// Decoded images kept by the imaging factory, as a phone's imaging library keeps them. A
// program that draws its skin's images at every paint hands the factory the same bytes each
// time; decoding them again costs more than the rest of the paint. Entries are keyed by the
// encoded bytes (a hash, then the bytes themselves compared, so different bytes never share an
// entry), bounded by the memory they hold (the least recently used go first), and dropped
// when the last factory is released, as the component unloads.
#pragma once

#include "platform/gdi/ImageCodec.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tessaro::gdi {

class DecodedImageCache {
public:
    static DecodedImageCache& instance();

    static std::size_t hashOf(std::span<const std::uint8_t> bytes);
    // The image decoded from exactly these bytes, or null.
    std::shared_ptr<const DecodedImage> find(std::span<const std::uint8_t> bytes, std::size_t hash);
    // Kept while a factory is open and the image fits the bound.
    void insert(std::vector<std::uint8_t> bytes, std::size_t hash, std::shared_ptr<const DecodedImage> image);

    void factoryCreated();
    void factoryReleased();  // the last one empties the cache

    std::size_t entries();
    std::size_t keptBytes();  // pixels and the encoded bytes they are found by
    void setLimit(std::size_t bytes);

private:
    DecodedImageCache() = default;
    struct State;
    State& state();
};

}  // namespace tessaro::gdi
