// The screen kept from one frame to the next, so that a frame redraws only what changed:
// the windows that painted since (and, of each, only the pixels that differ), the bars when
// what they show changed, and everything when the stack, the screen's size, a message box
// or a pop-up menu is involved. Used by the display thread only; it takes lock() itself.
#pragma once

#include "platform/shell/ShellState.h"

#include <cstdint>
#include <vector>

namespace tessaro::shell {

class ScreenComposer {
public:
    // Brings screen() up to what compose() would give now; the rectangle that changed
    // (screen coordinates; empty when nothing did).
    RECT update();
    // Forgets the last frame: the next update() composes everything.
    void reset() { screen_ = tessaro::window::Surface(); }
    const tessaro::window::Surface& screen() const { return screen_; }

private:
    // One window of the client stack as last composed.
    struct Layer {
        HWND handle = nullptr;
        RECT rect{};
        int width = 0, height = 0;
        std::uint64_t version = 0;
    };
    RECT refreshLocked(const std::vector<tessaro::window::WindowPtr>& stack, const RECT& r);
    const std::uint32_t* rowOfLocked(const std::vector<tessaro::window::WindowPtr>& stack, const RECT& c, int y);

    tessaro::window::Surface screen_;
    std::vector<Layer> layers_;
    ScreenParts parts_;
    std::vector<std::uint32_t> row_;
};

}  // namespace tessaro::shell
