// Net figures. On the large board (272,000 items): a net scan from its
// first track (goal: under 2 s). On a board of 2,000 components with 6,000
// two-pin signals and GND and VCC of 2,000 pins each: the rat-nest of all
// signals (goal: under 300 ms) and the scan of every net with its
// clearance checks, as the net scan log runs them (goal: under 10 s).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/largeboard.h"
#include "bench/netboard.h"
#include "core/undo.h"
#include "nets/clearance.h"
#include "nets/highlight.h"
#include "nets/netscan.h"
#include "nets/netscanlog.h"
#include "nets/ratnest.h"
#include "nets/autoroutechoice.h"
#include "nets/router/autoroute.h"

namespace {

void BM_NetScanLargeBoard(benchmark::State& state) {
    largeboard::Board& b = largeboard::TheBoard();
    Cell* head = b.window->ActiveDataFile;
    Cell* seed = nullptr;
    for (Cell* m = NextMember(head); m != head && !seed; m = NextMember(m))
        if (m->tag == kItemLine) seed = m;
    size_t reached = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ClearItemHighlights(b.window, head);
        auto scan = std::make_unique<NetScanState>();
        FillNetScanState(scan.get(), b.window, head, 0);
        state.ResumeTiming();
        RunNetScan(scan.get(), seed, 0, 0, 0, 0);   // the index is built inside, as every first scan does
        reached = scan->queue.size();
    }
    state.counters["reached"] = double(reached);
    ClearItemHighlights(b.window, head);
}
BENCHMARK(BM_NetScanLargeBoard)->Unit(benchmark::kMillisecond)->Iterations(3);

// The seeded board of 2,000 components (bench/netboard.h).
using netboard::NetBoard;

NetBoard& TheNetBoard() {
    static NetBoard board;
    return board;
}

void BM_RatNestAllSignals(benchmark::State& state) {
    NetBoard& b = TheNetBoard();
    int joins = 0;
    for (auto _ : state) {
        joins = BuildRatNest(b.window, kRatNestAllSignals, nullptr);
        state.PauseTiming();
        RemoveRatLines(b.window, nullptr, nullptr);
        state.ResumeTiming();
    }
    state.counters["joins"] = joins;
}
BENCHMARK(BM_RatNestAllSignals)->Unit(benchmark::kMillisecond);

void BM_NetScanLogAllNets(benchmark::State& state) {
    NetBoard& b = TheNetBoard();
    b.window->LogWindow = reinterpret_cast<WindowHandle>(uintptr_t(0x901));
    int errors = 0;
    size_t lines = 0;
    for (auto _ : state) {
        std::vector<std::string> log;
        errors = NetScanLog(b.window, &log);
        lines = log.size();
        state.PauseTiming();
        UndoStep(b.window, 1);   // the signals and rat lines of the run go again
        PurgeRedoStack(b.head, 0);
        state.ResumeTiming();
    }
    state.counters["errors"] = errors;
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_NetScanLogAllNets)->Unit(benchmark::kMillisecond)->Iterations(1);

// A whole autorouter run on the board: its tracks deleted, the rat nest
// built, costed and sorted, then the passes; Undo gives the board back.
// The board's first two rows alone (100 components), for comparing with
// routers too slow for the whole board.
NetBoard& TheSmallNetBoard() {
    static NetBoard board(50, 2);
    return board;
}

void BM_AutorouteNetBoard(benchmark::State& state) {
    NetBoard& b = state.range(0) == 100 ? TheSmallNetBoard() : TheNetBoard();
    StoreAutoRouteChoice(b.head, {0xFF, {1, 2}});
    int64_t routed = 0;
    size_t ratLines = 0;
    for (auto _ : state) {
        std::vector<std::string> log;
        routed = AutorouteRun(b.window, &log);
        state.PauseTiming();
        // What each routing pass took, from its statistics line.
        for (const std::string& line : log)
            for (const char* pass : {"Inline routes:", "Offset routes:"})
                if (line.rfind(pass, 0) == 0 && line.size() > 46) {
                    state.counters[std::string(pass, 6) + "Seen"] = std::stod(line.substr(28, 9));
                    state.counters[std::string(pass, 6)] = std::stod(line.substr(37, 9));
                }
        for (Cell* m = NextMember(b.head); m != b.head; m = NextMember(m)) ratLines += m->tag == kItemLine && m->value == kRatnestLayer;
        UndoStep(b.window, 0);
        PurgeRedoStack(b.head, 0);
        state.ResumeTiming();
    }
    state.counters["routed"] = double(routed);
    state.counters["left"] = double(ratLines);
}
BENCHMARK(BM_AutorouteNetBoard)->Arg(2000)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
