/*
 * Flattens a manifest and its includes into one list, in the order the lines are read. An INCLUDE
 * is read in full at the point where it stands, appending to the same list, and an error at any
 * level ends the whole read with an exception.
 */
#include "tests/resources/skin/ManifestReader.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace skin_test {

namespace {

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

void readInto(const std::filesystem::path& file, int depth, std::vector<ManifestEntry>& out) {
    // Also ends a chain of manifests that include each other: depths 0 to 8 are read, the next
    // throws.
    if (depth > 8) throw std::runtime_error(file.string() + ": INCLUDE nested too deeply");
    std::ifstream in(file);
    if (!in) throw std::runtime_error(file.string() + ": cannot be read");
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string type;
        words >> type;
        if (type == "INCLUDE") {
            std::string rest;
            std::getline(words, rest);
            readInto(file.parent_path() / trim(rest), depth + 1, out);
            continue;
        }
        ManifestEntry e;
        e.type = type;
        std::string rest;
        // The id must parse as an int; the path is the rest of the line, so it may hold spaces.
        if (!(words >> e.id) || !std::getline(words, rest) || trim(rest).empty())
            throw std::runtime_error(file.string() + ":" + std::to_string(lineNo) + ": not TYPE ID PATH");
        e.path = file.parent_path() / trim(rest);
        out.push_back(e);
    }
}

}  // namespace

std::vector<ManifestEntry> readManifest(const std::filesystem::path& manifest) {
    std::vector<ManifestEntry> out;
    readInto(manifest, 0, out);
    return out;
}

}  // namespace skin_test
