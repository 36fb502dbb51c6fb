/*
 * Picks one running program by process id and turns each exchange with it into either the reply's
 * text or an exception. askScreen chooses the program anew on each call, so two calls in a row may
 * reach different programs. screenSummary wraps it for the state section at the bottom, where a
 * failure becomes a plain sentence instead of ending the summary. parseCoordinate stands apart and
 * only checks text.
 */
#include "tools/phone/ScreenClient.h"

#include "platform/window/PeerChannel.h"
#include "platform/window/ProgramLife.h"
#include "tools/phone/Command.h"

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <cstdlib>

namespace tessaro::phone {

DWORD screenProgram() {
    if (auto fg = window::foregroundProgram()) return *fg;
    auto programs = window::runningPrograms();
    // Zero means none found; among programs with published windows the highest process id wins.
    DWORD best = 0;
    for (DWORD pid : programs)
        if (!window::publishedWindows(pid).empty()) best = std::max(best, pid);
    if (!best) throw CommandFailed{"no program with a screen is running on this phone"};
    return best;
}

// An empty string can also mean that the program ended before answering, so a caller that needs
// data must check the reply's size, as screenshot does.
std::string askScreen(std::uint16_t kind, const std::string& payload) {
    DWORD pid = screenProgram();
    auto reply = window::peerRequest(pid, kind, payload, 15000);
    if (!reply) {
        // A program that ended while it handled the input (an Exit command) took it.
        if (!window::programAlive(pid)) return {};
        throw CommandFailed{"the program in front (process " + std::to_string(pid) + ") did not answer"};
    }
    std::uint32_t status = 0;
    if (!window::peer::unpack(*reply, status)) throw CommandFailed{"the program in front sent a malformed answer"};
    // unpack has read the four-byte status by now, so the reply is long enough for substr.
    std::string rest = reply->substr(4);
    switch (status) {
    case window::peer::kOk: return rest;
    case window::peer::kBadInput: throw UsageError{rest};
    case window::peer::kNoWindow: throw CommandFailed{rest.empty() ? "no window is there" : rest};
    default: throw CommandFailed{rest.empty() ? "the program refused" : rest};
    }
}

std::optional<std::string> screenSummary() {
    try {
        return askScreen(window::peer::kState, {});
    } catch (const CommandFailed&) {
        return std::nullopt;
    } catch (const UsageError&) {
        return std::nullopt;
    }
}

int parseCoordinate(const std::string& text, const std::string& what) {
    // Digits with an optional minus, nothing else (strtol would also take blanks and '+').
    const std::size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
    // Six digits suffice for the limit: "-100000" passes, while "1000000" and a lone "-" are
    // refused before strtol runs.
    const bool digits = text.size() > first && text.size() <= first + 6 &&
                        std::all_of(text.begin() + static_cast<std::ptrdiff_t>(first), text.end(),
                                    [](char c) { return c >= '0' && c <= '9'; });
    errno = 0;
    char* end = nullptr;
    long v = digits ? std::strtol(text.c_str(), &end, 10) : 0;
    // !digits must come first, because end is still null when strtol was skipped.
    if (!digits || errno != 0 || *end != '\0' || v < -100000 || v > 100000)
        throw UsageError{"malformed " + what + " '" + shortText(text) + "' (expected a whole number of pixels)"};
    return static_cast<int>(v);
}

}  // namespace tessaro::phone

namespace tessaro::phone {
namespace {
// `state` shows what is on screen when a program with a screen runs.
StateSection screenSection("screen", [] {
    const auto summary = screenSummary();
    std::printf("%s", summary ? summary->c_str() : "  no program with a screen is running\n");
});
}  // namespace
}  // namespace tessaro::phone
