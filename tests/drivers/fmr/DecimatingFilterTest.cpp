// The decimating filter against a direct convolution, whatever the blocks it is fed in
// (blocks shorter than the decimation, empty ones, odd lengths), and the low-pass design:
// flat pass band, stop band as deep as asked, half-band zeros.
#include "drivers/fmr/DecimatingFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace tessaro::fmr {
namespace {

TEST(DecimatingFilterTest, GivesTheDirectConvolutionWhateverTheBlocks) {
    struct Case {
        unsigned decimation;
        std::size_t taps;
    };
    std::mt19937 random(7);
    std::normal_distribution<float> gauss;
    std::uniform_int_distribution<int> length(0, 700);
    // The pairs cover no decimation at all (1), tap counts that aren't a multiple of the
    // decimation, and fewer taps than the decimation (5 against 7), where some inputs reach no
    // output.
    for (const Case c : {Case{1, 33}, Case{2, 7}, Case{2, 39}, Case{3, 64}, Case{7, 5}, Case{8, 163}, Case{15, 92}}) {
        SCOPED_TRACE(::testing::Message() << "decimation " << c.decimation << ", " << c.taps << " taps");
        std::vector<float> taps(c.taps);
        for (float& t : taps) t = gauss(random);
        taps[1] = 0;  // a zero tap is skipped, not lost
        std::vector<std::complex<float>> in(9000);
        for (auto& x : in) x = {gauss(random), gauss(random)};
        DecimatingFilter filter(taps, c.decimation);
        std::vector<std::complex<float>> out;
        for (std::size_t at = 0; at < in.size();) {
            // Where the position is a multiple of 3 the block has 0 to 3 samples, elsewhere 0 to
            // 700, cut to what is left. An empty block leaves the position as it is and the next
            // turn draws again.
            const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length(random)) % (at % 3 == 0 ? 4 : 701),
                                                         in.size() - at);
            filter.process(in.data() + at, n, out);
            at += n;
        }
        // Outputs pile up in one vector over all calls, and an incomplete last group gives none:
        // 9000 samples at decimation 7 make 1285 outputs, with 5 samples left over.
        ASSERT_EQ(out.size(), in.size() / c.decimation);
        double worst = 0;
        for (std::size_t m = 0; m < out.size(); ++m) {
            std::complex<double> expected = 0;
            for (std::size_t t = 0; t < taps.size(); ++t) {
                // Output m falls on the last sample of its group: at decimation 3, output 0 uses
                // inputs 2, 1 and 0. Earlier inputs count as zero, and the index is signed so that
                // they show as negative.
                const long j = static_cast<long>(m * c.decimation + c.decimation - 1) - static_cast<long>(t);
                if (j >= 0) expected += static_cast<double>(taps[t]) * std::complex<double>(in[static_cast<std::size_t>(j)]);
            }
            worst = std::max(worst, std::abs(expected - std::complex<double>(out[m])));
        }
        EXPECT_LT(worst, 1e-4);
    }
}

// Gain in dB at one frequency, from the taps' Fourier sum. At 0 Hz that is the plain sum of the
// taps, so 0 dB there means they add up to 1.
double responseDb(const std::vector<float>& taps, double hz, double rate) {
    std::complex<double> sum = 0;
    for (std::size_t t = 0; t < taps.size(); ++t)
        sum += static_cast<double>(taps[t]) * std::polar(1.0, -2 * M_PI * hz / rate * static_cast<double>(t));
    return 20 * std::log10(std::abs(sum));
}

TEST(DecimatingFilterTest, LowpassIsFlatToItsPassEdgeAndDeepFromItsStopEdge) {
    struct Case {
        double pass, stop, rate, db;
    };
    // The down-converter's half-band and channel filters, the stereo and RDS decimators.
    for (const Case c : {Case{95000, 505000, 1200000, 70}, Case{95000, 135000, 600000, 70},
                         Case{11025, 19000, 300000, 70}, Case{2600, 17400, 300000, 70}}) {
        SCOPED_TRACE(::testing::Message() << c.pass << "-" << c.stop << " Hz at " << c.rate);
        const auto taps = kaiserLowpass(c.pass, c.stop, c.rate, c.db);
        ASSERT_EQ(taps.size() % 2, 1u);
        for (double hz = 0; hz <= c.pass; hz += c.pass / 20) EXPECT_NEAR(responseDb(taps, hz, c.rate), 0, 0.01) << hz;
        for (double hz = c.stop; hz <= c.rate / 2; hz += (c.rate / 2 - c.stop) / 200)
            EXPECT_LT(responseDb(taps, hz, c.rate), -c.db + 1) << hz;
        // Only a transition band centred on a quarter of the rate gives a half-band filter. Here
        // that is the first case: (95000 + 505000) / 2 = 300000 = 1200000 / 4.
        if (std::abs((c.pass + c.stop) / 2 - c.rate / 4) < 1) {
            const std::size_t centre = taps.size() / 2;
            for (std::size_t t = 0; t < taps.size(); ++t) {
                // Equal parity means an even distance from the centre tap. Those taps must be
                // exactly zero, not merely small, for the filter to skip them.
                if (t != centre && (t + centre) % 2 == 0) {
                    EXPECT_EQ(taps[t], 0.0f) << t;
                }
            }
            // The end taps must do some work: a zero here would mean a filter longer than it needs
            // to be.
            EXPECT_NE(taps.front(), 0.0f);
        }
    }
}

}  // namespace
}  // namespace tessaro::fmr
