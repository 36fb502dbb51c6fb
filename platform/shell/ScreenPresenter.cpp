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

void ScreenPresenter::release() {
    if (scaled_) SDL_DestroyTexture(scaled_);
    scaled_ = nullptr;
    scaledW_ = scaledH_ = 0;
    outW_ = outH_ = -1;
}

// The phone turned: the same scale the other way round, kept on the display.
bool ScreenPresenter::turn(DesktopWindow& d) {
    const Surface& s = composer_.screen();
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
    RECT changed = composer_.update();
    const Surface& s = composer_.screen();
    if (s.width() != d.w || s.height() != d.h) {
        if (!turn(d)) return Result::Failed;
        whole = true;
    }
    int ow = 0, oh = 0;
    if (SDL_GetRendererOutputSize(d.ren, &ow, &oh) != 0) SDL_GetWindowSize(d.win, &ow, &oh);
    const Letterbox lb = letterbox(ow, oh, d.w, d.h);
    if (d.ren != looked_) {
        looked_ = d.ren;
        SDL_RendererInfo info{};
        software_ = SDL_GetRendererInfo(d.ren, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) ? d.ren : nullptr;
    }
    const bool scaled = software_ == d.ren && lb.integral && lb.picture.w > 0;
    // A new window surface (resized), or the other texture held the picture last.
    whole = whole || ow != outW_ || oh != outH_ || scaled != lastScaled_;
    outW_ = ow;
    outH_ = oh;
    lastScaled_ = scaled;
    if (whole) changed = RECT{0, 0, d.w, d.h};
    if (rectEmpty(changed)) return Result::Nothing;
    if (!scaled || !showScaled(d, lb, changed, whole)) {
        if (scaled) {
            // No texture of the picture's size: the screen-sized one, uploaded whole.
            lastScaled_ = false;
            changed = RECT{0, 0, d.w, d.h};
        }
        showStretched(d, lb, changed);
    }
    SDL_RenderPresent(d.ren);
    return Result::Shown;
}

bool ScreenPresenter::showScaled(DesktopWindow& d, const Letterbox& lb, RECT changed, bool whole) {
    const int k = lb.picture.w / d.w;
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
    SDL_UpdateTexture(d.tex, &part, s.row(changed.top) + changed.left, s.width() * 4);
    SDL_SetRenderDrawColor(d.ren, 0, 0, 0, 255);
    SDL_RenderClear(d.ren);
    if (lb.picture.w > 0) {
        // Whole-number scales stay sharp; between them, smoothing keeps the text even.
        SDL_SetTextureScaleMode(d.tex, lb.integral ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        SDL_Rect dst{lb.picture.x, lb.picture.y, lb.picture.w, lb.picture.h};
        SDL_RenderCopy(d.ren, d.tex, nullptr, &dst);
    }
}

}  // namespace tessaro::shell
