// arOpen, arStart, arStop, arClose and the status of the one open recording.
#include "platform/arecorder/ARecorder.h"

#include "platform/arecorder/CaptureFormat.h"
#include "platform/arecorder/Mp3Encoder.h"
#include "platform/arecorder/Mp3File.h"
#include "platform/arecorder/Recording.h"
#include "platform/audio/Audio.h"
#include "platform/files/Files.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Text.h"

#include <cstdlib>
#include <cwchar>
#include <memory>
#include <mutex>
#include <system_error>

namespace tessaro::arecorder {
namespace {

// How long arClose waits for the disk before leaving the rest to the worker.
constexpr auto kCloseWait = std::chrono::seconds(2);

struct Recorder {
    std::mutex calls;
    bool atExitSet = false;
    std::shared_ptr<Recording> open;
    std::uintptr_t openId = 0;
    std::uintptr_t lastId = 0;
};

Recorder& recorder() {
    static Recorder* instance = new Recorder;  // lives past exit: a worker may still finish a file
    return *instance;
}

HANDLE refuse(std::wstring_view path, const std::string& why, DWORD error) {
    OutputDebugStringW((L"ARecorder: arOpen(" + std::wstring(path) + L") refused: " + text::toWide(why) + L"\r\n").c_str());
    SetLastError(error);
    return nullptr;
}

// A program that ends with a recording open still leaves a complete file, and no worker
// runs on into the static destructors.
void closeAtExit() { arClose(); }

std::uintptr_t nextId(Recorder& r) {
    // Never 0 (null) nor the all-ones INVALID_HANDLE_VALUE.
    if (++r.lastId == 0 || r.lastId == ~std::uintptr_t{0}) r.lastId = 1;
    return r.lastId;
}

}  // namespace

RecorderStatus status() {
    auto& r = recorder();
    std::lock_guard guard(r.calls);
    RecorderStatus s;
    if (!r.open) return s;
    s.open = true;
    s.capturing = r.open->capturing();
    s.devicePath = r.open->devicePath();
    s.msRecorded = r.open->msRecorded();
    s.msDropped = r.open->msDropped();
    s.bytesWritten = r.open->bytesWritten();
    s.failed = r.open->failed();
    return s;
}

}  // namespace tessaro::arecorder

using namespace tessaro::arecorder;

HANDLE arOpen(LPCWSTR pszPath, LPCWAVEFORMATEX pFormat) {
    if (pszPath == nullptr) return refuse(L"", "no path", ERROR_INVALID_PARAMETER);
    // Bounded read of the caller's text: a path this long is refused by the file system anyway.
    constexpr std::size_t kLongest = MAX_PATH * 4;
    const std::wstring_view path(pszPath, ::wcsnlen(pszPath, kLongest));
    if (path.size() == kLongest) return refuse(path.substr(0, MAX_PATH), "path too long", ERROR_BAD_PATHNAME);

    auto& r = recorder();
    std::lock_guard guard(r.calls);
    if (r.open) return refuse(path, "a recording is open", ERROR_ALREADY_EXISTS);
    auto format = readCaptureFormat(pFormat);
    if (auto* why = std::get_if<std::string>(&format)) return refuse(path, *why, ERROR_INVALID_PARAMETER);
    const auto host = tessaro::files::toHostPath(path);
    if (!host) return refuse(path, "not a path of the phone's file system", ERROR_BAD_PATHNAME);

    std::string why;
    auto encoder = Mp3Encoder::create(std::get<CaptureFormat>(format), tessaro::audio::kSampleRate, &why);
    if (!encoder) return refuse(path, why, ERROR_INVALID_PARAMETER);
    DWORD error = 0;
    auto file = Mp3File::create(*host, &error);
    if (!file) return refuse(path, "the file cannot be created, error " + std::to_string(error), error);

    const CaptureFormat& capture = std::get<CaptureFormat>(format);
    OutputDebugStringW((L"ARecorder: " + std::wstring(path) + L" opened: " + std::to_wstring(capture.sampleRate) + L" Hz, " +
                        std::to_wstring(capture.channels) + L" channels, " + std::to_wstring(capture.bitsPerSample) +
                        L" bits, MP3 at " + std::to_wstring(encoder->bitrateKbps()) + L" kbit/s\r\n")
                           .c_str());
    r.open = std::make_shared<Recording>(std::wstring(path), capture, std::move(encoder), std::move(file));
    r.openId = nextId(r);
    // Registered after the debug output and the files service were first used, so it runs
    // before their statics are destroyed.
    if (!r.atExitSet) r.atExitSet = std::atexit(closeAtExit) == 0;
    return reinterpret_cast<HANDLE>(r.openId);
}

BOOL arStart(HANDLE hRecorder) {
    auto& r = recorder();
    std::lock_guard guard(r.calls);
    if (!r.open || reinterpret_cast<std::uintptr_t>(hRecorder) != r.openId || r.open->started()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    try {
        r.open->start();
    } catch (const std::system_error&) {  // no thread to be had
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return TRUE;
}

BOOL arStop() {
    auto& r = recorder();
    std::lock_guard guard(r.calls);
    if (!r.open || !r.open->capturing()) return FALSE;
    r.open->stop();
    return TRUE;
}

BOOL arClose() {
    auto& r = recorder();
    std::lock_guard guard(r.calls);
    if (!r.open) return FALSE;
    const bool complete = r.open->close(kCloseWait);
    r.open.reset();
    r.openId = 0;
    if (!complete) SetLastError(ERROR_WRITE_FAULT);
    return complete ? TRUE : FALSE;
}
