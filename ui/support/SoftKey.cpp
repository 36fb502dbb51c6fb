/*
 * Sets the state of one menu-bar button by sending the toolbar's button-info message, then logs
 * the request and the reply.
 */
#include "ui/support/SoftKey.h"

#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/WideFormat.h"
#include "platform/shell/Shell.h"

int EnableSoftkey(HWND hMenuBar, UINT uCommand, BOOL bEnable) {
    TBBUTTONINFO buttonInfo{};
    buttonInfo.cbSize = 32;
    // Only the state is marked valid, so the button's text, image and other attributes stay as
    // they are.
    buttonInfo.dwMask = TBIF_STATE;
    buttonInfo.fsState = bEnable ? TBSTATE_ENABLED : TBSTATE_INDETERMINATE;
    HRESULT hr = static_cast<HRESULT>(SendMessageW(hMenuBar, TB_SETBUTTONINFO, uCommand, reinterpret_cast<LPARAM>(&buttonInfo)));
    WCHAR line[256];
    wnsprintfW(line, 256, L"[TESSARO APP] EnableSoftkey() bEnable = %d, buttonInfo.fsState = %d hr = 0x%lx \r\n", bEnable,
               static_cast<int>(buttonInfo.fsState), static_cast<DWORD>(hr));
    OutputDebugStringW(line);
    return 1;
}
