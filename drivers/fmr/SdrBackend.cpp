#include "drivers/fmr/SdrBackend.h"

#include "drivers/fmr/ReceptionStatus.h"
#include "platform/audio/Audio.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace tessaro::fmr {
namespace {

constexpr double kAudioRate = audio::kSampleRate;
constexpr float kAudioGain = 0.7f;           // at volume 30: a full-deviation tone at 70 %
constexpr double kStickOffsetHz = 250000;    // a stick's band sits beside its DC spike
constexpr unsigned kSnapshotBlocks = 10;     // a spectrum averages 100 ms
// The band's spectrum is only taken when it is asked for: a reading older than this makes
// the signal wait for a new one (a seek steps through one spectrum for a second) ...
constexpr auto kSpectrumFresh = std::chrono::seconds(1);
// ... and while playing it is renewed this often for the signal the console shows.
constexpr auto kSpectrumRenew = std::chrono::seconds(2);
constexpr auto kRetryOpen = std::chrono::seconds(1);
constexpr auto kSignalWait = std::chrono::milliseconds(1500);
constexpr std::size_t kMaxBacklogFrames = audio::kSampleRate / 10;

// Frequencies come in units of 10 kHz: 9810 is 98.1 MHz.
double hz(DWORD frequency) { return static_cast<double>(frequency) * 10000.0; }


}  // namespace

SdrBackend::SdrBackend(SourceOpener opener, std::filesystem::path statusFolder)
    : opener_(std::move(opener)), reporter_(std::move(statusFolder)) {}

SdrBackend::~SdrBackend() = default;

bool SdrBackend::ensureSource() {
    if (source_) return true;
    const auto now = std::chrono::steady_clock::now();
    // The epoch value means no attempt has been made since the start or the last idle(), so that
    // one is not held back.
    if (lastOpenTry_ != std::chrono::steady_clock::time_point{} && now - lastOpenTry_ < kRetryOpen) return false;
    lastOpenTry_ = now;
    std::string error;
    auto source = opener_(&error);
    if (!source) {
        {
            std::lock_guard guard(lock_);
            heard_ = {};
            heard_.problem = error;
            failed_ = true;
        }
        // failed_ satisfies the wait in signalAt(), so its callers return now instead of sitting
        // out the timeout.
        spectrumReady_.notify_all();
        return false;
    }
    source_ = std::move(source);
    reception_ = std::make_unique<FmReception>(source_->rate(), kAudioRate);
    {
        std::lock_guard guard(lock_);
        spectrum_ = std::make_unique<ChannelSpectrum>(source_->rate(), source_->centreHz());
        retunable_ = source_->retunable();
        failed_ = false;
        heard_.problem.clear();
    }
    // Zero differs from a real channel, so render() retunes the new reception chain even if the
    // registers have not changed.
    tuned_ = 0;
    audio_.clear();
    iqCarry_ = 0;
    blocksSinceSnapshot_ = 0;
    return true;
}

void SdrBackend::retune(DWORD frequency, DWORD band) {
    tuned_ = frequency;
    tunedBand_ = band;
    bool covered = false;
    {
        std::lock_guard guard(lock_);
        covered = spectrum_->covers(hz(frequency));
    }
    if (!covered && source_->retunable() && source_->setCentre(hz(frequency) + kStickOffsetHz)) {
        std::lock_guard guard(lock_);
        spectrum_->setCentre(source_->centreHz());
        blocksSinceSnapshot_ = 0;
    }
    // The carrier is expected where the band's stations sit; the reception tracks it from there.
    double carrierHz = 0;
    {
        std::lock_guard guard(lock_);
        carrierHz = hz(frequency) * spectrum_->offsetPpm() * 1e-6;
    }
    reception_->tune(hz(frequency) - source_->centreHz(), carrierHz);
    reception_->setDeemphasis(band == 0 ? 75 : 50);  // the USA's band uses 75 us
    audio_.clear();
    bool hadName = false;
    {
        std::lock_guard guard(lock_);
        hadName = !heard_.ps.empty();
        heard_ = {};
        heard_.frequency = frequency;
    }
    if (hadName) nameChanged();
}

