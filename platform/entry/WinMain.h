// A program's entry point as the phone calls it. A program defines WinMain and links
// tessaro_entry, whose main() starts it:
//   WinMain(own module, NULL, the command line after the program name, SW_SHOW)
// and then ends the process with WinMain's result (ExitProcess: static objects are not
// destroyed under threads that still run).
//
// "--help" (or "-h") as the only argument prints the program's RCDATA resource
// ENTRY_HELP_RESOURCE and ends; a program without one prints its name.
//
// A program built with tessaro_media_player (the radio) starts its media bridge,
// tessaro-mpris, before WinMain when the desktop has a session bus (platform/desktop).
//
// Ctrl+C, SIGTERM and SIGHUP ask the program to end as the phone would: each of its
// top-level windows is sent WM_CLOSE, so it closes the way its Exit command does. A
// second signal while it closes ends it at once.
#pragma once

#include "platform/base/WinTypes.h"

#define ENTRY_HELP_RESOURCE 65001

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nShowCmd);
