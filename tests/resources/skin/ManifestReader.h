// Reads a resource manifest and the manifests it INCLUDEs: the TYPE ID PATH lines, with
// each PATH resolved against the folder of the manifest that names it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace skin_test {

struct ManifestEntry {
    std::string type;
    int id = 0;
    std::filesystem::path path;
};

// Throws std::runtime_error naming the file and line of anything it cannot read.
std::vector<ManifestEntry> readManifest(const std::filesystem::path& manifest);

}  // namespace skin_test
