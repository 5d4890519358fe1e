// The raster primitives as a repaint uses them, on a 1920 x 1080 back buffer:
// thin and thick lines, lines that mostly leave the clip, discs and circles
// of table and cached radii, arcs with and without a pen, and a huge pen
// whose parallel copies must skip what the clip cannot show.
#include <benchmark/benchmark.h>

#include "render/backbuffer.h"
#include "render/circles.h"
#include "render/raster.h"

namespace {

// Holds a full-screen back buffer and the ScreenLock for one benchmark.
struct Screen {
    Screen() {
        RebuildBackBuffer({0, 0, 1920, 1080});
        AcquireSpinLock(&ScreenLock, 1000);
        ClipRect = {0, 0, 1919, 1079};
    }
    ~Screen() {
        AcquireSpinLock(&ScreenLock, 0);
        FreeBackBuffer();
    }
};

void Lines(benchmark::State& state) {
    Screen screen;
    int32_t width = int32_t(state.range(0));
    int64_t pixels = 0;
    for (auto _ : state) {
        for (int32_t i = 0; i < 64; i++) RasterThickLine(0x00C0FFEE, width, 10 + i * 16, 5, 1070 - i * 7, 1900);
        pixels += 64 * 1900;
    }
    state.SetItemsProcessed(pixels);
}
BENCHMARK(Lines)->Arg(1)->Arg(9);

void LinesMostlyClipped(benchmark::State& state) {
    Screen screen;
    ClipRect = {900, 500, 963, 563};
    for (auto _ : state)
        for (int32_t i = 0; i < 64; i++) RasterThickLine(0x00C0FFEE, 1, -100000 + i, -200000, 200000, 300000 - i * 50);
}
BENCHMARK(LinesMostlyClipped);

void HugePen(benchmark::State& state) {
    Screen screen;
    for (auto _ : state) RasterThickLine(0x00C0FFEE, 0x7FFFFFFF, -(1 << 29), INT32_MIN, -(1 << 29) + 7, INT32_MAX);
}
BENCHMARK(HugePen);

void Discs(benchmark::State& state) {
    Screen screen;
    int32_t diameter = int32_t(state.range(0));
    for (auto _ : state) RasterDisc(0x00C0FFEE, diameter, 540, 960);
}
BENCHMARK(Discs)->Arg(9)->Arg(200)->Arg(2000);

void Circles(benchmark::State& state) {
    Screen screen;
    int32_t diameter = int32_t(state.range(0));
    for (auto _ : state) RasterCircle(0x00C0FFEE, diameter, 540, 960);
}
BENCHMARK(Circles)->Arg(200)->Arg(2000);

void Arcs(benchmark::State& state) {
    Screen screen;
    uint32_t width = uint32_t(state.range(0));
    for (auto _ : state) RasterThickArc(0x00C0FFEE, width, 400, 540, 960, 0x1234, 0x9876);
}
BENCHMARK(Arcs)->Arg(1)->Arg(15);

}  // namespace
