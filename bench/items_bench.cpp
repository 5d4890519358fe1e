// Building and releasing a large graphic document: a million Line items with
// a short outline each (a Fill of four vertices), made with the constructor
// into a DataFile and released with the document, as a big import and a
// close would do. Reported per item; the pool keeps its blocks between runs.
#include "core/items.h"

#include <benchmark/benchmark.h>

#include "core/datafile.h"

namespace {

constexpr int kItemCount = 1000000;
constexpr int kVertexCount = 4;

// Adds the vertex pairs behind the Line's own cells; 0 when the pool gives out.
int AddOutline(Cell* line, double x, double y) {
    Cell* last = line->link;
    while (last->link) last = last->link;
    const double dx[kVertexCount] = {0, 1, 1, 0};
    const double dy[kVertexCount] = {0, 0, 1, 1};
    for (int v = 0; v < kVertexCount; v++) {
        last = ChainAppendValue(last, kLineVertexX, kCoordinateSubType, WordOf(x + dx[v]), WordOfInt(0));
        if (!last) return 0;
        last = ChainAppendValue(last, kLineVertexY, kCoordinateSubType, WordOf(y + dy[v]), WordOfInt(0));
        if (!last) return 0;
    }
    return 1;
}

void BM_BuildAndReleaseLineItems(benchmark::State& state) {
    for (auto _ : state) {
        Cell* head = CreateDataFile(nullptr, nullptr, KindAndCode(kEditorPcb, 0x4336));
        if (!head) {
            state.SkipWithError("no DataFile");
            return;
        }
        for (int i = 0; i < kItemCount; i++) {
            double x = i % 1000, y = i / 1000;
            Cell* line = NewLineItem(head, 1, 0, 0x03, 0.01, x, y, x + 1, y + 1, nullptr);
            if (!line || !AddOutline(line, x, y)) {
                state.SkipWithError("the pool gave out");
                break;
            }
        }
        ReleaseCellTree(head->link);
    }
    state.SetItemsProcessed(state.iterations() * kItemCount);
}
BENCHMARK(BM_BuildAndReleaseLineItems)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
