// The name of the next recording: "<record folder>\RADIO-%04d.mp3", numbered from the
// recording counter on, never the name of a file that exists (a reset counter must not
// overwrite earlier recordings).
#pragma once

#include "platform/base/WinTypes.h"

// Writes the path of the first number from dwFirst on whose file does not exist into
// pszPath (cchPath units) and that number into *pdwNumber. FALSE, with a debug line,
// when the path does not fit (it is never cut) or no free number was found.
BOOL FindRecordFile(LPCWSTR pszFolder, DWORD dwFirst, LPWSTR pszPath, int cchPath, DWORD* pdwNumber);
