// The SDR back-end: IQ from a source (a live RTL-SDR stick or a recording) received by
// our own wide-band FM chain (FmReception) on the tuned channel, and the band's spectrum
// (ChannelSpectrum) for the signal of every channel, which GET_RSSI and seek read.
//
// Threads: render() and idle() run on the receiver thread, which alone touches the source
// and the reception chain; signalAt(), nameAt() and heard() may come from any thread and
// read what the receiver thread last published, under the back-end's lock. The band's
// spectrum costs as much as the reception itself, so the receiver thread takes one only
// when a reading needs it (signalAt waits, bounded, for it: a first one, one after a stick's
// band moved to a channel outside it, or a fresh one) and every few seconds for the
// console.
#pragma once

#include "drivers/fmr/ReceptionStatus.h"

#include "drivers/fmr/Backend.h"
#include "drivers/fmr/ChannelSpectrum.h"
#include "drivers/fmr/FmReception.h"
#include "drivers/fmr/IqSource.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tessaro::fmr {

class SdrBackend final : public Backend {
public:
    using SourceOpener = std::function<std::unique_ptr<IqSource>(std::string* error)>;
    // `statusFolder`: where the reception is reported for the console (empty: nowhere).
    SdrBackend(SourceOpener opener, std::filesystem::path statusFolder);
    ~SdrBackend() override;

    bool live() const override { return true; }
    int signalAt(DWORD frequency) override;
    std::wstring nameAt(DWORD frequency) override;
    void render(const TunerRegisters& regs, bool sounding, std::int16_t* out, std::size_t frames) override;
    void idle() override;
    Heard heard() override;

private:
    bool ensureSource();
    void retune(DWORD frequency, DWORD band);
    void reportHeard(bool force);

    SourceOpener opener_;
    HeardReporter reporter_;

    // Receiver thread only.
    std::unique_ptr<IqSource> source_;
    std::unique_ptr<FmReception> reception_;
    std::unique_ptr<ChannelSpectrum> spectrum_;
    std::vector<std::complex<float>> iq_;
    std::vector<float> audio_;  // decoded, not yet played (interleaved)
    double iqCarry_ = 0;        // fraction of an IQ sample owed to the next block
    DWORD tuned_ = 0;           // 10 kHz units; 0 = not tuned yet
    DWORD tunedBand_ = 0;
    unsigned blocksSinceSnapshot_ = 0;
    std::chrono::steady_clock::time_point lastOpenTry_{};

    // Shared with the command threads; the spectrum is only touched under the lock.
    mutable std::mutex lock_;
    std::condition_variable spectrumReady_;
    std::uint64_t snapshots_ = 0;
    std::chrono::steady_clock::time_point lastSnapshot_{};
    bool spectrumWanted_ = false;
    bool retunable_ = false;
    bool failed_ = false;  // the last attempt to open the source failed
    Heard heard_;
};

}  // namespace tessaro::fmr
