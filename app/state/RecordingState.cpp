/*
 * Defines the one shared recording state, which starts idle.
 */
#include "app/state/RecordingState.h"

TESSARO_RECORDING g_Recording;
