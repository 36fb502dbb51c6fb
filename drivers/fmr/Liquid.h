// liquid-dsp with std::complex<float> as its complex type (the header picks it when
// <complex> comes first), and owners that destroy its objects.
#pragma once

#include <complex>
// clang-format off
#include <liquid/liquid.h>
// clang-format on

#include <memory>
#include <type_traits>

namespace tessaro::fmr::liquid {

template <auto Destroy>
struct Deleter {
    template <typename T>
    void operator()(T* object) const { Destroy(object); }
};

template <typename Handle, auto Destroy>
using Owned = std::unique_ptr<std::remove_pointer_t<Handle>, Deleter<Destroy>>;

using Nco = Owned<nco_crcf, nco_crcf_destroy>;
using FirDecimator = Owned<firdecim_crcf, firdecim_crcf_destroy>;
using FirFilter = Owned<firfilt_crcf, firfilt_crcf_destroy>;
using FreqDemodulator = Owned<freqdem, freqdem_destroy>;
using RealResampler = Owned<msresamp_rrrf, msresamp_rrrf_destroy>;
using ComplexResampler = Owned<msresamp_crcf, msresamp_crcf_destroy>;
using Periodogram = Owned<spgramcf, spgramcf_destroy>;

}  // namespace tessaro::fmr::liquid
