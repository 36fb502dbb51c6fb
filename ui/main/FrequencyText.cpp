/*
 * Turns a frequency in 10 kHz units into text by integer arithmetic, the band step choosing one
 * decimal or two.
 */
#include "ui/main/FrequencyText.h"

#include "platform/kernel/WideFormat.h"
#include "settings/TessaroSettings.h"

namespace {
constexpr int kFrequencyTextCch = 16;
}

void FormatFrequencyForStep(DWORD dwFrequency, DWORD dwStep, LPWSTR pszText) {
    if (dwStep < 10) {
        wnsprintfW(pszText, kFrequencyTextCch, L"%d.%02d ", dwFrequency / 100, dwFrequency % 100);
    } else {
        // The last digit is cut, not rounded: 8757 gives "87.5 ".
        wnsprintfW(pszText, kFrequencyTextCch, L"%d.%d ", dwFrequency / 100, (dwFrequency % 100) / 10);
    }
}

void FormatFrequency(DWORD dwFrequency, LPWSTR pszText) {
    FormatFrequencyForStep(dwFrequency, g_TessaroSettings.GetFrequencyStep(), pszText);
}
