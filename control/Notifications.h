// The registry notifications of the phone's state that the radio reacts to (calls,
// headset, battery, power key, backlight, system volume, RDS name).
#pragma once

#include "platform/base/WinTypes.h"

// Registers the notifications into g_hNotify; a negative HRESULT when one could not be
// registered (those before it stay).
HRESULT AddRegistryNotification();
// Closes every registered notification.
void UnregisterWindow();
