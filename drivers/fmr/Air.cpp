/*
 * Turns the text of air.conf into a sorted station list and three tuner settings, and answers what
 * signal is found at a frequency. loadAirFile puts the built-in text in place if the path does not
 * exist, then reads the file up to a size limit and hands it to parseAir, so the default passes
 * the same checks as an edited file. parseAir stops at the first bad line and returns an AirError
 * instead of a half-filled Air. The value parsers return false and leave their output alone on bad
 * input; parseAir then words the message, with quote making the offending text printable.
 */
#include "drivers/fmr/Air.h"

#include "platform/kernel/Text.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaro::fmr {
namespace {

// The entry at 98.30 has signal 18: above the threshold of 12, so a seek stops there, yet not
// above kWeakSignal (20), so the band scan passes over it as kAvoidedFrequency.
constexpr std::string_view kDefaultAir = R"(# The air the simulated tuner receives. One setting or station a line; '#' starts a
# comment line. See drivers/fmr/README.md for the format.
#
#   threshold N        a seek stops on the first channel whose signal is above N (0..100)
#   noise-floor N      signal measured between stations: 0..N (0..100)
#   seek-step-ms N     time the tuner needs per seek step (0..1000)
#   station MHZ SIGNAL SOUND [RDS NAME]
#       SOUND is noise, tone:HZ, chord:HZ, arpeggio:HZ, pulse:HZ or talk:HZ

threshold 12
noise-floor 8
seek-step-ms 8

# Japan, 76-90 MHz
station 76.50 48 chord:262 BAYFM
station 78.00 52 talk:120 KANTO 78
station 80.00 57 arpeggio:392 AIR 80
station 81.30 44 pulse:880 SKYWAVE
station 82.50 61 talk:180 NHK-S
station 84.70 39 tone:523
station 86.60 35 chord:311 MINATO

# Across the 87.5-108 MHz band (odd tenths also suit the 200 kHz USA grid)
station 88.10 58 arpeggio:440 CLASSIC
station 89.30 46 chord:330 JAZZ FM
station 90.65 41 tone:587 HUAYUE
station 91.50 63 talk:140 NEWS 24
station 93.70 55 pulse:660 ROCK ONE
station 95.00 60 arpeggio:294 CITY FM
station 96.40 37 chord:370
station 97.45 43 arpeggio:494 DRAGON
station 98.30 18 tone:1000
station 100.70 66 talk:200 METRO
station 102.20 50 chord:247 PLANET
station 103.85 45 pulse:440 PANDA
station 104.00 52 talk:160 SPORT
station 105.90 47 chord:196 LOUNGE
station 107.50 40 arpeggio:349 NIGHT
station 107.90 33 tone:698 EDGE
)";

// The largest air.conf read: the default air is under 2 KiB, a crowded band a few.
constexpr std::size_t kMaxAirBytes = 1024 * 1024;
// Offending text quoted in an error: at most this many characters, escaped.
constexpr std::size_t kQuotedChars = 32;
// Counted in wchar_t units after decoding, not in bytes of the file.
constexpr std::size_t kMaxNameChars = 64;

// Length of the UTF-8 sequence at s[i] when it is well formed (and not a C1 control),
// else 0.
std::size_t printableSequence(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    // Bytes 0x80 to 0xC1 cannot start a sequence: they are continuation bytes or leads of overlong
    // forms. Leads from 0xF5 up fall into the 3-byte case here, which is why the next line sets
    // them back to 0.
    std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (lead >= 0xF5) length = 0;
    if (length == 0 || i + length > s.size()) return 0;
    // Drops the length marker from the lead byte: the mask is 0x1F, 0x0F or 0x07 for 2, 3 or 4
    // bytes. Each later byte adds six bits, so C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
    char32_t cp = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // A value too small for its length is an overlong form: E0 80 80 decodes to 0, below 0x800.
    // Surrogate halves and the controls 0x80 to 0x9F are refused too, so quote shows them as
    // bytes.
    if (cp < smallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp < 0xA0) return 0;
    return length;
}

