// The static control of dialog templates: a text, an icon (SS_ICON) or a bitmap
// (SS_BITMAP), the picture set from the template's resource number or with
// STM_SETICON/STM_SETIMAGE. The picture stays its setter's to destroy.
#include "platform/window/Icon.h"
#include "platform/window/WindowSystem.h"

namespace tessaro::window {

// Looks the window up once under the lock and keeps a shared pointer to its control data, so the
// data outlives the window if that is destroyed while a message is handled. Later reads and writes
// of the data take the lock again.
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
        // The whole background is filled here because WM_ERASEBKGND below paints nothing. Without
        // this, a shorter text or smaller picture would leave the old one showing around it.
        FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        std::wstring text;
        HICON icon;
        HBITMAP bitmap;
        {
            // The contents are copied under the lock and drawn after it is released, so that other
            // windows are not held up by the drawing.
            std::lock_guard g(lock());
            text = data->text;
            icon = data->icon;
            bitmap = data->bitmap;
        }
        // The style alone decides what is drawn. An icon set on a text control is stored and
        // returned, but does not show.
        if ((style & SS_TYPEMASK) == SS_ICON) {
            DrawIcon(dc, 0, 0, icon);
        } else if ((style & SS_TYPEMASK) == SS_BITMAP) {
            BITMAP info{};
            // The bitmap's own size is used, from the top left corner without scaling. With no
            // bitmap, or a handle GetObjectW rejects, the control stays white.
            if (bitmap && GetObjectW(bitmap, sizeof info, &info)) {
                HDC src = CreateCompatibleDC(dc);
                HGDIOBJ old = SelectObject(src, bitmap);
                BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, src, 0, 0, SRCCOPY);
                // The bitmap must be out of the memory DC before its setter can delete it, and the
                // DC should go with its original object selected.
                SelectObject(src, old);
                DeleteDC(src);
            }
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
    case STM_SETIMAGE:
        if (wParam == IMAGE_BITMAP) {
            HBITMAP old;
            {
                std::lock_guard g(lock());
                // The old handle goes back to the sender, who still owns it; nothing is deleted
                // here.
                old = data->bitmap;
                data->bitmap = reinterpret_cast<HBITMAP>(lParam);
            }
            InvalidateRect(hwnd, nullptr, TRUE);
            return reinterpret_cast<LRESULT>(old);
        }
        [[fallthrough]];
    case STM_SETICON: {
        // STM_SETICON carries the icon in wParam. STM_SETIMAGE has the image type there and the
        // handle in lParam, and types other than IMAGE_BITMAP arrive here as icons.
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
        if (msg == STM_GETIMAGE && wParam == IMAGE_BITMAP) return reinterpret_cast<LRESULT>(data->bitmap);
        return reinterpret_cast<LRESULT>(data->icon);
    }
    case WM_SETTEXT:
        SetWindowTextW(hwnd, reinterpret_cast<LPCWSTR>(lParam));
        return TRUE;
    case WM_ERASEBKGND:
        // Nonzero reports the background as erased; WM_PAINT does the filling.
        return 1;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace tessaro::window
