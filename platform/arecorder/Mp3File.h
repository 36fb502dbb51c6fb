// The file a recording writes: every block of encoded frames is written through to the
// kernel as soon as it exists, so a killed program loses only what the encoder still
// held. The first write error (or the phone's storage declared full) ends the writing for
// good; what was written stays and plays.
#pragma once

#include "platform/base/WinTypes.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>

namespace tessaro::arecorder {

class Mp3Encoder;

class Mp3File {
public:
    // Creates or empties the regular file at hostPath; null with *error set (a Win32 code).
    static std::unique_ptr<Mp3File> create(const std::filesystem::path& hostPath, DWORD* error);
    ~Mp3File();
    Mp3File(const Mp3File&) = delete;
    Mp3File& operator=(const Mp3File&) = delete;

    // False once writing has failed.
    bool append(std::span<const std::uint8_t> bytes);
    // Writes the encoder's info frame over the first frame, makes the file durable and
    // closes it. False when any write failed (then no info frame is written: it would
    // claim frames the file does not hold).
    bool finish(Mp3Encoder& encoder);

    bool failed() const { return error_ != 0; }
    DWORD error() const { return error_; }
    std::uint64_t bytesWritten() const { return bytes_; }

private:
    explicit Mp3File(std::FILE* file);
    bool fail(DWORD error);

    std::FILE* file_;
    DWORD error_ = 0;
    std::uint64_t bytes_ = 0;
    std::chrono::steady_clock::time_point nextFullCheck_{};
};

DWORD win32ErrorFromErrno(int err);

}  // namespace tessaro::arecorder
