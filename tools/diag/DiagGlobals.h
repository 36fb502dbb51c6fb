// What the check tool keeps for its whole run. Everything is touched only by the UI
// thread (WinMain and the window procedures).
#pragma once

#include "platform/shell/Shell.h"
#include "tools/diag/CommandString.h"

extern HINSTANCE g_hInst;
extern HWND g_hWndMenuBar;          // the main window's bar, null when it could not be made
extern SHACTIVATEINFO g_sai;        // the shell's activation record of the main window
extern DIAGCOMMAND g_DiagCommand;   // the values of the command string
extern WCHAR g_szDisplay[DIAG_DISPLAY_LENGTH];  // what the window shows; empty when not parsed
