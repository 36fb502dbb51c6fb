/*
 * Opens a SoapySDR device and delivers its samples as complex floats in blocks of exactly the size
 * asked for. open() does all the set-up and builds an object only once the stream is running, so
 * the other methods can rely on a valid device and stream. setCentre() moves the band and leaves a
 * count of samples in skip_, which the following read() calls use up before they keep anything. A
 * failed read() leaves its reason in error_, and the destructor gives stream and device back.
 */
#include "drivers/fmr/SoapySource.h"

#include "drivers/fmr/BackendChoice.h"
#include "drivers/fmr/Receiver.h"
#include "drivers/fmr/SourceLog.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/Text.h"

#include <SoapySDR/Device.hpp>
#include <SoapySDR/Errors.hpp>
#include <SoapySDR/Formats.hpp>
#include <SoapySDR/Logger.hpp>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace tessaro::fmr {
namespace {

constexpr long kReadTimeoutUs = 200000;
constexpr auto kFailingFor = std::chrono::seconds(1);
constexpr auto kErrorPause = std::chrono::milliseconds(10);  // between failed reads: no busy loop
constexpr double kSettleSeconds = 0.01;

// SoapySDR and its modules log to standard error; their warnings belong in the debug log.
void soapyLog(const SoapySDRLogLevel level, const char* message) {
    // SoapySDR numbers its levels from the most severe upwards, so a greater value is less serious
    // and is dropped.
    if (level > SOAPY_SDR_WARNING) return;
    OutputDebugStringW(text::toWide(std::string("FMR1: SoapySDR: ") + message + "\r\n").c_str());
}

void routeSoapyLog() {
    // The static's initialiser runs once per process, however often a source is reopened.
    static const bool routed = (SoapySDR::registerLogHandler(soapyLog), true);
    (void)routed;
}

}  // namespace

double chooseRate(const std::vector<std::pair<double, double>>& ranges, double wanted) {
    double best = 0;
    for (const auto& [low, high] : ranges) {
        // Each range is first cut to what the reception takes. With limits of 0.24 and 3.2 MS/s
        // and 1 MS/s wanted, a range of 2 to 10 becomes 2 to 3.2 and offers 2; a single rate of 6
        // ends up with lo above hi and is passed over.
        const double lo = std::max(low, static_cast<double>(kMinIqRate));
        const double hi = std::min(high, static_cast<double>(kMaxIqRate));
        if (lo > hi) continue;
        const double candidate = std::clamp(wanted, lo, hi);
        // A best of 0 means nothing has been found yet. On a tie the earlier range wins.
        if (best == 0 || std::abs(candidate - wanted) < std::abs(best - wanted)) best = candidate;
    }
    return best;
}

std::unique_ptr<SoapySource> SoapySource::open(const std::string& args, std::uint32_t rate, int ppm, double centreHz,
                                               std::string* error) {
    // Comes before the first call into SoapySDR here, so that warnings from the device search
    // reach the debug log too.
    routeSoapyLog();
    const std::string who = "SoapySDR " + (args.empty() ? std::string("(the first device)") : "'" + args + "'");
    SoapySDR::Device* device = nullptr;
    try {
        // Searching first tells "nothing matches" apart from "found but cannot be opened". If
        // several devices match, the first is taken.
        const auto found = SoapySDR::Device::enumerate(args);
        if (found.empty()) {
            *error = args.empty() ? "no SoapySDR device is plugged in (or no module for it is installed)"
                                  : "no SoapySDR device matches '" + args + "' (not plugged in, or no module for it)";
            logSourceLine(who, *error);
            return nullptr;
        }
        device = SoapySDR::Device::make(found.front());
    } catch (const std::exception& e) {
        *error = who + ": cannot open the device: " + e.what();
        logSourceLine(who, *error);
        return nullptr;
    }
    if (!device) {
        *error = who + ": cannot open the device";
        logSourceLine(who, *error);
        return nullptr;
    }
    static const bool stopsFirst = (stopReceiverBeforeLibrariesEnd(), true);
    (void)stopsFirst;
    // Declared outside the try so that the handler can close a stream that was set up but failed
    // to start.
    SoapySDR::Stream* stream = nullptr;
    try {
        std::vector<std::pair<double, double>> ranges;
        for (const auto& range : device->getSampleRateRange(SOAPY_SDR_RX, 0))
            ranges.emplace_back(range.minimum(), range.maximum());
        // Single rates join the list as ranges of zero width, so chooseRate() treats both kinds
        // alike.
        for (const double offered : device->listSampleRates(SOAPY_SDR_RX, 0)) ranges.emplace_back(offered, offered);
        const double chosen = chooseRate(ranges, rate);
        if (chosen == 0) throw std::runtime_error("it offers no sample rate between 0.24 and 3.2 MS/s");
        device->setSampleRate(SOAPY_SDR_RX, 0, chosen);
        if (device->hasGainMode(SOAPY_SDR_RX, 0)) device->setGainMode(SOAPY_SDR_RX, 0, true);
        // Stays 1 when the device corrects itself, or the correction would be applied twice.
        // Otherwise, at 50 ppm, a wanted 100 MHz is asked for as about 99.995 MHz.
        double factor = 1.0;
        if (ppm != 0) {
            if (device->hasFrequencyCorrection(SOAPY_SDR_RX, 0))
                device->setFrequencyCorrection(SOAPY_SDR_RX, 0, ppm);
            else
                factor = 1.0 / (1.0 + ppm * 1e-6);  // a fast crystal tunes high: ask for less
        }
        device->setFrequency(SOAPY_SDR_RX, 0, centreHz * factor);
        // CF32 matches the std::complex<float> buffers that read() passes straight to the device.
        stream = device->setupStream(SOAPY_SDR_RX, SOAPY_SDR_CF32, {0});
        if (!stream || device->activateStream(stream) != 0) throw std::runtime_error("cannot start its stream");
        // The device may settle on a rate slightly off the one requested. The reported one is
        // kept, since the back-end computes its block sizes and its reception from rate().
        const double actual = device->getSampleRate(SOAPY_SDR_RX, 0);
        logSourceLine(who, "opened " + device->getDriverKey() + " at " + std::to_string(std::lround(actual)) + " S/s");
        // From here the object owns device and stream, and its destructor releases them.
        return std::unique_ptr<SoapySource>(
            new SoapySource(device, stream, who, actual > 0 ? actual : chosen, centreHz, factor));
    } catch (const std::exception& e) {
        *error = who + ": cannot set the device up: " + e.what();
        logSourceLine(who, *error);
        // An exception during the clean-up is swallowed, so the caller still gets null and the
        // reason already stored.
        try {
            if (stream) device->closeStream(stream);
            SoapySDR::Device::unmake(device);
        } catch (const std::exception&) {
        }
        return nullptr;
    }
}

