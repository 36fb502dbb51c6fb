/*
 * Loads the title from the program's own string resources, always leaving terminated text.
 */
#include "settings/AppTitle.h"

#include "platform/resources/Resources.h"

void LoadAppTitle(LPWSTR pszTitle, int cchTitle) {
    if (cchTitle <= 0) return;
    pszTitle[0] = L'\0';
    if (LoadStringW(nullptr, 1, pszTitle, cchTitle) <= 0) pszTitle[0] = L'\0';
}
