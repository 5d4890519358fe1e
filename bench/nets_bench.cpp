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

// 2,000 components of 8 thru pins in a 50 x 40 grid 0.5" apart. Pins 0 and
// 7 are GND and VCC, joined along each row by a bus (so each is 40 pieces);
// pins 1-3 of a component go to pins 4-6 of the next in its row, routed
// down on Top, along a lane on Bottom and up on Top, with vias at the
// corners. Seeded faults: every 50th signal left unrouted, and beside every
// 100th lane a loose track too near it.
struct NetBoard {
    EditingWindow* window;
    Cell* head;
    Cell* Track(double x1, double y1, double x2, double y2, uint16_t layer) {
        Cell* line = ListAppendTagged(head, MakeItemTagWord(kItemLine, 0, layer));
        Cell* t = line;
        for (auto [code, v] : {std::pair{kLineWidth, 0.01}, {kLineX1, x1}, {kLineY1, y1}, {kLineX2, x2}, {kLineY2, y2}})
            t = ChainAppendValue(t, code, kCoordinateSubType, WordOf(v), WordOfInt(0));
        return line;
    }
    Cell* PadAt(Cell* ring, double x, double y, uint8_t type, double size, Cell* signal) {
        Cell* pad = ListAppendTagged(ring, MakeItemTagWord(kItemPad, type, 1));
        Cell* t = pad;
        for (auto [code, v] : {std::pair{kPadCenterX, x}, {kPadCenterY, y}, {kPadSizeX, size}, {kPadSizeY, size}})
            t = ChainAppendValue(t, code, kCoordinateSubType, WordOf(v), WordOfInt(0));
        if (signal) ChainAppendValue(t, kPadSignal, 0, WordOfInt(0), WordOfPtr(signal));
        return pad;
    }
    Cell* Signal(int c, int p) {
        char name[32];
        snprintf(name, sizeof name, "N%d_%d", c, p);
        return GetSignalName(head, name);
    }
    // Rows of 50 components each.
    explicit NetBoard(int components = 2000) {
        window = NewEditingWindowRecord(2, 0);
        head = CreateDataFile(window, "C:\\bench\\nets.pcb", KindAndCode(2u, kFileTypeNative6));
        window->ActiveDataFile = head;
        GetLayerByName(head, kLayerSilk, 0x808080, 0, "Silk");     // 0, so that Top is 1 and Bottom 2
        GetLayerByName(head, kLayerCopper, 0xFF0000, 0, "Top");
        GetLayerByName(head, kLayerCopper, 0x0000FF, 0, "Bottom");
        for (uint8_t code : {kNetScanLineToLine, kNetScanLineToPad, kNetScanPadToPad})
            SetCellDouble(GetHeaderSubCell(head, kHeaderKeyNetScan, MakeItemTagWord(code, 3, 0)), 0.008);
        char gndName[] = "GND", vccName[] = "VCC";
        Cell* gnd = GetSignalName(head, gndName);
        Cell* vcc = GetSignalName(head, vccName);
        int route = 0;
        for (int c = 0; c < components; c++) {
            int column = c % 50;
            double x = column * 0.5, y = (c / 50) * 0.5;
            Cell* comp = ListAppendTagged(head, MakeItemTagWord(kItemComponent, 0, 0));
            Cell* inner = AllocCell();
            MakeRingOfOne(inner);
            comp->link = inner;
            inner->link = comp;
            Cell* last = ListAppendTagged(inner, kHeaderKeyFileName);
            for (auto [code, v] : {std::pair{kCompRotation, 0.0}, {kCompX, x}, {kCompY, y}, {kCompX1, x - 0.05},
                                   {kCompY1, y - 0.05}, {kCompX2, x + 0.4}, {kCompY2, y + 0.05}})
                last = ChainAppendValue(last, code, kCoordinateSubType, WordOf(v), WordOfInt(0));
            for (int p = 0; p < 8; p++) {
                Cell* signal = p == 0 ? gnd : p == 7 ? vcc : nullptr;
                if (p >= 1 && p <= 3 && column < 49) signal = Signal(c, p);
                if (p >= 4 && p <= 6 && column > 0) signal = Signal(c - 1, p - 3);
                PadAt(inner, x + p * 0.05, y, 1, 0.03, signal);
            }
            Track(x, y, x, y + 0.03, 1);                       // GND stub and bus on Top
            Track(x + 0.35, y, x + 0.35, y - 0.06, 2);         // VCC stub and bus on Bottom
            if (column < 49) {
                Track(x, y + 0.03, x + 0.5, y + 0.03, 1);
                Track(x + 0.35, y - 0.06, x + 0.85, y - 0.06, 2);
            }
            if (column == 49) continue;
            for (int p = 1; p <= 3; p++) {
                if (++route % 50 == 0) continue;   // left unrouted
                double from = x + p * 0.05, to = x + 0.5 + (p + 3) * 0.05;
                double lane = y - 0.1 - (p + 3 * (c % 2)) * 0.05;
                Track(from, y, from, lane, 1);
                PadAt(head, from, lane, 3, 0.025, nullptr);
                Track(from, lane, to, lane, 2);
                PadAt(head, to, lane, 3, 0.025, nullptr);
                Track(to, lane, to, y, 1);
                if (route % 100 == 1) Track(from + 0.1, lane + 0.015, from + 0.2, lane + 0.015, 2);   // too near
            }
        }
    }
};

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
    static NetBoard board(100);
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
