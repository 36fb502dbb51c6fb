// The skin and fonts of the main screen.
#include "ui/main/MainScreen.h"
#include "ui/main/MainSkin.h"

#include "control/ControlGlobals.h"
#include "platform/gdi/Gdi.h"

HBITMAP g_hMainBackground[2] = {nullptr, nullptr};

BOOL LoadMainBitmaps() {
    g_hMainBackground[0] = LoadBitmapW(g_hInstance, MAKEINTRESOURCEW(138));
    g_hMainBackground[1] = LoadBitmapW(g_hInstance, MAKEINTRESOURCEW(199));
    return g_hMainBackground[0] && g_hMainBackground[1];
}

void UnloadMainBitmaps() {
    for (HBITMAP& h : g_hMainBackground) {
        if (h) DeleteObject(h);
        h = nullptr;
    }
}

void CreateMainFonts() {}
void DeleteMainFonts() {}
