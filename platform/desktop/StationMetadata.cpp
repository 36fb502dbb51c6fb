#include "platform/desktop/StationMetadata.h"

#include "platform/kernel/Text.h"

#include <cstdio>

namespace tessaro::desktop {
namespace {

// An RDS name is eight characters; the registry value may hold anything another program
// wrote, so it is cut to what a widget can show.
constexpr std::size_t kMaxName = 64;

// The name without the padding and control characters a broadcast carries.
std::wstring cleanName(const std::wstring& raw) {
    std::wstring name;
    for (wchar_t c : raw) {
        if (name.size() >= kMaxName) break;
        name += (c < 0x20 || c == 0x7f) ? L' ' : c;
    }
    std::size_t first = name.find_first_not_of(L' ');
    if (first == std::wstring::npos) return {};
    return name.substr(first, name.find_last_not_of(L' ') - first + 1);
}

}  // namespace

StationMetadata describeStation(DWORD frequency, const std::wstring& psName) {
    StationMetadata m;
    m.frequency = frequency;
    m.album = "FM Radio";
    if (frequency == 0) {
        m.trackId = "/org/mpris/MediaPlayer2/TrackList/NoTrack";
        m.title = "FM Radio";
        return m;
    }
    char mhz[32];
    std::snprintf(mhz, sizeof mhz, "%u.%02u MHz", static_cast<unsigned>(frequency / 100),
                  static_cast<unsigned>(frequency % 100));
    m.trackId = "/org/tessaro/station/" + std::to_string(frequency);
    std::wstring name = cleanName(psName);
    if (name.empty()) {
        m.title = mhz;
    } else {
        m.title = text::toUtf8(name);
        m.artist = mhz;
    }
    return m;
}

const char* playbackStatus(bool radioOn) { return radioOn ? "Playing" : "Stopped"; }

}  // namespace tessaro::desktop
