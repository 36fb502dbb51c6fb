#include "platform/window/SurfaceDC.h"

namespace tessaro::window {

HDC createSurfaceDC(Surface& s, const std::vector<RECT>& clip) {
    if (s.empty()) return nullptr;
    HBITMAP bm = tessaro::gdi::createBitmapOver(s.data(), s.width(), s.height(), s.width());
    if (!bm) return nullptr;
    // The drawing library reads no rectangles as "everywhere"; an empty update draws nowhere.
    static const RECT nowhere{0, 0, 0, 0};
    std::span<const RECT> rects = clip.empty() ? std::span<const RECT>(&nowhere, 1) : std::span<const RECT>(clip);
    HDC dc = tessaro::gdi::createSurfaceDC(bm, rects);
    DeleteObject(bm);  // the DC keeps it while it lives
    return dc;
}

void deleteSurfaceDC(HDC dc) { DeleteDC(dc); }

}  // namespace tessaro::window
