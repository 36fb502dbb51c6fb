// Clip lists made disjoint.
#include "platform/gdi/Raster.h"

namespace tessaro::gdi {
namespace {

// Appends the parts of r that lie outside cut (up to four bands).
void subtract(const RECT& r, const RECT& cut, std::vector<RECT>& out) {
    RECT i;
    if (!IntersectRect(&i, &r, &cut)) {
        out.push_back(r);
        return;
    }
    // The top and bottom bands span the full width, the side bands only the overlap's height, so
    // no two share a pixel. Cutting (2,2,5,5) from (0,0,10,10) leaves (0,0,10,2), (0,5,10,10),
    // (0,2,2,5) and (5,2,10,5).
    if (r.top < i.top) out.push_back(RECT{r.left, r.top, r.right, i.top});
    if (i.bottom < r.bottom) out.push_back(RECT{r.left, i.bottom, r.right, r.bottom});
    if (r.left < i.left) out.push_back(RECT{r.left, i.top, i.left, i.bottom});
    if (i.right < r.right) out.push_back(RECT{i.right, i.top, r.right, i.bottom});
}

}  // namespace

// Earlier rectangles win: each new one adds only the parts not already covered by result, whose
// entries stay disjoint. The returned list has at least one entry.
std::vector<RECT> disjointRects(std::span<const RECT> rects) {
    std::vector<RECT> result;
    for (const auto& r : rects) {
        if (IsRectEmpty(&r)) continue;
        std::vector<RECT> pieces{r};
        for (const auto& kept : result) {
            std::vector<RECT> next;
            for (const auto& p : pieces) subtract(p, kept, next);
            pieces.swap(next);
            // Nothing left means r is already covered.
            if (pieces.empty()) break;
        }
        result.insert(result.end(), pieces.begin(), pieces.end());
    }
    if (result.empty()) result.push_back(RECT{0, 0, 0, 0});  // clipped away entirely
    return result;
}

}  // namespace tessaro::gdi
