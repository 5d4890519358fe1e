// Figures of the tool windows and the n-body viewer: one update of the
// Query Items window with every group shown over the large board and one of
// the Capture window's marks (both run on every pause of the cursor), and
// one redraw of an n-body frame with its
// globe of 15 x 256 lines (it runs on every frame or turn key).
#include <benchmark/benchmark.h>

#include "bench/largeboard.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "dialogs/capturemarks.h"
#include "dialogs/queryitems.h"
#include "graphic/nbody.h"
#include "core/textchain.h"

namespace {

void BM_QueryItemsUpdate(benchmark::State& state) {
    largeboard::Board& b = largeboard::TheBoard();
    b.window->Zoom = b.fittedZoom;
    QueryItemsState s = OpenQueryItems(b.window);
    for (int k = 0; k < kQueryGroupCount; k++)
        if (!QueryGroupShown(s, k)) s.letters[k] ^= 0x20;
    int i = 0;
    for (auto _ : state) {
        b.window->CursorPoint = {1.0 + (i % 97) * 0.18, 1.0 + (i % 53) * 0.19};
        UpdateQueryItems(b.window, s);
        benchmark::DoNotOptimize(s.values[kQueryPads][3].size());
        i++;
    }
}
BENCHMARK(BM_QueryItemsUpdate)->Unit(benchmark::kMillisecond);

// One update of the Capture window over the large board with lines first:
// the track under the cursor traced, every mark of the board cleared first.
void BM_CaptureTrace(benchmark::State& state) {
    largeboard::Board& b = largeboard::TheBoard();
    b.window->Zoom = b.fittedZoom;
    int i = 0, marked = 0;
    for (auto _ : state) {
        b.window->CursorPoint = {1.0 + (i % 97) * 0.18, 1.0 + (i % 53) * 0.19};
        marked += UpdateCaptureMarks(b.window, kDefaultCaptureFlags);
        i++;
    }
    ClearCaptureMarks(b.window);
    state.counters["marked"] = benchmark::Counter(marked, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CaptureTrace)->Unit(benchmark::kMillisecond);

// A data set of one frame of 100 bodies, drawn again and again.
void BM_NBodyGlobeRedraw(benchmark::State& state) {
    EditingWindow* window = NewEditingWindowRecord(kEditorDrawing, 0);
    Cell* head = CreateDataFile(window, "run.txt", KindAndCode(kEditorDrawing, kFileTypeNBody));
    window->ActiveDataFile = head;
    Cell* frame = AllocCell();
    Cell* inner = AllocCell();
    MakeRingOfOne(inner);
    SetCellTagWord(frame, uint32_t(kNBodyFrameSubType) << 8 | 15);
    frame->link = inner;
    inner->link = frame;
    ListInsertBefore(frame, head);
    AppendTextLine(inner, "Time: 1");
    for (int i = 0; i < 100; i++) {
        std::string line = "|" + std::to_string(i) + "|" + std::to_string(i % 10) + "|" + std::to_string(i / 10) +
                           "|" + std::to_string(i % 7) + "|" + std::to_string(0.1 * (i % 30));
        AppendTextLine(inner, line.c_str());
    }
    for (auto _ : state) DrawNBodyFrame(nullptr, head);
    ReleaseCellTree(WindowRing(window));
    FreeEditingWindowRecord(window);
}
BENCHMARK(BM_NBodyGlobeRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
