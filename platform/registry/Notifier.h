// The process's notification thread: it sleeps until registry.db changes (a write by any
// process), reads the changes committed since it last looked and runs the callbacks of
// the registrations they concern, in commit order, one at a time.
#pragma once

#include "platform/registry/Registration.h"

#include <memory>

namespace tessaro::registry {

// Publishes a registration (its baseline already read) and returns its handle, which is
// entered in the kernel's handle table.
HRESULT addRegistration(std::shared_ptr<Registration> registration, HREGNOTIFY* handle);
// Stops the callbacks of a handle. From any thread but the notification thread it also
// waits for a callback of that handle that is running, so that none runs after it returns.
HRESULT removeRegistration(HREGNOTIFY handle);
// A write of this process committed: look now rather than wait for the file event.
void wakeNotifier();

}  // namespace tessaro::registry
