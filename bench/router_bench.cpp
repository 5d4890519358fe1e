// Benchmarks of the autorouter's queries: one free distance on the large
// board (272,000 items) from random points, each direction in turn.
#include <benchmark/benchmark.h>

#include <random>

#include "bench/largeboard.h"
#include "nets/router/freedistance.h"
#include "nets/router/routerstate.h"

namespace {

void BM_FreeDistanceLargeBoard(benchmark::State& state) {
    largeboard::Board& b = largeboard::TheBoard();
    RouterState router;
    StartRouterState(&router, b.window);
    router.queries.lineToLine = 0.008;
    router.queries.lineToPad = 0.008;
    FreeDistanceRight(&router, 1, 0.01, 1, 1, nullptr, nullptr);   // the index is built by the first query
    std::mt19937 rng(113);
    std::uniform_real_distribution<double> x(0, largeboard::kBoardWidth), y(0, largeboard::kBoardHeight);
    int k = 0;
    for (auto _ : state) {
        double px = x(rng), py = y(rng);
        double d = 0;
        switch (k++ & 3) {
        case 0: d = FreeDistanceRight(&router, 1, 0.01, px, py, nullptr, nullptr); break;
        case 1: d = FreeDistanceLeft(&router, 2, 0.01, px, py, nullptr, nullptr); break;
        case 2: d = FreeDistanceUp(&router, 1, 0.01, px, py, nullptr, nullptr); break;
        default: d = FreeDistanceDown(&router, 2, 0.01, px, py, nullptr, nullptr); break;
        }
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_FreeDistanceLargeBoard)->Unit(benchmark::kMicrosecond);

}  // namespace
