// A SoapySDR device module for tests ("driver=tessaro_iq"): a receiver that hears a cu8
// recording as the air around the recording's centre, shifted to the frequency it is
// tuned to (through ShiftedAir), paced by the clock like real hardware. Arguments:
//   file=PATH        the recording (required: without it nothing is found)
//   rate=S/s         its rate (default 1024000), the only usable rate the device offers
//   centre=Hz        its centre (default 98000000)
//   noise=RMS        the air's noise (default 0.01)
//   crystal=PPM      how far the device's crystal is off (default 0)
//   correction=1     the device corrects its crystal itself (setFrequencyCorrection)
//   failing=1        every read fails
//   log=PATH         appends what the device was told ("frequency 98350000", ...)
// Loaded by SoapySDR from SOAPY_SDR_PLUGIN_PATH.
#include "tests/support/ShiftedAir.h"

#include <SoapySDR/Device.hpp>
#include <SoapySDR/Errors.hpp>
#include <SoapySDR/Formats.hpp>
#include <SoapySDR/Registry.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

// The default stands in only for an absent key; a key that is present is returned as it stands,
// even when its value is empty.
std::string arg(const SoapySDR::Kwargs& args, const std::string& key, const std::string& otherwise = "") {
    const auto found = args.find(key);
    return found == args.end() ? otherwise : found->second;
}

class IqFileDevice final : public SoapySDR::Device {
public:
    // Members are initialised in the order they are declared, so rate_ must stay declared before
    // air_, which is built from it. A number std::stod cannot read, or a recording load refuses,
    // throws here and no device comes into being.
    explicit IqFileDevice(const SoapySDR::Kwargs& args)
        : rate_(std::stod(arg(args, "rate", "1024000"))), crystal_(std::stod(arg(args, "crystal", "0"))),
          correctable_(arg(args, "correction") == "1"), failing_(arg(args, "failing") == "1"),
          log_(arg(args, "log")), air_(load(arg(args, "file")), rate_, std::stod(arg(args, "centre", "98000000")),
                                     std::stod(arg(args, "noise", "0.01"))) {}

    std::string getDriverKey() const override { return "tessaro_iq"; }
    std::string getHardwareKey() const override { return "recording"; }
    size_t getNumChannels(const int) const override { return 1; }

    // The second rate is listed, but setSampleRate refuses it: a caller has to choose rate_ from
    // the list, not simply the highest.
    std::vector<double> listSampleRates(const int, const size_t) const override { return {rate_, 10e6}; }
    SoapySDR::RangeList getSampleRateRange(const int, const size_t) const override {
        return {SoapySDR::Range(rate_, rate_), SoapySDR::Range(10e6, 10e6)};
    }
    // The log line comes before the check, so a refused rate is logged too. The comparison is
    // exact: pass the listed value back unrounded.
    void setSampleRate(const int, const size_t, const double rate) override {
        note("rate " + std::to_string(std::llround(rate)));
        if (rate != rate_) throw std::runtime_error("this recording plays at its own rate only");
    }
    double getSampleRate(const int, const size_t) const override { return rate_; }

    bool hasFrequencyCorrection(const int, const size_t) const override { return correctable_; }
    // Takes effect at once on the frequency already set. The log rounds to whole ppm, while the
    // tuning uses the full value.
    void setFrequencyCorrection(const int, const size_t, const double ppm) override {
        note("correction " + std::to_string(std::llround(ppm)));
        std::lock_guard guard(lock_);
        correction_ = ppm;
        retune();
    }
    double getFrequencyCorrection(const int, const size_t) const override { return correction_; }

    // Keeps the frequency as asked, which getFrequency reports, while retune moves the air by the
    // remaining crystal error. With crystal=10 and no correction, 98000000 is heard at 98000980; a
    // correction of 10 brings it back to 98000000.
    void setFrequency(const int, const size_t, const double frequency, const SoapySDR::Kwargs&) override {
        note("frequency " + std::to_string(std::llround(frequency)));
        std::lock_guard guard(lock_);
        frequency_ = frequency;
        retune();
    }
    double getFrequency(const int, const size_t) const override { return frequency_; }

