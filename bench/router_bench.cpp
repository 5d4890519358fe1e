// Benchmarks of the autorouter's queries and passes: one free distance on
// the large board (272,000 items) from random points, each direction in
// turn; the schematic routes and the offset routes passes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>

#include "bench/largeboard.h"
#include "bench/netboard.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/undo.h"
#include "nets/router/freedistance.h"
#include "nets/router/offsetroutes.h"
#include "nets/router/routerstate.h"
#include "nets/router/schematicroutes.h"

namespace {

// A rat line of the signal from (x1, y1) to (x2, y2), as the rat-nest
// build leaves it for the router.
void AddRatLine(Cell* head, double x1, double y1, double x2, double y2, Cell* signal) {
    Cell* rat = ListAppendTagged(head, MakeItemTagWord(kItemLine, 0, kRatnestLayer));
    Cell* t = ChainAppendValue(rat, kLineCost, 0, WordOfInt(0), WordOfInt(0));
    for (auto [code, v] : {std::pair{kLineWidth, 0.011}, {kLineX1, x1}, {kLineY1, y1}, {kLineX2, x2}, {kLineY2, y2}})
        t = ChainAppendValue(t, code, kCoordinateSubType, WordOf(v), WordOfInt(0));
    ChainAppendValue(t, kLineSignal, 0, WordOfInt(0), WordOfPtr(signal));
}

// The track width cell the passes read: 0.01 inch.
Cell* TrackWidthCell() {
    Cell* width = AllocCell();
    width->subType = 3;
    SetCellDouble(width, 0.01);
    return width;
}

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

// A schematic of 500 connections, each from a pin on the right edge of one
// symbol to a pin on the left edge of another 0.6 right and 0.2 up, so that
// every one is searched; the pass runs without the live display.
struct SchematicBoard {
    EditingWindow* window;
    Cell* head;
    void Symbol(double x1, double y1, double x2, double y2, double px, double py, Cell* signal) {
        Cell* inner = netboard::AppendBenchComponent(head, x1, y1, x1, y1, x2, y2);
        Cell* pad = ListAppendTagged(inner, MakeItemTagWord(kItemPad, 0, 2));
        Cell* t = pad;
        for (auto [code, v] : {std::pair{kPadCenterX, px}, {kPadCenterY, py}, {kPadSizeX, 0.02}, {kPadSizeY, 0.02}})
            t = ChainAppendValue(t, code, kCoordinateSubType, WordOf(v), WordOfInt(0));
        ChainAppendValue(t, kPadSignal, 0, WordOfInt(0), WordOfPtr(signal));
    }
    SchematicBoard() {
        window = NewEditingWindowRecord(3, 0);
        head = CreateDataFile(window, "C:\\bench\\routes.sch", KindAndCode(3u, kFileTypeNative6));
        window->ActiveDataFile = head;
        GetLayerByName(head, kLayerDrawing, 0x808080, 0, "Drawing");
        GetLayerByName(head, kLayerSymbols, 0x00FF00, 0, "Symbols");
        GetLayerByName(head, kLayerSchematic, 0xFF0000, 0, "Schematic");
        for (int i = 0; i < 500; i++) {
            double x = (i % 25) * 1.0, y = (i / 25) * 0.6;
            char name[16];
            snprintf(name, sizeof name, "S%d", i);
            Cell* signal = GetSignalName(head, name);
            Symbol(x - 0.2, y - 0.1, x, y + 0.1, x, y, signal);
            Symbol(x + 0.6, y + 0.1, x + 0.8, y + 0.3, x + 0.6, y + 0.2, signal);
            AddRatLine(head, x, y, x + 0.6, y + 0.2, signal);
        }
    }
};

void BM_SchematicRoutes500(benchmark::State& state) {
    static SchematicBoard b;
    Cell* width = TrackWidthCell();
    int64_t routed = 0;
    for (auto _ : state) {
        RouterState router;
        StartRouterState(&router, b.window);
        router.lineWidthCell = width;
        routed = RouteSchematicPass(&router).routed;
        state.PauseTiming();
        UndoStep(b.window, 0);
        PurgeRedoStack(b.head, 0);
        state.ResumeTiming();
    }
    state.counters["routed"] = double(routed);
    FreeCell(width);
}
BENCHMARK(BM_SchematicRoutes500)->Unit(benchmark::kMillisecond)->Iterations(1);

// 2,000 connections whose ends are not aligned, in a 50 x 40 grid 0.5"
// apart: from a pad at (x, y) to one 0.3 right and 0.05 to 0.25 up, and in
// every other cell a pad of another signal on the straight way, so that
// jogs, elbows, legs, steps and exits all get their turn.
struct OffsetBoard {
    EditingWindow* window;
    Cell* head;
    Cell* PadAt(double x, double y, Cell* signal) {
        Cell* pad = ListAppendTagged(head, MakeItemTagWord(kItemPad, 1, 1));
        Cell* t = pad;
        for (auto [code, v] : {std::pair{kPadCenterX, x}, {kPadCenterY, y}, {kPadSizeX, 0.06}, {kPadSizeY, 0.06}})
            t = ChainAppendValue(t, code, kCoordinateSubType, WordOf(v), WordOfInt(0));
        ChainAppendValue(t, kPadSignal, 0, WordOfInt(0), WordOfPtr(signal));
        return pad;
    }
    OffsetBoard() {
        window = NewEditingWindowRecord(2, 0);
        head = CreateDataFile(window, "C:\\bench\\offset.pcb", KindAndCode(2u, kFileTypeNative6));
        window->ActiveDataFile = head;
        GetLayerByName(head, kLayerSilk, 0x808080, 0, "Silk");
        GetLayerByName(head, kLayerCopper, 0xFF0000, 0, "Top");
        GetLayerByName(head, kLayerCopper, 0x0000FF, 0, "Bottom");
        char other[] = "OTHER";
        Cell* foreign = GetSignalName(head, other);
        for (int i = 0; i < 2000; i++) {
            double x = (i % 50) * 0.5, y = (i / 50) * 0.5, rise = 0.05 + (i % 5) * 0.05;
            char name[16];
            snprintf(name, sizeof name, "S%d", i);
            Cell* signal = GetSignalName(head, name);
            PadAt(x, y, signal);
            PadAt(x + 0.3, y + rise, signal);
            if (i % 2) PadAt(x + 0.15, y, foreign);
            AddRatLine(head, x, y, x + 0.3, y + rise, signal);
        }
    }
};

void BM_OffsetRoutes2000(benchmark::State& state) {
    static OffsetBoard b;
    Cell* width = TrackWidthCell();
    int64_t routed = 0;
    for (auto _ : state) {
        RouterState router;
        StartRouterState(&router, b.window);
        router.lineWidthCell = width;
        router.queries.lineToLine = 0.008;
        router.queries.lineToPad = 0.008;
        router.routingLayers.set(1);
        router.routingLayers.set(2);
        routed = RouteOffsetPass(&router).routed;
        state.PauseTiming();
        UndoStep(b.window, 0);
        PurgeRedoStack(b.head, 0);
        state.ResumeTiming();
    }
    state.counters["routed"] = double(routed);
    FreeCell(width);
}
BENCHMARK(BM_OffsetRoutes2000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
