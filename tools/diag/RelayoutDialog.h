// Lays a dialog's controls out anew from another template of the same controls (the
// portrait and landscape forms of one dialog).
#pragma once

#include "platform/window/Window.h"

// For every control of template idTemplate, in template order: moves the dialog's control
// with that identifier to the template's rectangle (dialog units to pixels, Z order kept;
// all moves applied together); sets the text of statics and buttons whose template text
// is a string; loads and sets the icon or bitmap of statics that name a resource,
// destroying the one replaced; sets a list or combo box's selection again. FALSE when the
// template cannot be loaded, a control is missing, a move fails, or two or more template
// controls have no identifier of their own (-1).
BOOL RelayoutDialog(HINSTANCE hInstance, HWND hDlg, UINT idTemplate);
