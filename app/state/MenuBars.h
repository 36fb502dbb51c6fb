// The main window's two soft-key bars (their handles are in ControlGlobals.h) and the
// switch between them, called by the recorder as a recording starts and ends.
// User-interface thread.
#pragma once

// 4 shows the main bar, 209 the recording bar; any other number changes nothing.
void ChangeMenuBar(int nMenuBar);
