// SDL's start and stop of its subsystems (SDL_Init, SDL_InitSubSystem, SDL_AudioInit,
// opening a device, creating a window or renderer, and their quits and closes) change
// process-wide lists without a lock of their own: the hint list above all, which a video
// start adds callbacks to while an audio start reads it. Every such call in the process
// is made under this one lock, whichever thread makes it (the display thread, the
// tuner's sound thread).
#pragma once

#include <mutex>

namespace tessaro::base {

std::unique_lock<std::mutex> lockSdlSubsystems();

}  // namespace tessaro::base
