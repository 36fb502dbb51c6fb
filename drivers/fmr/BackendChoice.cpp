/*
 * Turns a back-end choice into the one line kept in tuner.conf and back again, and reads and
 * replaces that file. formatChoiceLine and parseChoiceLine are two halves of one format, so a
 * field added or moved in one must change in the other. Reading runs from the file checks through
 * parseChoiceLine, which takes words off the line with nextWord and passes each to a small
 * range-checking parser. Failures come back as text for the user, in the variant or through an
 * error pointer.
 */
#include "drivers/fmr/BackendChoice.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaro::fmr {
namespace {

constexpr std::uintmax_t kMaxFileBytes = 8192;

// The whole text must be one decimal number in low..high. from_chars takes no sign or leading
// blank for an unsigned type and reports empty or overflowing text through ec; comparing ptr with
// the end rejects a tail, as in "12x". On failure *out keeps its value.
bool parseUnsigned(std::string_view text, std::uint32_t low, std::uint32_t high, std::uint32_t* out) {
    std::uint32_t value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || value < low || value > high) return false;
    *out = value;
    return true;
}

std::string_view nextWord(std::string_view& rest);

}  // namespace

bool parsePpm(std::string_view text, int* ppm) {
    int value = 0;
    // from_chars understands '-' but not '+', so the plus of "+40" is dropped first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || value < -kMaxPpm || value > kMaxPpm)
        return false;
    *ppm = value;
    return true;
}

namespace {

std::string_view nextWord(std::string_view& rest) {
    const auto first = rest.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(first);
    const auto end = rest.find(' ');
    const std::string_view word = rest.substr(0, end);
    // Just one blank is dropped after the word and the rest stays as it is. After three words of
    // "iq 2048000 98000000 cu8 /a b.cu8" and the kind itself, the remainder is "/a b.cu8", blanks
    // included.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return word;
}

// The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would otherwise be
// negative and be refused as control characters.
bool plainText(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == ' ') return false;
    return true;
}

}  // namespace

bool splitAddress(std::string_view address, std::string* host, std::uint16_t* port) {
    std::string_view hostPart;
    std::string_view portPart;
    if (!address.empty() && address.front() == '[') {
        const auto close = address.find(']');
        // In "[::1]:1234" the bracket closes at 4 and the colon stands at 5, so the host is "::1"
        // and the port text starts at 6. The size test comes before address[close + 1] is read.
        if (close == std::string_view::npos || close + 1 >= address.size() || address[close + 1] != ':') return false;
        hostPart = address.substr(1, close - 1);
        portPart = address.substr(close + 2);
    } else {
        const auto colon = address.find(':');
        // A second colon means an IPv6 address without brackets, where the start of the port would
        // be ambiguous.
        if (colon == std::string_view::npos || address.find(':', colon + 1) != std::string_view::npos) return false;
        hostPart = address.substr(0, colon);
        portPart = address.substr(colon + 1);
    }
    std::uint32_t value = 0;
    if (hostPart.empty() || hostPart.size() > 253 || !plainText(hostPart) || !parseUnsigned(portPart, 1, 65535, &value))
        return false;
    *host = std::string(hostPart);
    *port = static_cast<std::uint16_t>(value);
    return true;
}

// Both ranges exclude their lower bound, and 300001 to 900000 is a gap: 500000 lies between
// kMinIqRate and kMaxIqRate but fails here.
bool stickRate(std::uint32_t rate) { return (rate > 225000 && rate <= 300000) || (rate > 900000 && rate <= 3200000); }

// These names also go into the stored line, so each must be one that parseFormat accepts.
const char* formatName(IqFormat format) {
    switch (format) {
    case IqFormat::Cs16: return "cs16";
    case IqFormat::Cf32: return "cf32";
    default: return "cu8";
    }
}

// Names match exactly, in lower case. An unknown name leaves *format alone, which
// formatFromExtension relies on for its cu8 default.
bool parseFormat(std::string_view text, IqFormat* format) {
    if (text == "cu8") *format = IqFormat::Cu8;
    else if (text == "cs16") *format = IqFormat::Cs16;
    else if (text == "cf32") *format = IqFormat::Cf32;
    else return false;
    return true;
}

IqFormat formatFromExtension(const std::filesystem::path& file) {
    IqFormat format = IqFormat::Cu8;
    const std::string extension = file.extension().string();
    // extension() includes the dot: "x.cs16" gives ".cs16", cut to "cs16". The empty test keeps
    // substr(1) from throwing for a file without an extension.
    if (!extension.empty()) parseFormat(std::string_view(extension).substr(1), &format);
    return format;
}

