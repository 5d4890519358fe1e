// Net lists, bills of material and parts lists of a board of 2,000
// components (8 numbered pins each, 2,000 components in a 50 x 40 grid,
// GND and VCC on every part and a signal between neighbours): writing the
// own net list, reading it back, and the bill and parts list previews.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/netboard.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "core/undo.h"
#include "nets/bomlayout.h"
#include "nets/highlight.h"
#include "nets/netlistin.h"
#include "nets/netlistout.h"

namespace {

struct PartsBoard {
    EditingWindow* window;
    Cell* head;
    PartsBoard() {
        window = NewEditingWindowRecord(kEditorPcb, 0);
        head = CreateDataFile(window, "C:\\bench\\parts.pcb", uint32_t(kEditorPcb) << 16);
        window->ActiveDataFile = head;
        char gndName[] = "GND", vccName[] = "VCC";
        Cell* gnd = GetSignalName(head, gndName);
        Cell* vcc = GetSignalName(head, vccName);
        static const char* const kValues[] = {"10K", "4K7", "100n", "1M", "22p"};
        for (int c = 0; c < 2000; c++) {
            double x = (c % 50) * 0.5, y = (c / 50) * 0.5;
            char ref[16];
            std::snprintf(ref, sizeof ref, "%c%d", "RCU"[c % 3], c + 1);
            Cell* inner = netboard::AppendBenchComponent(head, x, y, x - 0.05, y - 0.05, x + 0.4, y + 0.05, ref, "DIP8");
            StoreCellText(ListAppendTagged(inner, uint32_t(kTagHeaderRecord) | 2u << 8), kValues[c % 5]);
            for (int p = 0; p < 8; p++) {
                Cell* signal = p == 0 ? gnd : p == 7 ? vcc : nullptr;
                if (p >= 1 && p <= 3) {
                    char name[32];
                    std::snprintf(name, sizeof name, "N%d_%d", c / 2, p);
                    signal = GetSignalName(head, name);
                }
                NewPadItem(inner, 1, 1, 0, 0.03, 0.03, 0.015, x + p * 0.05, y, 0, p + 1, nullptr, signal);
            }
        }
    }
};

PartsBoard& TheBoard() {
    static PartsBoard board;
    return board;
}

std::string OwnNetlist(PartsBoard& b) {
    NetlistComponents components;
    CollectNetlistComponents(b.head, &components);
    NetlistHeader header;
    return WriteNetlistText(b.head, components, kNetlistOwn, 0, header);
}

void BM_NetlistOutWithoutScan(benchmark::State& state) {
    PartsBoard& b = TheBoard();
    size_t bytes = 0;
    for (auto _ : state) bytes = OwnNetlist(b).size();
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_NetlistOutWithoutScan)->Unit(benchmark::kMillisecond);

// The connection scan first, as "Scan file for actual connections." asks:
// every net scanned from its pads and given its signal, then the net list.
void BM_NetlistOutWithScan(benchmark::State& state) {
    PartsBoard& b = TheBoard();
    int nets = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        NetlistScanResult scan = ScanNetlistConnections(b.window, b.head, kNetlistScan, 1);
        nets = scan.nets;
        bytes = OwnNetlist(b).size();
        state.PauseTiming();
        PurgeUndoStack(b.head, 0);   // one step a run: keep the journal from growing
        ClearItemHighlights(b.window, b.head);
        state.ResumeTiming();
    }
    state.counters["nets"] = nets;
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_NetlistOutWithScan)->Unit(benchmark::kMillisecond);

void BM_NetlistIn(benchmark::State& state) {
    PartsBoard& b = TheBoard();
    std::string text = OwnNetlist(b);
    int nodes = 0;
    for (auto _ : state) {
        NetlistRun run;
        BeginNetlistRun(&run, b.window, 0);
        nodes = ReadNetlistText(&run, text);
        state.PauseTiming();
        ClearItemHighlights(b.window, b.head);   // the pads it reached are marked
        state.ResumeTiming();
    }
    state.counters["nodes"] = nodes;
}
BENCHMARK(BM_NetlistIn)->Unit(benchmark::kMillisecond);

void BM_BomTextPreview(benchmark::State& state) {
    PartsBoard& b = TheBoard();
    ReportColumns columns = DefaultReportColumns(0, nullptr);
    ReportSource source;
    source.document = b.head;
    size_t lines = 0;
    for (auto _ : state) lines = WriteBomText(columns, source).size();
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_BomTextPreview)->Unit(benchmark::kMillisecond);

void BM_PartsListTextPreview(benchmark::State& state) {
    PartsBoard& b = TheBoard();
    ReportColumns columns = DefaultReportColumns(1, nullptr);
    ReportSource source;
    source.document = b.head;
    size_t lines = 0;
    for (auto _ : state) lines = WritePartsListText(columns, source).size();
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_PartsListTextPreview)->Unit(benchmark::kMillisecond);

}  // namespace