    // The handle is the device itself in disguise, so closeStream has nothing to free. Other
    // formats are refused because readStream writes complex floats into the buffer.
    SoapySDR::Stream* setupStream(const int, const std::string& format, const std::vector<size_t>&,
                                  const SoapySDR::Kwargs&) override {
        if (format != SOAPY_SDR_CF32) throw std::runtime_error("CF32 only");
        return reinterpret_cast<SoapySDR::Stream*>(this);
    }
    void closeStream(SoapySDR::Stream*) override {}
    // The clock and the count restart together: with an old count kept, reads would time out until
    // the new clock caught up with it. The air itself is not rewound.
    int activateStream(SoapySDR::Stream*, const int, const long long, const size_t) override {
        start_ = std::chrono::steady_clock::now();
        delivered_ = 0;
        return 0;
    }
    int deactivateStream(SoapySDR::Stream*, const int, const long long) override { return 0; }

    // Hands out the samples the clock has made due since activateStream, less those already
    // delivered. At 1024000 S/s, 10240 are due after 10 ms: a read of 4096 returns at once and
    // leaves 6144 for the next. A read may return fewer than asked, and a late reader gets the
    // backlog, not an overflow.
    int readStream(SoapySDR::Stream*, void* const* buffs, const size_t numElems, int& flags, long long&,
                   const long timeoutUs) override {
        flags = 0;
        if (failing_) return SOAPY_SDR_STREAM_ERROR;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(timeoutUs);
        for (;;) {
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
            const auto due = static_cast<std::uint64_t>(elapsed.count() * rate_);
            if (due > delivered_) {
                const std::size_t n = std::min<std::uint64_t>(numElems, due - delivered_);
                // Taken only around the air, not during the sleep below, so a waiting read does
                // not hold up tuning from another thread.
                std::lock_guard guard(lock_);
                air_.next(static_cast<std::complex<float>*>(buffs[0]), n);
                delivered_ += n;
                return static_cast<int>(n);
            }
            // Tested after the due samples, so even a zero timeout delivers what is ready.
            if (std::chrono::steady_clock::now() >= deadline) return SOAPY_SDR_TIMEOUT;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

private:
    static std::vector<std::complex<float>> load(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
        // A file that cannot be opened reads as no bytes, so it ends here just as an empty one
        // does. An odd last byte is dropped below.
        if (bytes.size() < 2) throw std::runtime_error("no recording at '" + path + "'");
        std::vector<std::complex<float>> samples(bytes.size() / 2);
        // Bytes 0 to 255 map to -1 to 1 around 127.5, so no byte gives exactly zero.
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = {(bytes[2 * i] - 127.5f) / 127.5f, (bytes[2 * i + 1] - 127.5f) / 127.5f};
        return samples;
    }
    // Under the lock: what a receiver tuned to frequency_ hears with its crystal off by
    // crystal_ and corrected by correction_.
    void retune() { air_.tune(frequency_ * (1.0 + (crystal_ - correction_) * 1e-6)); }
    // The file is opened and closed for each line, so a test can read the log while the device is
    // still in use.
    void note(const std::string& line) {
        if (log_.empty()) return;
        std::ofstream(log_, std::ios::app) << line << "\n";
    }

    const double rate_;
    const double crystal_;
    const bool correctable_;
    const bool failing_;
    const std::string log_;
    std::mutex lock_;
    tessaro::testing::ShiftedAir air_;
    double frequency_ = 98000000;
    double correction_ = 0;
    std::chrono::steady_clock::time_point start_{};
    // Samples handed out since the last activateStream.
    std::uint64_t delivered_ = 0;
};

// An absent driver matches as well, but a file must be named. The recording is not opened here, so
// a bad path shows only in make.
SoapySDR::KwargsList find(const SoapySDR::Kwargs& args) {
    const std::string driver = arg(args, "driver");
    if ((!driver.empty() && driver != "tessaro_iq") || arg(args, "file").empty()) return {};
    // Copied whole, so that rate, centre, noise and the rest are still there when make builds the
    // device.
    SoapySDR::Kwargs found = args;
    found["driver"] = "tessaro_iq";
    found["label"] = "Tessaro test recording";
    return {found};
}

SoapySDR::Device* make(const SoapySDR::Kwargs& args) { return new IqFileDevice(args); }

// Constructing this object as the module loads is what registers find and make with SoapySDR.
const SoapySDR::Registry registration("tessaro_iq", &find, &make, SOAPY_SDR_ABI_VERSION);

}  // namespace
