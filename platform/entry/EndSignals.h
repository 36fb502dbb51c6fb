// Terminal signals (SIGINT, SIGTERM, SIGHUP) turned into the phone's request to end.
#pragma once

namespace tessaro::entry {

// Installs the handlers. The first signal asks every top-level window of the program to
// close (WM_CLOSE, from a thread of its own, never from the signal handler); a program
// without such a window ends at once. Any further signal ends the process at once with
// 128 + the signal's number.
void installEndSignals();

}  // namespace tessaro::entry
