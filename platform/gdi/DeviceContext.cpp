// Device contexts: memory DCs and DCs over window surfaces, what is selected into them,
// their text and background attributes, and their clip rectangles.
#include "platform/gdi/Raster.h"

#include <algorithm>
#include <utility>

namespace tessaro::gdi {
namespace {

// The state holds shared references to the stock brush and pen beside their handles. The bitmap
// and the handle table entry are left to the caller.
std::shared_ptr<Dc> newDc() {
    auto dc = std::make_shared<Dc>();
    dc->state.brushHandle = stockObject(WHITE_BRUSH);
    dc->state.brush = find<Brush>(dc->state.brushHandle).shared();
    dc->state.penHandle = stockObject(BLACK_PEN);
    dc->state.pen = find<Pen>(dc->state.penHandle).shared();
    return dc;  // the font stays unset until text needs it: the stock font opens a file
}

RECT bitmapBounds(const DcState& s) {
    if (!s.bitmap) return RECT{0, 0, 0, 0};
    return RECT{0, 0, s.bitmap->width, s.bitmap->height};
}

// Without a clip the whole bitmap is one rectangle, hence SIMPLEREGION. Empty rectangles are not
// counted, so the single empty one that IntersectClipRect stores for "nothing visible" gives
// NULLREGION.
int regionKind(const DcState& s) {
    if (!s.clip) return SIMPLEREGION;
    std::size_t n = 0;
    for (const auto& r : *s.clip) n += IsRectEmpty(&r) ? 0 : 1;
    return n == 0 ? NULLREGION : (n == 1 ? SIMPLEREGION : COMPLEXREGION);
}

// Keeps o in a DC's slot, which outlives the call; re-selecting what a slot holds already
// leaves its reference count alone.
template <typename T>
void keep(std::shared_ptr<T>& slot, Object& o) {
    // The cast is unchecked: the caller must have matched o.kind to the slot's type first, as the
    // switch in SelectObject does.
    auto& object = static_cast<T&>(o);
    if (slot.get() != &object) slot = Ref<T>(&object).shared();
}

}  // namespace

HDC createSurfaceDC(HBITMAP bitmap, std::span<const RECT> clip, POINT origin) {
    auto b = find<Bitmap>(bitmap);
    if (!b) return nullptr;
    auto dc = newDc();
    dc->surface = true;
    dc->state.bitmapHandle = bitmap;
    dc->state.bitmap = b.shared();
    dc->state.origin = origin;
    // An empty span means no clip, not a clip that hides everything.
    if (!clip.empty()) dc->state.clip = disjointRects(clip);
    // SelectClipRgn goes back to this copy, so a program that lifts its own clip still stays
    // inside the one given here.
    dc->baseClip = dc->state.clip;
    return static_cast<HDC>(addObject(std::move(dc)));
}

// Replaces both the current and the base clip, so earlier narrowing by IntersectClipRect is lost.
// The rectangles are stored as given, without adding the DC's origin.
BOOL setClipRects(HDC hdc, std::span<const RECT> clip) {
    auto dc = findDc(hdc);
    if (!dc) return FALSE;
    if (clip.empty())
        dc->state.clip.reset();
    else
        dc->state.clip = disjointRects(clip);
    dc->baseClip = dc->state.clip;
    return TRUE;
}

}  // namespace tessaro::gdi

using namespace tessaro::gdi;

// The DC passed in is not looked at. The new one starts on the stock bitmap, so it has a bitmap
// handle to give back at the first SelectObject.
HDC CreateCompatibleDC(HDC) {
    auto dc = newDc();
    dc->state.bitmapHandle = stockObject(kStockBitmap);
    dc->state.bitmap = find<Bitmap>(dc->state.bitmapHandle).shared();
    return static_cast<HDC>(addObject(std::move(dc)));
}

BOOL DeleteDC(HDC hdc) {
    auto dc = findDc(hdc);
    // The look-up makes sure the handle names a DC, so that a brush or bitmap handle passed here
    // is not removed.
    if (!dc) return FALSE;
    return removeObject(hdc) ? TRUE : FALSE;
}

int SaveDC(HDC hdc) {
    auto dc = findDc(hdc);
    if (!dc) return 0;
    dc->saved.push_back(dc->state);
    // The depth returned counts from 1 and can be handed to RestoreDC as it is; 0 is left to mean
    // failure.
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int nSavedDC) {
    auto dc = findDc(hdc);
    if (!dc) return FALSE;
    int n = static_cast<int>(dc->saved.size());
    // Negative numbers count back from the newest state, positive ones from the oldest. With three
    // saved, -1 gives index 2 and 2 gives index 1, while 0 gives -1 and is refused.
    int index = nSavedDC < 0 ? n + nSavedDC : nSavedDC - 1;
    if (index < 0 || index >= n) return FALSE;
    dc->state = dc->saved[static_cast<std::size_t>(index)];
    // Drops the restored state and all saved after it, so restoring index 1 of three leaves one.
    // The copy above has to come first, as this destroys its source.
    dc->saved.resize(static_cast<std::size_t>(index));
    return TRUE;
}

