// The autoguider's per-frame work and the guide star selection: one guide
// frame (dark subtraction, rendering, star test, centroid, smoothing and the
// pulse plan) must take well under a millisecond; selecting a guide star on a
// 4096 x 4096 image with 2,000 stars must take under a second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "astro/camerastate.h"
#include "astro/guidestar.h"
#include "astro/guiding.h"
#include "astro/simmount.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "tests/core/test_items.h"

namespace {

// A guider slot of a camera without guide output, guiding on, with a dark
// frame cached for its exposure.
CameraWindowState* GuidingState() {
    CameraWindowState* state = NewCameraWindowState();
    state->GuiderSlot = 0;
    CameraSlot& s = state->Slots[0];
    s.VendorId = kVendorQhy;
    s.Width = 640, s.Height = 480;
    s.PixelWidth = s.PixelHeight = 10;
    s.FocalLength = 1000;
    s.GuideExposure = 1.0f;
    s.FlagBits = kCameraDarkSubtract;
    PixelBuffer* dark = NewPixelBuffer(640, 480, 1, -32);
    dark->exposure = 1.0f;
    for (int r = 0; r < 480; r++)
        for (int c = 0; c < 640; c++) reinterpret_cast<float*>(dark->rowTable[r])[c] = 100;
    s.DarkFrame = std::shared_ptr<PixelBuffer>(dark, [](PixelBuffer* b) { FreePixelBuffer(b); });
    state->GuideFrameB = NewPixelBuffer(64, 64, 1, 16);
    state->IntegrationCount = 4;
    state->RaIntegralGain = state->DecIntegralGain = 0.7f;
    state->Guider.Autoexpose = 1;
    state->Guider.Autoguide = 1;
    state->GuideRate = 1.0f;
    return state;
}

}  // namespace

void BM_OneGuideFrame(benchmark::State& bench) {
    CameraWindowState* state = GuidingState();
    SimMount sky;
    sky.homeX = 33.4, sky.homeY = 30.2, sky.noise = 20;
    PixelBuffer* raw = NewPixelBuffer(64, 64, 1, 16);
    RenderSimMountFrame(sky, raw, 0, 0);
    GuidingContext context{};
    int measured = 0;
    for (auto _ : bench) {
        for (int r = 0; r < 64; r++) std::memcpy(state->GuideFrameB->rowTable[r], raw->rowTable[r], 128);
        state->GuideFrameReady = 1;
        measured += ProcessGuideFrame(state, &context);
    }
    bench.counters["measured"] = double(measured) / double(bench.iterations());
    FreePixelBuffer(raw);
    FreeCameraWindowState(state);
}
BENCHMARK(BM_OneGuideFrame)->Unit(benchmark::kMicrosecond);

// 2,000 round stars of random brightness on a noisy 4096 x 4096 colour sky;
// each press after the marker is removed runs the whole selection.
void BM_SelectGuideStar4096With2000Stars(benchmark::State& bench) {
    const int side = 4096;
    Cell* head = CreateDataFile(nullptr, nullptr, uint32_t(kEditorPixel) << 16);
    Cell* item = testitems::AddPixelArray(head, 1, 1, 0, 0, 0, 0.01);
    Cell* slotCell = FindSubCell(item, kSlotCurrentImage);
    FreePixelBuffer(static_cast<PixelBuffer*>(slotCell->b.ptr));
    PixelBuffer* sky = NewPixelBuffer(side, side, 4, -32);
    uint32_t seed = 5;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24);
    };
    for (int r = 0; r < side; r++) {
        float* f = reinterpret_cast<float*>(sky->rowTable[r]);
        for (int c = 0; c < side; c++) f[4 * c] = f[4 * c + 1] = f[4 * c + 2] = float(100 + 20 * next());
    }
    for (int k = 0; k < 2000; k++) {
        const double x = 60 + next() * (side - 120), y = 60 + next() * (side - 120);
        const double peak = 1500 + next() * 1500;
        for (int r = int(y) - 6; r <= int(y) + 6; r++)
            for (int c = int(x) - 6; c <= int(x) + 6; c++) {
                const double d2 = (c - x) * (c - x) + (r - y) * (r - y);
                float* p = reinterpret_cast<float*>(sky->rowTable[r]) + 4 * c;
                float v = float(peak * std::exp(-d2 / (2 * 1.5 * 1.5)));
                p[0] += v, p[1] += v, p[2] += v;
            }
    }
    for (DisplayLevels& l : sky->levels) l = {1, 100, 1500};
    slotCell->b = WordOfPtr(sky);
    slotCell->a = WordOfInt(int64_t(side) | int64_t(side) << 16);
    CameraWindowState* state = NewCameraWindowState();
    state->GuiderSlot = 0;
    CameraSlot& s = state->Slots[0];
    s.ImageDataFile = head;
    s.ImageItem = item;
    s.ImageBuffer = sky;
    state->Guider.Autoexpose = 1;
    for (auto _ : bench) {
        SelectGuideStar(state);
        bench.PauseTiming();
        if (Cell* marker = FindTargetMarker(s)) ReleaseCellTree(marker);
        bench.ResumeTiming();
    }
    FreeCameraWindowState(state);
    ReleaseCellTree(head->link);
}
BENCHMARK(BM_SelectGuideStar4096With2000Stars)->Unit(benchmark::kMillisecond)->Iterations(3);
