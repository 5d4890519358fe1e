// The graphic window's figures on the large board: picking the item under a
// point (goal: under 5 ms), one step of the preview of 10,000 carried tracks
// (erased and drawn at the new place, goal: under the 55 ms tick), and four
// quarter turns of those tracks (goal: under 100 ms).
#include <benchmark/benchmark.h>

#include "bench/largeboard.h"
#include "graphic/grablist.h"
#include "graphic/grabpreview.h"
#include "graphic/grabtransform.h"
#include "graphic/pick.h"
#include "render/raster.h"

namespace {

using largeboard::Board;
using largeboard::TheBoard;
using largeboard::kBoardWidth;
using largeboard::kBoardHeight;

constexpr int kCarried = 10000;

void Fit(Board& b) {
    b.window->Zoom = b.fittedZoom;
    b.window->ViewOrigin = {(kBoardWidth - 1920 / b.fittedZoom) / 2, (kBoardHeight - 1080 / b.fittedZoom) / 2};
}

// The first 10,000 tracks of the board on the cursor, as a block grab puts them.
void CarryTracks(Board& b) {
    Cell* head = b.window->ActiveDataFile;
    int n = 0;
    for (Cell* m = PrevMember(head); m != head && n < kCarried; m = PrevMember(m))
        if (m->tag == kItemLine && !FirstFillVertex(m)) n += AddGrabbedItem(b.window, m, 3 | kGrabModeNoHighlight);
}

void BM_PickLine(benchmark::State& state) {
    Board& b = TheBoard();
    Fit(b);
    double t = 1.0 / b.window->Zoom;
    int i = 0;
    for (auto _ : state) {
        double x = kBoardWidth * ((i * 37) % 100) / 100.0, y = kBoardHeight * ((i * 61) % 100) / 100.0;
        benchmark::DoNotOptimize(PickLine(b.window, 1, x, y, t, nullptr));
        i++;
    }
}
BENCHMARK(BM_PickLine)->Unit(benchmark::kMillisecond);

void BM_PickPad(benchmark::State& state) {
    Board& b = TheBoard();
    Fit(b);
    double t = 1.0 / b.window->Zoom;
    int i = 0;
    for (auto _ : state) {
        double x = kBoardWidth * ((i * 37) % 100) / 100.0, y = kBoardHeight * ((i * 61) % 100) / 100.0;
        benchmark::DoNotOptimize(PickPad(b.window, 1, x, y, t, nullptr));
        i++;
    }
}
BENCHMARK(BM_PickPad)->Unit(benchmark::kMillisecond);

void BM_PreviewStep10000(benchmark::State& state) {
    Board& b = TheBoard();
    Fit(b);
    CarryTracks(b);
    XorColour = kXorOverlayColour;
    if (BeginScreenOutput(b.handle)) DrawGrabbedItems(b.window, 0, 0);
    FinishScreenOutput(1);
    double d = 4.0 / b.window->Zoom;
    for (auto _ : state) {
        if (BeginScreenOutput(b.handle)) {
            DrawGrabbedItems(b.window, 0, 0);   // erase
            DrawGrabbedItems(b.window, d, d);   // move and draw
        }
        FinishScreenOutput(1);
        d = -d;
    }
    DropGrab(b.window);
}
BENCHMARK(BM_PreviewStep10000)->Unit(benchmark::kMillisecond);

void BM_FourQuarterTurns10000(benchmark::State& state) {
    Board& b = TheBoard();
    CarryTracks(b);
    b.window->CursorPoint = {kBoardWidth / 2, kBoardHeight / 2};
    for (auto _ : state)
        for (int i = 0; i < 4; i++) RotateGrabQuarter(b.window);
    DropGrab(b.window);
}
BENCHMARK(BM_FourQuarterTurns10000)->Unit(benchmark::kMillisecond);

}  // namespace