// 'text' as an error message shows it: quoted, control and malformed bytes as \xNN, cut
// after kQuotedChars characters.
std::string quote(std::string_view text) {
    std::string out = "'";
    std::size_t shown = 0;
    // shown counts characters while i counts bytes, so the cut never splits a multi-byte
    // character; an escaped byte counts as one. The dots appear only when more text follows.
    for (std::size_t i = 0; i < text.size(); ++shown) {
        if (shown == kQuotedChars) {
            out += "...";
            break;
        }
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            // Escaping the backslash keeps a literal \x41 in the text distinct from an escaped
            // byte.
            if (c == '\\' || c == '\'') out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (const std::size_t length = printableSequence(text, i)) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            static const char hex[] = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xF];
            ++i;
        }
    }
    return out + "'";
}

// Blank or empty input gives an empty string. The carriage return is in the set because getline
// leaves it at the end of lines in files with CRLF endings.
std::string trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return std::string(s.substr(first, last - first + 1));
}

// Splits off the first space-separated word of `rest`.
std::string nextWord(std::string& rest) {
    // The blank that ended the previous word is still at the front of rest and goes here. With
    // nothing left the word is empty, which parseInt, parseMHz and parseSound refuse.
    rest = trim(rest);
    const auto end = rest.find_first_of(" \t");
    std::string word = rest.substr(0, end);
    rest = end == std::string::npos ? std::string() : rest.substr(end);
    return word;
}

// The number must use up the whole text: from_chars stops at the first foreign character, so "12x"
// fails on ptr, while empty text and a value too big for int fail on ec. A leading plus sign or
// blank is refused as well.
bool parseInt(const std::string& text, int low, int high, int* out) {
    int value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < low || value > high) return false;
    *out = value;
    return true;
}

