/*
 * Answers signal, name and sound requests from a table of stations, with no receiver behind it.
 * The calls fetch the current air through air_, so a replaced air takes effect at the next call.
 * signalReader() hands out a byte table built once per air and shared between readers, together
 * with a function that asks the air directly.
 */
#include "drivers/fmr/SimulatedBackend.h"

#include "platform/audio/Audio.h"

#include <algorithm>

namespace tessaro::fmr {

namespace {

// Every band's channels lie within these.
constexpr DWORD kLowestFrequency = 7600;
constexpr DWORD kHighestFrequency = 10800;

// Null when a station's signal does not fit a byte (only a hand-made air has one).
std::shared_ptr<const std::vector<std::uint8_t>> signalTable(const Air& air) {
    for (const Station& station : air.stations)
        if (station.signal < 0 || station.signal > 255) return nullptr;
    if (air.noiseFloor > 255) return nullptr;
    // One byte per 10 kHz step, both ends included: 3201 entries, with 8750 at index 1150.
    auto table = std::make_shared<std::vector<std::uint8_t>>(kHighestFrequency - kLowestFrequency + 1);
    for (DWORD f = kLowestFrequency; f <= kHighestFrequency; ++f)
        (*table)[f - kLowestFrequency] = static_cast<std::uint8_t>(air.signalAt(f));
    return table;
}

}  // namespace

SignalReader SimulatedBackend::signalReader() {
    auto air = air_();
    std::shared_ptr<const std::vector<std::uint8_t>> table;
    {
        std::lock_guard guard(tableLock_);
        // Compared by pointer: tableAir_ keeps the old air alive, so a new one can't reappear at
        // its address. A null table is remembered too and not retried for the same air.
        if (tableAir_ != air) {
            table_ = signalTable(*air);
            tableAir_ = air;
        }
        table = table_;
    }
    // The function owns a share of the air, so the reader outlives a change of air.
    return SignalReader{std::move(table), kLowestFrequency,
                        [air = std::move(air)](DWORD frequency) { return air->signalAt(frequency); }};
}

std::wstring SimulatedBackend::nameAt(DWORD frequency) {
    const Station* station = air_()->stationAt(frequency);
    return station ? station->name : std::wstring();
}

void SimulatedBackend::render(const TunerRegisters& regs, bool sounding, std::int16_t* out, std::size_t frames) {
    if (!sounding) {
        std::fill(out, out + frames * audio::kChannels, std::int16_t{0});
        return;
    }
    // Held for the whole call, because reception.station points into this air.
    const auto air = air_();
    ReceptionState reception;
    reception.station = air->stationAt(regs.frequency);
    reception.signal = air->signalAt(regs.frequency);
    reception.volume = regs.volume;
    reception.stereo = regs.stereo != 0;
    synth_.render(reception, out, frames);
}

}  // namespace tessaro::fmr
