// The options page in both orientations, and the names it shows.
#include "ui/dialogs/OptionsState.h"

#include "app/state/ControlGlobals.h"
#include "app/state/DisplayMode.h"
#include "platform/registry/Registry.h"
#include "platform/resources/Resources.h"

// Element 0 is portrait, 1 landscape. The values are positional, in the order of OPTIONS_LAYOUT.
// The pieces of an open list touch: in portrait the region list has its top at 85 to 86, its rows
// down to 212 and its bottom edge down to 220, so a new row height shifts what follows.
const OPTIONS_LAYOUT g_OptionsLayout[2] = {
    // Portrait.
    {{240, 348},
     {12, 42, 80, 90},
     {80, 50, 227, 83},
     {10, 100, 240, 165},
     {10, 188, 230, 253},
     {10, 275, 240, 340},
     {{102, 138, 163, 174}, {102, 226, 163, 262}, {102, 314, 163, 350}},
     {{163, 138, 224, 174}, {163, 226, 224, 262}, {163, 314, 224, 350}},
     {10, 364, 240, 384},
     {76, 393, 223, 426},
     {76, 85, 229, 86},
     {{76, 86, 229, 128}, {76, 128, 229, 170}, {76, 170, 229, 212}},
     {76, 212, 229, 220},
     {76, 257, 224, 258},
     {{76, 258, 224, 300}, {76, 300, 224, 342}, {76, 342, 224, 384}},
     {76, 384, 224, 392},
     {90, 178, 266, 354},
     {233, 42},
     235,
     237,
     -88,
     0.7766498f},
    // Landscape.
    {{400, 188},
     {12, 47, 80, 90},
     {156, 54, 383, 87},
     {10, 100, 240, 165},
     {10, 147, 240, 212},
     {10, 196, 240, 261},
     {{262, 100, 323, 136}, {262, 147, 323, 183}, {262, 194, 323, 230}},
     {{323, 100, 384, 136}, {323, 147, 384, 183}, {323, 194, 384, 230}},
     {10, 234, 150, 274},
     {156, 242, 383, 275},
     {156, 89, 389, 90},
     {{156, 90, 389, 126}, {156, 126, 389, 162}, {156, 162, 389, 198}},
     {156, 198, 389, 206},
     {155, 135, 388, 136},
     {{156, 136, 389, 172}, {156, 172, 389, 208}, {156, 208, 389, 244}},
     {156, 244, 389, 252},
     {93, 140, 187, 234},
     {393, 47},
     395,
     85,
     -92,
     0.6051502f},
};

const RECT g_rcOptionsTitle = {12, 0, 80, 42};

const OPTIONS_LAYOUT& OptionsLayout() { return g_OptionsLayout[g_nDisplayMode == 1 ? 1 : 0]; }

// The scroll is 0 or less, so the copy moves up. At the portrait limit of -88 the record box goes
// from 393..426 to 305..338, inside the 348-pixel frame.
RECT OptScrolled(const RECT& rcBase) {
    RECT rc = rcBase;
    OffsetRect(&rc, 0, g_nOptScroll);
    return rc;
}

// A value that cannot be read counts as another country.
BOOL IsIndiaRegion() {
    DWORD dwCountry = 0;
    if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\Phone", L"CSC_Country", &dwCountry)))
        return FALSE;
    return dwCountry == 66;
}

void GetRegionName(DWORD dwRegion, BOOL bIndia, LPWSTR pszName, int cchName) {
    if (dwRegion > 4) dwRegion = 1;
    if (dwRegion == 1 && bIndia) {
        // wcsncpy writes no terminator when it fills its count, so the last element is set by
        // hand.
        wcsncpy(pszName, L"India, Europe", static_cast<size_t>(cchName) - 1);
        pszName[cchName - 1] = L'\0';
        return;
    }
    // Regions 0 to 3 take strings 38 to 41; region 4 takes 49, out of sequence.
    LoadStringW(g_hInstance, dwRegion == 4 ? 49 : 38 + dwRegion, pszName, cchName);
}

void GetRecordLocationName(DWORD dwLocation, LPWSTR pszName, int cchName) {
    // Starts empty, so a string that fails to load shows as nothing.
    pszName[0] = L'\0';
    if (dwLocation == 1 || dwLocation == 2) {
        // A failed read leaves the buffer empty, never half-written.
        if (FAILED(RegistryGetString(HKEY_LOCAL_MACHINE, L"System\\State\\Velmora\\SDCARD",
                                     dwLocation == 1 ? L"InStorageFolder" : L"ExStorageFolder", pszName,
                                     static_cast<UINT>(cchName))))
            pszName[0] = L'\0';
        return;
    }
    LoadStringW(g_hInstance, 119, pszName, cchName);
}