SoapySource::SoapySource(SoapySDR::Device* device, SoapySDR::Stream* stream, std::string who, double rate,
                         double centreHz, double tuningFactor)
    : device_(device), stream_(stream), who_(std::move(who)), rate_(rate), centreHz_(centreHz),
      tuningFactor_(tuningFactor) {}

// The stream has to be stopped and closed before its device is released. Nothing may be thrown out
// of a destructor.
SoapySource::~SoapySource() {
    try {
        device_->deactivateStream(stream_);
        device_->closeStream(stream_);
        SoapySDR::Device::unmake(device_);
    } catch (const std::exception&) {
    }
}

bool SoapySource::setCentre(double hz) {
    try {
        device_->setFrequency(SOAPY_SDR_RX, 0, hz * tuningFactor_);
    } catch (const std::exception& e) {
        logSourceLine(who_, std::string("cannot retune: ") + e.what());
        return false;
    }
    // Set only after the device accepted the change, so a failed retune leaves centreHz() at the
    // previous value. It holds the wanted frequency, without the tuning factor.
    centreHz_ = hz;
    // 10 ms of samples, 24000 at 2.4 MS/s. Assigned and not added, so a second retune starts the
    // wait afresh.
    skip_ = static_cast<std::size_t>(rate_ * kSettleSeconds);
    return true;
}

// Blocks until n samples are stored or the device is given up; after false, the buffer may be
// partly filled.
bool SoapySource::read(std::complex<float>* out, std::size_t n) {
    std::size_t done = 0;
    auto lastGood = std::chrono::steady_clock::now();
    int lastError = 0;
    while (done < n) {
        void* buffers[] = {out + done};
        int flags = 0;
        long long timeNs = 0;
        int got = 0;
        try {
            // May return fewer samples than asked for, hence the loop, or a negative error code.
            got = device_->readStream(stream_, buffers, n - done, flags, timeNs, kReadTimeoutUs);
        } catch (const std::exception& e) {
            error_ = who_ + ": reading failed: " + e.what();
            logSourceLine(who_, error_);
            return false;
        }
        const auto now = std::chrono::steady_clock::now();
        if (got > 0) {
            const auto taken = static_cast<std::size_t>(got);
            // With 3000 to skip and reads of 2560, the first is dropped whole and done stays 0;
            // the second loses 440 and keeps 2120, moved down to close the gap.
            const std::size_t dropped = std::min(skip_, taken);
            if (dropped > 0) {
                std::copy(out + done + dropped, out + done + taken, out + done);
                skip_ -= dropped;
            }
            done += taken - dropped;
            // Dropped samples count as delivery too, so settling after a retune is not mistaken
            // for a dead device.
            lastGood = now;
            continue;
        }
        // An overflow only lost samples; a timeout is a slow device; anything else is an
        // error. Each is retried until the device has delivered nothing for a second.
        if (got != SOAPY_SDR_OVERFLOW && got != SOAPY_SDR_TIMEOUT) {
            // A return of 0 lands here as well; stored as 0, it makes the message below speak of
            // missing samples, not of an error.
            lastError = got;
            std::this_thread::sleep_for(kErrorPause);
        }
        // Checked only after a call returns: with timeouts of 200 ms, a silent device is given up
        // after roughly 1 to 1.2 s. The clock starts anew with each read().
        if (now - lastGood > kFailingFor) {
            error_ = who_ + ": the device " +
                     (lastError ? std::string("fails every read (") + SoapySDR::errToStr(lastError) + ")"
                                : std::string("delivers no samples"));
            logSourceLine(who_, error_);
            return false;
        }
    }
    return true;
}

}  // namespace tessaro::fmr
