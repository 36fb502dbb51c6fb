// Which back-end receives the air for a device folder: the simulated air (the default), a
// live RTL-SDR stick, an IQ recording played in a loop, a V4L2 radio device, a stick shared
// by an rtl_tcp server, or any SoapySDR device. Stored as one line in "tuner.conf" of the
// device folder, so every program of the phone uses the same one:
//   simulated
//   sdr INDEX [ppm N]                      (N: the stick's frequency correction)
//   iq RATE CENTRE_HZ FORMAT PATH          (PATH last: it may hold blanks)
//   v4l2 DEVICE
//   rtltcp RATE PPM HOST:PORT
//   soapy RATE PPM [ARGS]                  (ARGS last: SoapySDR's "key=value,..." may hold blanks)
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

namespace tessaro::fmr {

enum class BackendKind { Simulated, Sdr, IqFile, V4l2, RtlTcp, Soapy };
// Interleaved I/Q samples: unsigned 8-bit as rtl_sdr writes them, signed 16-bit, float.
enum class IqFormat { Cu8, Cs16, Cf32 };

inline constexpr std::uint32_t kDefaultIqRate = 2048000;
inline constexpr std::uint32_t kDefaultIqCentreHz = 98000000;
inline constexpr std::uint32_t kMinIqRate = 240000;
inline constexpr std::uint32_t kMaxIqRate = 3200000;
// What a network stick or a SoapySDR device is asked for unless told otherwise: a quarter
// of a core for our reception, like a local stick.
inline constexpr std::uint32_t kDefaultStickRate = 1024000;
// A crystal's error a person may correct (rtl_fm's -p); real sticks are within about 100.
inline constexpr int kMaxPpm = 1000;

struct BackendChoice {
    BackendKind kind = BackendKind::Simulated;
    unsigned index = 0;                  // sdr: which stick
    std::filesystem::path file;          // iq: absolute path of the recording
    std::uint32_t rate = kDefaultIqRate;  // iq: samples per second
    std::uint32_t centreHz = kDefaultIqCentreHz;
    IqFormat format = IqFormat::Cu8;
    std::string device = "/dev/radio0";  // v4l2
    int ppm = 0;                         // sdr, rtltcp, soapy: the stick crystal's correction, ppm
    std::string address;                 // rtltcp: HOST:PORT of the server
    std::string soapyArgs;               // soapy: which device ("driver=airspy"); empty: the first

    bool operator==(const BackendChoice&) const = default;
};

const char* formatName(IqFormat format);
// The format an IQ file's extension names (.cu8, .cs16, .cf32); cu8 otherwise.
IqFormat formatFromExtension(const std::filesystem::path& file);
bool parseFormat(std::string_view text, IqFormat* format);
// A frequency correction in ppm, "-82" or "+40", within +-kMaxPpm.
bool parsePpm(std::string_view text, int* ppm);

// "HOST:PORT", "[IPV6]:PORT": the host and the port (1..65535); false when malformed.
bool splitAddress(std::string_view address, std::string* host, std::uint16_t* port);
// Rates an RTL2832U can deliver: 225001..300000 and 900001..3200000 samples/s.
bool stickRate(std::uint32_t rate);

// "simulated", "sdr 0", "iq /x.cu8 (2048000 S/s cu8, centre 98.000 MHz)", "v4l2 /dev/radio0".
std::string describeChoice(const BackendChoice& choice);

// The stored line and back; the error names what is wrong.
std::string formatChoiceLine(const BackendChoice& choice);
std::variant<BackendChoice, std::string> parseChoiceLine(std::string_view line);

std::filesystem::path choicePath(const std::filesystem::path& deviceFolder);
// The folder's choice: simulated when tuner.conf does not exist; an error for a file that
// is not a regular file of a sane size or holds no valid choice.
std::variant<BackendChoice, std::string> readBackendChoice(const std::filesystem::path& deviceFolder);
// Replaces tuner.conf atomically; false with the reason.
bool writeBackendChoice(const std::filesystem::path& deviceFolder, const BackendChoice& choice, std::string* error);

}  // namespace tessaro::fmr
