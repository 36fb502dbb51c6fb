// Inside the drawing layer: the objects behind GDI handles and the one table that maps
// handles to them. Objects are shared: a DC keeps what it has selected alive, so a worker
// may delete a handle while the painting thread still draws with it. A look-up gives a
// Ref, good for the call it is made in (see Pin.h), not a reference count of its own.
#pragma once

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Pin.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tessaro::gdi {

class FontFace;

enum class Kind { Bitmap, Brush, Pen, Font, Dc };

struct Object : std::enable_shared_from_this<Object> {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    const Kind kind;
    bool stock = false;
};

// Pixels 0xAARRGGBB, or 0x00RRGGBB when alphaBits is 0 (a window surface).
struct Bitmap : Object {
    Bitmap() : Object(Kind::Bitmap) {}
    int width = 0;
    int height = 0;
    int stride = 0;  // pixels
    std::vector<std::uint32_t> owned;              // pixels taken over from a decoded image
    std::unique_ptr<std::uint32_t[]> filled;       // pixels of a new bitmap, filled once
    std::uint32_t alphaBits = 0xFF000000u;  // what opaque drawing puts in the alpha byte
    WORD bitsPerPixel = 32;                 // as GetObject reports it
    // A new bitmap is cleared to opaque black when it is first drawn on or read, not when
    // it is made: a double-buffered paint makes a frame-sized bitmap at every paint and at
    // once covers all of it with its background, so the clearing would be a whole pass
    // over the frame for nothing. Pixels are reached through data() and row(), which clear
    // first; dataForOverwrite() is for a caller that writes every pixel before any is read.
    std::uint32_t* data() const {
        if (clearPending.load(std::memory_order_acquire)) [[unlikely]]
            settleClear(true);
        return pixels;
    }
    std::uint32_t* dataForOverwrite() const {
        if (clearPending.load(std::memory_order_acquire)) settleClear(false);
        return pixels;
    }
    std::uint32_t* row(int y) const { return data() + static_cast<std::ptrdiff_t>(y) * stride; }

    std::uint32_t* pixels = nullptr;                // through data(), row() or dataForOverwrite()
    mutable std::atomic<bool> clearPending{false};  // set by makeBitmap
    mutable std::once_flag cleared;

private:
    void settleClear(bool fill) const;
};

struct Brush : Object {
    Brush() : Object(Kind::Brush) {}
    bool hollow = false;
    COLORREF colour = 0;
};

struct Pen : Object {
    Pen() : Object(Kind::Pen) {}
    bool hollow = false;
    COLORREF colour = 0;
};

struct Font : Object {
    Font() : Object(Kind::Font) {}
    LOGFONTW logFont{};
    std::shared_ptr<FontFace> face;  // null when no face could be opened
};

struct DcState {
    HGDIOBJ bitmapHandle = nullptr;
    HGDIOBJ brushHandle = nullptr;
    HGDIOBJ penHandle = nullptr;
    HGDIOBJ fontHandle = nullptr;
    std::shared_ptr<Bitmap> bitmap;
    std::shared_ptr<Brush> brush;
    std::shared_ptr<Pen> pen;
    std::shared_ptr<Font> font;
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF bkColour = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int stretchMode = BLACKONWHITE;
    POINT position{0, 0};
    POINT origin{0, 0};  // where the DC's (0, 0) lies in the bitmap
    // Clip rectangles in bitmap coordinates; none means the whole bitmap.
    std::optional<std::vector<RECT>> clip;
};

struct Dc : Object {
    Dc() : Object(Kind::Dc) {}
    bool surface = false;  // a window DC: its bitmap cannot be selected out
    std::optional<std::vector<RECT>> baseClip;  // a window DC's clip, restored by SelectClipRgn(NULL)
    DcState state;
    std::vector<DcState> saved;
};

// What a look-up found, alive for as long as its thread stays pinned, which the Ref
// itself keeps it: an object another thread deletes meanwhile stays whole until the
// call ends. A DC keeps a selected object with shared(), which outlives the call.
template <typename T>
class Ref {
public:
    Ref() = default;
    explicit Ref(T* object) noexcept : object_(object) {}  // the caller is pinned already
    T* operator->() const noexcept { return object_; }
    T& operator*() const noexcept { return *object_; }
    T* get() const noexcept { return object_; }
    explicit operator bool() const noexcept { return object_ != nullptr; }
    // Stock objects are never freed, so a DC keeps one without counting it: a paint selects
    // the stock objects back into its DCs again and again.
    std::shared_ptr<T> shared() const {
        if (!object_) return nullptr;
        if (object_->stock) return std::shared_ptr<T>(std::shared_ptr<T>(), object_);
        return std::shared_ptr<T>(object_->shared_from_this(), object_);
    }

private:
    Pin pin_;
    T* object_ = nullptr;
};

HGDIOBJ addObject(std::shared_ptr<Object> object);
Ref<Object> findObject(HGDIOBJ handle);
bool removeObject(HGDIOBJ handle);

template <typename T>
constexpr Kind kindOf() {
    if constexpr (std::is_same_v<T, Bitmap>) return Kind::Bitmap;
    else if constexpr (std::is_same_v<T, Brush>) return Kind::Brush;
    else if constexpr (std::is_same_v<T, Pen>) return Kind::Pen;
    else if constexpr (std::is_same_v<T, Font>) return Kind::Font;
    else return Kind::Dc;
}

template <typename T>
Ref<T> find(HGDIOBJ handle) {
    auto object = findObject(handle);
    if (!object || object->kind != kindOf<T>()) return {};
    return Ref<T>(static_cast<T*>(object.get()));
}

inline Ref<Dc> findDc(HDC hdc) { return find<Dc>(hdc); }

// A new owned 32-bit bitmap cleared to opaque black; null for a size out of range.
std::shared_ptr<Bitmap> makeBitmap(int width, int height);
HBITMAP addBitmap(std::shared_ptr<Bitmap> bitmap);

// The stock objects by number, and kStockBitmap: the 1x1 bitmap a fresh memory DC holds.
constexpr int kStockBitmap = 18;
HGDIOBJ stockObject(int index);

}  // namespace tessaro::gdi

namespace tessaro::gdi {
// A font object for a logical font (Font.cpp).
std::shared_ptr<Font> makeFont(const LOGFONTW& logFont);
}  // namespace tessaro::gdi
