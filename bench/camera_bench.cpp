// Camera read-out conversions of a 16-megapixel (4096 x 4096) frame against
// memcpy of the same bytes: each conversion is paired with a memcpy right
// after it, so the ratio holds on a machine whose speed changes. The target:
// per_memcpy no more than 2 (at least half memcpy's speed). Also the
// standard calibration of such a frame (raw - dark, divided by the flat)
// and its de-mosaic, the calibration against numpy doing the same
// arithmetic, and one cycle of the focus subframes on the simulated camera.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "astro/cameracalibration.h"
#include "astro/cameracapture.h"
#include "astro/cameraprobe.h"
#include "astro/cameraprocessing.h"
#include "astro/camerareadout.h"
#include "astro/camerasim.h"
#include "astro/posix/camerastatus_fake.h"
#include "astro/posix/cameraview_fake.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/pixelbuffer.h"
#include "pixel/demosaic.h"
#include "platform/posix/deviceclock_fake.h"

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

// A raw 4096 x 4096 frame of 1,000 to 3,999, a dark of 900 and a flat of
// 0.5 to 0.995.
struct CalibrationFrames {
    PixelBuffer* raw = NewPixelBuffer(kSide, kSide, 1, 16);
    PixelBuffer* dark = NewPixelBuffer(kSide, kSide, 1, -32);
    PixelBuffer* flat = NewPixelBuffer(kSide, kSide, 1, -32);
    CalibrationFrames() {
        for (int y = 0; y < kSide; y++)
            for (int x = 0; x < kSide; x++) {
                reinterpret_cast<uint16_t*>(raw->rowTable[y])[x] = uint16_t(1000 + (x ^ y) % 3000);
                reinterpret_cast<float*>(dark->rowTable[y])[x] = 900;
                reinterpret_cast<float*>(flat->rowTable[y])[x] = 0.5f + float((x + y) % 100) / 200;
            }
    }
    ~CalibrationFrames() {
        FreePixelBuffer(raw);
        FreePixelBuffer(dark);
        FreePixelBuffer(flat);
    }
};

// The standard calibration of a 4096 x 4096 frame, alone and followed by
// the RGGB de-mosaic into the colour image shown: the target for both
// together is 400 ms (the simulated read-out of such a frame takes 1.5 s).
void RunCalibration(benchmark::State& state, bool demosaic) {
    CalibrationFrames frames;
    const PixelBuffer *raw = frames.raw, *dark = frames.dark, *flat = frames.flat;
    for (auto _ : state) {
        PixelBuffer* out = CalibrateCameraFrame(raw, dark, flat);
        if (!out) state.SkipWithError("no memory");
        PixelBuffer* colour = demosaic && out ? DemosaicRggb(out, 0, 0, 0) : nullptr;
        if (demosaic && !colour) state.SkipWithError("no colour image");
        FreePixelBuffer(colour);
        FreePixelBuffer(out);
    }
}

