// Composes the phone's screen: the windows of the client area (bottom to top up to the
// one shown), a message box over them, the top bar with the title, the "ok" button and
// the clock, the soft-key bar, and an open pop-up menu.
#include "platform/kernel/Kernel.h"
#include "platform/shell/BoxIcons.h"
#include "platform/shell/PopupMenu.h"
#include "platform/shell/ShellFonts.h"
#include "platform/shell/ShellInput.h"
#include "platform/shell/ShellState.h"
#include "platform/shell/ShellTheme.h"

#include "platform/kernel/Text.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

using namespace tessaro::window;

namespace tessaro::shell {
namespace {

constexpr std::uint32_t kTopBarFrom = 0x2B4F86, kTopBarTo = 0x0F2A52;
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Surfaces hold 0x00RRGGBB while GDI wants red in the low byte: 0x2B4F86 becomes 0x864F2B. Colours
// for text() and fillColour() need this form, colours for Surface::fill() do not.
constexpr COLORREF colorref(std::uint32_t c) { return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

// Blends channel by channel: num 0 gives a, num equal to den gives b. The channels are signed ints
// because b may be darker: 43 towards 15 at 1/2 is 43 + (-28) / 2 = 29. A den of 0 or less counts
// as 1, which a gradient one row high relies on.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, int num, int den) {
    auto ch = [&](int shift) {
        int x = static_cast<int>((a >> shift) & 0xFF), y = static_cast<int>((b >> shift) & 0xFF);
        return static_cast<std::uint32_t>(x + (y - x) * num / std::max(1, den)) << shift;
    };
    return ch(16) | ch(8) | ch(0);
}

// Dividing by the height less one makes the last row exactly `to`; a single row is plain `from`.
void gradient(Surface& s, const RECT& r, std::uint32_t from, std::uint32_t to) {
    for (int y = r.top; y < r.bottom; ++y) s.fill(RECT{r.left, y, r.right, y + 1}, mix(from, to, y - r.top, r.bottom - r.top - 1));
}

void dim(Surface& s, const RECT& r) {
    // The loop writes through raw row pointers, so the rectangle is cut to the surface first.
    RECT c = rectIntersect(r, RECT{0, 0, s.width(), s.height()});
    for (int y = c.top; y < c.bottom; ++y) {
        std::uint32_t* row = s.row(y);
        // Halves all three channels in one shift. The mask clears the bit each channel drops into
        // the top of the one below: 0xFF8001 shifts to 0x7FC000 and is masked to 0x7F4000.
        for (int x = c.left; x < c.right; ++x) row[x] = (row[x] >> 1) & 0x7F7F7F;
    }
}

void fillColour(HDC dc, const RECT& r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

void frame(HDC dc, const RECT& r, COLORREF c) {
    fillColour(dc, RECT{r.left, r.top, r.right, r.top + 1}, c);
    fillColour(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, c);
    fillColour(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, c);
    fillColour(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, c);
}

// The rectangle is a copy because DrawTextW takes it as writable. DT_NOPREFIX keeps an ampersand
// in the text as a character instead of an underline mark. The font is put back afterwards; the
// text colour is not, so each call sets its own.
void text(HDC dc, const std::wstring& t, RECT r, UINT fmt, COLORREF colour, bool bold) {
    SetTextColor(dc, colour);
    HGDIOBJ old = SelectObject(dc, shellFont(bold));
    DrawTextW(dc, t.c_str(), static_cast<int>(t.size()), &r, fmt | DT_NOPREFIX);
    SelectObject(dc, old);
}

// Softens a corner pixel of a shape towards what lay under it, so rectangles read as
// slightly rounded like the skin's keys and fields.
void softenCorners(Surface& s, const RECT& r, const std::uint32_t (&under)[4]) {
    // Right and bottom are exclusive, hence the -1. The order of the corners must stay the same as
    // in cornersUnder().
    const POINT at[4] = {{r.left, r.top}, {r.right - 1, r.top}, {r.left, r.bottom - 1}, {r.right - 1, r.bottom - 1}};
    for (int i = 0; i < 4; ++i) {
        if (at[i].x < 0 || at[i].y < 0 || at[i].x >= s.width() || at[i].y >= s.height()) continue;
        std::uint32_t& px = s.row(at[i].y)[at[i].x];
        px = mix(under[i], px, 1, 2);
    }
}

// Has to run before the shape is painted: softenCorners() later blends these saved pixels half and
// half with the painted ones.
void cornersUnder(const Surface& s, const RECT& r, std::uint32_t (&under)[4]) {
    under[0] = s.pixel(r.left, r.top);
    under[1] = s.pixel(r.right - 1, r.top);
    under[2] = s.pixel(r.left, r.bottom - 1);
    under[3] = s.pixel(r.right - 1, r.bottom - 1);
}

void outline(Surface& s, const RECT& r, std::uint32_t c) {
    s.fill(RECT{r.left, r.top, r.right, r.top + 1}, c);
    s.fill(RECT{r.left, r.bottom - 1, r.right, r.bottom}, c);
    s.fill(RECT{r.left, r.top, r.left + 1, r.bottom}, c);
    s.fill(RECT{r.right - 1, r.top, r.right, r.bottom}, c);
}

// A box or menu raised over the screen: a shadow below and to the right, a shaded face
// with a lit edge. Everything but the shadow stays inside r.
void raisedPanel(Surface& s, const RECT& r, int shadowBottom) {
    std::uint32_t under[4];
    cornersUnder(s, r, under);
    // Both shadow strips start three pixels in, so the shadow looks offset. With shadowBottom
    // equal to r.bottom this lower strip is empty and only the right-hand one remains.
    s.fill(RECT{r.left + 3, r.bottom, r.right + 3, shadowBottom}, theme::kBlack);
    s.fill(RECT{r.right, r.top + 3, r.right + 3, shadowBottom}, theme::kBlack);
    gradient(s, r, theme::kPanelTop, theme::kPanelBottom);
    outline(s, r, theme::kPanelEdge);
    s.fill(RECT{r.left + 1, r.top + 1, r.right - 1, r.top + 2}, mix(theme::kPanelEdge, theme::kPanelTop, 1, 2));
    softenCorners(s, r, under);
}

// A push button of a box: a key face like the skin's, blue while pressed.
void keyFace(Surface& s, const RECT& r, bool pressed) {
    std::uint32_t under[4];
    cornersUnder(s, r, under);
    std::uint32_t top = pressed ? theme::kAccentLight : theme::kFaceTop;
    std::uint32_t bottom = pressed ? theme::kAccentDark : theme::kFaceBottom;
    std::uint32_t rim = pressed ? theme::kAccentEdge : theme::kFaceEdge;
    gradient(s, r, top, bottom);
    // The dark outline goes down first; the rim then covers its top row between the corners and
    // the upper half of both sides, so the key looks lit from above. The corners are softened
    // last, or the outline would overwrite them.
    outline(s, r, mix(bottom, theme::kBlack, 1, 2));
    s.fill(RECT{r.left + 1, r.top, r.right - 1, r.top + 1}, rim);
    s.fill(RECT{r.left, r.top + 1, r.left + 1, (r.top + r.bottom) / 2}, mix(rim, top, 1, 2));
    s.fill(RECT{r.right - 1, r.top + 1, r.right, (r.top + r.bottom) / 2}, mix(rim, top, 1, 2));
    softenCorners(s, r, under);
}

// The highlight of a row in a menu or the pressed soft key: the skin's blue bar.
void accentBar(Surface& s, const RECT& r) {
    gradient(s, r, theme::kAccent, theme::kAccentDark);
    s.fill(RECT{r.left, r.top, r.right, r.top + 1}, theme::kAccentLight);
}

void drawBox(Surface& s, HDC dc, const MessageBoxData& box, int pressed) {
    // Dimming comes before the panel is painted, so only the windows behind the box darken; the
    // bars lie outside the client area.
    dim(s, clientArea());
    BoxLayout l = boxLayout(box);
    raisedPanel(s, l.box, l.box.bottom + 3);
    drawBoxIcon(dc, l.icon, box.type);
    text(dc, box.text, l.text, DT_WORDBREAK | DT_LEFT, colorref(theme::kWhite), false);
    // boxLayout() builds its buttons from the same boxButtons() list, so index i names the same
    // button in both. The pressed value is a button id, not an index.
    auto names = boxButtons(box.type);
    for (std::size_t i = 0; i < l.buttons.size(); ++i) {
        const RECT& b = l.buttons[i].first;
        bool down = pressed == l.buttons[i].second;
        keyFace(s, b, down);
        text(dc, names[i].first, b, DT_CENTER | DT_VCENTER | DT_SINGLELINE, colorref(down ? theme::kWhite : theme::kGlyph), true);
    }
}

void drawTopBar(Surface& s, HDC dc, const ScreenView& v, const std::wstring& clock, bool okDown) {
    int w = screenWidth();
    gradient(s, RECT{0, 0, w, kBarHeight}, kTopBarFrom, kTopBarTo);
    // The bar is laid out from the right, and `right` is the edge still free. On a 240 wide screen
    // with a clock 40 wide, the clock takes 196 to 236 and the title may run to 188, or to 6 short
    // of the "ok" button when there is one.
    int right = w - 4;
    int cw = textWidth(clock, true);
    text(dc, clock, RECT{right - cw, 0, right, kBarHeight}, DT_RIGHT | DT_VCENTER | DT_SINGLELINE, kWhite, true);
    right -= cw + 8;
    if (v.doneButton) {
        RECT ok = doneButtonRect();
        fillColour(dc, ok, okDown ? RGB(90, 140, 220) : RGB(30, 60, 110));
        frame(dc, ok, RGB(150, 180, 230));
        text(dc, L"ok", ok, DT_CENTER | DT_VCENTER | DT_SINGLELINE, kWhite, true);
        right = ok.left - 6;
    }
    text(dc, v.title, RECT{8, 0, right, kBarHeight}, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS, kWhite, true);
}

void drawSoftKeys(Surface& s, HDC dc, const ScreenView& v, int pressedKey) {
    int w = screenWidth(), h = screenHeight();
    gradient(s, RECT{0, h - kBarHeight, w, h}, theme::kBandTop, theme::kBandBottom);
    s.fill(RECT{0, h - kBarHeight, w, h - kBarHeight + 1}, theme::kBandLine);
    s.fill(RECT{w / 2, h - kBarHeight + 5, w / 2 + 1, h - 5}, theme::kBandLine);
    for (int side = 0; side < 2; ++side) {
        const SoftKey& k = v.keys[side];
        if (!k.present || k.text.empty()) continue;
        RECT r = softKeyRect(side);
        // A disabled key gets no bar even while it is held down.
        if (pressedKey == side && k.enabled) accentBar(s, RECT{r.left + 2, r.top + 3, r.right - 2, r.bottom - 2});
        text(dc, k.text, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE, colorref(k.enabled ? theme::kWhite : theme::kGrey), true);
    }
}

void drawPopup(Surface& s, HDC dc, const PopupView& p) {
    // The shadow stops at the soft-key bar the menu stands on.
    raisedPanel(s, p.rect, p.rect.bottom);
    for (int i = 0; i < static_cast<int>(p.items.size()); ++i) {
        const auto& it = p.items[static_cast<std::size_t>(i)];
        RECT r = popupItemRect(p, i);
        // A separator is two lines, one in the edge colour above one in the shade colour, and
        // skips the text and highlight below.
        if (it.flags & MF_SEPARATOR) {
            int y = (r.top + r.bottom) / 2;
            s.fill(RECT{r.left + 6, y, r.right - 6, y + 1}, theme::kPanelEdge);
            s.fill(RECT{r.left + 6, y + 1, r.right - 6, y + 2}, theme::kPanelShade);
            continue;
        }
        bool greyed = (it.flags & (MF_GRAYED | MF_DISABLED)) != 0;
        bool hot = i == p.hot && !greyed;
        if (hot) accentBar(s, r);
        RECT tr{r.left + 12, r.top, r.right - 8, r.bottom};
        text(dc, it.text, tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE, colorref(greyed ? theme::kGrey : theme::kWhite), false);
    }
}

std::mutex g_dirtyMutex;
// Starts at 1 because the display loop's count of what it has shown starts at 0, so the first look
// already finds a change.
std::uint64_t g_dirty = 1;

}  // namespace

// Sizes the box from its text and centres it vertically in the client area. For an area 240 wide
// the box is 216; with an icon the text starts 56 in and is 148 wide. Text of minimum height gives
// a box 12 + 32 + 12 + 30 + 12 = 98 high.
BoxLayout boxLayout(const MessageBoxData& box) {
    RECT area = clientArea();
    int w = area.right - area.left;
    BoxLayout l;
    int boxW = w - 24;
    bool icon = (box.type & MB_ICONMASK) != 0;
    int textLeft = 12 + (icon ? 44 : 0);
    int textW = boxW - textLeft - 12;
    // Measured in the regular weight, the one drawBox() draws with; the two must agree or the
    // wrapping differs from the height. The minimum of 32 leaves room for the icon.
    int textH = std::max(wrappedHeight(box.text, textW, false), 32);
    // Caps long text so the box stays inside the area: at a height of 340 the text gets at most
    // 260, the box is 326 and 7 pixels remain above and below.
    int maxTextH = area.bottom - area.top - 24 - 56;
    textH = std::min(textH, std::max(32, maxTextH));
    int boxH = 12 + textH + 12 + 30 + 12;
    int x = area.left + 12;
    int y = area.top + (area.bottom - area.top - boxH) / 2;
    l.box = RECT{x, y, x + boxW, y + boxH};
    l.icon = icon ? RECT{x + 12, y + 12, x + 44, y + 44} : RECT{0, 0, 0, 0};
    l.text = RECT{x + textLeft, y + 12, x + textLeft + textW, y + 12 + textH};
    auto names = boxButtons(box.type);
    int bw = 72, gap = 12;
    int total = static_cast<int>(names.size()) * bw + (static_cast<int>(names.size()) - 1) * gap;
    // Centres the row of buttons: two take 72 + 12 + 72 = 156, so in a box 216 wide they start 30
    // in.
    int bx = x + (boxW - total) / 2;
    int by = l.text.bottom + 12;
    for (auto& [name, id] : names) {
        l.buttons.push_back({RECT{bx, by, bx + bw, by + 30}, id});
        bx += bw + gap;
    }
    return l;
}

std::wstring clockText() {
    // A non-empty TESSARO_CLOCK is shown as it stands, which keeps the top bar the same from one
    // picture to the next.
    if (const char* fixed = std::getenv("TESSARO_CLOCK"); fixed && *fixed) return tessaro::text::toWide(fixed);
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    wchar_t buf[8];
    std::swprintf(buf, 8, L"%02d:%02d", tm.tm_hour, tm.tm_min);
    return buf;
}

// Gathers what one frame needs besides the window pictures. It is not a pure read, as it may close
// the pop-up; compose() calls it before taking the window lock.
ScreenParts screenParts() {
    ScreenParts p;
    p.view = currentView();
    p.pressed = pressState();
    p.popup = popupView();
    // A pop-up belongs to the window it opened over; another window coming up closes it.
    if (p.popup.open && p.popup.owner != p.view.top) {
        closePopup();
        // The snapshot was taken before the close, so it is marked closed too, or this frame would
        // still draw the menu.
        p.popup.open = false;
    }
    p.clock = clockText();
    return p;
}

// Call with the window lock held. The walk goes from the top down, ignores what lies above base
// and is then reversed: for A, B, C with B as base the result is C, B.
std::vector<WindowPtr> clientStackLocked(HWND base) {
    // Windows under the one shown show around it when it is smaller than the area.
    std::vector<WindowPtr> stack;
    bool reached = false;
    for (HWND hw : zOrder()) {
        WindowPtr win = find(hw);
        // Message boxes are left out because drawBox() paints them. As this test precedes the one
        // for base, a hidden or dying base never starts the stack, and the result is empty.
        if (!win || win->parent || !win->visible || win->destroying || win->kind == WindowKind::MenuBar || win->messageBox)
            continue;
        if (win->handle == base) reached = true;
        if (reached) stack.push_back(win);
    }
    std::reverse(stack.begin(), stack.end());
    return stack;
}

RECT pictureRect(const Window& w) {
    // The picture keeps its size until the window's own thread next paints after a move.
    return RECT{w.rect.left, w.rect.top, w.rect.left + w.front.width(), w.rect.top + w.front.height()};
}

void drawClientLocked(Surface& s, const std::vector<WindowPtr>& stack, const RECT& r) {
    // Drawn through the client area only: the bars belong to the shell.
    RECT clip = rectIntersect(r, clientArea());
    for (const WindowPtr& win : stack) {
        RECT on = rectIntersect(clip, pictureRect(*win));
        if (rectEmpty(on)) continue;
        // The source rectangle is in the window's own coordinates: for a window at (10, 50), the
        // screen part (10, 50)-(110, 90) is read from (0, 0)-(100, 40). Later windows in the stack
        // overwrite earlier ones.
        s.copyFrom(win->front, RECT{on.left - win->rect.left, on.top - win->rect.top, on.right - win->rect.left,
                                    on.bottom - win->rect.top},
                   on.left, on.top);
    }
}

void drawShellParts(Surface& s, const ScreenParts& p) {
    // The bitmap lies over the surface's own pixels, so direct fills and GDI calls land in the
    // same picture in the order they are made.
    HBITMAP bm = tessaro::gdi::createBitmapOver(s.data(), s.width(), s.height(), s.width());
    HDC dc = bm ? tessaro::gdi::createSurfaceDC(bm) : nullptr;
    // Released before the null check, so the early return needs no cleanup; from here on only the
    // DC is used. Without a DC the frame keeps its windows but has no bars.
    if (bm) DeleteObject(bm);
    if (!dc) return;
    SetBkMode(dc, TRANSPARENT);
    // The box comes first because it dims the client area, and the pop-up last because it lies
    // over everything else.
    if (p.view.box) drawBox(s, dc, *p.view.box, p.pressed.boxButton);
    drawTopBar(s, dc, p.view, p.clock, p.pressed.done);
    drawSoftKeys(s, dc, p.view, p.pressed.softKey);
    if (p.popup.open) drawPopup(s, dc, p.popup);
    DeleteDC(dc);
}

Surface compose() {
    Surface s(screenWidth(), screenHeight(), 0);
    ScreenParts p = screenParts();
    {
        // Held just while window pictures are copied; the shell's parts are drawn from the
        // snapshot after it is released.
        std::lock_guard g(lock());
        drawClientLocked(s, clientStackLocked(p.view.base), clientArea());
    }
    drawShellParts(s, p);
    return s;
}

void markDirty() {
    {
        std::lock_guard g(g_dirtyMutex);
        // Counted before the wake-up, so the display loop finds the new number when it looks
        // again.
        ++g_dirty;
    }
    wakeDisplay();
}

std::uint64_t dirtyCount() {
    std::lock_guard g(g_dirtyMutex);
    return g_dirty;
}

// Waits until no visible window with a live queue has an area left to paint, or the time is up;
// the caller is not told which. Only the sleeps are counted, so settle(5) looks three times, at 0,
// 2 and 4. The lock is dropped before each sleep so that other threads can take it.
void settle(int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 2) {
        bool pending = false;
        {
            std::lock_guard g(lock());
            for (auto& w : allWindowsLocked())
                if (w->visible && !w->update.empty() && w->kind != WindowKind::MenuBar && w->queue->alive) pending = true;
        }
        if (!pending) return;
        ::usleep(2000);
    }
}

}  // namespace tessaro::shell
