// Modal dialogs from templates: the owner is disabled while the dialog runs, and a nested
// loop on the caller's thread keeps timers, paints and sent messages flowing until
// EndDialog.
#include "platform/kernel/Kernel.h"
#include "platform/resources/Resources.h"
#include "platform/resources/Templates.h"
#include "platform/window/WindowSystem.h"

#include <cwchar>
#include <cwctype>
#include <string_view>

using namespace tessaro::window;

namespace {

// Dialog base units of the phone's dialog font: 4 horizontal units are 6 pixels, 8
// vertical units 13 pixels.
constexpr int kBaseX = 6;
constexpr int kBaseY = 13;

// Division drops the fraction: 5 units across are 30 / 4 = 7 pixels.
int toPixelsX(int du) { return (du * kBaseX) / 4; }
int toPixelsY(int du) { return (du * kBaseY) / 8; }

std::wstring upper(const std::wstring& s) {
    std::wstring u = s;
    for (auto& c : u) c = static_cast<wchar_t>(std::towupper(c));
    return u;
}

}  // namespace

namespace tessaro::window {

// Called before each dialog is created; call_once makes the repeats harmless, also from several
// threads at once.
void ensureBuiltinClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSW st{};
        st.lpfnWndProc = staticWindowProc;
        st.lpszClassName = L"static";
        RegisterClassW(&st);
        WNDCLASSW dlg{};
        dlg.lpfnWndProc = dialogWindowProc;
        dlg.lpszClassName = L"Dialog";
        RegisterClassW(&dlg);
    });
}

// The window is created hidden whatever the style says, so the caller can place and fill it before
// showing it. The kind set here is what later lets EndDialog accept the window and sends a message
// box past the dialog procedure.
HWND createDialogWindow(LPCWSTR caption, HWND owner, DWORD style, WindowKind kind) {
    ensureBuiltinClasses();
    HWND h = CreateWindowExW(0, L"Dialog", caption ? caption : L"", style & ~WS_VISIBLE & ~WS_CHILD, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, nullptr, nullptr);
    if (!h) return nullptr;
    std::lock_guard g(lock());
    WindowPtr w = find(h);
    w->kind = kind;
    w->modal = true;
    return h;
}

// Runs until the dialog is marked ended, is gone, or a quit arrives; the last two return 0. The
// mark is checked before each message is taken, so whatever is still queued when the dialog ends
// is left for the outer loop. The window is not destroyed here: that is the caller's part.
INT_PTR runModalLoop(HWND dlg) {
    auto q = currentQueue();
    {
        std::lock_guard g(lock());
        // A count rather than a flag, because a dialog can open another from its own procedure;
        // each exit from the loop must reach the matching decrement.
        ++q->modalDepth;
    }
    // Nobody can say how long a person takes to answer: another program that sent the
    // message this box answers is not kept waiting for it.
    releaseWaitingPeers();
    INT_PTR result = 0;
    for (;;) {
        {
            std::lock_guard g(lock());
            WindowPtr w = find(dlg);
            if (!w) break;
            if (w->dialogEnded) {
                result = w->dialogResult;
                break;
            }
        }
        MSG m;
        // No window filter is given, so messages for the thread's other windows are handled here
        // too.
        if (!peekOnce(*q, &m, nullptr, 0, 0, true)) {
            waitForQueue(*q);
            continue;
        }
        if (m.message == WM_QUIT) {
            // The program is ending: the dialog ends and the quit goes on outwards.
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    {
        std::lock_guard g(lock());
        --q->modalDepth;
    }
    return result;
}

// Gives the dialog's own procedure the first say and falls back to DefDlgProcW when it returns 0.
// The procedure is copied under the lock but called after the lock is released, since it may call
// back into functions that take it.
LRESULT dialogWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    DLGPROC proc;
    WindowKind kind;
    {
        std::lock_guard g(lock());
        WindowPtr w = find(hwnd);
        if (!w) return 0;
        proc = w->dlgProc;
        kind = w->kind;
    }
    if (kind == WindowKind::MessageBox) return DefDlgProcW(hwnd, msg, wParam, lParam);
    INT_PTR handled = proc ? proc(hwnd, msg, wParam, lParam) : FALSE;
    if (handled) {
        // For these messages the procedure's return value is itself the answer, such as the brush
        // for WM_CTLCOLORSTATIC, so msgResult is not consulted.
        if (msg == WM_INITDIALOG || msg == WM_CTLCOLORSTATIC || msg == WM_ERASEBKGND) return handled;
        std::lock_guard g(lock());
        WindowPtr w = find(hwnd);
        // The window is looked up again because the procedure may have destroyed it. A msgResult
        // of 0 counts as not set, and the procedure's own value is returned.
        return w && w->msgResult ? w->msgResult : handled;
    }
    return DefDlgProcW(hwnd, msg, wParam, lParam);
}

}  // namespace tessaro::window

