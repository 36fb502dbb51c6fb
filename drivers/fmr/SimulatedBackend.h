// The simulated air of air.conf: signals and names from the station table, the sound
// synthesised (Programme.h).
#pragma once

#include "drivers/fmr/Air.h"
#include "drivers/fmr/Backend.h"
#include "drivers/fmr/Programme.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tessaro::fmr {

class SimulatedBackend final : public Backend {
public:
    using AirSource = std::function<std::shared_ptr<const Air>()>;
    explicit SimulatedBackend(AirSource air) : air_(std::move(air)) {}

    bool live() const override { return false; }
    int signalAt(DWORD frequency) override { return air_()->signalAt(frequency); }
    SignalReader signalReader() override;
    std::wstring nameAt(DWORD frequency) override;
    void render(const TunerRegisters& regs, bool sounding, std::int16_t* out, std::size_t frames) override;

private:
    AirSource air_;
    ProgrammeSynth synth_;
    // The signal of every frequency of every band on the air last asked about, made once
    // per air (a seek steps through up to two thousand channels).
    std::mutex tableLock_;
    std::shared_ptr<const Air> tableAir_;
    std::shared_ptr<const std::vector<std::uint8_t>> table_;
};

}  // namespace tessaro::fmr
