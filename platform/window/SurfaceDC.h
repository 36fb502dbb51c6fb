// The drawing library's device context over a window's pixels, clipped to the rectangles
// being painted.
#pragma once

#include "platform/window/Surface.h"

#include <vector>

namespace tessaro::window {

// A DC drawing into s, clipped to the union of clip (no rectangles: draws nowhere).
HDC createSurfaceDC(Surface& s, const std::vector<RECT>& clip);
void deleteSurfaceDC(HDC dc);

}  // namespace tessaro::window