LRESULT DefDlgProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    bool box;
    {
        std::lock_guard g(lock());
        WindowPtr w = find(hwnd);
        box = w && w->kind == WindowKind::MessageBox;
    }
    // A message box has no procedure to decide for it, so its buttons and its closing both end in
    // messageBoxCommand.
    if (box && msg == WM_COMMAND) return messageBoxCommand(hwnd, wParam);
    if (box && msg == WM_CLOSE) return messageBoxCommand(hwnd, IDCANCEL);
    switch (msg) {
    case WM_CLOSE:
        // Closing only asks: the dialog's procedure receives IDCANCEL from the modal loop later
        // and decides itself whether to call EndDialog.
        PostMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
        return 0;
    case WM_ERASEBKGND: {
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(reinterpret_cast<HDC>(wParam), &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        return 1;
    }
    case WM_PAINT:
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    default:
        return 0;
    }
}

// Parses the template, builds the hidden window and its controls, disables the owner, sends
// WM_INITDIALOG, then shows the dialog and runs the loop. A failure before the dialog exists
// returns -1 and leaves the owner untouched.
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCVOID templ, HWND owner, DLGPROC proc, LPARAM param) {
    if (!templ) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    auto parsed = tessaro::resources::parseDialog(std::string_view(static_cast<const char*>(templ)));
    if (!parsed) {
        SetLastError(ERROR_INVALID_DATA);
        return -1;
    }
    const auto& t = *parsed.value;
    // The owner may be a child control; its top-level window is the one to disable.
    HWND top = owner ? topLevelOf(owner) : nullptr;
    HWND dlg = createDialogWindow(t.caption.c_str(), top, t.style, WindowKind::Dialog);
    if (!dlg) return -1;
    {
        std::lock_guard g(lock());
        WindowPtr w = find(dlg);
        w->dlgProc = proc;
        w->instance = instance;
    }
    // A dialog smaller than the client area is centred in it.
    RECT area = defaultClientRect(t.style);
    int cx = toPixelsX(t.cx), cy = toPixelsY(t.cy);
    // One smaller side is enough. In an area of 240 x 268, a template of 120 x 80 units becomes
    // 180 x 130 pixels at offset (30, 69). A side that is too long starts at the area's edge and
    // is cut to its length.
    if (cx > 0 && cy > 0 && (cx < area.right - area.left || cy < area.bottom - area.top)) {
        int x = area.left + std::max<LONG>(0, (area.right - area.left - cx) / 2);
        int y = area.top + std::max<LONG>(0, (area.bottom - area.top - cy) / 2);
        SetWindowPos(dlg, nullptr, x, y, std::min<LONG>(cx, area.right - area.left),
                     std::min<LONG>(cy, area.bottom - area.top), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    HWND firstControl = nullptr;
    for (const auto& c : t.controls) {
        std::wstring cls = upper(c.className);
        // Every control of a template is shown as a static: a text or an icon.
        DWORD style = (c.style | WS_CHILD) & ~WS_POPUP;
        // The low style bits mean something else for other classes and would be read as a static's
        // type, so they are replaced by plain left-aligned text.
        if (cls != L"STATIC") style = (style & ~SS_TYPEMASK) | SS_LEFT;
        std::wstring text = c.text;
        HWND ctl = CreateWindowExW(c.exStyle, L"static", text.c_str(), style, toPixelsX(c.x), toPixelsY(c.y),
                                   toPixelsX(c.cx), toPixelsY(c.cy), dlg,
                                   reinterpret_cast<HMENU>(static_cast<std::intptr_t>(c.id)), instance, nullptr);
        // A control that names its picture by number gets it by message once it exists.
        if (ctl && c.textResource && (c.style & SS_TYPEMASK) == SS_ICON) {
            HICON icon = LoadIconW(instance, MAKEINTRESOURCEW(*c.textResource));
            SendMessageW(ctl, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
        }
        if (ctl && c.textResource && cls == L"STATIC" && (c.style & SS_TYPEMASK) == SS_BITMAP) {
            HBITMAP bitmap = LoadBitmapW(instance, MAKEINTRESOURCEW(*c.textResource));
            SendMessageW(ctl, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
        }
        if (!firstControl) firstControl = ctl;
    }
    bool ownerWasEnabled = top && IsWindowEnabled(top);
    // Re-enabled at the end only if it was enabled here, so an inner dialog with the same owner
    // does not free it while the outer one still runs.
    if (ownerWasEnabled) EnableWindow(top, FALSE);
    callProc(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstControl), param);
    bool ended;
    {
        std::lock_guard g(lock());
        WindowPtr w = find(dlg);
        // The procedure may already have called EndDialog during WM_INITDIALOG. Such a dialog is
        // never shown, and the loop returns its result on the first check.
        ended = !w || w->dialogEnded;
    }
    if (!ended && IsWindow(dlg)) ShowWindow(dlg, SW_SHOW);
    INT_PTR result = runModalLoop(dlg);
    if (ownerWasEnabled && IsWindow(top)) EnableWindow(top, TRUE);
    if (IsWindow(dlg)) DestroyWindow(dlg);
    return result;
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param) {
    HRSRC res = FindResourceW(instance, name, RT_DIALOG);
    if (!res) return -1;
    HGLOBAL data = LoadResource(instance, res);
    // Data that fails to load arrives as a null template, which returns -1 with
    // ERROR_INVALID_PARAMETER.
    return DialogBoxIndirectParamW(instance, data ? LockResource(data) : nullptr, owner, proc, param);
}

// Only records the result and marks the dialog; the window lives on until the loop sees the mark
// and DialogBoxIndirectParamW destroys it. A second call before then replaces the result.
BOOL EndDialog(HWND dlg, INT_PTR result) {
    std::shared_ptr<ThreadQueue> q;
    {
        std::lock_guard g(lock());
        WindowPtr w = find(dlg);
        if (!w || (w->kind != WindowKind::Dialog && w->kind != WindowKind::MessageBox)) return FALSE;
        w->dialogEnded = true;
        w->dialogResult = result;
        q = w->queue;
    }
    // No message is posted, so the signal is what wakes a loop sleeping in waitForQueue. The
    // shared pointer keeps the queue alive after the lock is released.
    q->signal();
    return TRUE;
}

HWND GetDlgItem(HWND dlg, int id) {
    std::lock_guard g(lock());
    WindowPtr d = find(dlg);
    if (!d) return nullptr;
    // Only direct children are compared, and with duplicate ids the first in the list wins.
    for (auto& w : allWindowsLocked())
        if (w->parent == d->handle && w->id == id) return w->handle;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    std::lock_guard g(lock());
    WindowPtr w = find(hwnd);
    // A top-level window gives 0, the same as a window that is not found.
    return w && w->parent ? w->id : 0;
}

BOOL SetDlgItemTextW(HWND dlg, int id, LPCWSTR text) {
    HWND c = GetDlgItem(dlg, id);
    return c ? SetWindowTextW(c, text) : FALSE;
}

LRESULT SendDlgItemMessageW(HWND dlg, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND c = GetDlgItem(dlg, id);
    // GetDlgItem has released the lock by now, so the control's procedure runs without it. A
    // missing control also gives 0.
    return c ? SendMessageW(c, msg, wParam, lParam) : 0;
}

BOOL MapDialogRect(HWND, LPRECT r) {
    if (!r) return FALSE;
    // Each edge is converted in place and rounded on its own: (10, 0, 50, 20) becomes (15, 0, 75,
    // 32).
    r->left = toPixelsX(r->left);
    r->right = toPixelsX(r->right);
    r->top = toPixelsY(r->top);
    r->bottom = toPixelsY(r->bottom);
    return TRUE;
}

BOOL IsDialogMessageW(HWND, LPMSG) { return FALSE; }
HCURSOR LoadCursorW(HINSTANCE, LPCWSTR) { return nullptr; }
