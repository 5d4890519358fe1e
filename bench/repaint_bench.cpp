// The repaint of a large board: 200,000 tracks, 50,000 pads, 2,000 fills of
// 200 vertices and 20,000 texts on two copper layers and a silk layer,
// repainted into a 1920 x 1080 window fitted to the board and at 8 times
// that zoom. The goal is every repaint under 100 ms on one core.
#include <benchmark/benchmark.h>

#include "bench/largeboard.h"

namespace {

using largeboard::Board;
using largeboard::TheBoard;
using largeboard::kBoardWidth;
using largeboard::kBoardHeight;

void BM_RepaintFitted(benchmark::State& state) {
    Board& b = TheBoard();
    b.window->Zoom = b.fittedZoom;
    b.window->ViewOrigin = {(kBoardWidth - 1920 / b.fittedZoom) / 2, (kBoardHeight - 1080 / b.fittedZoom) / 2};
    for (auto _ : state) b.Render();
}
BENCHMARK(BM_RepaintFitted)->Unit(benchmark::kMillisecond);

void BM_RepaintZoom8(benchmark::State& state) {
    Board& b = TheBoard();
    b.window->Zoom = b.fittedZoom * 8;
    b.window->ViewOrigin = {kBoardWidth / 2 - 960 / b.window->Zoom, kBoardHeight / 2 - 540 / b.window->Zoom};
    for (auto _ : state) b.Render();
}
BENCHMARK(BM_RepaintZoom8)->Unit(benchmark::kMillisecond);

}  // namespace
