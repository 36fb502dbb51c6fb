#include "drivers/fmr/ChannelSpectrum.h"

#include <algorithm>
#include <cmath>

namespace tessaro::fmr {
namespace {

constexpr double kBinHz = 1000;       // about 1 kHz a bin
constexpr double kChannelHz = 75000;  // half the width measured for the signal
constexpr double kCoreHz = 60000;
constexpr double kWindowHz = 100000;
constexpr double kCentreToleranceHz = 4000;
constexpr int kBesideStation = 5;
constexpr double kGridHz = 50000;
constexpr double kMaxOffsetPpm = 120;     // beyond the crystals of the sticks in use
constexpr int kClearStation = 15;         // dB above the floor: its centre of mass is sharp

}  // namespace

ChannelSpectrum::ChannelSpectrum(double iqRate, double centreHz) : rate_(iqRate), centreHz_(centreHz) {
    size_ = 256;
    while (size_ < rate_ / kBinHz) size_ *= 2;
    // Transforms start an odd number of samples apart: windows in step with a programme's
    // period (a 1 kHz tone fills a 1024-sample window at 1.024 MS/s) would weigh the same
    // part of each period and pull a station's centre of mass off its carrier.
    periodogram_.reset(spgramcf_create(size_, LIQUID_WINDOW_HANN, size_, size_ * 5 / 8 + 1));
}

void ChannelSpectrum::write(const std::complex<float>* iq, std::size_t n) {
    spgramcf_write(periodogram_.get(), const_cast<std::complex<float>*>(iq), static_cast<unsigned>(n));
}

unsigned long long ChannelSpectrum::transforms() const { return spgramcf_get_num_transforms(periodogram_.get()); }

void ChannelSpectrum::setCentre(double centreHz) {
    centreHz_ = centreHz;
    spgramcf_reset(periodogram_.get());
    psd_.clear();
}

void ChannelSpectrum::snapshot() {
    std::vector<float> db(size_);
    spgramcf_get_psd(periodogram_.get(), db.data());
    spgramcf_reset(periodogram_.get());
    psd_.resize(size_);
    for (unsigned i = 0; i < size_; ++i) psd_[i] = std::pow(10.0f, db[i] / 10.0f);
    // The noise floor: the 10th percentile of the band's usable bins (stations fill much
    // of a band; the average of many transforms keeps the noise bins close together).
    const unsigned edge = size_ / 20;
    std::vector<float> usable(psd_.begin() + edge, psd_.end() - edge);
    std::nth_element(usable.begin(), usable.begin() + usable.size() / 10, usable.end());
    floor_ = std::max(usable[usable.size() / 10], 1e-30f);
    measureOffset();
}

bool ChannelSpectrum::covers(double frequencyHz) const {
    return std::abs(frequencyHz - centreHz_) + kWindowHz < rate_ * 0.45;
}

ChannelSpectrum::Reading ChannelSpectrum::read(double frequencyHz) const {
    const double binHz = rate_ / size_;
    const double centreBin = (frequencyHz - centreHz_) / binHz + size_ / 2.0;
    const auto bin = [&](double hz) { return static_cast<long>(std::lround(centreBin + hz / binHz)); };
    double channel = 0, core = 0, skirt = 0, moment = 0;
    long channelBins = 0;
    for (long i = bin(-kWindowHz); i <= bin(kWindowHz); ++i) {
        const double offset = (static_cast<double>(i) - centreBin) * binHz;
        const double power = psd_[static_cast<std::size_t>(i)];
        if (std::abs(offset) <= kChannelHz) {
            channel += power;
            ++channelBins;
        }
        const double above = std::max(0.0, power - floor_);
        (std::abs(offset) <= kCoreHz ? core : skirt) += above;
        moment += above * offset;
    }
    const double total = core + skirt;
    Reading r;
    r.signal = static_cast<int>(std::clamp(std::lround(10 * std::log10(channel / channelBins / floor_)), 0L, 100L));
    r.clear = total > 0 && core > 2 * skirt;
    r.centre = total > 0 ? moment / total : 0;
    return r;
}

void ChannelSpectrum::measureOffset() {
    std::vector<double> ppm;
    const double first = std::ceil((centreHz_ - rate_ / 2) / kGridHz) * kGridHz;
    for (double hz = first; hz < centreHz_ + rate_ / 2; hz += kGridHz) {
        if (!covers(hz)) continue;
        const Reading r = read(hz);
        const double offset = r.centre / hz * 1e6;
        if (r.clear && r.signal >= kClearStation && std::abs(offset) <= kMaxOffsetPpm) ppm.push_back(offset);
    }
    if (ppm.empty()) return;  // no clear station: the last measure stands
    std::nth_element(ppm.begin(), ppm.begin() + static_cast<long>(ppm.size() / 2), ppm.end());
    offsetPpm_ = ppm[ppm.size() / 2];
}

int ChannelSpectrum::signalAt(double frequencyHz) const {
    if (psd_.empty() || !covers(frequencyHz)) return 0;
    const Reading r = read(frequencyHz);
    const bool centred = r.clear && std::abs(r.centre - frequencyHz * offsetPpm_ * 1e-6) <= kCentreToleranceHz;
    return centred ? r.signal : std::min(r.signal, kBesideStation);
}

}  // namespace tessaro::fmr
