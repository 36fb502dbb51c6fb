/*
 * Defines the tool's shared state, zero or null until start-up and window creation fill it.
 */
#include "tools/diag/DiagGlobals.h"

HINSTANCE g_hInst = nullptr;
HWND g_hWndMenuBar = nullptr;
SHACTIVATEINFO g_sai{};
DIAGCOMMAND g_DiagCommand{};
WCHAR g_szDisplay[DIAG_DISPLAY_LENGTH] = {};
