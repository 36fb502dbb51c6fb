#include "drivers/fmr/ReceptionStatus.h"

#include "platform/kernel/Text.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace tessaro::fmr {
namespace {

constexpr std::uintmax_t kMaxBytes = 4096;

std::filesystem::path heardPath(const std::filesystem::path& folder) { return folder / "FMR1.heard"; }

// Text of one line: control characters become blanks.
std::string oneLine(const std::string& text) {
    std::string line = text;
    // A line break inside a name would end its line early, and the rest would be read as another
    // key. The cast keeps UTF-8 bytes from 0x80 up out of the test, as a signed char would make
    // them negative.
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return line;
}

}  // namespace

bool sameHeard(const Heard& a, const Heard& b) {
    return a.frequency == b.frequency && a.signal == b.signal && a.stereo == b.stereo && a.rdsSync == b.rdsSync &&
           a.pi == b.pi && a.pty == b.pty && a.ps == b.ps && a.radiotext == b.radiotext && a.carrierOffsetHz == b.carrierOffsetHz && a.problem == b.problem;
}

void writeHeard(const std::filesystem::path& deviceFolder, const Heard& heard) {
    std::ostringstream out;
    out << "pid " << ::getpid() << "\n"
        << "frequency " << heard.frequency << "\n"
        << "signal " << heard.signal << "\n"
        << "stereo " << (heard.stereo ? 1 : 0) << "\n"
        << "rds " << (heard.rdsSync ? 1 : 0) << "\n";
    if (heard.pi) out << "pi " << *heard.pi << "\n";
    out << "pty " << heard.pty << "\n"
        << "ps " << oneLine(text::toUtf8(heard.ps)) << "\n"
        << "rt " << oneLine(text::toUtf8(heard.radiotext)) << "\n"
        << "offset " << heard.carrierOffsetHz << "\n"
        << "problem " << oneLine(heard.problem) << "\n";
    const auto path = heardPath(deviceFolder);
    const auto temporary = deviceFolder / ("FMR1.heard." + std::to_string(::getpid()) + ".tmp");
    {
        std::ofstream file(temporary, std::ios::trunc | std::ios::binary);
        file << out.str();
        if (!file) return;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) std::filesystem::remove(temporary, ec);
}

Heard readHeard(const std::filesystem::path& deviceFolder) {
    const auto path = heardPath(deviceFolder);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) > kMaxBytes) return {};
    std::ifstream in(path, std::ios::binary);
    Heard heard;
    long pid = 0;
    std::string line;
    while (std::getline(in, line)) {
        const auto space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string value = space == std::string::npos ? std::string() : line.substr(space + 1);
        try {
            if (key == "pid") pid = std::stol(value);
            else if (key == "frequency") heard.frequency = static_cast<std::uint32_t>(std::stoul(value));
            else if (key == "signal") heard.signal = std::stoi(value);
            else if (key == "stereo") heard.stereo = value == "1";
            else if (key == "rds") heard.rdsSync = value == "1";
            else if (key == "pi") heard.pi = static_cast<std::uint16_t>(std::stoul(value) & 0xFFFF);
            else if (key == "pty") heard.pty = std::stoi(value);
            else if (key == "ps") heard.ps = text::toWide(value);
            else if (key == "rt") heard.radiotext = text::toWide(value);
            else if (key == "offset") heard.carrierOffsetHz = std::stoi(value);
            else if (key == "problem") heard.problem = value;
        } catch (const std::exception&) {
            return {};
        }
    }
    // Only a running program's report counts.
    if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)) return {};
    return heard;
}

void HeardReporter::write(const Heard& current, bool force, std::chrono::steady_clock::time_point now) {
    // A skipped report leaves last_ alone, so the interval in report() runs from the last real
    // write and a change after a quiet spell goes out at once.
    if (!force && sameHeard(current, lastReported_)) return;
    last_ = now;
    lastReported_ = current;
    writeHeard(folder_, current);
}

}  // namespace tessaro::fmr
