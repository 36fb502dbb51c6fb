// Screenshots of the radio compared with the reviewed goldens in tests/golden/ (main/ by
// default).
//
// The comparison is exact, pixel for pixel, outside the animation's rectangle (the one
// element that changes by itself, five times a second): one changed digit of the
// frequency or one letter of a note fails it. With TESSARO_UPDATE_GOLDENS=1 the golden is
// written instead (scripts/update-goldens); review the PNGs before committing them.
#pragma once

#include <string>

namespace e2e {

struct ScreenDifference {
    bool ok = false;     // both images read, same size
    int pixels = 0;      // pixels that differ outside the mask
    int left = 0, top = 0, right = 0, bottom = 0;  // their bounding box (screen pixels)
};

// Takes a screenshot into the test's device folder as NAME.png and returns its path.
std::string screenshot(const std::string& name);
// The two PNGs compared; the animation rectangle of the orientation (by image width) is
// left out.
ScreenDifference compareScreens(const std::string& pathA, const std::string& pathB);
// Takes a screenshot and compares it with golden NAME of tests/golden/FOLDER (or writes it
// when updating). Returns the difference; .pixels == 0 is a match.
ScreenDifference matchGolden(const std::string& name, const std::string& folder = "main");
std::string goldenPath(const std::string& name, const std::string& folder = "main");

}  // namespace e2e
