// The window directory under run/: each program lists its top-level windows in
// <pid>.windows (one "handle<TAB>class<TAB>title" line each, UTF-8), replaced whole on
// every change. A listing is believed while its program holds its life lock
// (ProgramLife.h); the files of a program that has gone are removed by whoever finds them.
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Text.h"
#include "platform/window/PeerChannel.h"
#include "platform/window/ProgramLife.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>
#include <cwctype>
#include <fstream>
#include <sstream>
#include <thread>

#include <unistd.h>

namespace tessaro::window {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxLine = 1024;
constexpr std::size_t kMaxEntries = 256;

std::mutex g_publishMutex;

std::string clean(const std::wstring& s) {
    std::wstring t = s.substr(0, 255);
    for (auto& c : t)
        if (c == L'\t' || c == L'\n' || c == L'\r') c = L' ';
    return tessaro::text::toUtf8(t);
}

bool sameClass(const std::wstring& a, LPCWSTR b) {
    std::wstring bb = b;
    if (a.size() != bb.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(bb[i])) return false;
    return true;
}

bool matches(const std::wstring& cls, const std::wstring& title, LPCWSTR wantClass, LPCWSTR wantTitle) {
    if (wantClass && !IS_INTRESOURCE(wantClass) && !sameClass(cls, wantClass)) return false;
    if (wantTitle && title != wantTitle) return false;
    return true;
}

// A write that fails (a full disk) keeps the old file and leaves no temporary behind.
// Each program writes a temporary of its own: two programs taking the foreground at the
// same moment must not write into one file.
void writeAtomically(const fs::path& path, const std::string& text) {
    fs::path tmp = path;
    tmp += ".tmp-" + std::to_string(::getpid());
    bool written = false;
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return;
        out << text;
        out.close();
        written = !out.fail();
    }
    std::error_code ec;
    if (written) fs::rename(tmp, path, ec);
    if (!written || ec) fs::remove(tmp, ec);
}

std::vector<DirectoryEntry> parseListing(DWORD pid, const fs::path& file) {
    std::vector<DirectoryEntry> out;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (out.size() < kMaxEntries && std::getline(in, line)) {
        if (line.size() > kMaxLine) continue;
        auto t1 = line.find('\t');
        auto t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
        if (t2 == std::string::npos) continue;
        std::uint64_t value = 0;
        try {
            std::size_t used = 0;
            value = std::stoull(line.substr(0, t1), &used, 16);
            if (used != t1) continue;
        } catch (...) {
            continue;
        }
        HWND h = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value));
        // A handle names its program; a line naming another is not believed.
        if (!h || processOf(h) != pid || normalise(h) != h) continue;
        out.push_back(DirectoryEntry{h, tessaro::text::toWide(line.substr(t1 + 1, t2 - t1 - 1)),
                                     tessaro::text::toWide(line.substr(t2 + 1))});
    }
    return out;
}

std::vector<DWORD> listedPrograms() {
    std::vector<DWORD> pids;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(runFolder(), ec)) {
        auto name = e.path().filename().string();
        auto dot = name.find('.');
        if (dot == std::string::npos || dot == 0) continue;
        std::string ext = name.substr(dot);
        if (ext != ".sock" && ext != ".windows" && ext != ".alive") continue;
        std::string digits = name.substr(0, dot);
        if (!std::all_of(digits.begin(), digits.end(), ::isdigit) || digits.size() > 9) continue;
        DWORD pid = static_cast<DWORD>(std::stoul(digits));
        if (std::find(pids.begin(), pids.end(), pid) == pids.end()) pids.push_back(pid);
    }
    return pids;
}

}  // namespace

void publishWindows() {
    std::ostringstream text;
    {
        std::lock_guard g(lock());
        for (HWND h : zOrder()) {
            WindowPtr w = find(h);
            if (!w || w->destroying || w->creating || w->kind == WindowKind::MenuBar) continue;
            text << std::hex << reinterpret_cast<std::uintptr_t>(w->handle) << '\t' << clean(w->className) << '\t'
                 << clean(w->title) << '\n';
        }
    }
    std::lock_guard g(g_publishMutex);
    writeAtomically(runFolder() / (std::to_string(::getpid()) + ".windows"), text.str());
}

