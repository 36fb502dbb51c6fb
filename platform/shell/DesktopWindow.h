// The phone's desktop window: the SDL window, its renderer and the screen's texture,
// placed on the display at the scale it opens at, kept on the display as the phone turns,
// drawn letterboxed, and named and iconed after the program's main window.
#pragma once

#include "platform/shell/WindowFit.h"
#include "platform/window/Surface.h"
#include "platform/window/WindowTypes.h"

#include <SDL.h>

#include <string>

namespace tessaro::shell {

struct DesktopWindow {
    SDL_Window* win = nullptr;
    SDL_Renderer* ren = nullptr;
    SDL_Texture* tex = nullptr;  // the screen at its own size, 0x00RRGGBB as the surfaces
    int w = 0, h = 0;            // the phone's screen as last shown
    Box asked;                   // the size the program last set (its own resize, not a person's)
    std::wstring title;
    HICON icon = nullptr;

    // The screen's place in the window as it is now.
    Letterbox fit() const;
    // Sets the window to the screen at this scale (less where the display is smaller) and
    // keeps it on the display, centred where it was.
    void fitToDesk(double scale);
    // The window manager's frame, once known, may push a window opened without it off the
    // display: fitted again if there is one.
    void refitForFrame();
    // The desktop's title and icon follow the program's main window.
    void followMainWindow();
};

// Starts SDL video and opens the window, hidden until placed; false (said on stderr)
// when there is no display or no window. wakeEvent: the event type that wakes the loop.
bool openDesktopWindow(DesktopWindow& d, Uint32& wakeEvent);

}  // namespace tessaro::shell
