// The graphic commands on large documents: Grab Line and Delete Multi-line
// on a net of 50,000 connected segments, and one zoom step with the repaint
// of the large board. The goal is each under 100 ms on one core.
#include <benchmark/benchmark.h>

#include "bench/largeboard.h"
#include "commands/delete.h"
#include "commands/protocol.h"
#include "core/undo.h"
#include "graphic/commanddispatch.h"
#include "graphic/grablist.h"
#include "graphic/pick.h"
#include "resources/commandcodes.rh"

namespace {

constexpr int kNetSegments = 50000;

// A zig-zag track of 50,000 segments, each ending where the next begins.
struct Net {
    EditingWindow* window;
    Cell* head;
    Net() {
        window = NewEditingWindowRecord(2, 0);
        window->WindowRect = {0, 0, 1920, 1080};
        window->Zoom = 100;
        head = CreateDataFile(window, "C:\\bench\\net.pcb", KindAndCode(2u, kFileTypeNative6));
        window->ActiveDataFile = head;
        GetLayerByName(head, kLayerCopper, 0xFF0000, 0, "Top");
        SetCurrentLayer(window, 0);
        for (int i = 0; i < kNetSegments; i++)
            NewLineItem(head, 0, 0, 3, 0.01, i * 0.1, (i % 2) * 0.1, (i + 1) * 0.1, ((i + 1) % 2) * 0.1, nullptr);
        window->CrossHairState = 1;
    }
    ~Net() {
        ReleaseCellTree(WindowRing(window));
        FreeEditingWindowRecord(window);
    }
};

void BM_GrabLineOnANet(benchmark::State& state) {
    Net net;
    const double x = kNetSegments / 2 * 0.1 + 0.05, y = 0.05;
    for (auto _ : state) {
        net.window->CursorPoint = {x, y};
        DispatchGraphicCommand(net.window, CMD_GRAB_LINE, kSourceAtCursor);
        state.PauseTiming();
        if (GrabNodeCount(net.window) != 3) state.SkipWithError("the line and its two neighbours were not grabbed");
        DropGrab(net.window);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GrabLineOnANet)->Unit(benchmark::kMillisecond);

void BM_DeleteMultiLineOnANet(benchmark::State& state) {
    Net net;
    Cell* middle = PickLine(net.window, 0, kNetSegments / 2 * 0.1 + 0.05, 0.05, 0.01, nullptr);
    for (auto _ : state) {
        DeleteConnectedTrack(net.window, middle);
        state.PauseTiming();
        if (NextMember(net.head) != net.head && ItemKind(PrevMember(net.head)) == kItemLine)
            state.SkipWithError("the net was not deleted whole");
        UndoStep(net.window, 0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeleteMultiLineOnANet)->Unit(benchmark::kMillisecond);

// One zoom step about the cross-hair in the middle of the board and its
// repaint, in and out in turn.
void BM_ZoomStepWithRepaint(benchmark::State& state) {
    largeboard::Board& b = largeboard::TheBoard();
    b.window->Zoom = b.fittedZoom;
    b.window->ViewOrigin = {(largeboard::kBoardWidth - 1920 / b.fittedZoom) / 2,
                            (largeboard::kBoardHeight - 1080 / b.fittedZoom) / 2};
    b.window->CursorPoint = {largeboard::kBoardWidth / 2, largeboard::kBoardHeight / 2};
    b.window->CrossHairState = 1;
    bool in = true;
    for (auto _ : state) {
        if (in) ZoomInAtCursor(b.window, 2);
        else ZoomOutAtCursor(b.window, 2);
        in = !in;
        b.Render();
    }
    b.window->CrossHairState = 0;
}
BENCHMARK(BM_ZoomStepWithRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
