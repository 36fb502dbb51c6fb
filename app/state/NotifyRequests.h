// The requests handed to the user-interface thread as WM_NOTIFY_REQUEST (the main window
// handles them, see control/Notifications.h), and their posting, open to every layer that
// must ask the UI thread for something it cannot do itself.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/window/WindowTypes.h"

// The request message of the callbacks. Below WM_APP, so no other program can send it.
#define WM_NOTIFY_REQUEST (WM_USER + 0x1A0)

// WM_NOTIFY_REQUEST's wParam.
enum NOTIFY_REQUEST : WPARAM {
    // The headset was pulled while the radio played: power off.
    NOTIFY_HEADSET_RADIO_OFF = 1,
    // A call starts while the radio plays: end a running scan, power off.
    NOTIFY_CALL_RADIO_OFF = 2,
    // The call that turned the radio off has ended: power on (with all its checks), once
    // the seek worker has done the power-off the call asked for.
    NOTIFY_CALL_RADIO_ON = 3,
    // Stop a running recording (power key, a stop asked for off the UI thread). lParam 0,
    // or the ticket of a caller waiting in PostRecordStopAndWait.
    NOTIFY_RECORD_STOP = 4,
    // Stop a running recording for an empty battery, then show string 52.
    NOTIFY_RECORD_STOP_LOW_BATTERY = 5,
    // A worker could not save the channel list: tell the person.
    NOTIFY_LIST_NOT_KEPT = 6,
};

// Posts a request to the main window; FALSE when there is none.
BOOL PostNotifyRequest(NOTIFY_REQUEST eRequest);
