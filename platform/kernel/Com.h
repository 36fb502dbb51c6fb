// COM start-up stand-ins: there is no COM here, only the calls and their results.
#pragma once

#include "platform/base/WinTypes.h"

#define COINIT_MULTITHREADED 0x0
#define COINIT_APARTMENTTHREADED 0x2
// A second initialisation of a thread with the other threading model.
#define RPC_E_CHANGED_MODE static_cast<HRESULT>(0x80010106u)

// S_OK for the first initialisation of a thread, S_FALSE for each further one; every
// successful call is balanced by one CoUninitialize. With TESSARO_COM_FAIL=1 in the
// environment every call fails with E_FAIL, as on a phone whose COM cannot start.
HRESULT CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
void CoUninitialize();
