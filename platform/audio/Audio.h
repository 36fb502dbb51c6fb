// The phone's one sound output stream, and a tap on it for the recorder.
//
// Format everywhere: 16-bit signed, native endian, interleaved stereo (left, right) at
// kSampleRate frames per second.
//
// A producer (the tuner's receiver thread) calls write(); the frames go to every tap
// subscriber first, on the producer's thread, then into a bounded buffer that the output
// device drains in real time. write() blocks while the buffer is full, so the producer
// runs at the device's pace and never far ahead of it. When the output is not open (or no
// sound device exists: a silent dummy output), write() paces itself by the steady clock
// instead, so subscribers still receive the sound in real time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace tessaro::audio {

inline constexpr int kSampleRate = 22050;
inline constexpr int kChannels = 2;
// Largest amount of sound buffered ahead of the device.
inline constexpr int kBufferedMs = 120;

// Opens the output stream (SDL audio; a silent dummy when no device can be opened).
// Idempotent. Returns true when real sound output (or SDL's dummy/disk driver) is open.
bool openOutput();
void closeOutput();
bool outputOpen();

// Delivers frames (interleaved stereo) to the taps and the output; blocks as described
// above. Returns the frames taken.
std::size_t write(const std::int16_t* interleaved, std::size_t frames);

// Frames delivered to the device so far in this process (for tests and the console).
std::uint64_t framesPlayed();

// Tap subscribers see every frame written, in order. The callback runs on the producer's
// thread: it must be quick (copy the frames and return) and must not call back into this
// header. After unsubscribe returns the callback is not running and is not called again.
using TapCallback = std::function<void(const std::int16_t* interleaved, std::size_t frames)>;
using TapId = unsigned;
TapId subscribeTap(TapCallback callback);
void unsubscribeTap(TapId id);
bool hasTapSubscribers();

}  // namespace tessaro::audio