std::string describeChoice(const BackendChoice& choice) {
    // Holds only the numbers and fixed words; paths, addresses and device arguments of arbitrary
    // length are joined as strings outside it.
    char text[96];
    switch (choice.kind) {
    case BackendKind::Sdr:
        return "sdr " + std::to_string(choice.index) + " (RTL-SDR stick" +
               (choice.ppm != 0 ? ", corrected by " + std::to_string(choice.ppm) + " ppm)" : std::string(")"));
    case BackendKind::IqFile:
        std::snprintf(text, sizeof text, " (%u S/s %s, centre %.3f MHz, in a loop)", choice.rate,
                      formatName(choice.format), choice.centreHz / 1e6);
        return "iq " + choice.file.string() + text;
    case BackendKind::V4l2: return "v4l2 " + choice.device;
    case BackendKind::RtlTcp:
        std::snprintf(text, sizeof text, " (rtl_tcp server, %u S/s, %+d ppm)", choice.rate, choice.ppm);
        return "rtltcp " + choice.address + text;
    case BackendKind::Soapy:
        std::snprintf(text, sizeof text, " (SoapySDR device, about %u S/s, %+d ppm)", choice.rate, choice.ppm);
        return "soapy " + (choice.soapyArgs.empty() ? std::string("(the first device)") : choice.soapyArgs) + text;
    default: return "simulated (air.conf)";
    }
}

// Writes only the fields its kind uses. The others come back from parseChoiceLine as defaults, so
// a choice with leftovers from another kind does not compare equal after a round trip.
std::string formatChoiceLine(const BackendChoice& choice) {
    switch (choice.kind) {
    case BackendKind::Sdr:
        return "sdr " + std::to_string(choice.index) + (choice.ppm != 0 ? " ppm " + std::to_string(choice.ppm) : "");
    case BackendKind::IqFile:
        return "iq " + std::to_string(choice.rate) + " " + std::to_string(choice.centreHz) + " " +
               formatName(choice.format) + " " + choice.file.string();
    case BackendKind::V4l2: return "v4l2 " + choice.device;
    case BackendKind::RtlTcp:
        return "rtltcp " + std::to_string(choice.rate) + " " + std::to_string(choice.ppm) + " " + choice.address;
    case BackendKind::Soapy: {
        std::string line = "soapy " + std::to_string(choice.rate) + " " + std::to_string(choice.ppm);
        // Without arguments the line ends after the ppm, as in "soapy 1024000 0", and parses back
        // to empty soapyArgs.
        return choice.soapyArgs.empty() ? line : line + " " + choice.soapyArgs;
    }
    default: return "simulated";
    }
}

