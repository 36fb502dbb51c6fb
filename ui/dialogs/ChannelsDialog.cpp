// The channel list dialog.
#include "ui/dialogs/Dialogs.h"

#include "platform/window/Window.h"

INT_PTR CALLBACK ChannelsMainProc(HWND hDlg, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) {
        EndDialog(hDlg, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}
