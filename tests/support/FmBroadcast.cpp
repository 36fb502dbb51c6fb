/*
 * Builds complex baseband samples for a list of FM stations and can write them to a file. For each
 * station the RDS groups are built first, then differentially coded into a bit stream that the
 * composite signal reads by time; the integral of that composite steers the carrier's phase.
 * Stations add into one shared buffer, so they overlap as on air, and noise goes on once after the
 * last. Carrier amplitudes are derived from the noise level, so the two belong to the same plan.
 */
#include "tests/support/FmBroadcast.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace tessaro::testing {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kPilotHz = 19000;
constexpr double kDeviationHz = 75000;
constexpr double kRdsBitRate = 1187.5;
constexpr double kRdsLevel = 0.04;  // 3 kHz of the deviation

// RDS check words: g(x) = x^10 + x^8 + x^7 + x^5 + x^4 + x^3 + 1, and the offset words.
constexpr std::uint32_t kPolynomial = 0x5B9;
constexpr std::uint32_t kOffsetA = 0x0FC, kOffsetB = 0x198, kOffsetC = 0x168, kOffsetCPrime = 0x350,
                        kOffsetD = 0x1B4;

// For data 1 the remainder starts as 0x400; bit 10 is set, so XOR with 0x5B9 leaves 0x1B9, the
// check word.
std::uint32_t checkWord(std::uint16_t data) {
    // Remainder of data(x) * x^10 divided by g(x), one bit at a time.
    std::uint32_t remainder = static_cast<std::uint32_t>(data) << 10;
    // The shift puts the polynomial's top term on the bit under test, so each XOR clears that bit
    // and changes only lower ones.
    for (int bit = 25; bit >= 10; --bit)
        if (remainder & (1u << bit)) remainder ^= kPolynomial << (bit - 10);
    return remainder & 0x3FF;
}

// The offset is below 0x400, so it alters the check bits and never the data. The 26 bits go out
// highest first.
void appendBlock(std::vector<bool>& bits, std::uint16_t data, std::uint32_t offset) {
    const std::uint32_t word = (static_cast<std::uint32_t>(data) << 10) | (checkWord(data) ^ offset);
    for (int bit = 25; bit >= 0; --bit) bits.push_back(((word >> bit) & 1) != 0);
}

std::vector<bool> group(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d, bool versionB) {
    std::vector<bool> bits;
    appendBlock(bits, a, kOffsetA);
    appendBlock(bits, b, kOffsetB);
    appendBlock(bits, c, versionB ? kOffsetCPrime : kOffsetC);
    appendBlock(bits, d, kOffsetD);
    return bits;
}

// Positions past the end read as spaces, so short names and texts fill their blocks. The cast to
// unsigned char keeps a byte above 0x7F from sign-extending over the other character.
std::uint16_t chars(const std::string& text, std::size_t at) {
    const auto c = [&](std::size_t i) { return static_cast<std::uint16_t>(i < text.size() ? static_cast<unsigned char>(text[i]) : ' '); };
    return static_cast<std::uint16_t>((c(at) << 8) | c(at + 1));
}

// A xorshift generator, which would stay at zero for good if it ever got there. The 32-bit seed
// can't cancel the constant's upper half, so the state starts nonzero for every seed.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(0x9E3779B97F4A7C15ull ^ seed) {}
    double uniform() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        // The top 53 bits scaled by 2^53; the added half keeps the result above zero, so the
        // logarithm in gaussian() stays finite.
        return (static_cast<double>(state_ >> 11) + 0.5) / 9007199254740992.0;
    }
    std::complex<double> gaussian(double rms) {
        // Box-Muller: two uniform draws give two independent normal values, each with the given
        // rms. The draws are separate statements, which fixes their order and keeps a seed
        // repeatable.
        const double r = rms * std::sqrt(-2.0 * std::log(uniform()));
        const double angle = 2 * kPi * uniform();
        return {r * std::cos(angle), r * std::sin(angle)};
    }

private:
    std::uint64_t state_;
};

// Pre-emphasis of a tone: gain and phase of 1 + j*2*pi*f*tau.
struct Tone {
    double amplitude;
    double hz;
    double phase;
    double at(double t) const { return amplitude * std::sin(2 * kPi * hz * t + phase); }
};

// At 1000 Hz and 50 us, wt is 0.314, so the tone grows by 1.048 and leads by 0.304 rad.
Tone emphasised(double level, double hz, double tauUs) {
    const double wt = 2 * kPi * hz * tauUs * 1e-6;
    return {level * std::hypot(1.0, wt), hz, std::atan(wt)};
}

