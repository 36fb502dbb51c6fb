// A frame of the display thread: the screen composed where it changed (ScreenComposer.h)
// and shown in the desktop window, with only the changed part uploaded and drawn.
//
// On SDL's software renderer at a whole-number scale the shell enlarges the changed part
// itself, pixel by pixel, into a texture of the picture's size and copies just that part
// to the window, whose pixels the software renderer keeps from one present to the next;
// SDL's own stretch of the whole screen took most of a frame. Elsewhere (a GPU renderer,
// or a scale between whole numbers, which SDL smooths) the changed part is uploaded to the
// screen-sized texture and the renderer draws the whole picture as before.
#pragma once

#include "platform/shell/DesktopWindow.h"
#include "platform/shell/ScreenComposer.h"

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
    bool turn(DesktopWindow& d);
    bool showScaled(DesktopWindow& d, const Letterbox& lb, RECT changed, bool whole);
    void showStretched(DesktopWindow& d, const Letterbox& lb, const RECT& changed);

    ScreenComposer composer_;
    SDL_Texture* scaled_ = nullptr;  // the picture at its size, software renderer only
    int scaledW_ = 0, scaledH_ = 0;
    int outW_ = -1, outH_ = -1;      // the renderer's output as last drawn
    bool lastScaled_ = false;        // the last frame went through scaled_
    SDL_Renderer* software_ = nullptr;  // the renderer last found to be SDL's software one
    SDL_Renderer* looked_ = nullptr;
};

}  // namespace tessaro::shell
