/*
 * Takes the changed rectangle from the composer, in phone pixels, and draws it into the
 * letterboxed picture by one of three paths: the window surface, a texture of the picture's size,
 * or a screen-sized texture that the renderer stretches. The output size, path and surface of the
 * last frame are remembered, and a difference in one of them widens the change to the whole
 * screen, because the new target does not hold the earlier picture.
 */
#include "platform/shell/ScreenPresenter.h"

#include "platform/base/SdlSubsystemLock.h"
#include "platform/shell/PixelScale.h"

using namespace tessaro::window;

namespace tessaro::shell {
namespace {

SDL_Rect sdlRect(const RECT& r, int k) {
    return SDL_Rect{r.left * k, r.top * k, (r.right - r.left) * k, (r.bottom - r.top) * k};
}

}  // namespace

ScreenPresenter::~ScreenPresenter() { release(); }

// Has to run while the renderer that made the texture still exists, since SDL frees a renderer's
// textures with it. Running it twice does no harm, as the pointer is cleared. The output size of
// -1 matches no real one, so a later frame is drawn whole.
void ScreenPresenter::release() {
    if (scaled_) SDL_DestroyTexture(scaled_);
    scaled_ = nullptr;
    scaledW_ = scaledH_ = 0;
    outW_ = outH_ = -1;
    lastPath_ = Path::None;
    surface_ = nullptr;
}

// The phone turned: the same scale the other way round, kept on the display.
bool ScreenPresenter::turn(DesktopWindow& d) {
    const Surface& s = composer_.screen();
    // Read before d.w and d.h take the new shape; a scale of zero or less becomes 1.0 below.
    const double scale = d.fit().scale;
    d.w = s.width();
    d.h = s.height();
    auto sdl = tessaro::base::lockSdlSubsystems();  // a new texture reads the hints too
    SDL_DestroyTexture(d.tex);
    d.tex = SDL_CreateTexture(d.ren, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, d.w, d.h);
    if (!d.tex) return false;
    d.fitToDesk(scale > 0 ? scale : 1.0);
    return true;
}

ScreenPresenter::Result ScreenPresenter::present(DesktopWindow& d, bool whole) {
    // Comes before the size check, because it is update() that gives the screen its new shape
    // after a turn.
    RECT changed = composer_.update();
    const Surface& s = composer_.screen();
    if (s.width() != d.w || s.height() != d.h) {
        if (!turn(d)) return Result::Failed;
        whole = true;
    }
    // The renderer is asked for its flags just when it differs from the one last looked at, not at
    // every frame.
    if (d.ren != looked_) {
        looked_ = d.ren;
        SDL_RendererInfo info{};
        software_ = SDL_GetRendererInfo(d.ren, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) ? d.ren : nullptr;
    }
    // The software renderer draws into this same surface, so writing to it directly
    // changes nothing the renderer relies on; only the surfaces' own layout is taken.
    SDL_Surface* out = software_ == d.ren ? SDL_GetWindowSurface(d.win) : nullptr;
    // The drawing below writes 32-bit pixels of this one layout, so a surface of another format is
    // left to the texture paths.
    if (out && out->format->format != SDL_PIXELFORMAT_RGB888) out = nullptr;
    int ow = 0, oh = 0;
    if (out) {
        ow = out->w;
        oh = out->h;
    } else if (SDL_GetRendererOutputSize(d.ren, &ow, &oh) != 0) {
        SDL_GetWindowSize(d.win, &ow, &oh);
    }
    // A usable surface wins; failing that, the software renderer gets a texture of the picture's
    // size if the scale is a whole number and the picture is not empty; the rest is stretched.
    const Letterbox lb = letterbox(ow, oh, d.w, d.h);
    const Path path = out ? Path::Surface
                          : software_ == d.ren && lb.integral && lb.picture.w > 0 ? Path::Scaled : Path::Stretched;
    // A new window surface (resized), or another way of drawing held the picture last.
    whole = whole || ow != outW_ || oh != outH_ || path != lastPath_ || out != surface_;
    outW_ = ow;
    outH_ = oh;
    lastPath_ = path;
    surface_ = out;
    if (whole) changed = RECT{0, 0, d.w, d.h};
    if (rectEmpty(changed)) return Result::Nothing;
    if (path == Path::Surface) {
        if (!showOnSurface(d, out, lb, changed, whole)) lastPath_ = Path::None;  // the next frame draws all of it again
        return Result::Shown;
    }
    if (path != Path::Scaled || !showScaled(d, lb, changed, whole)) {
        // The screen-sized texture has had none of the changes drawn by the other path, so a
        // partial upload would show old pixels. If the next frame chooses Scaled again, it finds
        // Stretched remembered and is drawn whole.
        if (path == Path::Scaled) {
            // No texture of the picture's size: the screen-sized one, uploaded whole.
            lastPath_ = Path::Stretched;
            changed = RECT{0, 0, d.w, d.h};
        }
        showStretched(d, lb, changed);
    }
    SDL_RenderPresent(d.ren);
    return Result::Shown;
}

bool ScreenPresenter::showOnSurface(DesktopWindow& d, SDL_Surface* out, const Letterbox& lb, const RECT& changed,
                                    bool whole) {
    const Surface& s = composer_.screen();
    const Box& pic = lb.picture;
    const bool shown = pic.w > 0 && pic.h > 0;
    // The block size, 720 / 240 = 3 for example; 0 stands for the smoothed way in the rest of this
    // method.
    const int k = lb.integral ? pic.w / d.w : 0;
    // A new size of picture weighs its columns and rows again; the picture is then drawn
    // whole, which a change of size has asked for already.
    if (shown && !k && smooth_.prepare(d.w, d.h, pic.w, pic.h)) whole = true;
    RECT part{0, 0, pic.w, pic.h};
    if (!whole) {
        // Counted from the picture's corner, not the window's: at k = 3 a change of 10, 20, 30, 25
        // becomes 30, 60, 90, 75.
        part = k ? RECT{changed.left * k, changed.top * k, changed.right * k, changed.bottom * k} : smooth_.reach(changed);
        if (rectEmpty(part)) return true;
    }
    if (SDL_MUSTLOCK(out) && SDL_LockSurface(out) != 0) return false;
    if (whole) {
        // The bars around the picture, black.
        const SDL_Rect bars[] = {{0, 0, out->w, pic.y},
                                 {0, pic.y + pic.h, out->w, out->h - pic.y - pic.h},
                                 {0, pic.y, pic.x, pic.h},
                                 {pic.x + pic.w, pic.y, out->w - pic.x - pic.w, pic.h}};
        // Bars without width or height are skipped: a 720 x 1200 picture at x = 40 in an 800 x
        // 1200 surface leaves two side bars of 40. With no picture, the entire surface turns
        // black.
        if (shown) {
            for (const SDL_Rect& r : bars)
                if (r.w > 0 && r.h > 0) SDL_FillRect(out, &r, 0);
        } else {
            SDL_FillRect(out, nullptr, 0);
        }
    }
    if (shown) {
        auto* at = static_cast<unsigned char*>(out->pixels) + static_cast<std::ptrdiff_t>(pic.y + part.top) * out->pitch +
                   static_cast<std::ptrdiff_t>(pic.x + part.left) * 4;
        // scaleUp takes its rectangle in phone pixels, the smoother in picture pixels, yet both
        // begin writing at the same address.
        if (k) scaleUp(s, whole ? RECT{0, 0, d.w, d.h} : changed, k, at, out->pitch);
        else smooth_.draw(s, part, at, out->pitch);
    }
    if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
    if (whole) return SDL_UpdateWindowSurface(d.win) == 0;
    // Back to window coordinates by adding the picture's corner, so that SDL sends on just this
    // part.
    const SDL_Rect r{pic.x + part.left, pic.y + part.top, part.right - part.left, part.bottom - part.top};
    return SDL_UpdateWindowSurfaceRects(d.win, &r, 1) == 0;
}

bool ScreenPresenter::showScaled(DesktopWindow& d, const Letterbox& lb, RECT changed, bool whole) {
    const int k = lb.picture.w / d.w;
    // A fresh texture has no earlier pixels to build on, so it is filled and drawn whole, whatever
    // the caller asked for.
    if (!scaled_ || scaledW_ != lb.picture.w || scaledH_ != lb.picture.h) {
        if (scaled_) SDL_DestroyTexture(scaled_);
        auto sdl = tessaro::base::lockSdlSubsystems();
        scaled_ = SDL_CreateTexture(d.ren, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, lb.picture.w, lb.picture.h);
        scaledW_ = scaled_ ? lb.picture.w : 0;
        scaledH_ = scaled_ ? lb.picture.h : 0;
        if (!scaled_) return false;
        SDL_SetTextureBlendMode(scaled_, SDL_BLENDMODE_NONE);
        whole = true;
        changed = RECT{0, 0, d.w, d.h};
    }
    SDL_Rect part = sdlRect(changed, k);
    void* pixels = nullptr;
    int pitch = 0;
    // The pointer received is that of the part's corner, which is where scaleUp expects dst to be.
    // SDL does not promise the old pixels in a locked area, so all of the part is written.
    if (SDL_LockTexture(scaled_, &part, &pixels, &pitch) != 0) return false;
    scaleUp(composer_.screen(), changed, k, pixels, pitch);
    SDL_UnlockTexture(scaled_);
    if (whole) {
        SDL_SetRenderDrawColor(d.ren, 0, 0, 0, 255);
        SDL_RenderClear(d.ren);
        SDL_Rect dst{lb.picture.x, lb.picture.y, lb.picture.w, lb.picture.h};
        SDL_RenderCopy(d.ren, scaled_, nullptr, &dst);
    } else {
        SDL_Rect dst{lb.picture.x + part.x, lb.picture.y + part.y, part.w, part.h};
        SDL_RenderCopy(d.ren, scaled_, &part, &dst);
    }
    return true;
}

void ScreenPresenter::showStretched(DesktopWindow& d, const Letterbox& lb, const RECT& changed) {
    const Surface& s = composer_.screen();
    SDL_Rect part = sdlRect(changed, 1);
    // The source begins at the changed corner, but its rows are still a full screen width apart,
    // hence the pitch of s.width() * 4 bytes.
    SDL_UpdateTexture(d.tex, &part, s.row(changed.top) + changed.left, s.width() * 4);
    SDL_SetRenderDrawColor(d.ren, 0, 0, 0, 255);
    // Clears and redraws everything even for a small upload, since a renderer need not keep its
    // back buffer after SDL_RenderPresent.
    SDL_RenderClear(d.ren);
    if (lb.picture.w > 0) {
        // Whole-number scales stay sharp; between them, smoothing keeps the text even.
        SDL_SetTextureScaleMode(d.tex, lb.integral ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        SDL_Rect dst{lb.picture.x, lb.picture.y, lb.picture.w, lb.picture.h};
        SDL_RenderCopy(d.ren, d.tex, nullptr, &dst);
    }
}

}  // namespace tessaro::shell
