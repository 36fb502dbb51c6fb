// Reading the skin's files for the tests: whole files, and the chunks and rows of a PNG.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace skin_test {

std::vector<std::uint8_t> readFile(const std::filesystem::path& path);

struct PngLayout {
    std::vector<std::string> chunks;  // chunk types in file order
    int bitDepth = 0;
    int colourType = 0;
    std::vector<int> rowFilters;      // the filter byte of every row
    std::string error;
};
PngLayout inspectPng(const std::vector<std::uint8_t>& bytes);

}  // namespace skin_test
