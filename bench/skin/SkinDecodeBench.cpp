// Decoding the skin's PNGs, which the screens decode at every draw: each image on its own,
// and the set one main-screen paint decodes at most (title button, six preset marks, the
// volume bar panel and its bubble).
#include "platform/gdi/ImageCodec.h"
#include "platform/resources/Resources.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

std::span<const BYTE> png(UINT id) {
    static const std::span<const BYTE> none;
    auto bytes = tessaro::resources::find(tessaro::resources::Type::Png, id);
    return bytes ? *bytes : none;
}

void decodeOne(benchmark::State& state) {
    const auto bytes = png(static_cast<UINT>(state.range(0)));
    if (bytes.empty()) {
        state.SkipWithError("PNG not embedded");
        return;
    }
    for (auto _ : state) {
        auto result = tessaro::gdi::decodePng(bytes);
        benchmark::DoNotOptimize(result.image.pixels.data());
    }
}
BENCHMARK(decodeOne)->Arg(236)->Arg(254)->Arg(308)->Arg(309)->Arg(310)->Arg(323)->Arg(325);

void decodeWorstMainPaint(benchmark::State& state) {
    std::vector<std::span<const BYTE>> set = {png(237), png(309), png(308)};
    for (int i = 0; i < 6; ++i) set.push_back(png(254));
    for (const auto& s : set) {
        if (s.empty()) {
            state.SkipWithError("PNG not embedded");
            return;
        }
    }
    for (auto _ : state) {
        for (const auto& s : set) {
            auto result = tessaro::gdi::decodePng(s);
            benchmark::DoNotOptimize(result.image.pixels.data());
        }
    }
}
BENCHMARK(decodeWorstMainPaint);

}  // namespace

BENCHMARK_MAIN();
