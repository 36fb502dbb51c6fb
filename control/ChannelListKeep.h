// Keeping the channel list in its file as it changes: the whole list is written (the same
// atomic replacement as every save) right after a scan and after each change of a preset,
// so a disk that fills later, or a kill, costs none of it. A save that fails leaves the
// file as it was and the person is told; the next change, the list switch, the options
// dialog and Exit each write the whole list again, which is the retry.
//
// Threads: the UI thread (presets) and the self-tune worker (end of a scan). The box is
// always shown by the UI thread: from any other thread it is posted there.
#pragma once

#include "platform/base/WinTypes.h"

// The warning the person gets when the list could not be saved.
#define IDS_LIST_NOT_KEPT 54

// Saves the current list to the current file. 1 when the file now holds it; 0 when it
// could not be saved, and the warning box is shown (or posted to the UI thread).
int KeepChannelList();
// The warning box, owned by the main window. UI thread.
void ShowListNotKept();
