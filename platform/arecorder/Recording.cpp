/*
 * Sound goes from the tap callback through the queue to a worker thread that converts, encodes and
 * writes it. run() wakes at least once a beat, drains the queue, and pads with silence where the
 * sound lags the clock. While the worker runs, it alone touches framesEncoded_, the encoder and
 * the file; status readers get atomic copies. close() calls stop() before it sets finish_, so the
 * end time is fixed when the worker looks for it.
 */
#include "platform/arecorder/Recording.h"

#include "platform/arecorder/SampleConverter.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/DebugOutput.h"

#include <algorithm>

namespace tessaro::arecorder {
namespace {

constexpr std::uint64_t kRate = audio::kSampleRate;
// The worker's beat, and the most it encodes in one piece: every piece is written at once.
constexpr auto kBeat = std::chrono::milliseconds(100);
constexpr std::size_t kPieceFrames = kRate / 10;

constexpr std::uint64_t framesOf(std::uint64_t ms) { return ms * kRate / 1000; }

}  // namespace

// encode() must not be given more than kPieceFrames frames: both buffers hold that many in stereo,
// and a mono recording uses half of converted_.
Recording::Recording(std::wstring devicePath, CaptureFormat format, std::unique_ptr<Mp3Encoder> encoder,
                     std::unique_ptr<Mp3File> file)
    : devicePath_(std::move(devicePath)),
      format_(format),
      encoder_(std::move(encoder)),
      file_(std::move(file)),
      queue_(static_cast<std::size_t>(framesOf(kQueueMs))),
      stereo_(kPieceFrames * 2),
      converted_(kPieceFrames * 2) {}

Recording::~Recording() {
    if (capturing_) audio::unsubscribeTap(tap_);
    // Only the worker itself can drop the last reference while it still runs.
    if (worker_.joinable()) worker_.detach();
}

void Recording::start() {
    if (started_) return;
    // Set before the thread exists, as the worker reads it without a lock.
    startMs_ = kernel::nowMs();
    worker_ = std::thread([self = shared_from_this()] { self->run(); });  // may throw: nothing changed yet
    started_ = true;
    capturing_ = true;
    tap_ = audio::subscribeTap([this](const std::int16_t* frames, std::size_t count) { queue_.push(frames, count); });
}

void Recording::stop() {
    // A second call, such as the one from close(), leaves the first stop time in place.
    if (!capturing_) return;
    audio::unsubscribeTap(tap_);  // no delivery runs after this
    stopMs_ = kernel::nowMs();
    capturing_ = false;
}

bool Recording::close(std::chrono::milliseconds wait) {
    stop();
    if (!started_) return finishFile();
    std::unique_lock guard(lock_);
    finish_ = true;
    wake_.notify_all();
    if (!wake_.wait_for(guard, wait, [&] { return done_; })) {
        // The worker holds its own reference, so it can finish the file after the caller has
        // dropped the recording.
        guard.unlock();
        worker_.detach();
        return false;
    }
    const bool complete = complete_;
    guard.unlock();
    worker_.join();
    return complete;
}

std::uint64_t Recording::wallFrames(std::uint64_t untilMs) const {
    return untilMs > startMs_ ? framesOf(untilMs - startMs_) : 0;
}

std::uint64_t Recording::msRecorded() const { return framesPublished_.load() * 1000 / kRate; }

std::uint64_t Recording::msDropped() const {
    return (queue_.droppedFrames() + framesDroppedLate_.load()) * 1000 / kRate;
}

void Recording::run() {
    for (;;) {
        bool finishing = false;
        {
            std::unique_lock guard(lock_);
            wake_.wait_for(guard, kBeat, [&] { return finish_; });
            finishing = finish_;
        }
        if (finishing) {
            const std::uint64_t end = wallFrames(stopMs_.load());
            drain(end);
            // The tap is gone and drain() has emptied the queue, so pad() cannot return early
            // here.
            pad(end);
            break;
        }
        drain(std::nullopt);
        const std::uint64_t now = wallFrames(kernel::nowMs());
        // A lag of up to 5512 frames (250 ms) is left for late sound to fill; beyond that the
        // silence goes all the way to now.
        if (now > framesEncoded_ + framesOf(kGapMs)) pad(now);
    }
    // Done without the lock: close() must retake it when its wait runs out, and would otherwise be
    // held up by the disk.
    const bool complete = finishFile();
    std::lock_guard guard(lock_);
    complete_ = complete;
    done_ = true;
    wake_.notify_all();
}

void Recording::drain(std::optional<std::uint64_t> end) {
    for (;;) {
        const std::size_t got = queue_.pop(stereo_.data(), kPieceFrames);
        if (got == 0) return;
        // The clock is read for every piece: a write may have stalled since the last one.
        const std::uint64_t limit = end ? *end : wallFrames(kernel::nowMs()) + framesOf(kMaxLeadMs);
        const std::uint64_t room = limit > framesEncoded_ ? limit - framesEncoded_ : 0;
        // With the clock at 22050 frames the limit is 44100. At 43000 encoded there is room for
        // 1100, so a piece of 2205 is dropped whole; with `end` at 44100 it would be cut to 1100
        // instead.
        if (room < got && !end) {
            framesDroppedLate_ += got;  // far ahead of the clock: this piece goes
            continue;
        }
        encode(stereo_.data(), static_cast<std::size_t>(std::min<std::uint64_t>(got, room)));
    }
}

void Recording::pad(std::uint64_t toFrames) {
    std::fill(stereo_.begin(), stereo_.end(), std::int16_t{0});
    while (framesEncoded_ < toFrames) {
        encode(stereo_.data(), static_cast<std::size_t>(std::min<std::uint64_t>(kPieceFrames, toFrames - framesEncoded_)));
        // Sound that arrives meanwhile is not left to overflow the queue.
        if (queue_.queuedFrames() > framesOf(kQueueMs) / 2) return;
    }
}

void Recording::encode(const std::int16_t* stereo, std::size_t frames) {
    if (frames == 0) return;
    // Counted even after a failure: pad() loops until this reaches its target.
    framesEncoded_ += frames;
    framesPublished_ = framesEncoded_;
    if (failed_) return;
    convertSamples(stereo, frames, format_, converted_.data());
    write(encoder_->encode(converted_.data(), frames));
}

void Recording::write(std::span<const std::uint8_t> bytes) {
    if (encoder_->failed() || !file_->append(bytes)) {
        if (!failed_.exchange(true))
            OutputDebugStringW((L"ARecorder: writing " + devicePath_ + L" failed, error " +
                                std::to_wstring(file_->failed() ? file_->error() : ERROR_GEN_FAILURE) + L"\r\n")
                                   .c_str());
        return;
    }
    bytesWritten_ = file_->bytesWritten();
}

bool Recording::finishFile() {
    if (!failed_) write(encoder_->flush());
    // finish() stands first so that it runs after a failure too.
    const bool complete = file_->finish(*encoder_) && !failed_;
    bytesWritten_ = file_->bytesWritten();
    OutputDebugStringW((L"ARecorder: " + devicePath_ + (complete ? L" complete: " : L" incomplete: ") +
                        std::to_wstring(msRecorded()) + L" ms, " + std::to_wstring(msDropped()) + L" ms dropped, " +
                        std::to_wstring(bytesWritten_.load()) + L" bytes\r\n")
                           .c_str());
    return complete;
}

}  // namespace tessaro::arecorder
