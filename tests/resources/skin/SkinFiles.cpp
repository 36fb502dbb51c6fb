/*
 * Loads files whole and takes a PNG apart without decoding its pixels. The chunk walk gathers the
 * header fields and joins the IDAT data, which is then inflated to read the filter byte that
 * starts each row. A failure sets error and returns what was gathered so far.
 */
#include "tests/resources/skin/SkinFiles.h"

#include <zlib.h>

#include <fstream>
#include <iterator>

namespace skin_test {

namespace {

std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

// A file that cannot be opened gives an empty vector, which inspectPng reports as too short.
std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

PngLayout inspectPng(const std::vector<std::uint8_t>& bytes) {
    PngLayout out;
    if (bytes.size() < 8) {
        out.error = "too short";
        return out;
    }
    std::vector<std::uint8_t> idat;
    std::uint32_t width = 0, height = 0;
    // Starts after the 8-byte signature. A chunk is 12 bytes plus its data: length, type and CRC
    // take 4 each.
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const std::uint32_t length = be32(&bytes[at]);
        if (at + 12 + length > bytes.size()) {
            out.error = "chunk runs past the end";
            return out;
        }
        const std::string type(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
        const std::uint8_t* data = &bytes[at + 8];
        out.chunks.push_back(type);
        if (type == "IHDR" && length >= 13) {
            width = be32(data);
            height = be32(data + 4);
            out.bitDepth = data[8];
            out.colourType = data[9];
        } else if (type == "IDAT") {
            idat.insert(idat.end(), data, data + length);
        }
        at += 12 + length;
    }
    const int channels = out.colourType == 6 ? 4 : out.colourType == 2 ? 3 : 1;
    // One filter byte plus the pixels: an RGBA row 56 wide at 8 bits takes 1 + 56 * 4 * 8 / 8 =
    // 225 bytes.
    const size_t rowBytes = 1 + static_cast<size_t>(width) * channels * out.bitDepth / 8;
    std::vector<std::uint8_t> raw(rowBytes * height);
    uLongf rawSize = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &rawSize, idat.data(), static_cast<uLong>(idat.size())) != Z_OK ||
        rawSize != raw.size()) {
        out.error = "image data does not inflate to its rows";
        return out;
    }
    for (std::uint32_t y = 0; y < height; ++y) out.rowFilters.push_back(raw[y * rowBytes]);
    return out;
}

}  // namespace skin_test
