/*
 * Judges what parseAir makes of a text and names the first rule broken, or returns an empty
 * string. An error is held against the text's own lines; an accepted air is checked value by
 * value, then written out by renderAir, parsed again and compared with itself. Lines are split and
 * trimmed here, apart from the parser, so that its line numbers are checked against a second
 * count. The range checks come before the rendering, which relies on them.
 */
#include "tests/drivers/fmr/AirOracle.h"

#include "platform/kernel/Text.h"

#include <cstdio>
#include <vector>

namespace tessaro::fmr::airtest {
namespace {

// What the parser may accept, and what the tuner counts on.
constexpr DWORD kLowestFrequency = 6400;  // 64 MHz
constexpr DWORD kHighestFrequency = 11000;
constexpr std::size_t kMaxNameChars = 64;  // an RDS radiotext
// An error quotes at most 32 characters of four bytes each; the rest is fixed text.
constexpr std::size_t kMaxMessageBytes = 400;

// The lines as the parser counts them: split at '\n', a final '\n' ends the last line.
std::vector<std::string_view> linesOf(std::string_view text) {
    // "a\n\nb\n" gives "a", "" and "b", and an empty text gives no line at all. The views point
    // into `text` and are valid only as long as it is.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    // A character that is not blank is known to exist here, so the backward search finds one too:
    // "\tab \r" has its first at 1 and its last at 2, and two characters are kept.
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

bool isControl(wchar_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r'; }

// Well-formed UTF-8 without a control character: what a debug line or a terminal shows
// as it is.
bool isShowable(const std::string& s) {
    const std::wstring wide = text::toWide(s);
    // Text that does not come back byte for byte from the conversion counts as malformed.
    if (text::toUtf8(wide) != s) return false;
    for (wchar_t c : wide)
        if (isControl(c)) return false;
    return true;
}

std::string describe(const Station& station) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "station %lu: ", static_cast<unsigned long>(station.frequency));
    return buffer;
}

bool sameStation(const Station& a, const Station& b) {
    return a.frequency == b.frequency && a.signal == b.signal && a.sound.kind == b.sound.kind &&
           a.sound.pitchHz == b.sound.pitchHz && a.name == b.name;
}

bool sameAir(const Air& a, const Air& b) {
    if (a.threshold != b.threshold || a.noiseFloor != b.noiseFloor || a.seekStepMs != b.seekStepMs) return false;
    // The sizes are compared before the loop, which indexes both lists by the first one's count.
    if (a.stations.size() != b.stations.size()) return false;
    for (std::size_t i = 0; i < a.stations.size(); ++i)
        if (!sameStation(a.stations[i], b.stations[i])) return false;
    return true;
}

std::string checkSound(const Sound& sound) {
    switch (sound.kind) {
    // renderAir writes no pitch for noise, so one held here would be lost when the air is read
    // back.
    case SoundKind::Noise: return sound.pitchHz == 0 ? "" : "noise with a pitch";
    case SoundKind::Tone:
    case SoundKind::Chord:
    case SoundKind::Arpeggio:
    case SoundKind::Pulse:
    case SoundKind::Talk: return sound.pitchHz >= 50 && sound.pitchHz <= 5000 ? "" : "pitch outside 50..5000 Hz";
    }
    // The switch has no default: a value outside the enumeration falls through to this line.
    return "a sound of no known kind";
}

std::string checkName(const std::wstring& name) {
    if (name.size() > kMaxNameChars) return "RDS name of " + std::to_string(name.size()) + " characters";
    // renderAir sets the name off with a space, so a blank at either end could not be told from
    // that separator when read back.
    if (!name.empty() && (isBlank(name.front()) || isBlank(name.back()))) return "RDS name with a blank at an end";
    for (wchar_t c : name) {
        // Blanks inside a name are kept; nothing else RDS cannot show.
        if (isControl(c) && c != L'\t') return "RDS name with control character " + std::to_string(c);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return "RDS name with a code point that is none";
    }
    return {};
}

std::string checkAccepted(const Air& air) {
    if (air.threshold < 0 || air.threshold > 100) return "threshold outside 0..100";
    if (air.noiseFloor < 0 || air.noiseFloor > 100) return "noise floor outside 0..100";
    if (air.seekStepMs > 1000) return "seek step over 1000 ms";
    // Meant for frequencies without a station; the callers ask stationAt first, as a station may
    // well be stronger than the floor.
    const auto noiseAt = [&](DWORD frequency) {
        const int signal = air.signalAt(frequency);
        return signal >= 0 && signal <= air.noiseFloor;
    };
    for (std::size_t i = 0; i < air.stations.size(); ++i) {
        const Station& station = air.stations[i];
        if (station.frequency < kLowestFrequency || station.frequency > kHighestFrequency)
            return describe(station) + "outside 64..110 MHz";
        // The comparison is strict, so this one test catches both a wrong order and a repeated
        // frequency.
        if (i > 0 && air.stations[i - 1].frequency >= station.frequency)
            return describe(station) + "out of order or a second time";
        if (station.signal < 0 || station.signal > 100) return describe(station) + "signal outside 0..100";
        if (std::string fault = checkSound(station.sound); !fault.empty()) return describe(station) + fault;
        if (std::string fault = checkName(station.name); !fault.empty()) return describe(station) + fault;
        // Addresses are compared, not values: the lookup has to return this very element of the
        // list.
        if (air.stationAt(station.frequency) != &station) return describe(station) + "not found at its frequency";
        if (air.signalAt(station.frequency) != station.signal) return describe(station) + "measures another signal";
        // One unit is 10 kHz, so a station at 8800 is checked at 8801. If another station sits
        // there its own turn covers it. For a station at 11000 this asks one step beyond the band.
        if (air.stationAt(station.frequency + 1) == nullptr && !noiseAt(station.frequency + 1))
            return describe(station) + "noise above the floor next to it";
    }
    if ((air.stationAt(kLowestFrequency) == nullptr && !noiseAt(kLowestFrequency)) ||
        (air.stationAt(kHighestFrequency) == nullptr && !noiseAt(kHighestFrequency)))
        return "noise above the floor at a band edge";

    // Rendering waits until here because renderAir uses the sound's kind as an index, and
    // checkSound has by now ruled out an unknown one.
    const std::string rendered = renderAir(air);
    const AirResult again = parseAir(rendered);
    if (const auto* error = std::get_if<AirError>(&again)) return "its rendering is refused: " + error->text();
    if (!sameAir(std::get<Air>(again), air)) return "its rendering reads back different";
    return {};
}

std::string checkRefused(std::string_view text, const AirError& error) {
    const std::vector<std::string_view> lines = linesOf(text);
    // Lines count from 1. The test for less than 1 comes first, so a negative number never reaches
    // the unsigned cast, and the index below stays within the list.
    if (error.line < 1 || static_cast<std::size_t>(error.line) > lines.size())
        return "error names line " + std::to_string(error.line) + " of " + std::to_string(lines.size());
    const std::string_view named = trimmed(lines[static_cast<std::size_t>(error.line) - 1]);
    if (named.empty() || named.front() == '#') return "error names a blank or comment line";
    if (error.message.empty()) return "error without a message";
    if (error.message.size() > kMaxMessageBytes)
        return "error message of " + std::to_string(error.message.size()) + " bytes";
    if (!isShowable(error.message)) return "error message with a control or malformed byte";
    if (error.text() != "air.conf line " + std::to_string(error.line) + ": " + error.message)
        return "error text not as logged";
    return {};
}

}  // namespace

std::string checkAir(std::string_view text) {
    const AirResult result = parseAir(text);
    if (const auto* error = std::get_if<AirError>(&result)) return checkRefused(text, *error);
    return checkAccepted(std::get<Air>(result));
}

std::string renderAir(const Air& air) {
    std::string out = "threshold " + std::to_string(air.threshold) + "\nnoise-floor " +
                      std::to_string(air.noiseFloor) + "\nseek-step-ms " + std::to_string(air.seekStepMs) + "\n";
    // Indexed by the value of SoundKind, so the order here has to follow the enumeration; a new
    // kind needs its word at the same place.
    static const char* const kinds[] = {"tone", "chord", "arpeggio", "pulse", "talk", "noise"};
    for (const Station& station : air.stations) {
        char head[96];
        // The hundredths are padded to two digits: 8805 becomes "88.05", where "88.5" would be
        // read back as 8850.
        std::snprintf(head, sizeof head, "station %lu.%02lu %d ", static_cast<unsigned long>(station.frequency / 100),
                      static_cast<unsigned long>(station.frequency % 100), station.signal);
        out += head;
        out += kinds[static_cast<int>(station.sound.kind)];
        if (station.sound.kind != SoundKind::Noise) out += ":" + std::to_string(station.sound.pitchHz);
        if (!station.name.empty()) out += " " + text::toUtf8(station.name);
        out += "\n";
    }
    return out;
}

}  // namespace tessaro::fmr::airtest
