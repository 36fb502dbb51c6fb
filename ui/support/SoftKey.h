// Enabling and greying one command of a soft-key menu bar.
#pragma once

#include "platform/window/WindowTypes.h"

// Enables (bEnable) or greys the command's soft key on the menu bar; always 1.
int EnableSoftkey(HWND hMenuBar, UINT uCommand, BOOL bEnable);
