// The frequency as the main screen writes it, without unit.
#pragma once

#include "platform/base/WinTypes.h"

// Bands with a step below 10 (10 kHz units) show two decimals ("87.50 "), the others one
// ("87.5 "); both end with one blank. pszText holds at least 16 units.
void FormatFrequency(DWORD dwFrequency, LPWSTR pszText);
// The same for a given band step (the settings' step is used above).
void FormatFrequencyForStep(DWORD dwFrequency, DWORD dwStep, LPWSTR pszText);