std::variant<BackendChoice, std::string> parseChoiceLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    // Line ends were stripped from the tail above, so one found here lies inside the text.
    // Refusing it keeps a choice to a single line.
    if (line.find_first_of("\n\r\t") != std::string_view::npos || line.find('\0') != std::string_view::npos)
        return std::string("a control character in the choice");
    std::string_view rest = line;
    const std::string_view kind = nextWord(rest);
    BackendChoice choice;
    if (kind == "simulated") {
        if (!nextWord(rest).empty()) return std::string("'simulated' takes no value");
        return choice;
    }
    if (kind == "sdr") {
        choice.kind = BackendKind::Sdr;
        const std::string_view index = nextWord(rest);
        std::uint32_t value = 0;
        // The index may be left out, and a bare "sdr" means stick 0. A correction needs the index
        // before it: in "sdr ppm 5" the word "ppm" is taken as the index and refused.
        if (!index.empty() && !parseUnsigned(index, 0, 63, &value)) return "bad stick index '" + std::string(index) + "'";
        const std::string_view keyword = nextWord(rest);
        if (!keyword.empty()) {
            const std::string_view ppm = nextWord(rest);
            if (keyword != "ppm") return std::string("'sdr' takes an index and 'ppm N'");
            if (!parsePpm(ppm, &choice.ppm)) return "bad frequency correction '" + std::string(ppm) + "'";
        }
        if (!nextWord(rest).empty()) return std::string("'sdr' takes an index and 'ppm N'");
        choice.index = value;
        return choice;
    }
    if (kind == "iq") {
        choice.kind = BackendKind::IqFile;
        const std::string_view rate = nextWord(rest);
        const std::string_view centre = nextWord(rest);
        const std::string_view format = nextWord(rest);
        if (!parseUnsigned(rate, kMinIqRate, kMaxIqRate, &choice.rate)) return "bad IQ rate '" + std::string(rate) + "'";
        if (!parseUnsigned(centre, 50000000, 250000000, &choice.centreHz))
            return "bad IQ centre '" + std::string(centre) + "'";
        if (!parseFormat(format, &choice.format)) return "bad IQ format '" + std::string(format) + "'";
        // The path is the untouched remainder, not a word, so it may hold blanks. It must follow
        // the format after exactly one blank, since a second would be its first character.
        if (rest.empty() || rest.front() != '/') return std::string("the IQ file must be an absolute path");
        choice.file = std::string(rest);
        return choice;
    }
    if (kind == "v4l2") {
        choice.kind = BackendKind::V4l2;
        const std::string_view device = nextWord(rest);
        if (device.empty() || device.front() != '/') return std::string("the V4L2 device must be an absolute path");
        if (!nextWord(rest).empty()) return std::string("'v4l2' takes one device");
        choice.device = std::string(device);
        return choice;
    }
    if (kind == "rtltcp" || kind == "soapy") {
        choice.kind = kind == "rtltcp" ? BackendKind::RtlTcp : BackendKind::Soapy;
        const std::string_view rate = nextWord(rest);
        const std::string_view ppm = nextWord(rest);
        if (!parseUnsigned(rate, kMinIqRate, kMaxIqRate, &choice.rate)) return "bad rate '" + std::string(rate) + "'";
        if (!parsePpm(ppm, &choice.ppm)) return "bad ppm '" + std::string(ppm) + "'";
        // SoapySDR arguments take the whole remainder, so this kind must return before the address
        // is split off as a single word.
        if (choice.kind == BackendKind::Soapy) {
            choice.soapyArgs = std::string(rest);
            return choice;
        }
        const std::string_view address = nextWord(rest);
        // Host and port are parsed only to check the address, which is stored in its original
        // form.
        std::string host;
        std::uint16_t port = 0;
        if (!splitAddress(address, &host, &port)) return "bad rtl_tcp address '" + std::string(address) + "'";
        if (!nextWord(rest).empty()) return std::string("'rtltcp' takes one address");
        choice.address = std::string(address);
        return choice;
    }
    return "unknown back-end '" + std::string(kind) + "'";
}

std::filesystem::path choicePath(const std::filesystem::path& deviceFolder) { return deviceFolder / "tuner.conf"; }

std::variant<BackendChoice, std::string> readBackendChoice(const std::filesystem::path& deviceFolder) {
    const auto path = choicePath(deviceFolder);
    std::error_code ec;
    // symlink_status does not follow links, so a tuner.conf that is a symbolic link fails the
    // regular-file test below. A lookup error gives the default choice, as a missing file does.
    const auto status = std::filesystem::symlink_status(path, ec);
    if (ec || status.type() == std::filesystem::file_type::not_found) return BackendChoice{};
    if (status.type() != std::filesystem::file_type::regular) return std::string("tuner.conf is not a regular file");
    // On failure file_size returns the largest uintmax_t, so that case is refused here too. The
    // limit is checked before getline, which would otherwise load a line of any length.
    if (std::filesystem::file_size(path, ec) > kMaxFileBytes || ec) return std::string("tuner.conf is too large");
    std::ifstream in(path, std::ios::binary);
    std::string line;
    // Only the first line counts. An empty file gives an empty line, which is an unknown back-end
    // and not the simulated default.
    std::getline(in, line);
    auto result = parseChoiceLine(line);
    if (auto* error = std::get_if<std::string>(&result)) *error = "tuner.conf: " + *error;
    return result;
}

bool writeBackendChoice(const std::filesystem::path& deviceFolder, const BackendChoice& choice, std::string* error) {
    const auto path = choicePath(deviceFolder);
    // The temporary file lies in the same folder because rename cannot cross file systems, and the
    // process id keeps two programs from writing to the same one.
    const auto temporary = deviceFolder / ("tuner.conf." + std::to_string(::getpid()) + ".tmp");
    const std::string text = formatChoiceLine(choice) + "\n";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = "cannot write " + temporary.string() + ": " + std::strerror(errno);
        return false;
    }
    // A short write counts as a failure. fsync comes before the rename so that a crash does not
    // leave the new name on data that had not reached the disk.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        *error = "cannot replace " + path.string() + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace tessaro::fmr
