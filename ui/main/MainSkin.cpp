// The skin and fonts of the main screen.
#include "ui/main/MainSkin.h"

#include "control/ControlGlobals.h"
#include "ui/main/MainScreen.h"

#include <cwchar>

HBITMAP g_hMainBackground[2] = {nullptr, nullptr};
HBITMAP g_hTitleBand[2] = {nullptr, nullptr};

HFONT g_hTitleFont = nullptr;
HFONT g_hNoteFont = nullptr;
HFONT g_hDialogFont = nullptr;
HFONT g_hVolumeFont = nullptr;
HFONT g_hFrequencyFont[2] = {nullptr, nullptr};
HFONT g_hPresetFont[2] = {nullptr, nullptr};

namespace {

// The zeroed LOGFONTW leaves width, slant and character set at their defaults. A positive lfHeight
// asks GDI for the height of the whole character cell; a negative one would ask for the height of
// the characters alone.
HFONT MakeFont(int nHeight, int nWeight) {
    LOGFONTW lf{};
    lf.lfHeight = nHeight;
    lf.lfWeight = nWeight;
    std::wcscpy(lf.lfFaceName, L"Tahoma");
    return CreateFontIndirectW(&lf);
}


}  // namespace

// All four loads are tried before the result is tested, so after FALSE some handles may be set.
// UnloadMainBitmaps copes with such a half-loaded set.
BOOL LoadMainBitmaps() {
    g_hMainBackground[0] = LoadBitmapW(g_hInstance, MAKEINTRESOURCEW(138));
    g_hMainBackground[1] = LoadBitmapW(g_hInstance, MAKEINTRESOURCEW(199));
    g_hTitleBand[0] = LoadBitmapW(g_hInstance, MAKEINTRESOURCEW(224));
    g_hTitleBand[1] = LoadBitmapW(g_hInstance, MAKEINTRESOURCEW(225));
    return g_hMainBackground[0] && g_hMainBackground[1] && g_hTitleBand[0] && g_hTitleBand[1];
}

void UnloadMainBitmaps() {
    for (HBITMAP* p : {&g_hMainBackground[0], &g_hMainBackground[1], &g_hTitleBand[0], &g_hTitleBand[1]}) {
        // A handle whose load failed is null and is skipped; clearing the rest lets a second call
        // do nothing.
        if (*p) DeleteObject(*p);
        *p = nullptr;
    }
}

// Reports no failure: a font that could not be made stays null. A second call without
// DeleteMainFonts would lose the earlier handles.
void CreateMainFonts() {
    g_hTitleFont = MakeFont(15, 700);
    g_hNoteFont = MakeFont(15, 400);
    g_hDialogFont = MakeFont(17, 400);
    g_hVolumeFont = MakeFont(20, 600);
    g_hFrequencyFont[0] = MakeFont(25, 500);
    g_hFrequencyFont[1] = MakeFont(25, 600);
    g_hPresetFont[0] = MakeFont(20, 600);
    g_hPresetFont[1] = MakeFont(18, 600);
}

void DeleteMainFonts() {
    for (HFONT* p : {&g_hTitleFont, &g_hNoteFont, &g_hDialogFont, &g_hVolumeFont, &g_hFrequencyFont[0],
                     &g_hFrequencyFont[1], &g_hPresetFont[0], &g_hPresetFont[1]}) {
        if (*p) DeleteObject(*p);
        *p = nullptr;
    }
}
