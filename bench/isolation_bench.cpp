// Flood fill, track isolation and isolation output on the large board: a
// one-pass top-side isolation of the whole board (goal under 60 s), a flood
// fill of a 2 x 2 inch block (goal under 3 s) and the output of the
// isolation run (goal under 10 s); and two passes round a small board's
// copper pour of 4,000 sides (goal: a few seconds, under a tenth of the
// whole board's figure, also when shown in a view). Each step is undone after its figure, so
// every run starts from the same board. peak_MB is the resident size the
// step added at its peak.
#include <benchmark/benchmark.h>

#include "bench/benchfolder.h"
#include "bench/largeboard.h"
#include "bench/peakmemory.h"
#include "core/datafile.h"
#include "core/decode.h"
#include "core/items.h"
#include "core/textchain.h"
#include "core/undo.h"
#include "graphic/hittest.h"
#include "isolation/isolation.h"
#include "isolation/output.h"
#include "render/posix/screendevice_fake.h"

namespace {

using largeboard::Board;
using largeboard::TheBoard;

CellWord Real(double value) {
    CellWord w = {};
    w.d = value;
    return w;
}

CellWord Whole(int64_t value) {
    CellWord w = {};
    w.i = value;
    return w;
}

// The block as its box and then its corners.
void SetBlock(Board& b, double x1, double y1, double x2, double y2) {
    Cell* region = GetHeaderRecord(b.window->ActiveDataFile, kHeaderKeyBlockRegion);
    FreeChain(region);
    Cell* last = region;
    const std::pair<uint8_t, double> box[4] = {{kLineX1, x1}, {kLineY1, y1}, {kLineX2, x2}, {kLineY2, y2}};
    for (auto [tag, value] : box) last = ChainAppendValue(last, tag, kCoordinateSubType, Real(value), Whole(0));
    const double corners[4][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    for (const auto& c : corners) {
        last = ChainAppendValue(last, kLineVertexX, kCoordinateSubType, Real(c[0]), Whole(0));
        last = ChainAppendValue(last, kLineVertexY, kCoordinateSubType, Real(c[1]), Whole(0));
    }
    b.window->DefinedBlock = region;
}

// The layer the runs draw on, made once.
uint16_t MillLayer(Board& b) {
    static uint16_t layer =
        GetLayerByName(b.window->ActiveDataFile, kLayerCopper, 0x00FF00, 0, "Isolation")->value;
    return layer;
}

void SetValue(Cell* record, uint8_t tag, double value) { SetCellDouble(GetSubCell(record, tag), value); }

// One pass of a 0.01 tool round the top copper (layer 1), no area flood.
void TopIsolationSetup(Board& b) {
    Cell* record = GetHeaderRecord(b.window->ActiveDataFile, kHeaderKeyTopIsolation);
    FreeChain(record);
    GetSubCell(record, kIsoPassCount)->a.i = 1;
    SetValue(record, kIsoTool, 0.01);
    SetValue(record, kIsoOverlap, 0.002);
    SetValue(record, kIsoClearance, 0.0);
    SetValue(record, kIsoFloodTool, 0.0);
    GetSubCell(record, kIsoTargetLayer)->a.i = MillLayer(b);
    ChainAppendValue(GetSubCell(record, kIsoTargetLayer), kIsoSourceLayer, 0, Whole(1), Whole(0));
}

// The FloodFill record's defaults (a 0.002 tool), 0.01 clearances, top copper.
void FloodSetup(Board& b) {
    Cell* record = GetHeaderRecord(b.window->ActiveDataFile, kHeaderKeyFloodFill);
    FreeChain(record);
    SetValue(record, kFloodToLine, 0.01);
    SetValue(record, kFloodToPad, 0.01);
    SetValue(record, kFloodLine, 0.0);
    SetValue(record, kFloodHatchGrid, 0.0);
    Cell* last = GetSubCell(record, kFloodHatchGrid);
    last = ChainAppendValue(last, kFloodTargetLayer, 0, Whole(MillLayer(b)), Whole(0));
    ChainAppendValue(last, kFloodSourceLayer, 0, Whole(1), Whole(0));
}

int64_t ItemsOn(Cell* head, uint16_t layer) {
    int64_t n = 0;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) n += m->tag != kTagHeaderRecord && ItemLayer(m) == layer;
    return n;
}

// Runs the thread procedure once per iteration and undoes its step.
void RunAndUndo(benchmark::State& state, Board& b, uint32_t (*thread)(EditingWindow*), uint32_t command) {
    Cell* head = b.window->ActiveDataFile;
    WindowHandle view = b.window->View;
    b.window->View = nullptr;   // the document work alone, nothing drawn
    for (auto _ : state) {
        long before = peakmemory::StatusKilobytes("VmRSS:");
        peakmemory::RestartPeak();
        b.window->WorkerCommand = command;
        thread(b.window);
        state.PauseTiming();
        state.counters["peak_MB"] = double(peakmemory::StatusKilobytes("VmHWM:") - before) / 1024;
        state.counters["items_made"] = double(ItemsOn(head, MillLayer(b)));
        UndoStep(b.window, 0);
        PurgeRedoStack(head, 0);
        state.ResumeTiming();
    }
    b.window->View = view;
}

void BM_TrackIsolationTopWholeBoard(benchmark::State& state) {
    Board& b = TheBoard();
    SetBlock(b, -0.5, -0.5, largeboard::kBoardWidth + 0.5, largeboard::kBoardHeight + 0.5);
    TopIsolationSetup(b);
    RunAndUndo(state, b, TrackIsolationThread, kIsolateTop);
}
BENCHMARK(BM_TrackIsolationTopWholeBoard)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_FloodFillTwoInchBlock(benchmark::State& state) {
    Board& b = TheBoard();
    SetBlock(b, 9.0, 5.0, 11.0, 7.0);
    FloodSetup(b);
    RunAndUndo(state, b, FloodFillThread, kFloodHorizontal);
}
BENCHMARK(BM_FloodFillTwoInchBlock)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The files of the whole-board isolation run, kept in memory: drill holes of
// every pad in the block, and the top file's isolation lines.
void BM_IsolationOutputOfTheRun(benchmark::State& state) {
    Board& b = TheBoard();
    Cell* head = b.window->ActiveDataFile;
    SetBlock(b, -0.5, -0.5, largeboard::kBoardWidth + 0.5, largeboard::kBoardHeight + 0.5);
    TopIsolationSetup(b);
    WindowHandle view = b.window->View;
    b.window->View = nullptr;
    b.window->WorkerCommand = kIsolateTop;
    TrackIsolationThread(b.window);
    Cell* top = GetHeaderRecord(head, kHeaderKeyTopIsolation);
    Cell* last = top;
    while (last->link) last = last->link;
    StoreCellText(last, "top.cnc");   // the name ends the record
    Cell* drill = GetHeaderRecord(head, kHeaderKeyDrillIsolation);
    FreeChain(drill);
    StoreCellText(drill, "drill.cnc");
    IsolationOutputSettings settings;
    settings.format = ReadIsolationFormat("0,4");
    size_t bytes = 0;
    for (auto _ : state) {
        long before = peakmemory::StatusKilobytes("VmRSS:");
        peakmemory::RestartPeak();
        IsolationOutputReport report;
        report.keepInMemory = true;
        WriteIsolationOutput(b.window, settings, &report);
        state.PauseTiming();
        state.counters["peak_MB"] = double(peakmemory::StatusKilobytes("VmHWM:") - before) / 1024;
        bytes = 0;
        for (const auto& file : report.files) bytes += file.second.size();
        state.counters["files"] = double(report.files.size());
        state.ResumeTiming();
    }
    state.counters["MB_written"] = double(bytes) / (1 << 20);
    state.counters["items_cut"] = double(ItemsOn(head, MillLayer(b)));
    UndoStep(b.window, 0);
    PurgeRedoStack(head, 0);
    b.window->View = view;
}
BENCHMARK(BM_IsolationOutputOfTheRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// A two-inch board with a copper pour of 4,000 sides on the bottom copper
// (as a pour follows the clearances round its pads), 30 through pads and 60
// short tracks over it: two bottom passes of a 0.008 tool with a 0.002
// overlap. Arg 0: the document work alone; arg 1: shown in the large
// board's 1920 x 1080 view of the fake screen, where every copy to the
// screen costs what it copies (screen_copies counts them). The items made
// are undone after each run. The run's closing pause costs nothing here, as
// in the whole-board figure.
void BM_TrackIsolationPourBoard(benchmark::State& state) {
    Board& b = TheBoard();   // its back buffer and fake screen serve the view
    EditingWindow* window = NewEditingWindowRecord(2, 0);
    Cell* head = CreateDataFile(window, "C:\\bench\\pour.pcb", KindAndCode(2u, kFileTypeNative6));
    window->ActiveDataFile = head;
    GetLayerByName(head, kLayerSilk, 0x808080, 0, "Pads");
    GetLayerByName(head, kLayerCopper, 0xFF0000, 0, "Top");
    GetLayerByName(head, kLayerCopper, 0x0000FF, 0, "Bottom");
    const uint16_t mill = GetLayerByName(head, kLayerCopper, 0x00FF00, 0, "Isolation")->value;
    largeboard::AddFill(head, 2, 1.0, 1.0, 0.9, 4000);
    for (int i = 0; i < 30; i++) {
        double x = 0.2 + 0.055 * i, y = 0.5 + 0.03 * (i % 7);
        NewPadItem(head, 0, 1, largeboard::kInchSub, 0.06, 0.06, 0.03, x, y, 0, 0, nullptr, nullptr);
        NewLineItem(head, 2, 0, largeboard::kInchSub, 0.016, x, y, x + 0.03, y + 0.6, nullptr);
        NewLineItem(head, 2, 0, largeboard::kInchSub, 0.016, x + 0.03, y + 0.6, x + 0.05, y + 0.72, nullptr);
    }
    Cell* region = GetHeaderRecord(head, kHeaderKeyBlockRegion);
    Cell* last = region;
    const std::pair<uint8_t, double> box[4] = {{kLineX1, 0.0}, {kLineY1, 0.0}, {kLineX2, 2.0}, {kLineY2, 2.0}};
    for (auto [tag, value] : box) last = ChainAppendValue(last, tag, kCoordinateSubType, Real(value), Whole(0));
    const double corners[4][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    for (const auto& c : corners) {
        last = ChainAppendValue(last, kLineVertexX, kCoordinateSubType, Real(c[0]), Whole(0));
        last = ChainAppendValue(last, kLineVertexY, kCoordinateSubType, Real(c[1]), Whole(0));
    }
    window->DefinedBlock = region;
    Cell* bottom = GetHeaderRecord(head, kHeaderKeyBottomIsolation);
    GetSubCell(bottom, kIsoPassCount)->a.i = 2;
    SetValue(bottom, kIsoTool, 0.008);
    SetValue(bottom, kIsoOverlap, 0.002);
    SetValue(bottom, kIsoClearance, 0.0);
    SetValue(bottom, kIsoFloodTool, 0.0);
    Cell* target = GetSubCell(bottom, kIsoTargetLayer);
    target->a.i = mill;
    ChainAppendValue(ChainAppendValue(target, kIsoSourceLayer, 0, Whole(2), Whole(0)), kIsoSourceLayer, 0, Whole(0),
                     Whole(0));
    if (state.range(0)) {
        window->View = b.handle;
        window->WindowRect = {0, 0, 1920, 1080};
        window->Zoom = 1080 / 2.0;
        window->ViewOrigin = {0, 0};
    }
    int copies = 0;
    for (auto _ : state) {
        const int before = TheScreenDeviceFake().copies;
        window->WorkerCommand = kIsolateBottom;
        TrackIsolationThread(window);
        state.PauseTiming();
        copies = TheScreenDeviceFake().copies - before;
        state.counters["items_made"] = double(ItemsOn(head, mill));
        UndoStep(window, 0);
        PurgeRedoStack(head, 0);
        state.ResumeTiming();
    }
    state.counters["screen_copies"] = copies;
    ReleaseCellTree(WindowRing(window));
    FreeEditingWindowRecord(window);
}
BENCHMARK(BM_TrackIsolationPourBoard)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// One of the board's 200-vertex fills tested at 4,096 points over its box,
// as the clipping tests its fills: through its cells (HitFill, arg 0) and
// through its outline read once (HitFillOutline, arg 1).
void BM_FillHitTest(benchmark::State& state) {
    Board& b = TheBoard();
    Cell* head = b.window->ActiveDataFile;
    Cell* fill = nullptr;
    for (Cell* m = NextMember(head); m != head && !fill; m = NextMember(m))
        if (m->tag == kItemLine && FirstFillVertex(m)) fill = m;
    if (!fill) {
        state.SkipWithError("the board has no fill");
        return;
    }
    LineData box;
    DecodeLine(&box, fill);
    FillOutline outline;
    ReadFillOutline(fill, &outline);
    bool cached = state.range(0) != 0;
    int64_t hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < 64; i++)
            for (int k = 0; k < 64; k++) {
                double x = box.x1 + (box.x2 - box.x1) * (i - 4) / 56.0, y = box.y1 + (box.y2 - box.y1) * (k - 4) / 56.0;
                hits += (cached ? HitFillOutline(outline, x, y, 0.011) : HitFill(fill, x, y, 0.011)) != 0;
            }
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hit_share"] = double(hits) / double(state.iterations() * 4096);
}
BENCHMARK(BM_FillHitTest)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
