// The bridge's side of the radio: only what the radio offers every other program of the
// phone. It reads the values the radio publishes in the registry, is told when they
// change, and drives the radio with the control messages to its window of class
// "FM Radio". Nothing here knows the radio's code.
#pragma once

#include "platform/window/WindowTypes.h"

#include <functional>
#include <string>
#include <vector>

namespace tessaro::desktop {

struct RadioState {
    bool on = false;
    DWORD frequency = 0;  // 10 kHz units; 0 before the radio has tuned
    std::wstring psName;  // the RDS name of the station tuned, empty when none
};

enum class RadioCommand { TurnOn, TurnOff, SeekUp, SeekDown, Close };

class RadioLink {
public:
    // The radio process `pid`: its window is the one of class "FM Radio" that it owns.
    explicit RadioLink(DWORD pid);
    ~RadioLink();
    RadioLink(const RadioLink&) = delete;
    RadioLink& operator=(const RadioLink&) = delete;

    // The radio's main window, looked up each time; nullptr while it has none.
    HWND window() const;
    RadioState read() const;
    // Posts the command's message to the window; false when there is no window or it
    // refused the message.
    bool send(RadioCommand command) const;
    // Makes the radio the program in front of the phone; false when it has no window.
    bool bringToFront() const;

    // onChange runs on the registry's notification thread after any of the published
    // values changes; false when the registry would not watch them.
    bool watch(std::function<void()> onChange);

private:
    DWORD pid_;
    std::function<void()> onChange_;
    std::vector<HANDLE> notifications_;

    static void changed(HANDLE, DWORD self, const BYTE*, UINT);
};

}  // namespace tessaro::desktop
