/*
 * Turns icon resources into bitmaps and hands them out under made-up handles. LoadIconW decodes
 * the image and stores its bitmap in a table guarded by one mutex; drawing looks it up through
 * iconBitmap, and DestroyIcon removes and deletes it. The table owns the bitmaps, so a bitmap must
 * not be deleted by whoever looks it up. The font shared by dialog controls is also made here, on
 * first use.
 */
#include "platform/window/Icon.h"

#include "platform/gdi/ImageCodec.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"

#include <map>
#include <mutex>

namespace {

std::mutex g_iconMutex;
std::map<std::uintptr_t, HBITMAP> g_icons;
std::uintptr_t g_nextIcon = 0x1C000;

}  // namespace

namespace tessaro::window {

HBITMAP iconBitmap(HICON icon) {
    std::lock_guard g(g_iconMutex);
    auto it = g_icons.find(reinterpret_cast<std::uintptr_t>(icon));
    return it == g_icons.end() ? nullptr : it->second;
}

HFONT dialogFont() {
    static HFONT font = [] {
        LOGFONTW lf{};
        lf.lfHeight = 13;
        lf.lfWeight = FW_NORMAL;
        wcscpy(lf.lfFaceName, L"Tahoma");
        return CreateFontIndirectW(&lf);
    }();
    return font;
}

}  // namespace tessaro::window

// Each successful call decodes again and makes a new handle, even for the same resource, so each
// needs its own DestroyIcon. String names, other modules and images that fail to decode give null.
HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
    if (!IS_INTRESOURCE(name) || !tessaro::resources::isOwnModule(instance)) return nullptr;
    auto bytes = tessaro::resources::find(tessaro::resources::Type::Icon,
                                          static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name)));
    if (!bytes) return nullptr;
    auto decoded = tessaro::gdi::decodeImage(*bytes);
    if (!decoded.ok) return nullptr;
    HBITMAP bm = tessaro::gdi::createBitmapFromImage(decoded.image);
    if (!bm) return nullptr;
    std::lock_guard g(g_iconMutex);
    std::uintptr_t key = (++g_nextIcon) << 4;
    g_icons[key] = bm;
    return reinterpret_cast<HICON>(key);
}

BOOL DestroyIcon(HICON icon) {
    HBITMAP bm;
    {
        std::lock_guard g(g_iconMutex);
        auto it = g_icons.find(reinterpret_cast<std::uintptr_t>(icon));
        if (it == g_icons.end()) return FALSE;
        bm = it->second;
        // Once the entry is gone, a second DestroyIcon with this handle returns FALSE and does not
        // delete the bitmap twice.
        g_icons.erase(it);
    }
    DeleteObject(bm);
    return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
    HBITMAP bm = tessaro::window::iconBitmap(icon);
    if (!bm) return FALSE;
    BITMAP info{};
    GetObjectW(bm, sizeof info, &info);
    HDC src = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(src, bm);
    // With the constant alpha at 255, the bitmap's own alpha channel alone decides how much of the
    // background shows through.
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    BOOL ok = AlphaBlend(dc, x, y, info.bmWidth, info.bmHeight, src, 0, 0, info.bmWidth, info.bmHeight, bf);
    SelectObject(src, old);
    DeleteDC(src);
    return ok;
}
