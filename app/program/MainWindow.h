// The main window: its procedure, creation and destruction.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/window/WindowTypes.h"

LRESULT CALLBACK WndMainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Brings up everything that lives as long as the main window; 1 when all of it ran, 0
// when COM could not start (the window then comes up without list, workers,
// notifications, skin or trackbars).
int OnCreate(HWND hwnd);
// Saves, stops the radio and both workers, frees what OnCreate made, ends the loop.
void OnDestroy(HWND hwnd);

// The private messages and the warning box the program posts itself.
// Names the messages other programs may post or send to the main window.
void AllowControlMessages(HWND hwnd);
void OnTessaroMessage(HWND hwnd, UINT message);
void OnChangeEarjack(HWND hwnd, WPARAM wParam);
