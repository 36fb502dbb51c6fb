#include "control/InstanceLock.h"

#include "control/AppLog.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Mutex.h"

namespace {

constexpr LPCWSTR kInstanceMutexName = L"FM Radio single instance";
// The holder only searches, registers, reads the registry and creates its window; a
// program that ends while holding it gives it up at once.
constexpr DWORD kTakeTimeoutMs = 15000;

}  // namespace

CInstanceLock::CInstanceLock() : m_hMutex(CreateMutexW(nullptr, FALSE, kInstanceMutexName)) {
    if (!m_hMutex) AppLog(L"CInstanceLock() CreateMutexW() FAILED %d", static_cast<int>(GetLastError()));
    Take();
}

CInstanceLock::~CInstanceLock() {
    Give();
    if (m_hMutex) CloseHandle(m_hMutex);
}

void CInstanceLock::Take() {
    if (!m_hMutex || m_bHeld) return;
    m_bHeld = WaitForSingleObject(m_hMutex, kTakeTimeoutMs) == WAIT_OBJECT_0;
    if (!m_bHeld) AppLog(L"CInstanceLock::Take() another copy keeps the start-up lock; starting without it");
}

void CInstanceLock::Give() {
    if (!m_bHeld) return;
    ReleaseMutex(m_hMutex);
    m_bHeld = false;
}
