#include "drivers/fmr/Programme.h"

#include "platform/audio/Audio.h"

#include <algorithm>
#include <cmath>

namespace tessaro::fmr {
namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kMasterGain = 0.35;

double sine(double hz, double t) { return std::sin(kTwoPi * hz * t); }

// 0..1 attack/decay envelope over a note of `length` seconds at position `pos`.
double envelope(double pos, double length) {
    const double attack = 0.01;
    if (pos < attack) return pos / attack;
    return std::max(0.0, 1.0 - (pos - attack) / (length - attack)) * 0.8 + 0.2 * (pos < length ? 1.0 : 0.0);
}

}  // namespace

double ProgrammeSynth::noise() {
    rng_ = rng_ * 1664525u + 1013904223u;
    return static_cast<double>(static_cast<std::int32_t>(rng_)) / 2147483648.0;
}

double ProgrammeSynth::programmeSample(const Station& station, double t, bool right) {
    const double p = station.sound.pitchHz;
    switch (station.sound.kind) {
    case SoundKind::Tone:
        return 0.6 * sine(p, t);
    case SoundKind::Chord: {
        // A major triad swelling slowly; the fifth sits a little to the right in stereo.
        const double swell = 0.75 + 0.25 * sine(0.5, t);
        const double fifth = right ? 0.4 : 0.25;
        return swell * (0.35 * sine(p, t) + 0.3 * sine(p * 1.25, t) + fifth * sine(p * 1.5, t));
    }
    case SoundKind::Arpeggio: {
        static constexpr double kSteps[] = {1.0, 1.25, 1.5, 2.0, 1.5, 1.25};
        const double noteLength = 0.18;
        const auto index = static_cast<std::size_t>(t / noteLength) % std::size(kSteps);
        const double pos = std::fmod(t, noteLength);
        const double hz = p * kSteps[index];
        return 0.55 * envelope(pos, noteLength) * (sine(hz, t) + 0.3 * sine(hz * 2, t)) / 1.3;
    }
    case SoundKind::Pulse: {
        // A time-signal beep: 120 ms on, 380 ms off.
        const double pos = std::fmod(t, 0.5);
        return pos < 0.12 ? 0.6 * sine(p, t) : 0.0;
    }
    case SoundKind::Talk: {
        // Syllables: a buzzing voice at pitch p with a little vibrato, gated 4-5 times a second.
        const double syllable = std::fmod(t, 0.23) / 0.23;
        const double gate = (static_cast<int>(t / 0.23) % 7 == 6) ? 0.0 : std::sin(syllable * 3.14159);
        const double pitch = p * (1.0 + 0.04 * sine(5.0, t));
        const double phase = std::fmod(pitch * t, 1.0);
        const double buzz = 2.0 * phase - 1.0;
        talkLow_ += 0.15 * (buzz - talkLow_);
        return 0.7 * gate * talkLow_;
    }
    case SoundKind::Noise:
        return 0.4 * noise();
    }
    return 0.0;
}

void ProgrammeSynth::render(const ReceptionState& state, std::int16_t* out, std::size_t frames) {
    const double gain = kMasterGain * std::min(state.volume, 30u) / 30.0;
    // Clean reception from about signal 10 (all hiss) to 50 (no hiss).
    const double clean = state.station ? std::clamp((state.signal - 10) / 40.0, 0.0, 1.0) : 0.0;
    const double hiss = state.station ? (1.0 - clean) * 0.45 : 0.3;
    for (std::size_t i = 0; i < frames; ++i, ++frame_) {
        // Seconds within the hour keeps the phase arithmetic precise on long runs.
        const double t = static_cast<double>(frame_ % (3600ull * audio::kSampleRate)) / audio::kSampleRate;
        double left = hiss * noise();
        double right = state.stereo ? hiss * noise() : left;
        if (state.station) {
            const double l = programmeSample(*state.station, t, false);
            // Only the chord is spread across the two channels; the others sit in the middle.
            const bool wide = state.stereo && state.station->sound.kind == SoundKind::Chord;
            const double r = wide ? programmeSample(*state.station, t, true) : l;
            left += clean * l;
            right += clean * r;
        }
        out[2 * i] = static_cast<std::int16_t>(std::clamp(left * gain, -1.0, 1.0) * 32767.0);
        out[2 * i + 1] = static_cast<std::int16_t>(std::clamp(right * gain, -1.0, 1.0) * 32767.0);
    }
}

}  // namespace tessaro::fmr
