// Opening a dialog of the program's resources. User-interface thread.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/window/WindowTypes.h"

// Opens dialog template nTemplate of the program modally, owned by hwndOwner; the
// dialog's result, or -1 when the template cannot be found.
INT_PTR OpenAppDialog(HWND hwndOwner, UINT nTemplate, DLGPROC pfnProc, LPARAM lParam);
