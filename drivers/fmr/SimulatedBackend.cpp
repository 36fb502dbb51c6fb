/*
 * Answers from whatever air the supplied source returns at that moment, so a replaced station
 * table takes effect on the next call.
 */
#include "drivers/fmr/SimulatedBackend.h"

#include "platform/audio/Audio.h"

#include <algorithm>

namespace tessaro::fmr {

std::wstring SimulatedBackend::nameAt(DWORD frequency) {
    const Station* station = air_()->stationAt(frequency);
    return station ? station->name : std::wstring();
}

void SimulatedBackend::render(const TunerRegisters& regs, bool sounding, std::int16_t* out, std::size_t frames) {
    if (!sounding) {
        std::fill(out, out + frames * audio::kChannels, std::int16_t{0});
        return;
    }
    // One snapshot serves both lookups, so station and signal come from the same table even when
    // it is replaced meanwhile.
    const auto air = air_();
    ReceptionState reception;
    reception.station = air->stationAt(regs.frequency);
    reception.signal = air->signalAt(regs.frequency);
    reception.volume = regs.volume;
    reception.stereo = regs.stereo != 0;
    synth_.render(reception, out, frames);
}

}  // namespace tessaro::fmr
