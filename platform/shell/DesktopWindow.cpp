/*
 * Creates the SDL window that shows the phone's screen, and sizes, places and names it. Opening
 * builds the window hidden, measures the display and its frame, picks a scale and has fitToDesk()
 * apply it before the window is shown. The same sizing runs again through refitForFrame() once the
 * window manager's frame can be measured. The members hold what was last set, so that later calls
 * can tell a change from a repeat and the display loop can tell the program's own resize from a
 * person's.
 */
#include "platform/shell/DesktopWindow.h"

#include "platform/base/SdlSubsystemLock.h"
#include "platform/kernel/Text.h"
#include "platform/shell/MainWindowLook.h"
#include "platform/shell/ShellState.h"
#include "platform/shell/WindowScaleSetting.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace tessaro::window;

namespace tessaro::shell {
namespace {

// The usable area of the display a window is on, and the frame its window manager puts
// around it (none known: 0).
struct Desk {
    // Left at its default when SDL reports no bounds, so users check that w and h are above 0
    // first.
    Box usable;
    int top = 0, left = 0, bottom = 0, right = 0;
};

Desk deskOf(SDL_Window* win) {
    Desk d;
    int index = std::max(SDL_GetWindowDisplayIndex(win), 0);
    SDL_Rect r{};
    // The full display bounds stand in when the usable area cannot be had.
    if (SDL_GetDisplayUsableBounds(index, &r) == 0 || SDL_GetDisplayBounds(index, &r) == 0) d.usable = Box{r.x, r.y, r.w, r.h};
    if (SDL_GetWindowBordersSize(win, &d.top, &d.left, &d.bottom, &d.right) != 0) d.top = d.left = d.bottom = d.right = 0;
    return d;
}

// TESSARO_SCALE when it is a scale; else the scale of the last resize, as far as it fits;
// else the largest that fits the display either way round.
double openingScale(const Desk& d) {
    const bool known = d.usable.w > 0 && d.usable.h > 0;
    const int bw = d.left + d.right, bh = d.top + d.bottom;
    const double fit = known ? fitScale(d.usable.w, d.usable.h, bw, bh, 240, 400) : 2.0;
    if (const char* env = std::getenv("TESSARO_SCALE")) {
        std::string why;
        // Returned without a check against the display; fitToDesk() lowers it if it is too large.
        if (auto v = parseScale(env, why)) return *v;
        std::fprintf(stderr, "tessaro: %s; the window fits the display instead (scale %.2f)\n", why.c_str(), fit);
    }
    double scale = fit;
    if (auto remembered = rememberedScale()) {
        // The smaller of the upright and sideways limits, so the window still fits after the phone
        // turns. A remembered 2.0 with limits of 1.5 and 1.8 opens at 1.5.
        const double most = known ? std::min(largestScale(d.usable.w, d.usable.h, bw, bh, 240, 400),
                                             largestScale(d.usable.w, d.usable.h, bw, bh, 400, 240))
                                  : kMaxScale;
        scale = std::max(kMinScale, std::min(*remembered, most));
    }
    if (known && fit < 1)
        std::fprintf(stderr, "tessaro: the display's usable area (%dx%d) has no room for the phone's 240x400 screen "
                     "either way round; the window opens at scale %.2f\n", d.usable.w, d.usable.h, scale);
    return scale;
}

}  // namespace

Letterbox DesktopWindow::fit() const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(win, &ww, &wh);
    return letterbox(ww, wh, w, h);
}

