/*
 * Opens a local stick, sets it up and turns its unsigned byte pairs into complex floats from -1 to
 * 1. read() serves its caller from raw_, which it refills with one blocking USB read at a time, so
 * a request may span several refills or leave a remainder for the next call. setCentre() empties
 * that same buffer and sets skip_, which the following refills use up before they hand out
 * samples.
 */
#include "drivers/fmr/RtlSdrSource.h"

#include <rtl-sdr.h>

#include <algorithm>
#include <cmath>

namespace tessaro::fmr {
namespace {

constexpr int kReadBytes = 32768;  // 16 ms; librtlsdr reads in multiples of 512 bytes
constexpr std::size_t kSettleBytes = 2 * RtlSdrSource::kRate / 100;  // 10 ms after a retune

}  // namespace

std::unique_ptr<RtlSdrSource> RtlSdrSource::open(unsigned index, double centreHz, int ppm, std::string* error) {
    const std::uint32_t count = rtlsdr_get_device_count();
    if (index >= count) {
        *error = count == 0 ? "no RTL-SDR stick is plugged in"
                            : "no RTL-SDR stick " + std::to_string(index) + " (" + std::to_string(count) + " plugged in)";
        return nullptr;
    }
    rtlsdr_dev_t* device = nullptr;
    if (rtlsdr_open(&device, index) != 0 || device == nullptr) {
        *error = "cannot open RTL-SDR stick " + std::to_string(index) + " (busy, or no permission on its USB device)";
        return nullptr;
    }
    // No object owns the device yet, so a failed step has to close it here; once the constructor
    // has run, the destructor does it.
    const auto fail = [&](const char* what) {
        *error = std::string("RTL-SDR stick ") + std::to_string(index) + ": cannot set the " + what;
        rtlsdr_close(device);
        return nullptr;
    };
    // librtlsdr answers an error for a correction it already has (0 on a new stick).
    if (ppm != 0 && rtlsdr_set_freq_correction(device, ppm) != 0) return fail("frequency correction");
    if (rtlsdr_set_sample_rate(device, kRate) != 0) return fail("sample rate");
    if (rtlsdr_set_tuner_gain_mode(device, 0) != 0) return fail("automatic gain");
    if (rtlsdr_set_center_freq(device, static_cast<std::uint32_t>(std::lround(centreHz))) != 0)
        return fail("frequency");
    if (rtlsdr_reset_buffer(device) != 0) return fail("buffer");
    return std::unique_ptr<RtlSdrSource>(new RtlSdrSource(device, centreHz));
}

RtlSdrSource::~RtlSdrSource() { rtlsdr_close(device_); }

bool RtlSdrSource::setCentre(double hz) {
    if (rtlsdr_set_center_freq(device_, static_cast<std::uint32_t>(std::lround(hz))) != 0) return false;
    centreHz_ = hz;
    // What was read before the retune belongs to the old band.
    raw_.clear();
    rawAt_ = 0;
    skip_ = kSettleBytes;
    return true;
}

bool RtlSdrSource::read(std::complex<float>* out, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        if (rawAt_ >= raw_.size()) {
            raw_.resize(kReadBytes);
            int got = 0;
            if (rtlsdr_read_sync(device_, raw_.data(), kReadBytes, &got) != 0 || got <= 0) {
                error_ = "the RTL-SDR stick stopped delivering samples (unplugged?)";
                return false;
            }
            raw_.resize(static_cast<std::size_t>(got) & ~std::size_t{1});
            // After a retune a full read of 32768 bytes loses its first 20480, which leaves 12288
            // bytes or 6144 samples. A read shorter than skip_ is dropped whole, and the loop
            // reads again with what is left to skip.
            rawAt_ = std::min(skip_, raw_.size());
            skip_ -= rawAt_;
            continue;
        }
        const std::size_t take = std::min(n - done, (raw_.size() - rawAt_) / 2);
        for (std::size_t i = 0; i < take; ++i, rawAt_ += 2)
            out[done + i] = {(raw_[rawAt_] - 127.5f) / 127.5f, (raw_[rawAt_ + 1] - 127.5f) / 127.5f};
        done += take;
    }
    return true;
}

}  // namespace tessaro::fmr
