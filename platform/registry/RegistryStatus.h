// The health of the registry store, for programs that must tell the user why the registry
// cannot be used (the console prints it when a registry call fails with E_FAIL).
#pragma once

#include <string>

namespace tessaro::registry {

// The last failure of registry.db in this process, naming the file ("cannot use the
// registry /dev/registry.db: it is locked by another program ..."); empty once a later
// call has succeeded.
std::string storeError();

// How long a call waits for another process that holds the registry's write lock before it
// fails with E_FAIL (default 2000 ms).
void setBusyTimeoutMs(unsigned ms);
unsigned busyTimeoutMs();

}  // namespace tessaro::registry