void DesktopWindow::fitToDesk(double scale) {
    Desk d = deskOf(win);
    if (d.usable.w > 0 && d.usable.h > 0) {
        const double most = largestScale(d.usable.w, d.usable.h, d.left + d.right, d.top + d.bottom, w, h);
        if (most > 0) scale = std::min(scale, most);
    }
    Box size = windowSize(w, h, std::max(scale, 0.01));
    int x = 0, y = 0, ww = 0, wh = 0;
    // Position and size are read before the resize, because the new window is centred on the
    // middle of the old one.
    SDL_GetWindowPosition(win, &x, &y);
    SDL_GetWindowSize(win, &ww, &wh);
    // The display loop compares size events with this value; a match is the program's own resize
    // and is not remembered as a person's choice.
    asked = size;
    SDL_SetWindowSize(win, size.w, size.h);
    if (d.usable.w > 0 && d.usable.h > 0) {
        Box at = placeOnArea(d.usable, size.w, size.h, d.left, d.top, d.right, d.bottom, x + ww / 2, y + wh / 2);
        SDL_SetWindowPosition(win, at.x, at.y);
    }
}

void DesktopWindow::refitForFrame() {
    Desk desk = deskOf(win);
    // With no frame reported there is nothing to correct; otherwise the present scale is kept as
    // far as it fits.
    if (desk.top + desk.left + desk.bottom + desk.right > 0) fitToDesk(fit().scale);
}

void DesktopWindow::followMainWindow() {
    MainWindowLook look = mainWindowLook();
    if (!look.title.empty() && look.title != title) {
        title = look.title;
        SDL_SetWindowTitle(win, tessaro::text::toUtf8(title).c_str());
    }
    if (look.icon && look.icon != icon) {
        // Noted before the conversion, so an icon that yields no pixels is not tried again at
        // every frame.
        icon = look.icon;
        IconPixels px = iconPixels(icon);
        if (px.width > 0) {
            // The surface borrows the pixels of px, which must stay alive until SDL_FreeSurface();
            // SDL keeps its own copy for the window.
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.argb.data(), px.width, px.height, 32, px.width * 4,
                                                                SDL_PIXELFORMAT_ARGB8888);
            if (s) {
                SDL_SetWindowIcon(win, s);
                SDL_FreeSurface(s);
            }
        }
    }
}

bool openDesktopWindow(DesktopWindow& d, Uint32& wakeEvent) {
    // The video start adds to SDL's hint list, which the tuner's sound thread may be
    // reading while it opens the audio output.
    auto sdl = tessaro::base::lockSdlSubsystems();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "tessaro: no display (%s); the screen is only seen through tessaro-phone screenshot\n", SDL_GetError());
        return false;
    }
    wakeEvent = SDL_RegisterEvents(1);
    d.w = screenWidth();
    d.h = screenHeight();
    d.win = SDL_CreateWindow("Tessaro", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, d.w, d.h,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    d.ren = d.win ? SDL_CreateRenderer(d.win, -1, 0) : nullptr;
    if (!d.ren && d.win) d.ren = SDL_CreateRenderer(d.win, -1, SDL_RENDERER_SOFTWARE);
    d.tex = d.ren ? SDL_CreateTexture(d.ren, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, d.w, d.h) : nullptr;
    // Each step above runs only if the one before it succeeded, so a missing texture stands for
    // any failure. What was made is destroyed in reverse order.
    if (!d.tex) {
        std::fprintf(stderr, "tessaro: cannot open the phone's window (%s)\n", SDL_GetError());
        if (d.ren) SDL_DestroyRenderer(d.ren);
        if (d.win) SDL_DestroyWindow(d.win);
        return false;
    }
    // Smaller than this a person cannot find the window's edge again to make it larger.
    SDL_SetWindowMinimumSize(d.win, 120, 120);
    Desk desk = deskOf(d.win);
    const double scale = openingScale(desk);
    // Centred on the usable area before it is first shown.
    SDL_SetWindowPosition(d.win, desk.usable.x + desk.usable.w / 2 - d.w / 2, desk.usable.y + desk.usable.h / 2 - d.h / 2);
    // Needs the position set just above, since it centres the resized window on where the window
    // is now.
    d.fitToDesk(scale);
    SDL_ShowWindow(d.win);
    return true;
}

}  // namespace tessaro::shell
