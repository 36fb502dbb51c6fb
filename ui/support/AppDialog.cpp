#include "ui/support/AppDialog.h"

#include "app/state/ControlGlobals.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"

INT_PTR OpenAppDialog(HWND hwndOwner, UINT nTemplate, DLGPROC pfnProc, LPARAM lParam) {
    HRSRC hRes = FindResourceW(g_hInstance, MAKEINTRESOURCEW(nTemplate), RT_DIALOG);
    if (!hRes) return -1;
    HGLOBAL hData = LoadResource(g_hInstance, hRes);
    if (!hData) return -1;
    return DialogBoxIndirectParamW(g_hInstance, LockResource(hData), hwndOwner, pfnProc, lParam);
}
