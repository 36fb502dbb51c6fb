/*
 * Holds the flags and counters that the main screen's painting and input handlers share between
 * messages.
 */
#include "ui/main/MainScreenState.h"

BOOL g_bShowVolumeBar = FALSE;
BOOL g_bVolumeUpHeld = FALSE;
BOOL g_bVolumeDownHeld = FALSE;
int g_nAnimationFrame = 0;

int g_nSweepStartX = 0;
BOOL g_bSweepStarted = FALSE;
BOOL g_bPenDown = FALSE;
int g_nLeftKeyCount = 0;
int g_nRightKeyCount = 0;
BOOL g_bIgnoreNextDeactivate = TRUE;
