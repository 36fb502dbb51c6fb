// Reading the skin's files for the tests: whole files, PNG chunks and rows, icon entries.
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

struct IconEntry {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> data;  // the entry's image file (PNG)
};
// The entries of an .ico file; empty when the directory does not parse.
std::vector<IconEntry> iconEntries(const std::vector<std::uint8_t>& bytes);

}  // namespace skin_test
