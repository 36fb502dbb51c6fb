// The handle table, the stock objects, and the calls that create, select, query and delete
// GDI objects.
#include "platform/gdi/Objects.h"

#include <array>
#include <utility>
#include <atomic>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <new>
#include <unordered_map>

namespace tessaro::gdi {
namespace {

// At the limit a bitmap takes 8192 * 8192 * 4 bytes, or 256 MiB.
constexpr int kMaxSide = 8192;
constexpr int kStockCount = 18;
constexpr int kDefaultBitmap = kStockBitmap;
// The default bitmap uses the one extra slot after the ordinary stock indexes, which is why the
// stock array has kStockCount + 1 entries.
static_assert(kStockBitmap == kStockCount);

struct Table {
    std::mutex lock;
    std::unordered_map<std::uintptr_t, std::shared_ptr<Object>> objects;
    // The handles looked up lately, by their low bits: a paint looks up the same few DCs,
    // bitmaps and fonts hundreds of times, and the map's bucket division costs more than
    // the rest of a lookup. An entry points into the map (elements stay put when it grows)
    // and goes when its object is removed.
    struct Recent {
        std::uintptr_t key = 0;
        std::shared_ptr<Object>* object = nullptr;
    };
    std::array<Recent, 64> recent{};
    Recent& recentFor(std::uintptr_t key) { return recent[(key >> 2) % recent.size()]; }
    std::uintptr_t next = 0x10000;
    // Objects removed so far, counted by the handles' low bits as the threads' caches of
    // look-ups are: a removal makes only the cached look-ups of its own bucket go back to
    // the table, and a paint that makes and deletes a few images keeps the rest.
    static constexpr std::size_t kBuckets = 64;
    std::array<std::atomic<std::uint64_t>, kBuckets> removals{};
    std::atomic<std::uint64_t>& removalsOf(std::uintptr_t key) { return removals[(key >> 2) % kBuckets]; }
    // Written once each, under the lock; read without it, as every new DC and every text
    // drawn in the DC's own font asks for one.
    std::array<std::atomic<HGDIOBJ>, kStockCount + 1> stock{};
    bool stockMade = false;
};

Table& table() {
    static Table* t = new Table;  // outlives every static destructor that may free objects
    return *t;
}

// The caller must hold t.lock. The mutex is not recursive, so makeStock, which runs under it, uses
// this and not addObject. Keys rise by 4 from 0x10004 and removal does not give them back.
HGDIOBJ addLocked(Table& t, std::shared_ptr<Object> object) {
    t.next += 4;
    auto key = t.next;
    t.objects.emplace(key, std::move(object));
    return reinterpret_cast<HGDIOBJ>(key);
}

std::shared_ptr<Object> stockBrush(bool hollow, COLORREF c) {
    auto b = std::make_shared<Brush>();
    b->hollow = hollow;
    b->colour = c;
    b->stock = true;
    return b;
}

std::shared_ptr<Object> stockPen(bool hollow, COLORREF c) {
    auto p = std::make_shared<Pen>();
    p->hollow = hollow;
    p->colour = c;
    p->stock = true;
    return p;
}

void makeStock(Table& t) {
    if (t.stockMade) return;
    t.stockMade = true;
    auto put = [&](int index, std::shared_ptr<Object> o) {
        o->stock = true;
        t.stock[index].store(addLocked(t, std::move(o)), std::memory_order_release);
    };
    put(WHITE_BRUSH, stockBrush(false, RGB(255, 255, 255)));
    put(LTGRAY_BRUSH, stockBrush(false, RGB(192, 192, 192)));
    put(GRAY_BRUSH, stockBrush(false, RGB(128, 128, 128)));
    put(DKGRAY_BRUSH, stockBrush(false, RGB(64, 64, 64)));
    put(BLACK_BRUSH, stockBrush(false, RGB(0, 0, 0)));
    put(NULL_BRUSH, stockBrush(true, 0));
    put(WHITE_PEN, stockPen(false, RGB(255, 255, 255)));
    put(BLACK_PEN, stockPen(false, RGB(0, 0, 0)));
    put(NULL_PEN, stockPen(true, 0));
    auto one = makeBitmap(1, 1);
    put(kDefaultBitmap, one);
}

}  // namespace

HGDIOBJ addObject(std::shared_ptr<Object> object) {
    auto& t = table();
    std::lock_guard g(t.lock);
    return addLocked(t, std::move(object));
}

Ref<Object> findObject(HGDIOBJ handle) {
    Pin pin;  // before the look-up: what it finds must not go before the Ref holds the pin
    if (!handle) return {};
    auto& t = table();
    const auto key = reinterpret_cast<std::uintptr_t>(handle);
    // What this thread found lately, good while no object of its bucket has been removed
    // since: a paint finds its few DCs, bitmaps and fonts hundreds of times, and the lock
    // costs more than the rest of a lookup. (A handle is never given out again, so only a
    // removal can make an entry wrong.) The removal count is read after the pin is
    // announced (see Pin.cpp): a removal this thread does not see here has not yet looked
    // at its pin, so it will wait for this call before letting go of the object.
    struct Seen {
        std::uintptr_t key = 0;
        std::uint64_t removals = 0;
        Object* object = nullptr;
    };
    constinit thread_local std::array<Seen, Table::kBuckets> seen{};
    Seen& mine = seen[(key >> 2) % seen.size()];
    auto& bucketRemovals = t.removalsOf(key);
    if (mine.key == key && mine.removals == bucketRemovals.load(std::memory_order_seq_cst))
        return Ref<Object>(mine.object);

    Object* found = nullptr;
    std::uint64_t removals = 0;
    {
        std::lock_guard g(t.lock);
        removals = bucketRemovals.load(std::memory_order_relaxed);
        auto& recent = t.recentFor(key);
        if (recent.key == key) {
            found = recent.object->get();
        } else if (auto it = t.objects.find(key); it != t.objects.end()) {
            recent = Table::Recent{key, &it->second};
            found = it->second.get();
        }
    }
    mine.object = found;
    mine.key = found ? key : 0;
    mine.removals = removals;
    return Ref<Object>(found);
}

bool removeObject(HGDIOBJ handle) {
    std::shared_ptr<Object> doomed;
    {
        auto& t = table();
        std::lock_guard g(t.lock);
        auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == t.objects.end()) return false;
        if (it->second->stock) return true;
        if (auto& recent = t.recentFor(it->first); recent.key == it->first) recent = {};
        t.removalsOf(it->first).fetch_add(1, std::memory_order_seq_cst);
        doomed = std::move(it->second);
        t.objects.erase(it);
    }
    // Another thread's call may still be using it: let go once none can.
    retire(std::move(doomed));
    return true;
}