void BM_Camera_CalibrateFrame(benchmark::State& state) { RunCalibration(state, false); }
BENCHMARK(BM_Camera_CalibrateFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_Camera_CalibrateAndDemosaic(benchmark::State& state) { RunCalibration(state, true); }
BENCHMARK(BM_Camera_CalibrateAndDemosaic)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// numpy's seconds for one calibration of a frame of the size: the raw
// frame to float, the dark subtracted, divided by the flat, 0 where the
// flat is not above 0 (the flat already normalised, as our cache holds it).
// The arrays are made before the clock starts; the best of three runs.
double NumpyCalibrationSeconds() {
    char script[1024];
    std::snprintf(script, sizeof script,
                  "import time, numpy as np\n"
                  "rng = np.random.default_rng(1)\n"
                  "raw = rng.integers(1000, 4000, size=(%d, %d)).astype(np.uint16)\n"
                  "dark = np.full(raw.shape, 900, np.float32)\n"
                  "flat = rng.uniform(0.5, 1.0, size=raw.shape).astype(np.float32)\n"
                  "best = 1e9\n"
                  "for i in range(3):\n"
                  "    t = time.perf_counter()\n"
                  "    with np.errstate(divide='ignore', invalid='ignore'):\n"
                  "        out = np.where(flat > 0, (raw.astype(np.float32) - dark) / flat, np.float32(0))\n"
                  "    best = min(best, time.perf_counter() - t)\n"
                  "print(best)\n",
                  kSide, kSide);
    FILE* pipe = popen(("/usr/bin/python3 -c \"" + std::string(script) + "\"").c_str(), "r");
    double seconds = 0;
    if (pipe) {
        if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = 0;
        pclose(pipe);
    }
    return seconds;
}

// Our calibration of the 4096 x 4096 frame against numpy's, in pairs taken
// one after the other (ours the best of three, as numpy's): per_numpy is the
// median of the pairs' ratios, best_per_numpy their least. Target: at most 2.
void BM_Camera_CalibrateAgainstNumpy(benchmark::State& state) {
    CalibrationFrames frames;
    const PixelBuffer *raw = frames.raw, *dark = frames.dark, *flat = frames.flat;
    std::vector<double> ratios;
    double oursBest = 1e9, numpyBest = 1e9;
    for (auto _ : state) {
        double ours = 1e9;
        for (int i = 0; i < 3; i++) {
            auto start = std::chrono::steady_clock::now();
            PixelBuffer* out = CalibrateCameraFrame(raw, dark, flat);
            ours = std::min(ours, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            if (!out) state.SkipWithError("no memory");
            FreePixelBuffer(out);
        }
        const double numpy = NumpyCalibrationSeconds();
        if (numpy <= 0) {
            state.SkipWithError("python3-numpy did not run");
            break;
        }
        ratios.push_back(ours / numpy);
        oursBest = std::min(oursBest, ours);
        numpyBest = std::min(numpyBest, numpy);
    }
    if (!ratios.empty()) {
        std::sort(ratios.begin(), ratios.end());
        state.counters["per_numpy"] = ratios[ratios.size() / 2];
        state.counters["best_per_numpy"] = ratios.front();
        state.counters["ours_ms"] = oursBest * 1000;
        state.counters["numpy_ms"] = numpyBest * 1000;
    }
}
BENCHMARK(BM_Camera_CalibrateAgainstNumpy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// One focus subframe cycle on the simulated camera, as the two threads take
// it: the 64 x 64 subframe exposed and read out through the simulated USB
// transport, handed on, dark-subtracted, rendered, drawn and measured. The
// device clock is the native build's simulated one, so the exposure and the
// ten-a-second pacing cost no real time: what is left is the work. Target:
// under 5 ms.
void BM_Camera_FocusSubframeCycle(benchmark::State& bench) {
    ResetSimUsbBus();
    ResetDeviceClock();
    CameraWindowState* state = NewCameraWindowState();
    EditingWindow* window = NewEditingWindowRecord(kEditorAstro, 0);
    state->Owner = window;
    state->FocusProcessStatus = reinterpret_cast<WindowHandle>(0x301);
    state->FocusView = reinterpret_cast<WindowHandle>(0x302);
    state->FocusGraph = reinterpret_cast<WindowHandle>(0x303);
    state->FocusZMinText = reinterpret_cast<WindowHandle>(0x304);
    state->FocusZMaxText = reinterpret_cast<WindowHandle>(0x305);
    AddSimSxCamera(0x0119, 1, 1392, 1040, 16);
    ProbeSxUsbCameras(state);
    state->Slots[0].FocusExposure = 0.1f;
    int cycles = 0;
    for (auto _ : bench) {
        state->CaptureRequest = kCaptureFocusSubframes;
        for (int pass = 0; pass < 10 && state->ActiveProcessing.load() == 0; pass++) CapturePass(state);
        cycles += FrameProcessingPass(state);
        // The fakes' records would grow without end.
        bench.PauseTiming();
        FrameViewCalls().clear();
        CameraTextLog().clear();
        TheSimUsbBus().blocks.clear();
        TheSimUsbBus().reads.clear();
        bench.ResumeTiming();
    }
    bench.counters["served"] = double(cycles) / double(std::max<int64_t>(1, bench.iterations()));
    FreeCameraWindowState(state);
    ReleaseCellTree(WindowRing(window));
    FreeEditingWindowRecord(window);
    ResetSimUsbBus();
    ResetDeviceClock();
}
BENCHMARK(BM_Camera_FocusSubframeCycle)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