void removeDirectoryEntries() {
    std::error_code ec;
    fs::remove(runFolder() / (std::to_string(::getpid()) + ".windows"), ec);
}

std::vector<DWORD> runningPrograms() {
    std::vector<DWORD> live;
    DWORD me = static_cast<DWORD>(::getpid());
    for (DWORD pid : listedPrograms()) {
        if (pid == me) {
            live.push_back(pid);
            continue;
        }
        // A program that is only slow to answer is still running; one that is gone
        // leaves its files to be removed here. Its lock alone decides: when the removal
        // fails because another program is removing the same files at this moment, they
        // are still those of a program that has gone, and its listing (perhaps not yet
        // removed) must not be believed. Asked again after the removal, so a program that
        // took the pid meanwhile counts.
        if (programAlive(pid) || (!removeIfGone(pid) && programAlive(pid))) live.push_back(pid);
    }
    return live;
}

std::vector<DirectoryEntry> publishedWindows(DWORD pid) {
    return parseListing(pid, runFolder() / (std::to_string(pid) + ".windows"));
}

bool remoteWindowExists(HWND hwnd) {
    DWORD pid = processOf(hwnd);
    bool listed = false;
    for (auto& e : publishedWindows(pid))
        if (e.hwnd == normalise(hwnd)) listed = true;
    return listed && programAlive(pid);
}

std::optional<DWORD> foregroundProgram() {
    std::ifstream in(runFolder() / "foreground");
    unsigned long pid = 0;
    if (!(in >> pid) || pid == 0 || pid > 0xFFFFFFFFul) return std::nullopt;
    DWORD p = static_cast<DWORD>(pid);
    if (!programAlive(p)) return std::nullopt;
    return p;
}

namespace {

// run/foreground: the program in front, and on the second line the one before it.
std::pair<DWORD, DWORD> readForeground() {
    std::ifstream in(runFolder() / "foreground");
    unsigned long now = 0, before = 0;
    in >> now >> before;
    auto fit = [](unsigned long v) { return v <= 0xFFFFFFFFul ? static_cast<DWORD>(v) : 0; };
    return {fit(now), fit(before)};
}

}  // namespace

void claimForeground() {
    DWORD me = static_cast<DWORD>(::getpid());
    auto [previous, ignored] = readForeground();
    (void)ignored;
    if (previous == me) return;
    writeAtomically(runFolder() / "foreground", std::to_string(me) + "\n" + std::to_string(previous) + "\n");
    if (previous) {
        // Told without waiting: its windows learn they lost the foreground on their own
        // threads.
        DWORD p = previous;
        std::thread([p] { peerRequest(p, peer::kDeactivate, {}, 1000); }).detach();
    }
}

void handForegroundBack() {
    DWORD me = static_cast<DWORD>(::getpid());
    auto [now, before] = readForeground();
    if (now != me || !before || before == me) return;
    writeAtomically(runFolder() / "foreground", std::to_string(before) + "\n0\n");
    peerRequest(before, peer::kReactivate, {}, 500);
}

}  // namespace tessaro::window

using namespace tessaro::window;

HWND FindWindowW(LPCWSTR className, LPCWSTR title) {
    {
        std::lock_guard g(lock());
        for (HWND h : zOrder()) {
            WindowPtr w = find(h);
            if (!w || w->destroying || w->kind == WindowKind::MenuBar) continue;
            if (matches(w->className, w->title, className, title)) return w->handle;
        }
    }
    DWORD me = static_cast<DWORD>(::getpid());
    for (DWORD pid : runningPrograms()) {
        if (pid == me) continue;
        for (auto& e : publishedWindows(pid))
            if (matches(e.className, e.title, className, title)) return e.hwnd;
    }
    return nullptr;
}