std::shared_ptr<Bitmap> makeBitmap(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
    auto b = std::make_shared<Bitmap>();
    b->width = width;
    b->height = height;
    b->stride = width;
    const std::size_t n = static_cast<std::size_t>(width) * height;
    b->filled.reset(new (std::nothrow) std::uint32_t[n]);
    if (!b->filled) return nullptr;  // out of memory: no bitmap, as on the phone
    b->pixels = b->filled.get();
    b->clearPending.store(true, std::memory_order_release);  // opaque black when first touched
    return b;
}

void Bitmap::settleClear(bool fill) const {
    // Once, whichever thread touches the bitmap first; the others wait for it.
    std::call_once(cleared, [&] {
        if (fill) {
            // The C library's wide fill runs in the widest stores the processor has.
            static_assert(sizeof(wchar_t) == sizeof(std::uint32_t));
            std::wmemset(reinterpret_cast<wchar_t*>(pixels), static_cast<wchar_t>(0xFF000000u),
                         static_cast<std::size_t>(stride) * height);
        }
        clearPending.store(false, std::memory_order_release);
    });
}

// Lets null through as a NULL handle, so the result of makeBitmap can be passed in unchecked.
HBITMAP addBitmap(std::shared_ptr<Bitmap> bitmap) {
    if (!bitmap) return nullptr;
    return static_cast<HBITMAP>(addObject(std::move(bitmap)));
}

HGDIOBJ stockObject(int index) {
    auto& t = table();
    if (index >= 0 && index <= kStockCount)
        if (HGDIOBJ made = t.stock[index].load(std::memory_order_acquire)) return made;
    HGDIOBJ stockFont = nullptr;
    {
        std::lock_guard g(t.lock);
        makeStock(t);
        if (index >= 0 && index <= kStockCount)
            if (HGDIOBJ made = t.stock[index].load(std::memory_order_relaxed)) return made;
        if (index != SYSTEM_FONT && index != DEFAULT_GUI_FONT) return nullptr;
    }
    // Fonts open files, so they are made outside the table lock; a race makes one spare.
    LOGFONTW lf{};
    lf.lfHeight = index == SYSTEM_FONT ? 16 : 15;
    lf.lfWeight = index == SYSTEM_FONT ? FW_BOLD : FW_NORMAL;
    std::wcscpy(lf.lfFaceName, L"Tahoma");
    auto font = makeFont(lf);
    font->stock = true;
    stockFont = addObject(font);
    std::lock_guard g(t.lock);
    if (!t.stock[index].load(std::memory_order_relaxed)) t.stock[index].store(stockFont, std::memory_order_release);
    return t.stock[index].load(std::memory_order_relaxed);
}

}  // namespace tessaro::gdi

