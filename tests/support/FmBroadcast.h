// A test broadcast: the IQ a receiver's antenna would give for a band of FM stations, made
// from first principles and sharing no code with the receiver. Each station sends a stereo
// test signal (one tone on the left, another on the right, pre-emphasised), the 19 kHz
// pilot, and RDS on 57 kHz (groups 0A/2A, or 0B/2B, carrying its PI, PTY, PS name and
// radiotext); complex Gaussian noise is added over the whole band.
//
// Composite (in units of the 75 kHz peak deviation):
//   0.9 * ((L+R)/2 + (L-R)/2 * sin(2wt)) + 0.1 * sin(wt) + rds(t) * sin(3wt)
#pragma once

#include <complex>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tessaro::testing {

struct BroadcastStation {
    std::uint32_t frequencyHz = 98000000;
    double levelDb = 40;   // carrier to noise in 150 kHz
    double leftHz = 1000;  // the left channel's tone
    double rightHz = 1500;
    double toneLevel = 0.3;  // peak of each tone before pre-emphasis (1 = full deviation)
    bool stereo = true;      // false: mono (L+R only, no pilot)
    bool rds = true;
    bool versionB = false;   // 0B/2B groups instead of 0A/2A
    std::uint16_t pi = 0x1234;
    unsigned pty = 0;
    std::string ps = "TEST";  // up to 8 characters
    std::string radiotext;    // up to 64 (32 with versionB) characters
    // 0: each piece of the name in turn with a piece of the text. Otherwise the whole name
    // (four groups) once in this many groups, the rest radiotext, as stations that send
    // their name rarely do (25: every 2.2 s).
    unsigned psEveryGroups = 0;
};

struct BroadcastPlan {
    std::uint32_t rate = 1024000;
    std::uint32_t centreHz = 98000000;
    double seconds = 2.0;
    double noiseRms = 0.002;     // per component, in the same units as the samples
    double preemphasisUs = 50;   // 75 in the USA
    std::uint32_t seed = 1;
    std::vector<BroadcastStation> stations;
};

// Amplitude of a station of levelDb in the plan's noise.
double carrierAmplitude(const BroadcastPlan& plan, double levelDb);

std::vector<std::complex<float>> generateBroadcast(const BroadcastPlan& plan);

// The RDS groups a station sends, in order, as 104-bit groups (4 blocks of 16 data bits
// and 10 check bits, offset words included), bit 0 sent first.
std::vector<std::vector<bool>> rdsGroupCycle(const BroadcastStation& station);

// Writes the samples as interleaved I/Q: "cu8" (127.5 + 127.5 * x, clipped), "cs16"
// (32767 * x) or "cf32".
void writeIqFile(const std::filesystem::path& path, const std::vector<std::complex<float>>& samples,
                 const std::string& format);

}  // namespace tessaro::testing
