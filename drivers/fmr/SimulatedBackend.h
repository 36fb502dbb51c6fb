// The simulated air of air.conf: signals and names from the station table, the sound
// synthesised (Programme.h).
#pragma once

#include "drivers/fmr/Air.h"
#include "drivers/fmr/Backend.h"
#include "drivers/fmr/Programme.h"

#include <functional>
#include <memory>

namespace tessaro::fmr {

class SimulatedBackend final : public Backend {
public:
    using AirSource = std::function<std::shared_ptr<const Air>()>;
    explicit SimulatedBackend(AirSource air) : air_(std::move(air)) {}

    bool live() const override { return false; }
    int signalAt(DWORD frequency) override { return air_()->signalAt(frequency); }
    std::function<int(DWORD)> signalReader() override {
        return [air = air_()](DWORD frequency) { return air->signalAt(frequency); };
    }
    std::wstring nameAt(DWORD frequency) override;
    void render(const TunerRegisters& regs, bool sounding, std::int16_t* out, std::size_t frames) override;

private:
    AirSource air_;
    ProgrammeSynth synth_;
};

}  // namespace tessaro::fmr
