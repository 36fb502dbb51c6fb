// Talking to the other programs of the device: each program with windows listens on
// run/<pid>.sock; peers are checked to be the same user. The window directory
// run/<pid>.windows lists a program's top-level windows for FindWindowW.
#pragma once

#include "platform/window/PeerProtocol.h"
#include "platform/window/WindowTypes.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessaro::window {

// One request to the program `pid`, answered within timeoutMs; nothing when the program
// is not running or does not answer.
std::optional<std::string> peerRequest(DWORD pid, std::uint16_t kind, const std::string& payload,
                                       DWORD timeoutMs = 5000);

// A window message sent to another program's window, waiting at most timeoutMs (at most
// 30 s) for the answer. Arrived: the program has it but has not answered in time, or its
// procedure is waiting for a person (a message box, a dialog); its result is dropped.
struct SendOutcome {
    enum Delivery { NotAnswered, Refused, Answered, Arrived } delivery;
    LRESULT result;
};
SendOutcome sendToOtherProgram(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD timeoutMs);

// The programs with a live socket (stale entries of crashed programs are removed).
std::vector<DWORD> runningPrograms();

struct DirectoryEntry {
    HWND hwnd;
    std::wstring className;
    std::wstring title;
};
// The windows a running program has published (nothing for a program that is gone).
std::vector<DirectoryEntry> publishedWindows(DWORD pid);

// A window of another program that it has published and that program still runs.
bool remoteWindowExists(HWND hwnd);

// The program that last took the foreground, if it still runs.
std::optional<DWORD> foregroundProgram();

// This program takes the foreground: the one that had it is told.
void claimForeground();
// This program ends: if it is in front, the program that was in front before it comes back.
void handForegroundBack();
bool requestRemoteForeground(HWND hwnd, bool withOwned);

std::filesystem::path runFolder();

}  // namespace tessaro::window
