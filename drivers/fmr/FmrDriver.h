// The stream driver of "FMR1:": opens the tuner of the current device folder and serves
// the control codes with the phone's transport convention (argument in the input-buffer
// pointer value, answer in the bytes-returned word, GET_RSSI into a 4-byte output buffer).
#pragma once

#include "platform/devices/StreamDriver.h"

namespace tessaro::fmr {

class FmrDriver final : public devices::StreamDriver {
public:
    std::shared_ptr<devices::DeviceOpen> open(DWORD access, DWORD shareMode, DWORD* error) override;
};

// Registers the driver under "FMR1:" (done once at start-up by linking this library;
// tests may call it again after unregistering).
void registerFmrDriver();

}  // namespace tessaro::fmr
