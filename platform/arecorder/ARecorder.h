// The audio recorder library: records what the tuner plays (the audio tap of
// platform/audio) into an MP3 file, one recording at a time.
//
// arOpen checks the format and opens the file; arStart starts capturing; arStop ends the
// capture; arClose finishes the file (the last frames and the info frame that tells
// players its duration). The recording follows the phone's clock: its length is the time
// between arStart and arStop, with silence wherever the tuner played nothing.
//
// Threads: the four calls may come from any thread and are serialised. None of them
// waits for the disk except arClose, which waits a bounded time for the file to be
// finished. Capturing never blocks the tuner's sound thread: audio that the encoder cannot
// take in time is dropped and counted (RecorderStatus). Encoding and writing run on the
// recording's own worker thread, and every encoded frame is written at once, so a
// program killed mid-recording leaves a file that plays up to about the last 100 ms.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstdint>
#include <string>

#define WAVE_FORMAT_PCM 1

// The standard wave-format record. For WAVE_FORMAT_PCM, cbSize is ignored and no extra
// bytes are read after the record.
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
using LPWAVEFORMATEX = WAVEFORMATEX*;
using LPCWAVEFORMATEX = const WAVEFORMATEX*;

// Opens the recording into the device path (created, or emptied when it exists) for PCM
// of 1 or 2 channels, 8 or 16 bits, at 8000, 11025, 12000, 16000, 22050, 24000, 32000,
// 44100 or 48000 samples per second, with a block alignment and byte rate that agree.
// The recording's handle, or null (GetLastError: ERROR_INVALID_PARAMETER for a format or
// path it cannot take, ERROR_BAD_PATHNAME for a path that leaves the phone's file system,
// ERROR_ALREADY_EXISTS while another recording is open, the file error otherwise).
HANDLE arOpen(LPCWSTR pszPath, LPCWAVEFORMATEX pFormat);
// Starts capturing into the recording arOpen returned. FALSE for any other handle or a
// recording already started.
BOOL arStart(HANDLE hRecorder);
// Ends the capture of the open recording. FALSE when none is capturing.
BOOL arStop();
// Finishes and closes the open recording (stopping it first if needed). TRUE when the
// file is complete; FALSE when nothing was open, when writing failed (the file then plays
// up to the failure), or when the disk has not finished within a few seconds (the
// recording then finishes in the background, and the next arOpen need not wait for it).
BOOL arClose();

namespace tessaro::arecorder {

// What the open recording has done so far (all zero and empty when none is open).
struct RecorderStatus {
    bool open = false;
    bool capturing = false;
    std::wstring devicePath;
    std::uint64_t msRecorded = 0;  // handed to the encoder, silence included
    std::uint64_t msDropped = 0;   // tuner sound the encoder could not take in time
    std::uint64_t bytesWritten = 0;
    bool failed = false;               // a write failed; nothing more is written
};
RecorderStatus status();

}  // namespace tessaro::arecorder
