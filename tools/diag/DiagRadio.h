// The tool's own sender of driver commands. Each sequence opens "FMR1:" anew (no access
// rights, no sharing) and closes it after; every command passes an input size of 4 and a
// 4-byte output buffer, and no result is tested: a missing driver only shows as a wrong
// frequency in the log line.
#pragma once

#include "tools/diag/CommandString.h"

// Opens the driver, powers the tuner off, closes, and sleeps 50 ms.
void TurnRadioOff();

// Applies a command: power 0 turns the radio off; otherwise, after 50 ms, power on (band
// code 1), output, tune to frequency x 10, volume (MapVolume), and read the frequency
// back, logged as "[freq : %d]". Returns the frequency the driver reported (its
// returned-byte count), or 0 when the radio was only turned off.
DWORD ApplyCommand(const DIAGCOMMAND& command);
