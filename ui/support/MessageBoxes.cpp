#include "ui/support/MessageBoxes.h"

#include "app/state/ControlGlobals.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"

int ShowWarningBox(HWND hwndOwner, UINT nText) {
    WCHAR szText[MAX_PATH];
    WCHAR szCaption[MAX_PATH];
    LoadStringW(g_hInstance, nText, szText, MAX_PATH);
    LoadStringW(g_hInstance, 1, szCaption, MAX_PATH);
    return MessageBoxW(hwndOwner, szText, szCaption, MB_SETFOREGROUND | MB_ICONWARNING);
}

int ShowQuestionBox(HWND hwndOwner, UINT nText) {
    WCHAR szText[MAX_PATH];
    WCHAR szCaption[MAX_PATH];
    LoadStringW(g_hInstance, nText, szText, MAX_PATH);
    LoadStringW(g_hInstance, 1, szCaption, MAX_PATH);
    return MessageBoxW(hwndOwner, szText, szCaption, MB_YESNO | MB_ICONWARNING | MB_SETFOREGROUND);
}
