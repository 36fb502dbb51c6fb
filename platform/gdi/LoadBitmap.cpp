// LoadBitmapW: the program's BITMAP resources decoded into bitmaps.
#include "platform/gdi/ImageCodec.h"

#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Text.h"
#include "platform/resources/Resources.h"

#include <cwchar>
#include <cwctype>
#include <utility>

namespace {

// MAKEINTRESOURCE(id) or "#id"; 0 for anything else.
UINT resourceNumber(LPCWSTR name) {
    if (!name) return 0;
    // Tested before any character is read: such a name is a number in pointer form and cannot be
    // dereferenced.
    if (IS_INTRESOURCE(name)) return static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
    if (name[0] != L'#' || !name[1]) return 0;
    UINT n = 0;
    for (const wchar_t* p = name + 1; *p; ++p) {
        // The bound keeps n small enough never to overflow: at most 6553 * 10 + 9 = 65539.
        // "#65536" passes here and is refused by the final range check, while "#70000" stops at
        // its last digit.
        if (!std::iswdigit(static_cast<wint_t>(*p)) || n > 6553) return 0;
        n = n * 10 + static_cast<UINT>(*p - L'0');
    }
    return n <= 0xFFFF ? n : 0;
}

}  // namespace

HBITMAP LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName) {
    if (!tessaro::resources::isOwnModule(hInstance)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    UINT id = resourceNumber(lpBitmapName);
    // Number 0 doubles as "no number", so textual names skip the lookup and end as not found.
    auto bytes = id ? tessaro::resources::find(tessaro::resources::Type::Bitmap, id) : std::nullopt;
    if (!bytes) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    auto decoded = tessaro::gdi::decodeImage(*bytes);
    // Only the image is moved from; decoded.error stays readable for the message below. That text
    // is empty when decoding worked but no bitmap could be made.
    HBITMAP bitmap = decoded.ok ? tessaro::gdi::createBitmapFromImage(std::move(decoded.image)) : nullptr;
    if (!bitmap) {
        std::wstring line = L"[GDI] LoadBitmap(" + std::to_wstring(id) + L") failed: " +
                            tessaro::text::toWide(decoded.error) + L"\r\n";
        OutputDebugStringW(line.c_str());
        SetLastError(ERROR_INVALID_DATA);
    }
    return bitmap;
}
