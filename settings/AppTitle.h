// The application title (string 1, "FM Radio"), loaded each time a path is built.
#pragma once

#include "platform/base/WinTypes.h"

// Fills pszTitle (at most cchTitle units, terminated); empty when the string is missing.
void LoadAppTitle(LPWSTR pszTitle, int cchTitle);
