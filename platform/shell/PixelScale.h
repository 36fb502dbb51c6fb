// The screen enlarged by a whole number for the desktop window: each pixel a k x k block,
// as nearest-neighbour sampling at that scale draws it, written straight into a texture.
#pragma once

#include "platform/window/Surface.h"

#include <cstdint>

namespace tessaro::shell {

// src's rectangle r (clipped to src) at scale k, its top-left pixel's block at dst (rows
// pitch bytes apart).
void scaleUp(const tessaro::window::Surface& src, const RECT& r, int k, void* dst, int pitch);

}  // namespace tessaro::shell
