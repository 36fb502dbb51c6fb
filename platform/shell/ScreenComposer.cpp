#include "platform/shell/ScreenComposer.h"

#include <algorithm>
#include <cstring>

using namespace tessaro::window;

namespace tessaro::shell {
namespace {

bool sameKey(const SoftKey& a, const SoftKey& b) {
    return a.text == b.text && a.id == b.id && a.popup == b.popup && a.enabled == b.enabled && a.present == b.present;
}

// What the bars show is the same: they need not be drawn again.
bool sameBars(const ScreenParts& a, const ScreenParts& b) {
    const ScreenView &v = a.view, &w = b.view;
    return v.top == w.top && v.base == w.base && v.bar == w.bar && v.title == w.title && v.doneButton == w.doneButton &&
           sameKey(v.keys[0], w.keys[0]) && sameKey(v.keys[1], w.keys[1]) && a.clock == b.clock &&
           a.pressed.softKey == b.pressed.softKey && a.pressed.done == b.pressed.done;
}

bool sameLayer(const WindowPtr& w, const auto& layer) {
    return w->handle == layer.handle && w->rect.left == layer.rect.left && w->rect.top == layer.rect.top &&
           w->rect.right == layer.rect.right && w->rect.bottom == layer.rect.bottom && w->front.width() == layer.width &&
           w->front.height() == layer.height;
}

}  // namespace

RECT ScreenComposer::update() {
    ScreenParts parts = screenParts();
    const int w = screenWidth(), h = screenHeight();
    // A box dims the whole client area and a pop-up lies over it: with either on screen
    // (or just gone) the frame is composed whole, as it is when the stack changed.
    bool whole = screen_.width() != w || screen_.height() != h || parts.view.box || parts_.view.box || parts.popup.open ||
                 parts_.popup.open;
    RECT changed{0, 0, 0, 0};
    {
        std::lock_guard g(lock());
        std::vector<WindowPtr> stack = clientStackLocked(parts.view.base);
        whole = whole || stack.size() != layers_.size();
        for (std::size_t i = 0; !whole && i < stack.size(); ++i) whole = !sameLayer(stack[i], layers_[i]);
        if (whole) {
            screen_ = Surface(w, h, 0);
            drawClientLocked(screen_, stack, clientArea());
            changed = RECT{0, 0, w, h};
        } else {
            for (std::size_t i = 0; i < stack.size(); ++i)
                if (stack[i]->frontVersion != layers_[i].version)
                    changed = rectUnion(changed, refreshLocked(stack, pictureRect(*stack[i])));
        }
        layers_.clear();
        for (const WindowPtr& win : stack)
            layers_.push_back(Layer{win->handle, win->rect, win->front.width(), win->front.height(), win->frontVersion});
    }
    if (whole) {
        drawShellParts(screen_, parts);
    } else if (!sameBars(parts, parts_)) {
        // Each bar paints all of its own area, over nothing the windows drew.
        drawShellParts(screen_, parts);
        changed = rectUnion(changed, RECT{0, 0, w, kBarHeight});
        changed = rectUnion(changed, RECT{0, h - kBarHeight, w, h});
    }
    parts_ = std::move(parts);
    return changed;
}

// The client stack redrawn within r a row at a time; only rows that differ from the
// screen are written. The bounds of the pixels that differed.
RECT ScreenComposer::refreshLocked(const std::vector<WindowPtr>& stack, const RECT& r) {
    const RECT c = rectIntersect(r, clientArea());
    if (rectEmpty(c)) return c;
    const int width = c.right - c.left;
    const std::size_t bytes = static_cast<std::size_t>(width) * 4;
    row_.resize(static_cast<std::size_t>(width));
    RECT changed{0, 0, 0, 0};
    for (int y = c.top; y < c.bottom; ++y) {
        const std::uint32_t* fresh = rowOfLocked(stack, c, y);
        std::uint32_t* out = screen_.row(y) + c.left;
        if (std::memcmp(out, fresh, bytes) == 0) continue;
        int first = 0, last = width;
        while (out[first] == fresh[first]) ++first;
        while (out[last - 1] == fresh[last - 1]) --last;
        std::memcpy(out + first, fresh + first, static_cast<std::size_t>(last - first) * 4);
        changed = rectUnion(changed, RECT{c.left + first, y, c.left + last, y + 1});
    }
    return changed;
}

// Row y of the stack between c.left and c.right: straight from the picture of the window
// on top there when it covers all of that (the usual case), else built up bottom first.
const std::uint32_t* ScreenComposer::rowOfLocked(const std::vector<WindowPtr>& stack, const RECT& c, int y) {
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        const RECT p = pictureRect(**it);
        if (y < p.top || y >= p.bottom || p.right <= c.left || p.left >= c.right) continue;
        if (p.left <= c.left && p.right >= c.right) return (*it)->front.row(y - p.top) + (c.left - p.left);
        break;
    }
    std::fill(row_.begin(), row_.end(), 0u);
    for (const WindowPtr& win : stack) {
        const RECT p = pictureRect(*win);
        const int from = std::max(c.left, p.left), to = std::min(c.right, p.right);
        if (y < p.top || y >= p.bottom || to <= from) continue;
        std::memcpy(row_.data() + (from - c.left), win->front.row(y - p.top) + (from - p.left),
                    static_cast<std::size_t>(to - from) * 4);
    }
    return row_.data();
}

}  // namespace tessaro::shell
