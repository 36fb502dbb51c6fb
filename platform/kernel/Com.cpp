// No COM here: only the per-thread bookkeeping of initialise and uninitialise.
#include "platform/kernel/Com.h"

#include <cstdlib>
#include <cstring>

namespace {
thread_local unsigned t_initCount = 0;
thread_local DWORD t_model = 0;
}  // namespace

HRESULT CoInitializeEx(LPVOID, DWORD dwCoInit) {
    // A phone whose COM cannot start, for the tests of a program's answer to that.
    if (const char* fail = std::getenv("TESSARO_COM_FAIL"); fail && std::strcmp(fail, "1") == 0) return E_FAIL;
    const DWORD model = dwCoInit & COINIT_APARTMENTTHREADED;
    if (t_initCount > 0 && model != t_model) return RPC_E_CHANGED_MODE;
    if (t_initCount++ == 0) {
        t_model = model;
        return S_OK;
    }
    return S_FALSE;
}

void CoUninitialize() {
    if (t_initCount > 0) --t_initCount;
}