// The station's modulated signal added into `out`, the carrier at `offsetHz`.
void addStation(const BroadcastPlan& plan, const BroadcastStation& station, std::vector<std::complex<float>>& out) {
    const double fs = plan.rate;
    const double amplitude = carrierAmplitude(plan, station.levelDb);
    // Both frequencies are unsigned, so they become doubles before subtracting; a station below
    // the centre gets a negative offset.
    const double offset = static_cast<double>(station.frequencyHz) - static_cast<double>(plan.centreHz);
    const Tone left = emphasised(station.toneLevel, station.leftHz, plan.preemphasisUs);
    const Tone right = emphasised(station.toneLevel, station.stereo ? station.rightHz : station.leftHz, plan.preemphasisUs);

    // The RDS bit stream, differentially coded: each data bit 1 flips the sent level.
    std::vector<bool> stream;
    if (station.rds) {
        const auto cycle = rdsGroupCycle(station);
        // Two spare bits cover the composite's look one sample ahead at the end: 2 s needs 2375
        // bits and asks for 2377.
        const auto bitsNeeded = static_cast<std::size_t>(plan.seconds * kRdsBitRate) + 2;
        bool level = false;
        for (std::size_t i = 0; stream.size() < bitsNeeded; ++i) {
            for (bool bit : cycle[i % cycle.size()]) {
                level = level != bit;
                stream.push_back(level);
            }
        }
    }

    const auto composite = [&](double t) {
        const double l = left.at(t), r = right.at(t);
        const double pilotPhase = 2 * kPi * kPilotHz * t;
        double mpx = 0.9 * (l + r) / 2;
        if (station.stereo) mpx += 0.9 * (l - r) / 2 * std::sin(2 * pilotPhase) + 0.1 * std::sin(pilotPhase);
        if (station.rds) {
            // Biphase symbol: one period of a sine per bit, its sign the sent level.
            const double bits = t * kRdsBitRate;
            const auto index = static_cast<std::size_t>(bits);
            // The sine is zero at both ends of a bit, so a change of sign between bits causes no
            // jump.
            const double symbol = (stream[index] ? 1.0 : -1.0) * std::sin(2 * kPi * (bits - static_cast<double>(index)));
            mpx += kRdsLevel * symbol * std::sin(3 * pilotPhase);
        }
        return mpx;
    };

    // The carrier's phase is the integral of the composite, taken by Simpson's rule over
    // each sample: a plain running sum would weigh 38 kHz by 1/sinc(38k / rate), 0.2 % too
    // much at 1 MS/s, and leak that into the other side.
    double phase = 0;
    double before = composite(0);
    for (std::size_t n = 0; n < out.size(); ++n) {
        const double t = static_cast<double>(n) / fs;
        const double middle = composite(t + 0.5 / fs), after = composite(t + 1 / fs);
        const double mpx = (before + 4 * middle + after) / 6;
        before = after;
        // A composite of 1 at 1.024 MS/s turns the carrier by 0.46 rad a sample.
        phase += 2 * kPi * kDeviationHz * mpx / fs;
        const double total = phase + 2 * kPi * offset * t;
        out[n] += std::complex<float>(static_cast<float>(amplitude * std::cos(total)),
                                      static_cast<float>(amplitude * std::sin(total)));
        // Taking off a whole turn changes neither cosine nor sine, and keeps the running sum small
        // and precise.
        if (phase > 2 * kPi) phase -= 2 * kPi;
        if (phase < -2 * kPi) phase += 2 * kPi;
    }
}

}  // namespace

double carrierAmplitude(const BroadcastPlan& plan, double levelDb) {
    // Noise power in 150 kHz: 2 * rms^2 * 150k / rate.
    const double noise = 2 * plan.noiseRms * plan.noiseRms * 150000.0 / plan.rate;
    // With rms 0.002 at 1.024 MS/s the noise is 1.17e-6, so 40 dB gives an amplitude of 0.108.
    // Zero noise gives zero amplitude, whatever the level.
    return std::sqrt(noise * std::pow(10.0, levelDb / 10));
}

