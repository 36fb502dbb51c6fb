// What receives the air behind "FMR1:". The tuner keeps the registers and the command set;
// a back-end answers what the chip would measure and hear at a frequency:
//   * signalAt   the signal strength GET_RSSI and seek read (0..100; the simulated air's
//                scale, which the SDR back-ends give as dB above the noise floor),
//   * nameAt     the RDS programme-service name heard there (empty until one is known),
//   * render     the sound of the tuned channel, one block at a time, on the receiver
//                thread.
// A live back-end (one with a real receiver: SDR, IQ file, V4L2) must be run while the
// tuner is powered even when nobody listens, since its RDS and signal come from the
// signal it takes in; render then also paces the receiver thread at the source's rate.
#pragma once

#include "drivers/fmr/TunerState.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaro::fmr {

// What a live back-end hears on the tuned channel, for the console.
struct Heard {
    std::uint32_t frequency = 0;  // 10 kHz units; 0 while nothing is received
    int signal = 0;
    bool stereo = false;     // pilot locked and stereo decoded
    bool rdsSync = false;    // RDS blocks are being received
    std::optional<std::uint16_t> pi;
    int pty = -1;            // programme type 0..31, -1 unknown
    std::wstring ps;         // programme-service name as published
    std::wstring radiotext;
    int carrierOffsetHz = 0;  // the tuned carrier found this far above its channel
    std::string problem;     // why nothing is received ("cannot open /dev/radio0: ..."), empty when fine
};

// What a back-end's own station search gave (a device's hardware seek).
struct HardwareSeek {
    bool offered = false;  // false: the tuner steps the band itself
    bool found = false;
    DWORD frequency = 0;   // the station found, on the band's grid
};

// The signals of many channels read as at one instant. A back-end that knows them in
// advance hands them as a table (the signal of `base + i` at i), read without a call per
// channel; any frequency outside it is asked of `read`.
struct SignalReader {
    std::shared_ptr<const std::vector<std::uint8_t>> table;
    DWORD base = 0;
    std::function<int(DWORD)> read;

    int operator()(DWORD frequency) const {
        if (table && frequency - base < table->size()) return (*table)[frequency - base];
        return read(frequency);
    }
};

class Backend {
public:
    virtual ~Backend() = default;

    virtual bool live() const = 0;
    virtual int signalAt(DWORD frequency) = 0;
    // Reads signals the way signalAt does, for a seek that steps the whole band in no
    // time: whatever a reading needs is fetched once for the run, not once per channel.
    // The reader is used only while the back-end lives.
    virtual SignalReader signalReader() {
        return SignalReader{nullptr, 0, [this](DWORD frequency) { return signalAt(frequency); }};
    }
    virtual std::wstring nameAt(DWORD frequency) = 0;
    // `frames` interleaved stereo frames of the platform's audio format. `sounding` says
    // whether the sound is wanted (powered, volume above 0, not seeking); a live back-end
    // keeps receiving when it is not.
    virtual void render(const TunerRegisters& regs, bool sounding, std::int16_t* out, std::size_t frames) = 0;
    // A seek done by the device itself, from `from` within the band; blocks until it ends.
    virtual HardwareSeek seekStation(DWORD from, bool upwards, DWORD bandCode) {
        (void)from;
        (void)upwards;
        (void)bandCode;
        return {};
    }
    // The tuner was powered off: a live back-end lets go of its device.
    virtual void idle() {}
    virtual Heard heard() { return {}; }

    // Called (from the receiver thread) when the name heard on the tuned channel changed,
    // so the tuner republishes it.
    void setNameListener(std::function<void()> listener) { nameListener_ = std::move(listener); }

protected:
    void nameChanged() {
        if (nameListener_) nameListener_();
    }

private:
    std::function<void()> nameListener_;
};

}  // namespace tessaro::fmr
