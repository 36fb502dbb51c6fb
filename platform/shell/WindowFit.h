// The geometry of the phone's desktop window: the scale it opens at, where it stands on
// the desktop, and how the phone's screen sits inside it (kept at its aspect, centred,
// black around) so that a mouse point maps back to exactly the screen pixel drawn there.
// Plain arithmetic, no SDL, so that every case can be tried without a display.
#pragma once

#include <optional>
#include <string>

namespace tessaro::shell {

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

// The scales a window may open at: a phone at a half is still readable; past eight a
// screen is only black around it.
constexpr double kMinScale = 0.5;
constexpr double kMaxScale = 8.0;
// The largest scale chosen by itself: on a very large display a phone twice the height
// of a laptop's is no use.
constexpr double kMaxFitScale = 4.0;

// TESSARO_SCALE: a number from kMinScale to kMaxScale ("2", "1.5", "1.75"). Anything
// else (junk, a trailing word, out of range, "nan") is nullopt with a message in why.
std::optional<double> parseScale(const char* text, std::string& why);

// The largest scale at which a screen of w x h (borders around it) fits the usable area.
double largestScale(int usableW, int usableH, int borderW, int borderH, int w, int h);

// The largest scale, in steps of a quarter, at which the phone fits the usable area in
// both orientations (borders: what the window manager adds around it), so turning the
// phone never pushes it off. Below 1 only when the phone at 1 does not fit; never below
// kMinScale.
double fitScale(int usableW, int usableH, int borderW, int borderH, int shortSide, int longSide);

// The window's size for a screen of w x h at this scale.
Box windowSize(int w, int h, double scale);

// Where a window of size w x h (borders around it) stands so that it lies on the usable
// area: centred on `centreX, centreY` if that fits, pushed inside otherwise; a window
// larger than the area keeps its top-left corner at the area's.
Box placeOnArea(const Box& usable, int w, int h, int borderLeft, int borderTop, int borderRight, int borderBottom,
                int centreX, int centreY);

// The phone's screen (screenW x screenH) drawn into a window of windowW x windowH:
// scaled to fit at its aspect, centred. Empty (w or h 0) when the window is too small to
// show a pixel.
struct Letterbox {
    Box picture;
    double scale = 0;
    bool integral = false;  // a whole-number scale: drawn with nearest neighbour
};
Letterbox letterbox(int windowW, int windowH, int screenW, int screenH);

// The screen pixel drawn under the window point (x, y), or nullopt outside the picture.
// clamped: a point outside goes to the nearest edge pixel (a drag that leaves the picture).
struct ScreenPoint {
    int x = 0, y = 0;
};
std::optional<ScreenPoint> toScreen(const Letterbox& lb, int screenW, int screenH, int x, int y, bool clamped);

}  // namespace tessaro::shell