// "88.10", "87.5" or "76" in MHz to 10 kHz units.
bool parseMHz(const std::string& text, DWORD* out) {
    const auto dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    std::string fraction = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    if (whole.empty() || fraction.size() > 2) return false;
    // stoi below would accept a sign and throw on other text, so only digits pass. An empty
    // fraction passes too and is padded to "00".
    if (!std::all_of(fraction.begin(), fraction.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    int mhz = 0;
    if (!parseInt(whole, 64, 110, &mhz)) return false;
    while (fraction.size() < 2) fraction += '0';
    // "87.5" arrives as 87 and "5", padded to "50", so 87 * 100 + 50 = 8750; without the padding
    // it would come out as 8705.
    const DWORD value = static_cast<DWORD>(mhz * 100 + std::stoi(fraction));
    // The range check on the whole part lets 110.01 to 110.99 through; this one stops them.
    if (value > 11000) return false;
    *out = value;
    return true;
}

bool parseSound(const std::string& text, Sound* out) {
    if (text == "noise") {
        *out = Sound{SoundKind::Noise, 0};
        return true;
    }
    const auto colon = text.find(':');
    if (colon == std::string::npos) return false;
    const std::string kind = text.substr(0, colon);
    int pitch = 0;
    // The pitch is checked before the kind is looked up; "tone:" fails here on its empty number.
    if (!parseInt(text.substr(colon + 1), 50, 5000, &pitch)) return false;
    static const std::pair<const char*, SoundKind> kinds[] = {
        {"tone", SoundKind::Tone},   {"chord", SoundKind::Chord}, {"arpeggio", SoundKind::Arpeggio},
        {"pulse", SoundKind::Pulse}, {"talk", SoundKind::Talk},
    };
    for (const auto& [name, value] : kinds) {
        if (kind == name) {
            *out = Sound{value, static_cast<unsigned>(pitch)};
            return true;
        }
    }
    return false;
}

}  // namespace

// A binary search, so it depends on the order of stations. The returned pointer goes into the
// vector and must not be kept across a change to it.
const Station* Air::stationAt(DWORD frequency) const {
    auto it = std::lower_bound(stations.begin(), stations.end(), frequency,
                               [](const Station& s, DWORD f) { return s.frequency < f; });
    return it != stations.end() && it->frequency == frequency ? &*it : nullptr;
}

int Air::signalAt(DWORD frequency) const {
    if (const Station* station = stationAt(frequency)) return station->signal;
    // Also keeps the remainder below from dividing by zero, which a floor of -1 would cause.
    if (noiseFloor <= 0) return 0;
    // A fixed pattern per channel, the same in every process and on every visit.
    DWORD h = frequency * 2654435761u;
    // Mixes the high bits into the low ones before the remainder is taken. Frequency 7600 with a
    // floor of 8 ends up as 7, out of the possible 0 to 8.
    h ^= h >> 15;
    return static_cast<int>(h % static_cast<DWORD>(noiseFloor + 1));
}

std::string AirError::text() const {
    if (line == 0) return "air.conf: " + message;
    return "air.conf line " + std::to_string(line) + ": " + message;
}

// A setting given twice takes the last value and one left out keeps its default from Air, but a
// second station on a frequency is an error. Empty text is valid and gives an air without
// stations.
AirResult parseAir(std::string_view text) {
    Air air;
    std::istringstream in{std::string(text)};
    std::string raw;
    int lineNumber = 0;
    while (std::getline(in, raw)) {
        ++lineNumber;
        std::string rest = trim(raw);
        // '#' starts a comment only as the first character after blanks: in "station 88.10 58
        // noise #1" it belongs to the name.
        if (rest.empty() || rest[0] == '#') continue;
        const std::string keyword = nextWord(rest);
        const auto fail = [&](std::string message) { return AirError{lineNumber, std::move(message)}; };

        if (keyword == "threshold" || keyword == "noise-floor" || keyword == "seek-step-ms") {
            const std::string word = nextWord(rest);
            if (!trim(rest).empty()) return fail("unexpected text after the value of '" + keyword + "'");
            int value = 0;
            const int high = keyword == "seek-step-ms" ? 1000 : 100;
            if (!parseInt(word, 0, high, &value))
                return fail("'" + keyword + "' needs a whole number from 0 to " + std::to_string(high) + ", not " +
                            quote(word));
            if (keyword == "threshold") air.threshold = value;
            else if (keyword == "noise-floor") air.noiseFloor = value;
            else air.seekStepMs = static_cast<unsigned>(value);
        } else if (keyword == "station") {
            Station station;
            const std::string mhz = nextWord(rest);
            if (!parseMHz(mhz, &station.frequency))
                return fail("station frequency must be in MHz from 64 to 110 with at most two decimals, not " +
                            quote(mhz));
            const std::string signal = nextWord(rest);
            if (!parseInt(signal, 0, 100, &station.signal))
                return fail("station signal must be a whole number from 0 to 100, not " + quote(signal));
            const std::string sound = nextWord(rest);
            if (!parseSound(sound, &station.sound))
                return fail("unknown sound " + quote(sound) +
                            " (use noise, or tone, chord, arpeggio, pulse or talk with :HZ from 50 to 5000)");
            const std::string name = trim(rest);
            station.name = text::toWide(name);
            if (station.name.size() > kMaxNameChars)
                return fail("RDS name longer than " + std::to_string(kMaxNameChars) + " characters");
            // The name is published as a C string and shown on screen and in a terminal:
            // a NUL would cut it short, other controls would be drawn or obeyed. RDS
            // carries neither; blanks inside the name are kept.
            const auto control = std::find_if(station.name.begin(), station.name.end(), [](wchar_t c) {
                return (c < 0x20 && c != L'\t') || (c >= 0x7F && c <= 0x9F);
            });
            if (control != station.name.end())
                return fail("RDS name with control character " + quote(text::toUtf8(std::wstring(1, *control))));
            // Compared by value, so 88.1 and 88.10 clash. mhz goes into the message unquoted
            // because parseMHz has let only digits and a dot through.
            if (air.stationAt(station.frequency) != nullptr) return fail("a second station on " + mhz + " MHz");
            // The lines may come in any order; inserting at the lower bound keeps the vector
            // sorted, which this search and stationAt both need for the next station.
            auto at = std::lower_bound(air.stations.begin(), air.stations.end(), station.frequency,
                                       [](const Station& s, DWORD f) { return s.frequency < f; });
            air.stations.insert(at, std::move(station));
        } else {
            return fail("unknown keyword " + quote(keyword) + " (expected threshold, noise-floor, seek-step-ms or station)");
        }
    }
    return air;
}

std::string_view defaultAirText() { return kDefaultAir; }

AirResult loadAirFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        // Written whole under a temporary name of this process's own and made durable before
        // the rename, so another process (or the next start after a power cut) never reads
        // half a file, and two first starts at once do not write into one temporary.
        const auto temporary = path.string() + ".new-" + std::to_string(::getpid());
        // O_TRUNC clears a leftover from an earlier process with the same id, and O_NOFOLLOW makes
        // the open fail if the name is a symbolic link.
        const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (out < 0)
            return AirError{0, "cannot write the default air to " + path.string() + ": " + std::strerror(errno)};
        const std::string_view text = defaultAirText();
        bool written = ::write(out, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(out) == 0;
        // Copied at once, since the close and unlink that follow may change errno.
        int why = errno;
        // close can still report a write error; the reason of an earlier failure is kept over it.
        if (::close(out) != 0 && written) {
            written = false;
            why = errno;
        }
        if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
            written = false;
            why = errno;
        }
        if (!written) {
            if (why == 0) why = EIO;  // a short write that set no error
            ::unlink(temporary.c_str());
            return AirError{0, "cannot write the default air to " + path.string() + ": " + std::strerror(why)};
        }
    }
    // Non-blocking, so that a FIFO in its place cannot hold the opening program; then only
    // a regular file of a sane size is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return AirError{0, "cannot read " + path.string() + ": " + std::strerror(errno)};
    // The message argument is built before close runs, so a strerror(errno) in it still sees the
    // error of the failed call.
    const auto failure = [&](std::string message) {
        ::close(fd);
        return AirError{0, std::move(message)};
    };
    struct stat info {};
    // Asks about the open descriptor and not the path, so the checks apply to the very file that
    // is read.
    if (::fstat(fd, &info) != 0) return failure("cannot read " + path.string() + ": " + std::strerror(errno));
    if (!S_ISREG(info.st_mode)) {
        const char* what = S_ISDIR(info.st_mode)    ? "a directory"
                           : S_ISFIFO(info.st_mode) ? "a FIFO"
                           : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? "a device"
                           : S_ISSOCK(info.st_mode) ? "a socket"
                                                    : "not a file";
        return failure(path.string() + " is " + std::string(what) + ", not a regular file");
    }
    const std::string tooLarge = path.string() + " is larger than " + std::to_string(kMaxAirBytes / 1024) + " KiB";
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxAirBytes) return failure(tooLarge);
    std::string content;
    // One byte more than allowed: filling it proves the file too large without reading on.
    content.resize(kMaxAirBytes + 1);
    std::size_t got = 0;
    // read may give fewer bytes than asked for, so it is repeated until the end of the file or a
    // full buffer; a call interrupted by a signal is tried again.
    while (got < content.size()) {
        const ssize_t n = ::read(fd, content.data() + got, content.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failure("cannot read " + path.string() + ": " + std::strerror(errno));
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    // It may have grown since fstat.
    if (got > kMaxAirBytes) return failure(tooLarge);
    ::close(fd);
    // Cuts the unused rest, which would otherwise reach the parser as NUL bytes.
    content.resize(got);
    return parseAir(content);
}

}  // namespace tessaro::fmr