// Handle and shared reference change together, and the previous handle is returned so that the
// caller can select it back. Null means that nothing was changed.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    auto dc = findDc(hdc);
    auto o = findObject(h);
    if (!dc || !o) return nullptr;
    auto& s = dc->state;
    HGDIOBJ previous = nullptr;
    switch (o->kind) {
    case Kind::Bitmap:
        // A surface DC stays on the bitmap it was created with.
        if (dc->surface) return nullptr;
        previous = s.bitmapHandle;
        s.bitmapHandle = h;
        keep(s.bitmap, *o);
        s.clip.reset();  // a memory DC's clip is its bitmap
        return previous;
    case Kind::Brush:
        previous = s.brushHandle;
        s.brushHandle = h;
        keep(s.brush, *o);
        return previous;
    case Kind::Pen:
        previous = s.penHandle;
        s.penHandle = h;
        keep(s.pen, *o);
        return previous;
    case Kind::Font:
        // A DC with no font selected yet reports the stock font, so the caller still gets a handle
        // it can restore.
        previous = s.fontHandle ? s.fontHandle : stockObject(SYSTEM_FONT);
        s.fontHandle = h;
        keep(s.font, *o);
        return previous;
    case Kind::Dc: return nullptr;
    }
    return nullptr;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    auto dc = findDc(hdc);
    if (!dc) return nullptr;
    switch (type) {
    case OBJ_BITMAP: return dc->state.bitmapHandle;
    case OBJ_BRUSH: return dc->state.brushHandle;
    case OBJ_PEN: return dc->state.penHandle;
    case OBJ_FONT: return dc->state.fontHandle ? dc->state.fontHandle : stockObject(SYSTEM_FONT);
    default: return nullptr;
    }
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    auto dc = findDc(hdc);
    if (!dc) return CLR_INVALID;
    // Masking off the top byte keeps a colour stored here from ever equalling CLR_INVALID, the
    // failure result.
    return std::exchange(dc->state.textColour, color & 0x00FFFFFFu);
}

COLORREF GetTextColor(HDC hdc) {
    auto dc = findDc(hdc);
    return dc ? dc->state.textColour : CLR_INVALID;
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    auto dc = findDc(hdc);
    if (!dc) return CLR_INVALID;
    return std::exchange(dc->state.bkColour, color & 0x00FFFFFFu);
}

COLORREF GetBkColor(HDC hdc) {
    auto dc = findDc(hdc);
    return dc ? dc->state.bkColour : CLR_INVALID;
}

int SetBkMode(HDC hdc, int mode) {
    auto dc = findDc(hdc);
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    return std::exchange(dc->state.bkMode, mode);
}

int GetBkMode(HDC hdc) {
    auto dc = findDc(hdc);
    return dc ? dc->state.bkMode : 0;
}

// The mode is checked, stored and reported back; StretchBlt maps to the nearest source pixel
// whatever it is.
int SetStretchBltMode(HDC hdc, int mode) {
    auto dc = findDc(hdc);
    if (!dc || mode < BLACKONWHITE || mode > HALFTONE) return 0;
    return std::exchange(dc->state.stretchMode, mode);
}

int GetStretchBltMode(HDC hdc) {
    auto dc = findDc(hdc);
    return dc ? dc->state.stretchMode : 0;
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    auto dc = findDc(hdc);
    if (!dc) return 0;
    auto& s = dc->state;
    // Clips are stored in bitmap coordinates, so the origin is added: with an origin of (10, 20),
    // the rectangle 0, 0, 5, 5 becomes 10, 20, 15, 25.
    RECT r{left + s.origin.x, top + s.origin.y, right + s.origin.x, bottom + s.origin.y};
    std::vector<RECT> next;
    // With no clip set, narrowing starts from the whole bitmap. Cutting each rectangle by the same
    // r leaves disjoint rectangles disjoint.
    std::vector<RECT> current = s.clip ? *s.clip : std::vector<RECT>{bitmapBounds(s)};
    for (const auto& c : current) {
        RECT i;
        if (IntersectRect(&i, &c, &r)) next.push_back(i);
    }
    // The clip must stay set when nothing is left, since an unset clip means the whole bitmap.
    if (next.empty()) next.push_back(RECT{0, 0, 0, 0});
    s.clip = std::move(next);
    return regionKind(s);
}

int SelectClipRgn(HDC hdc, HRGN hrgn) {
    auto dc = findDc(hdc);
    if (!dc || hrgn) return 0;  // regions are not offered; NULL lifts the clip
    dc->state.clip = dc->baseClip;
    return regionKind(dc->state);
}

int GetClipBox(HDC hdc, LPRECT lprect) {
    auto dc = findDc(hdc);
    if (!dc || !lprect) return 0;
    auto& s = dc->state;
    RECT box{0, 0, 0, 0};
    RECT bounds = bitmapBounds(s);
    if (!s.clip) {
        box = bounds;
    } else {
        for (const auto& c : *s.clip) {
            RECT i;
            // Clip rectangles may reach past the bitmap, so only their parts inside it widen the
            // box. UnionRect ignores an empty rectangle, which lets the box start out empty.
            if (IntersectRect(&i, &c, &bounds)) UnionRect(&box, &box, &i);
        }
    }
    // Back to the DC's own coordinates, the reverse of the shift in IntersectClipRect.
    OffsetRect(&box, -s.origin.x, -s.origin.y);
    *lprect = box;
    return IsRectEmpty(&box) ? NULLREGION : regionKind(s);
}