using namespace tessaro::gdi;

HGDIOBJ GetStockObject(int i) { return stockObject(i); }

HBITMAP CreateCompatibleBitmap(HDC, int cx, int cy) {
    // A DC's bitmap format does not matter here: every bitmap is 32-bit.
    return addBitmap(makeBitmap(cx, cy));
}

HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits) {
    if (nPlanes != 1 || nBitCount != 32) return nullptr;
    auto b = makeBitmap(nWidth, nHeight);
    if (!b) return nullptr;
    if (lpBits)
        std::memcpy(b->dataForOverwrite(), lpBits, static_cast<std::size_t>(b->width) * b->height * sizeof(std::uint32_t));
    return addBitmap(std::move(b));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto b = std::make_shared<Brush>();
    b->colour = color & 0x00FFFFFFu;
    return static_cast<HBRUSH>(addObject(std::move(b)));
}

// The width is ignored, and any style but PS_NULL gives a plain solid pen.
HPEN CreatePen(int iStyle, int, COLORREF color) {
    auto p = std::make_shared<Pen>();
    p->hollow = iStyle == PS_NULL;
    p->colour = color & 0x00FFFFFFu;
    return static_cast<HPEN>(addObject(std::move(p)));
}

BOOL DeleteObject(HGDIOBJ h) {
    auto o = findObject(h);
    // DCs are refused here and stay in the table.
    if (!o || o->kind == Kind::Dc) return FALSE;
    return removeObject(h) ? TRUE : FALSE;
}

DWORD GetObjectType(HGDIOBJ h) {
    auto o = findObject(h);
    if (!o) return 0;
    switch (o->kind) {
    case Kind::Bitmap: return OBJ_BITMAP;
    case Kind::Brush: return OBJ_BRUSH;
    case Kind::Pen: return OBJ_PEN;
    case Kind::Font: return OBJ_FONT;
    case Kind::Dc: return static_cast<const Dc&>(*o).surface ? OBJ_DC : OBJ_MEMDC;
    }
    return 0;
}

int GetObjectW(HGDIOBJ h, int c, LPVOID pv) {
    auto o = findObject(h);
    if (!o) return 0;
    if (o->kind == Kind::Bitmap) {
        if (!pv) return sizeof(BITMAP);
        if (c < static_cast<int>(sizeof(BITMAP))) return 0;
        auto& b = static_cast<Bitmap&>(*o);
        BITMAP bm{};
        bm.bmWidth = b.width;
        bm.bmHeight = b.height;
        bm.bmWidthBytes = b.stride * 4;
        bm.bmPlanes = 1;
        bm.bmBitsPixel = b.bitsPerPixel;
        bm.bmBits = b.data();
        std::memcpy(pv, &bm, sizeof bm);
        return sizeof(BITMAP);
    }
    if (o->kind == Kind::Font) {
        if (!pv) return sizeof(LOGFONTW);
        if (c < static_cast<int>(sizeof(LOGFONTW))) return 0;
        std::memcpy(pv, &static_cast<Font&>(*o).logFont, sizeof(LOGFONTW));
        return sizeof(LOGFONTW);
    }
    if (o->kind == Kind::Brush) {
        if (!pv) return sizeof(LOGBRUSH);
        if (c < static_cast<int>(sizeof(LOGBRUSH))) return 0;
        auto& b = static_cast<Brush&>(*o);
        LOGBRUSH lb{b.hollow ? 1u : 0u, b.colour, 0};
        std::memcpy(pv, &lb, sizeof lb);
        return sizeof(LOGBRUSH);
    }
    return 0;
}

namespace tessaro::gdi {

// Counts stock objects as well once they are made, so compare two readings and do not expect zero.
std::size_t liveObjects() {
    auto& t = table();
    std::lock_guard g(t.lock);
    return t.objects.size();
}

bool bitmapPixels(HBITMAP bitmap, PixelView* out) {
    auto b = find<Bitmap>(bitmap);
    if (!b || !out) return false;
    *out = PixelView{b->data(), b->width, b->height, b->stride};
    return true;
}

// Wraps memory the caller owns and must keep valid for the bitmap's lifetime. The stride is in
// pixels and may exceed the width.
HBITMAP createBitmapOver(std::uint32_t* pixels, int width, int height, int stride) {
    if (!pixels || width <= 0 || height <= 0 || stride < width) return nullptr;
    auto b = std::make_shared<Bitmap>();
    b->width = width;
    b->height = height;
    b->stride = stride;
    b->pixels = pixels;
    // Tells drawing code to leave the top byte of the pixels it writes at zero, as
    // drawDecodedScaled does.
    b->alphaBits = 0;
    return addBitmap(std::move(b));
}

}  // namespace tessaro::gdi
