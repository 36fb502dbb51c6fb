// A frame of the display thread: the screen composed where it changed (ScreenComposer.h)
// and shown in the desktop window, with only the changed part drawn and sent on.
//
// Without a GPU (SDL's software renderer) the shell draws the picture itself, straight into
// the window's own surface, and hands SDL just the rectangles that changed (on X11 a
// shared-memory put of those alone): at a whole-number scale each screen pixel becomes a
// block, between them the picture is smoothed (SmoothScale.h) over the part the change
// reaches. The surface keeps its pixels from one frame to the next, and is fetched again
// after a resize. Should the surface be of another layout, the picture goes through a
// texture of its size as before. With a GPU renderer the changed part is uploaded to the
// screen-sized texture and the renderer draws the whole picture.
#pragma once

#include "platform/shell/DesktopWindow.h"
#include "platform/shell/ScreenComposer.h"
#include "platform/shell/SmoothScale.h"

#include <SDL.h>

namespace tessaro::shell {

class ScreenPresenter {
public:
    enum class Result { Nothing, Shown, Failed };

    ScreenPresenter() = default;
    ScreenPresenter(const ScreenPresenter&) = delete;
    ScreenPresenter& operator=(const ScreenPresenter&) = delete;
    ~ScreenPresenter();

    // Composes and shows what changed since the last frame; whole: the window was resized
    // or uncovered, so all of it is drawn again. Failed when the phone turned and no
    // texture could be made for the new shape.
    Result present(DesktopWindow& d, bool whole);
    // The screen as last presented, in the phone's pixels.
    const tessaro::window::Surface& screen() const { return composer_.screen(); }
    // Frees the texture of its own before the renderer goes.
    void release();

private:
    enum class Path { None, Surface, Scaled, Stretched };
    bool turn(DesktopWindow& d);
    bool showOnSurface(DesktopWindow& d, SDL_Surface* out, const Letterbox& lb, const RECT& changed, bool whole);
    bool showScaled(DesktopWindow& d, const Letterbox& lb, RECT changed, bool whole);
    void showStretched(DesktopWindow& d, const Letterbox& lb, const RECT& changed);

    ScreenComposer composer_;
    SmoothScaler smooth_;
    SDL_Texture* scaled_ = nullptr;  // the picture at its size, software renderer only
    int scaledW_ = 0, scaledH_ = 0;
    int outW_ = -1, outH_ = -1;      // the renderer's output as last drawn
    Path lastPath_ = Path::None;     // how the last frame was drawn
    SDL_Surface* surface_ = nullptr; // the window surface last drawn into
    SDL_Renderer* software_ = nullptr;  // the renderer last found to be SDL's software one
    SDL_Renderer* looked_ = nullptr;
};

}  // namespace tessaro::shell
