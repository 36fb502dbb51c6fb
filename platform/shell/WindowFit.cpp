/*
 * Works out window geometry as pure functions that share no state, so each result depends on its
 * arguments alone. parseScale checks a scale given as text, while fitScale derives one by asking
 * largestScale about both orientations. windowSize and placeOnArea turn a scale into a window
 * rectangle on the desktop. A Letterbox then carries the picture's rectangle to toScreen, which
 * needs the same screen size that letterbox was given.
 */
#include "platform/shell/WindowFit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace tessaro::shell {

// The message is set first and cleared only on success, so each refusal leaves it in why. A null
// text counts as empty.
std::optional<double> parseScale(const char* text, std::string& why) {
    const std::string given = text ? text : "";
    why = "TESSARO_SCALE='" + given + "' is not a scale: give a number from 0.5 to 8, such as 2, 1.5 or 1.75";
    if (given.empty() || given.size() > 16) return std::nullopt;
    double v = 0;
    const char* end = given.data() + given.size();
    // Reading stops at the first character that is no part of a plain decimal, so "2x" and "1e0"
    // leave ptr short of end and are refused. "nan" does parse, which is why isfinite is asked
    // too.
    auto [ptr, ec] = std::from_chars(given.data(), end, v, std::chars_format::fixed);
    if (ec != std::errc() || ptr != end || !std::isfinite(v) || v < kMinScale || v > kMaxScale) return std::nullopt;
    why.clear();
    return v;
}

double largestScale(int usableW, int usableH, int borderW, int borderH, int w, int h) {
    const int aw = usableW - std::max(borderW, 0), ah = usableH - std::max(borderH, 0);
    // Zero means that nothing fits or a size is empty; fitScale turns it into 1.
    if (aw <= 0 || ah <= 0 || w <= 0 || h <= 0) return 0;
    return std::min(static_cast<double>(aw) / w, static_cast<double>(ah) / h);
}

double fitScale(int usableW, int usableH, int borderW, int borderH, int shortSide, int longSide) {
    const double raw = std::min(largestScale(usableW, usableH, borderW, borderH, shortSide, longSide),
                                largestScale(usableW, usableH, borderW, borderH, longSide, shortSide));
    if (raw <= 0) return 1.0;
    // With 1920 x 1000 left for a 240 x 320 phone, upright gives 3.125 and turned 4.17, so raw is
    // 3.125 and the result 3.0. The small addition keeps a ratio that rounding left just under a
    // quarter from losing a whole step.
    const double quarters = std::floor(raw * 4.0 + 1e-9) / 4.0;
    return std::clamp(quarters, kMinScale, kMaxFitScale);
}

Box windowSize(int w, int h, double scale) {
    return Box{0, 0, std::max(1, static_cast<int>(std::lround(w * scale))), std::max(1, static_cast<int>(std::lround(h * scale)))};
}

namespace {

// The frame's start on one axis: centred where asked, then pushed inside the area.
int placeAxis(int areaStart, int areaSize, int size, int before, int after, int centre) {
    const int total = size + before + after;
    // This also keeps the clamp below from getting an upper bound under its lower one.
    if (total >= areaSize) return areaStart + before;
    int frame = centre - size / 2 - before;
    // In an area of 1000 from 0, a size of 600 with borders of 10 centred on 900 gives frame 590,
    // pushed back to 380; the window itself then starts at 390.
    frame = std::clamp(frame, areaStart, areaStart + areaSize - total);
    return frame + before;
}

}  // namespace

Box placeOnArea(const Box& usable, int w, int h, int borderLeft, int borderTop, int borderRight, int borderBottom,
                int centreX, int centreY) {
    return Box{placeAxis(usable.x, usable.w, w, borderLeft, borderRight, centreX),
               placeAxis(usable.y, usable.h, h, borderTop, borderBottom, centreY), w, h};
}

Letterbox letterbox(int windowW, int windowH, int screenW, int screenH) {
    Letterbox lb;
    if (windowW <= 0 || windowH <= 0 || screenW <= 0 || screenH <= 0) return lb;
    const double s = std::min(static_cast<double>(windowW) / screenW, static_cast<double>(windowH) / screenH);
    const int pw = std::min(windowW, static_cast<int>(std::lround(screenW * s)));
    const int ph = std::min(windowH, static_cast<int>(std::lround(screenH * s)));
    if (pw <= 0 || ph <= 0) return lb;
    // A 500 x 700 window and a 240 x 320 screen give s = 2.083 and a picture of 500 x 667 at (0,
    // 16); the odd black row falls below.
    lb.picture = Box{(windowW - pw) / 2, (windowH - ph) / 2, pw, ph};
    lb.scale = s;
    const double whole = std::round(s);
    // Decided on the rounded pixel sizes, not on s, and a reduced picture never counts as
    // integral.
    lb.integral = whole >= 1 && pw == static_cast<int>(whole) * screenW && ph == static_cast<int>(whole) * screenH;
    return lb;
}

std::optional<ScreenPoint> toScreen(const Letterbox& lb, int screenW, int screenH, int x, int y, bool clamped) {
    const Box& p = lb.picture;
    if (p.w <= 0 || p.h <= 0) return std::nullopt;
    const bool inside = x >= p.x && y >= p.y && x < p.x + p.w && y < p.y + p.h;
    if (!inside && !clamped) return std::nullopt;
    // The last pixel is p.x + p.w - 1, because the picture's far edge is exclusive.
    x = std::clamp(x, p.x, p.x + p.w - 1);
    y = std::clamp(y, p.y, p.y + p.h - 1);
    // The pixel whose centre lies at (x + 0.5, y + 0.5), the same rule the renderer samples by.
    const long long sx = ((2LL * (x - p.x) + 1) * screenW) / (2LL * p.w);
    // Doubling keeps the half pixel in whole numbers: with 320 rows drawn on 480, window row 2
    // gives 5 * 320 / 960 = 1.
    const long long sy = ((2LL * (y - p.y) + 1) * screenH) / (2LL * p.h);
    return ScreenPoint{static_cast<int>(std::min<long long>(sx, screenW - 1)), static_cast<int>(std::min<long long>(sy, screenH - 1))};
}

}  // namespace tessaro::shell
