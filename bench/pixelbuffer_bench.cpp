// Histograms of full-size camera frames, which the display-stretch controls
// recompute whenever the image changes, and the making and freeing of such a
// frame. Samples are pseudo-random: camera-like levels 0..65535, and for
// the worst case float levels of which a fifth lie outside the histogram's
// range, scattered so that no branch can be predicted.
#include "core/pixelbuffer.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kSide = 4000;

PixelBuffer* MakeFrame(int bits, bool scattered) {
    PixelBuffer* b = NewPixelBuffer(kSide, kSide, 1, bits);
    if (!b) return nullptr;
    uint32_t seed = 12345;
    for (int r = 0; r < b->rows; r++) {
        for (int c = 0; c < b->columns; c++) {
            seed = seed * 1664525u + 1013904223u;
            if (bits == 16) reinterpret_cast<uint16_t*>(b->rowTable[r])[c] = uint16_t(seed >> 16);
            else if (!scattered) reinterpret_cast<float*>(b->rowTable[r])[c] = float(seed >> 16) + 0.25f;
            else reinterpret_cast<float*>(b->rowTable[r])[c] = float(seed >> 15) - 40000.0f;
        }
    }
    return b;
}

void RunHistogram(benchmark::State& state, int bits, bool scattered) {
    PixelBuffer* b = MakeFrame(bits, scattered);
    if (!b) {
        state.SkipWithError("no memory for the frame");
        return;
    }
    std::vector<int32_t> histogram(kHistogramBins);
    for (auto _ : state) {
        ComputeHistogram(b, histogram.data());
        benchmark::DoNotOptimize(histogram.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
    FreePixelBuffer(b);
}

void BM_Histogram_FloatGrey4000(benchmark::State& state) { RunHistogram(state, -32, false); }
BENCHMARK(BM_Histogram_FloatGrey4000)->Unit(benchmark::kMillisecond);

void BM_Histogram_FloatGreyScattered4000(benchmark::State& state) { RunHistogram(state, -32, true); }
BENCHMARK(BM_Histogram_FloatGreyScattered4000)->Unit(benchmark::kMillisecond);

void BM_Histogram_Unsigned16_4000(benchmark::State& state) { RunHistogram(state, 16, false); }
BENCHMARK(BM_Histogram_Unsigned16_4000)->Unit(benchmark::kMillisecond);

void BM_NewFree_FloatColour4000(benchmark::State& state) {
    for (auto _ : state) {
        PixelBuffer* b = NewPixelBuffer(kSide, kSide, 4, -32);
        benchmark::DoNotOptimize(b);
        FreePixelBuffer(b);
    }
}
BENCHMARK(BM_NewFree_FloatColour4000)->Unit(benchmark::kMillisecond);

}  // namespace
