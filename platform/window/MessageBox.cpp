// Message boxes: a window of class "Dialog" titled with the caption, drawn by the shell
// over the screen and answered by pen, keys, soft keys or a WM_COMMAND with the button's
// identifier (also from another program). Any thread may open one; it runs its own loop
// on that thread.
#include "platform/kernel/Kernel.h"
#include "platform/window/WindowSystem.h"

using namespace tessaro::window;

namespace {

bool answerFits(UINT type, WPARAM id) {
    switch (type & MB_TYPEMASK) {
    case MB_OK: return id == IDOK || id == IDCANCEL;
    case MB_OKCANCEL: return id == IDOK || id == IDCANCEL;
    case MB_YESNO: return id == IDYES || id == IDNO;
    case MB_YESNOCANCEL: return id == IDYES || id == IDNO || id == IDCANCEL;
    case MB_RETRYCANCEL: return id == IDRETRY || id == IDCANCEL;
    default: return id == IDOK;
    }
}

}  // namespace

namespace tessaro::window {

// The box's own handling, reached through the dialog class.
LRESULT messageBoxCommand(HWND hwnd, WPARAM id) {
    UINT type;
    {
        std::lock_guard g(lock());
        WindowPtr w = find(hwnd);
        if (!w || !w->messageBox) return 0;
        type = w->messageBox->type;
    }
    WPARAM answer = LOWORD(id);
    // An OK box closed any other way still answers OK.
    if ((type & MB_TYPEMASK) == MB_OK && answer == IDCANCEL) answer = IDOK;
    if (answerFits(type, answer)) EndDialog(hwnd, static_cast<INT_PTR>(answer));
    return 0;
}

}  // namespace tessaro::window

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    HWND top = owner ? topLevelOf(owner) : nullptr;
    bool ownerWasEnabled = top && IsWindowEnabled(top);
    if (ownerWasEnabled) EnableWindow(top, FALSE);
    HWND box = createDialogWindow(caption ? caption : L"Error", top, WS_POPUP, WindowKind::MessageBox);
    if (!box) {
        if (ownerWasEnabled) EnableWindow(top, TRUE);
        return 0;
    }
    {
        std::lock_guard g(lock());
        WindowPtr w = find(box);
        w->messageBox = std::make_shared<MessageBoxData>();
        w->messageBox->text = text ? text : L"";
        w->messageBox->type = type;
    }
    publishWindows();
    ShowWindow(box, SW_SHOW);
    if (type & MB_SETFOREGROUND) SetForegroundWindow(box);
    int result = static_cast<int>(runModalLoop(box));
    if (ownerWasEnabled && IsWindow(top)) EnableWindow(top, TRUE);
    if (IsWindow(box)) DestroyWindow(box);
    return result;
}
