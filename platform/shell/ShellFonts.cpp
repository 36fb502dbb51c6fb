/*
 * Makes both fonts on first use and keeps them for the life of the process. Text is measured by
 * selecting one of them into a memory DC that is also kept between calls, under one lock.
 */
#include "platform/shell/ShellFonts.h"

#include <cwchar>
#include <mutex>

namespace tessaro::shell {
namespace {

HFONT makeFont(bool bold) {
    LOGFONTW lf{};
    lf.lfHeight = 15;
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    std::wcscpy(lf.lfFaceName, L"Tahoma");
    return CreateFontIndirectW(&lf);
}

std::mutex g_measure;

}  // namespace

HFONT shellFont(bool bold) {
    static HFONT normal = makeFont(false);
    static HFONT heavy = makeFont(true);
    return bold ? heavy : normal;
}

int textWidth(const std::wstring& text, bool bold) {
    // Callers share the DC and its selected font, so the lock is held until the old font is back.
    std::lock_guard g(g_measure);
    static HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, shellFont(bold));
    SIZE s{0, 0};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &s);
    SelectObject(dc, old);
    return s.cx;
}

int wrappedHeight(const std::wstring& text, int width, bool bold) {
    std::lock_guard g(g_measure);
    static HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, shellFont(bold));
    RECT r{0, 0, width, 0};
    // DT_CALCRECT draws nothing and grows r.bottom to fit; h serves when the rectangle did not
    // grow.
    int h = DrawTextW(dc, text.c_str(), -1, &r, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
    SelectObject(dc, old);
    return r.bottom > r.top ? r.bottom - r.top : h;
}

}  // namespace tessaro::shell
