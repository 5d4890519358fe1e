// Drawing a point plot whose curves run between points far off the canvas:
// 250 points of a 1 KB table with the extents typed narrower than the data,
// so that each cubic segment spans about a million pixel columns. Only the
// columns of the canvas are followed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "text/pointplot.h"

namespace {

void BM_PlotCurvesFarOffTheCanvas(benchmark::State& state) {
    PlotValues values;
    for (int i = 0; i < 250; i++) {
        values.push_back(PlotValue{double(i * 1000), 0});
        values.push_back(PlotValue{(i % 2 ? 1.0 : -1.0) * 1e9, 1});
    }
    PlotLook look = ReadPlotLook("3:1 1:FFFFFF,7F7F7F,FF0000,0000FF");
    Extents extents{0, 0, 10, 1};
    std::vector<uint32_t> pixels(400 * 300);
    PlotCanvas canvas{pixels.data(), 400, 300, 400};
    for (auto _ : state) {
        DrawPointPlot(canvas, values, extents, look.background, look.grid, look.foreground, look.regression,
                      PlotWord(look, PlotGrouping(true, 1)));
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_PlotCurvesFarOffTheCanvas)->Unit(benchmark::kMillisecond);

}  // namespace