std::vector<std::vector<bool>> rdsGroupCycle(const BroadcastStation& station) {
    const bool b = station.versionB;
    const std::uint16_t pty = static_cast<std::uint16_t>((station.pty & 31) << 5);
    const std::uint16_t version = b ? 0x0800 : 0;
    // Radiotext ends with a carriage return when shorter than the whole buffer.
    const std::size_t capacity = b ? 32 : 64;
    std::string text = station.radiotext.substr(0, capacity);
    if (text.size() < capacity) text += '\r';
    const std::size_t perSegment = b ? 2 : 4;
    // "HELLO" plus its carriage return is 6 characters, so 2 segments of 4. A full buffer gives 16
    // in either version, so the index fits block B's low four bits.
    const std::size_t textSegments = station.radiotext.empty() ? 0 : (text.size() + perSegment - 1) / perSegment;

    std::vector<std::vector<bool>> groups;
    const auto nameGroup = [&](std::size_t ps) {
        const auto blockB0 = static_cast<std::uint16_t>(0x0000 | version | pty | 0x0008 | ps);  // music
        const std::uint16_t c0 = b ? station.pi : 0xE0CD;  // no alternative frequencies
        groups.push_back(group(station.pi, blockB0, c0, chars(station.ps, 2 * ps), b));
    };
    const auto textGroup = [&](std::size_t i) {
        const auto blockB2 = static_cast<std::uint16_t>(0x2000 | version | pty | i);
        if (b)
            groups.push_back(group(station.pi, blockB2, station.pi, chars(text, 2 * i), true));
        else
            groups.push_back(group(station.pi, blockB2, chars(text, 4 * i), chars(text, 4 * i + 2), false));
    };
    // Values of 1 to 4 take the alternating path below, like 0. With 25, 21 groups are left for
    // text: 16 segments go out once and the first five again. The whole text needs at least
    // textSegments + 4 groups.
    if (station.psEveryGroups > 4) {
        for (std::size_t ps = 0; ps < 4; ++ps) nameGroup(ps);
        for (std::size_t i = 4; i < station.psEveryGroups; ++i) {
            if (textSegments > 0) textGroup((i - 4) % textSegments);
            else nameGroup(3);  // a name without text fills with its last piece
        }
        return groups;
    }
    // At least four rounds, so the whole name is sent even with little text: two segments give
    // name 0, text 0, name 1, text 1, name 2, name 3.
    const std::size_t count = std::max<std::size_t>(4, textSegments);
    for (std::size_t i = 0; i < count; ++i) {
        nameGroup(i % 4);
        if (i < textSegments) textGroup(i);
    }
    return groups;
}

// The noise has its own generator, so a seed gives the same noise whichever stations are present.
std::vector<std::complex<float>> generateBroadcast(const BroadcastPlan& plan) {
    std::vector<std::complex<float>> out(static_cast<std::size_t>(plan.seconds * plan.rate));
    for (const auto& station : plan.stations) addStation(plan, station, out);
    Noise noise(plan.seed);
    for (auto& sample : out) sample += std::complex<float>(noise.gaussian(plan.noiseRms));
    return out;
}

void writeIqFile(const std::filesystem::path& path, const std::vector<std::complex<float>>& samples,
                 const std::string& format) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (format == "cf32") {
        // std::complex<float> is laid out as real then imaginary, so the buffer is already
        // interleaved.
        out.write(reinterpret_cast<const char*>(samples.data()),
                  static_cast<std::streamsize>(samples.size() * sizeof(samples[0])));
    } else if (format == "cs16") {
        // Clamping comes before the conversion, so a loud sum of stations saturates at 32767 or
        // -32767 instead of wrapping.
        std::vector<std::int16_t> raw;
        raw.reserve(samples.size() * 2);
        for (const auto& s : samples)
            for (float v : {s.real(), s.imag()})
                raw.push_back(static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)));
        out.write(reinterpret_cast<const char*>(raw.data()), static_cast<std::streamsize>(raw.size() * 2));
    } else if (format == "cu8") {
        // Zero maps to 127.5, which lround takes to 128; -1 and 1 reach 0 and 255.
        std::vector<std::uint8_t> raw;
        raw.reserve(samples.size() * 2);
        for (const auto& s : samples)
            for (float v : {s.real(), s.imag()})
                raw.push_back(static_cast<std::uint8_t>(std::lround(std::clamp(127.5f + 127.5f * v, 0.0f, 255.0f))));
        out.write(reinterpret_cast<const char*>(raw.data()), static_cast<std::streamsize>(raw.size()));
    } else {
        throw std::invalid_argument("unknown IQ format " + format);
    }
}

}  // namespace tessaro::testing
