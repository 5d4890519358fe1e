// Camera read-out conversions of a 16-megapixel (4096 x 4096) frame against
// memcpy of the same bytes: each conversion is paired with a memcpy right
// after it, so the ratio holds on a machine whose speed changes. The target:
// per_memcpy no more than 2 (at least half memcpy's speed). Also the
// standard calibration of such a frame (raw - dark, divided by the flat)
// and its de-mosaic.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "astro/cameracalibration.h"
#include "astro/camerareadout.h"
#include "core/pixelbuffer.h"
#include "pixel/demosaic.h"

namespace {

constexpr int kSide = 4096;

using Conversion = int (*)(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, PixelBuffer* t);

void RunConversion(benchmark::State& state, Conversion convert) {
    size_t frameBytes = size_t(kSide) * kSide * 2;
    std::vector<uint8_t> a(frameBytes, 3), b(frameBytes, 5), copy(frameBytes);
    PixelBuffer* target = NewPixelBuffer(kSide, kSide, 1, 16);
    double converting = 0, copying = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (!convert(a, b, target)) state.SkipWithError("refused");
        auto middle = std::chrono::steady_clock::now();
        std::memcpy(copy.data(), a.data(), frameBytes);
        benchmark::DoNotOptimize(copy.data());
        auto end = std::chrono::steady_clock::now();
        converting += std::chrono::duration<double>(middle - start).count();
        copying += std::chrono::duration<double>(end - middle).count();
    }
    if (copying > 0) state.counters["per_memcpy"] = converting / copying;
    state.SetBytesProcessed(state.iterations() * int64_t(frameBytes));
    FreePixelBuffer(target);
}

void BM_Camera_InterleaveFields(benchmark::State& state) {
    RunConversion(state, [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, PixelBuffer* t) {
        return InterleaveFields(a.data(), b.data(), a.size() / 2, true, t);
    });
}
BENCHMARK(BM_Camera_InterleaveFields)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_Camera_UnfoldDoubleWidth(benchmark::State& state) {
    RunConversion(state, [](const std::vector<uint8_t>& a, const std::vector<uint8_t>&, PixelBuffer* t) {
        return UnfoldDoubleWidth(a.data(), a.size(), t);
    });
}
BENCHMARK(BM_Camera_UnfoldDoubleWidth)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_Camera_ExpandBinned(benchmark::State& state) {
    RunConversion(state, [](const std::vector<uint8_t>& a, const std::vector<uint8_t>&, PixelBuffer* t) {
        return ExpandBinned(a.data(), a.size(), kSide / 2, t);
    });
}
BENCHMARK(BM_Camera_ExpandBinned)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_Camera_CopySamples(benchmark::State& state) {
    RunConversion(state, [](const std::vector<uint8_t>& a, const std::vector<uint8_t>&, PixelBuffer* t) {
        return CopySamples(a.data(), a.size(), t);
    });
}
BENCHMARK(BM_Camera_CopySamples)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The standard calibration of a 4096 x 4096 frame, alone and followed by
// the RGGB de-mosaic into the colour image shown: the target for both
// together is 400 ms (the simulated read-out of such a frame takes 1.5 s).
void RunCalibration(benchmark::State& state, bool demosaic) {
    PixelBuffer* raw = NewPixelBuffer(kSide, kSide, 1, 16);
    PixelBuffer* dark = NewPixelBuffer(kSide, kSide, 1, -32);
    PixelBuffer* flat = NewPixelBuffer(kSide, kSide, 1, -32);
    for (int y = 0; y < kSide; y++)
        for (int x = 0; x < kSide; x++) {
            reinterpret_cast<uint16_t*>(raw->rowTable[y])[x] = uint16_t(1000 + (x ^ y) % 3000);
            reinterpret_cast<float*>(dark->rowTable[y])[x] = 900;
            reinterpret_cast<float*>(flat->rowTable[y])[x] = 0.5f + float((x + y) % 100) / 200;
        }
    for (auto _ : state) {
        PixelBuffer* out = CalibrateCameraFrame(raw, dark, flat);
        if (!out) state.SkipWithError("no memory");
        PixelBuffer* colour = demosaic && out ? DemosaicRggb(out, 0, 0, 0) : nullptr;
        if (demosaic && !colour) state.SkipWithError("no colour image");
        FreePixelBuffer(colour);
        FreePixelBuffer(out);
    }
    FreePixelBuffer(raw);
    FreePixelBuffer(dark);
    FreePixelBuffer(flat);
}

void BM_Camera_CalibrateFrame(benchmark::State& state) { RunCalibration(state, false); }
BENCHMARK(BM_Camera_CalibrateFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_Camera_CalibrateAndDemosaic(benchmark::State& state) { RunCalibration(state, true); }
BENCHMARK(BM_Camera_CalibrateAndDemosaic)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
