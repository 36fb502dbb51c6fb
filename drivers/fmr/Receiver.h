// The tuner's sound: while the tuner is powered, not seeking and its volume is above 0,
// a receiver thread synthesises what it hears (Programme.h) into platform/audio; silence
// otherwise. It runs in each process that has "FMR1:" open. Only one process of the
// device plays to the sound device at a time (the one holding the FMR1.audio lock);
// every process still feeds its own audio taps, so a recorder captures the sound in the
// process it runs in.
#pragma once

#include <memory>

namespace tessaro::fmr {

class Tuner;

// Keeps the receiver of this process running while the returned token lives.
std::shared_ptr<void> acquireReceiver(const std::shared_ptr<Tuner>& tuner);

// Whether this process may play to the sound device (default: yes, unless the
// environment sets TESSARO_TUNER_SOUND=0). The console turns it off for its one-shot
// commands.
void setSoundOutputEnabled(bool enabled);
bool soundOutputEnabled();
// True while this process is the one that plays the tuner to the sound device.
bool playingToDevice();

// The receiver thread is stopped at exit before the state of any library made so far ends:
// a back-end whose library keeps process-wide state of its own (SoapySDR's table of open
// devices) calls this once that state exists, so a read in flight never meets it torn down.
void stopReceiverBeforeLibrariesEnd();

}  // namespace tessaro::fmr
