// The static control of dialog templates: a text, or an icon (SS_ICON) set from the
// template's resource number or with STM_SETICON/STM_SETIMAGE.
#include "platform/window/Icon.h"
#include "platform/window/WindowSystem.h"

namespace tessaro::window {

LRESULT staticWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<StaticData> data;
    DWORD style = 0;
    {
        std::lock_guard g(lock());
        WindowPtr w = find(hwnd);
        if (!w) return 0;
        data = w->control;
        style = w->style;
    }
    if (!data) return DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        std::wstring text;
        HICON icon;
        {
            std::lock_guard g(lock());
            text = data->text;
            icon = data->icon;
        }
        if ((style & SS_TYPEMASK) == SS_ICON) {
            DrawIcon(dc, 0, 0, icon);
        } else {
            UINT fmt = DT_WORDBREAK | ((style & SS_NOPREFIX) ? DT_NOPREFIX : 0u);
            if ((style & SS_TYPEMASK) == SS_CENTER) fmt |= DT_CENTER;
            if ((style & SS_TYPEMASK) == SS_RIGHT) fmt |= DT_RIGHT;
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, RGB(0, 0, 0));
            HGDIOBJ old = SelectObject(dc, dialogFont());
            DrawTextW(dc, text.c_str(), -1, &rc, fmt);
            SelectObject(dc, old);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case STM_SETICON:
    case STM_SETIMAGE: {
        HICON next = reinterpret_cast<HICON>(msg == STM_SETICON ? wParam : static_cast<WPARAM>(lParam));
        HICON old;
        {
            std::lock_guard g(lock());
            old = data->icon;
            data->icon = next;
            WindowPtr w = find(hwnd);
            if (w) addUpdateLocked(*w, nullptr, true);
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
    case STM_GETIMAGE: {
        std::lock_guard g(lock());
        return reinterpret_cast<LRESULT>(data->icon);
    }
    case WM_SETTEXT:
        SetWindowTextW(hwnd, reinterpret_cast<LPCWSTR>(lParam));
        return TRUE;
    case WM_ERASEBKGND:
        return 1;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace tessaro::window
