// The broadcast regions and their band plans: edges and step in 10 kHz units, and the
// region name used in the channel-list file name.
#pragma once

#include "platform/base/WinTypes.h"

struct TESSARO_BAND_PLAN {
    DWORD dwRegion;
    LPCWSTR pszRegionName;
    DWORD dwMinFrequency;
    DWORD dwMaxFrequency;
    DWORD dwFrequencyStep;
};

#define TESSARO_REGION_USA 0u
#define TESSARO_REGION_EUROPE 1u
#define TESSARO_REGION_JAPAN 2u
#define TESSARO_REGION_SEA 3u
#define TESSARO_REGION_CHINA 4u
#define TESSARO_REGION_COUNT 5u

// The plan of a region 0..4, or null for any other number.
const TESSARO_BAND_PLAN* FindBandPlan(DWORD dwRegion);
