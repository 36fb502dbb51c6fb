// Creating and deleting the main screen's fonts.
#include "app/state/MainFonts.h"


#include <cwchar>

HFONT g_hTitleFont = nullptr;
HFONT g_hNoteFont = nullptr;
HFONT g_hDialogFont = nullptr;
HFONT g_hVolumeFont = nullptr;
HFONT g_hFrequencyFont[2] = {};
HFONT g_hPresetFont[2] = {};

namespace {

struct MAIN_FONT {
    HFONT* phFont;
    LONG lHeight;  // cell height in pixels
    LONG lWeight;
};

// In the order they are created.
constexpr MAIN_FONT kFonts[] = {
    {&g_hTitleFont, 15, FW_BOLD},        {&g_hNoteFont, 15, FW_NORMAL},
    {&g_hDialogFont, 17, FW_NORMAL},     {&g_hVolumeFont, 20, FW_SEMIBOLD},
    {&g_hFrequencyFont[0], 25, FW_MEDIUM},    {&g_hFrequencyFont[1], 25, FW_SEMIBOLD},
    {&g_hPresetFont[0], 20, FW_SEMIBOLD}, {&g_hPresetFont[1], 18, FW_SEMIBOLD},
};

}  // namespace

// Overwrites the handles without freeing old ones, so a second call needs DeleteMainFonts first.
void CreateMainFonts() {
    LOGFONTW lf{};
    // Copies at most LF_FACESIZE - 1 units, so the last one keeps its zero from the initialiser
    // and ends the name.
    std::wcsncpy(lf.lfFaceName, L"Tahoma", LF_FACESIZE - 1);
    for (const MAIN_FONT& font : kFonts) {
        lf.lfHeight = font.lHeight;
        lf.lfWeight = font.lWeight;
        *font.phFont = CreateFontIndirectW(&lf);
    }
}

// Resetting each handle to null makes a repeated call harmless and lets CreateMainFonts run again.
// No font may still be selected into a device context here.
void DeleteMainFonts() {
    for (const MAIN_FONT& font : kFonts) {
        if (*font.phFont != nullptr) {
            DeleteObject(*font.phFont);
            *font.phFont = nullptr;
        }
    }
}
