// Block Move on the large board of the repaint benchmark: a block holding
// about 100,000 of its items is carried by an offset and placed (one undo
// step), and that step is undone. The goal is each under 200 ms. The move
// is measured twice: in a view fitted to the board, where every item is
// drawn highlighted when grabbed and previewed as the cursor moves, and
// with no view, the document work alone.
#include <benchmark/benchmark.h>

#include "bench/largeboard.h"
#include "commands/block.h"
#include "commands/blockclip.h"
#include "core/undo.h"
#include "graphic/crosshair.h"
#include "graphic/grablist.h"

namespace {

using largeboard::Board;
using largeboard::TheBoard;
using largeboard::kBoardHeight;

// The left part of the board that holds about 100,000 items wholly inside.
constexpr double kBlockRight = 7.4;

void MoveCursor(EditingWindow* w, double x, double y) {
    BeginScreenOutput(w->View);
    EraseCrossHair(w);
    w->CursorPoint = {x, y};
    DrawCrossHair(w);
    EndScreenOutput();
}

// Defines the block once and answers how many items lie wholly inside.
int PrepareBlock(Board& b) {
    EditingWindow* w = b.window;
    if (!w->DefinedBlock) {
        w->CrossHairState = kCrossHairTracking;
        w->CursorPoint = {-0.01, -0.01};
        BlockFirstCornerStep(w);
        w->CursorPoint = {kBlockRight, kBoardHeight + 0.01};
        BlockSecondCornerStep(w);
        w->CursorPoint = {0, 0};
        BlockReferenceStep(w);
    }
    BlockShape shape;
    CaptureBlockShape(&shape, w->DefinedBlock);
    int inside = 0;
    Cell* head = w->ActiveDataFile;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m))
        if (ClassifyItemInBlock(&shape, m, &shape.layers) & kInsideWhole) inside++;
    ReleaseBlockShape(&shape);
    return inside;
}

// Block Move by a small offset, placed with the target click.
void MoveBlock(EditingWindow* w) {
    w->CursorPoint = w->SourceReferencePoint;
    GrabBlockForMove(w);
    MoveCursor(w, w->SourceReferencePoint.x + 0.05, w->SourceReferencePoint.y);
    PasteTargetStep(w);
}

void BM_BlockMove(benchmark::State& state) {
    Board& b = TheBoard();
    b.window->Zoom = b.fittedZoom;
    state.counters["items"] = PrepareBlock(b);
    for (auto _ : state) {
        MoveBlock(b.window);
        state.PauseTiming();
        UndoStep(b.window, 0);
        PurgeRedoStack(b.window->ActiveDataFile, 0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BlockMove)->Unit(benchmark::kMillisecond);

void BM_BlockMoveNoView(benchmark::State& state) {
    Board& b = TheBoard();
    state.counters["items"] = PrepareBlock(b);
    WindowHandle view = b.window->View;
    b.window->View = nullptr;
    for (auto _ : state) {
        MoveBlock(b.window);
        state.PauseTiming();
        UndoStep(b.window, 0);
        PurgeRedoStack(b.window->ActiveDataFile, 0);
        state.ResumeTiming();
    }
    b.window->View = view;
}
BENCHMARK(BM_BlockMoveNoView)->Unit(benchmark::kMillisecond);

void BM_BlockMoveUndo(benchmark::State& state) {
    Board& b = TheBoard();
    b.window->Zoom = b.fittedZoom;
    state.counters["items"] = PrepareBlock(b);
    for (auto _ : state) {
        state.PauseTiming();
        MoveBlock(b.window);
        state.ResumeTiming();
        UndoStep(b.window, 0);
        state.PauseTiming();
        PurgeRedoStack(b.window->ActiveDataFile, 0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BlockMoveUndo)->Unit(benchmark::kMillisecond);

}  // namespace
