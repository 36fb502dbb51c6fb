// Screenshots compared with reviewed golden frames under tests/golden/<folder>/.
#pragma once

#include <string>

namespace e2e {

// Takes a screenshot through tessaro-phone and compares it with
// TESSARO_SOURCE/tests/golden/<folder>/<name>.png in 4x4 blocks (a glyph drawn a pixel
// aside moves little of a block; another screen moves whole blocks). With
// TESSARO_UPDATE_GOLDENS=1 the golden is written instead. Reports through GoogleTest.
void expectGoldenScreen(const std::string& folder, const std::string& name);

}  // namespace e2e
