/*
 * Walks the window list under the window lock for a visible top-level window that can stand for
 * the program, and copies out its title and icon handle. Independently of that, an icon's bitmap
 * is read into straight-alpha pixels.
 */
#include "platform/shell/MainWindowLook.h"

#include "platform/gdi/Gdi.h"
#include "platform/window/Icon.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>

using namespace tessaro::window;

namespace tessaro::shell {

MainWindowLook mainWindowLook() {
    std::lock_guard g(lock());
    for (auto& w : allWindowsLocked())
        if (!w->parent && !w->owner && w->kind == WindowKind::Normal && !w->messageBox && !w->destroying && w->visible)
            return MainWindowLook{w->title, w->classIcon};
    return {};
}

IconPixels iconPixels(HICON icon) {
    IconPixels out;
    tessaro::gdi::PixelView view;
    HBITMAP bm = icon ? iconBitmap(icon) : nullptr;
    if (!bm || !tessaro::gdi::bitmapPixels(bm, &view) || view.width <= 0 || view.height <= 0) return out;
    out.width = view.width;
    out.height = view.height;
    out.argb.reserve(static_cast<std::size_t>(view.width) * view.height);
    // Source rows lie stride pixels apart; the output is packed at width.
    for (int y = 0; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x) {
            // The icon bitmap is premultiplied for AlphaBlend; a desktop wants it straight.
            std::uint32_t p = view.pixels[static_cast<std::size_t>(y) * view.stride + x];
            std::uint32_t a = p >> 24;
            // Divides by alpha, rounding to nearest: a stored 64 at alpha 128 gives (64 * 255 +
            // 64) / 128 = 128. Alpha 0 gives 0 instead of a division by zero, and the cap keeps a
            // channel larger than its alpha out of its neighbour's bits.
            auto channel = [&](int shift) -> std::uint32_t {
                std::uint32_t c = (p >> shift) & 0xFF;
                return a ? std::min<std::uint32_t>(255, (c * 255 + a / 2) / a) : 0;
            };
            out.argb.push_back(a << 24 | channel(16) << 16 | channel(8) << 8 | channel(0));
        }
    return out;
}

}  // namespace tessaro::shell
