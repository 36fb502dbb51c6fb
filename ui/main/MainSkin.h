// The main screen's loaded skin images.
#pragma once

#include "platform/gdi/Gdi.h"

// Background of the client area: portrait, landscape.
extern HBITMAP g_hMainBackground[2];