void SdrBackend::render(const TunerRegisters& regs, bool sounding, std::int16_t* out, std::size_t frames) {
    std::fill(out, out + frames * audio::kChannels, std::int16_t{0});
    if (!ensureSource()) {
        reportHeard(false);
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long long>(frames * 1e6 / kAudioRate)));
        return;
    }
    if (regs.frequency != tuned_ || regs.band != tunedBand_) retune(regs.frequency, regs.band);
    reception_->setStereoAllowed(regs.stereo != 0);

    const double wanted = static_cast<double>(frames) * source_->rate() / kAudioRate + iqCarry_;
    const auto n = static_cast<std::size_t>(wanted);
    iqCarry_ = wanted - static_cast<double>(n);
    iq_.resize(n);
    if (!source_->read(iq_.data(), n)) {
        bool hadName = false;
        {
            std::lock_guard guard(lock_);
            hadName = !heard_.ps.empty();
            heard_ = {};
            heard_.problem = source_->error();
            failed_ = true;
            spectrum_.reset();
        }
        spectrumReady_.notify_all();
        source_.reset();
        // A source lost mid-programme (a server gone away) takes its station's name with it.
        if (hadName) nameChanged();
        reportHeard(true);
        return;
    }
    bool snapshot = false;
    {
        std::lock_guard guard(lock_);
        const auto now = std::chrono::steady_clock::now();
        if (spectrumWanted_ || !spectrum_->ready() || now - lastSnapshot_ >= kSpectrumRenew) {
            spectrum_->write(iq_.data(), n);
            if (++blocksSinceSnapshot_ >= kSnapshotBlocks) {
                spectrum_->snapshot();
                blocksSinceSnapshot_ = 0;
                ++snapshots_;
                lastSnapshot_ = now;
                spectrumWanted_ = false;
                snapshot = true;
            }
        }
    }
    if (snapshot) spectrumReady_.notify_all();

    reception_->process(iq_.data(), n, audio_);
    const std::size_t available = std::min(frames, audio_.size() / 2);
    if (sounding) {
        const float gain = kAudioGain * static_cast<float>(std::min(regs.volume, 30u)) / 30.0f;
        // Decoded sound that is not there yet (the filters' delay at a tune) is silence
        // at the start of the block.
        std::int16_t* to = out + (frames - available) * audio::kChannels;
        for (std::size_t i = 0; i < 2 * available; ++i)
            to[i] = static_cast<std::int16_t>(std::lround(std::clamp(audio_[i] * gain, -1.0f, 1.0f) * 32767.0f));
    }
    audio_.erase(audio_.begin(), audio_.begin() + static_cast<long>(2 * available));
    if (audio_.size() > 2 * kMaxBacklogFrames) audio_.clear();

    const RdsDecoder& rds = reception_->rds();
    bool nameDiffers = false;
    {
        std::lock_guard guard(lock_);
        nameDiffers = heard_.ps != rds.ps();
        heard_.frequency = tuned_;
        heard_.signal = spectrum_->signalAt(hz(tuned_));
        // To 100 Hz: the tracking's jitter should not rewrite the report every time.
        heard_.carrierOffsetHz = static_cast<int>(std::lround(reception_->carrierOffsetHz() / 100) * 100);
        heard_.stereo = reception_->stereo() && regs.stereo != 0;
        heard_.rdsSync = reception_->rdsSynchronised();
        heard_.pi = rds.pi();
        heard_.pty = rds.pty();
        heard_.ps = rds.ps();
        heard_.radiotext = rds.radiotext();
        heard_.problem = source_->notice();
    }
    if (nameDiffers) nameChanged();
    reportHeard(nameDiffers);  // a new name is shown at once
}

void SdrBackend::idle() {
    // The receiver loop calls this repeatedly while the tuner is off, so repeats return here.
    // After a failed read only reception_ is left, and that still has to be cleared.
    if (!source_ && !reception_) return;
    source_.reset();
    reception_.reset();
    tuned_ = 0;
    audio_.clear();
    // Lets the next render() open the source without waiting out the retry interval.
    lastOpenTry_ = {};
    bool hadName = false;
    {
        std::lock_guard guard(lock_);
        spectrum_.reset();
        failed_ = false;
        hadName = !heard_.ps.empty();
        heard_ = {};
    }
    if (hadName) nameChanged();
    reportHeard(true);
}

int SdrBackend::signalAt(DWORD frequency) {
    std::unique_lock guard(lock_);
    // A spectrum that covers the channel and is fresh answers at once. Otherwise wait
    // (bounded) for the next one: the first after the source opened, for a stick the one
    // after the band moved to the channel, or one asked for now. A source that could not
    // be opened answers at once: nothing is received.
    const auto usable = [&] {
        return spectrum_ && spectrum_->ready() && (!retunable_ || spectrum_->covers(hz(frequency)));
    };
    const bool fresh = usable() && std::chrono::steady_clock::now() - lastSnapshot_ <= kSpectrumFresh;
    if (!fresh && !failed_) {
        const std::uint64_t before = snapshots_;
        spectrumWanted_ = true;
        spectrumReady_.wait_for(guard, kSignalWait, [&] { return failed_ || (snapshots_ > before && usable()); });
    }
    return usable() ? spectrum_->signalAt(hz(frequency)) : 0;
}

std::wstring SdrBackend::nameAt(DWORD frequency) {
    std::lock_guard guard(lock_);
    // Only the tuned channel has a decoded name; others give an empty string.
    return heard_.frequency == frequency ? heard_.ps : std::wstring();
}

Heard SdrBackend::heard() {
    std::lock_guard guard(lock_);
    return heard_;
}

void SdrBackend::reportHeard(bool force) {
    // heard() takes the lock itself, so the caller must not hold it.
    reporter_.report([this] { return heard(); }, force);
}

}  // namespace tessaro::fmr
