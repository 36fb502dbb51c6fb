#include "settings/BandPlan.h"

namespace {

// The USA upper edge is 107.90 MHz (odd 200 kHz channels); China tunes in 10 kHz steps.
constexpr TESSARO_BAND_PLAN kBandPlans[TESSARO_REGION_COUNT] = {
    {TESSARO_REGION_USA, L"USA", 8750, 10790, 20},
    {TESSARO_REGION_EUROPE, L"Europe", 8750, 10800, 10},
    {TESSARO_REGION_JAPAN, L"Japan", 7600, 10800, 10},
    {TESSARO_REGION_SEA, L"South-East Asia", 8750, 10800, 10},
    {TESSARO_REGION_CHINA, L"China", 8750, 10800, 1},
};

}  // namespace

const TESSARO_BAND_PLAN* FindBandPlan(DWORD dwRegion) {
    return dwRegion < TESSARO_REGION_COUNT ? &kBandPlans[dwRegion] : nullptr;
}
