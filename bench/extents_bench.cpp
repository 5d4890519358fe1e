// The extents of a large board: a million items (lines, some bulged, arcs,
// pads and texts in equal shares, a few hundred of them inside components)
// framed with ListExtents as a view fit does, and gathered item by item with
// GrowExtents as a redraw of everything does. The document is built once.
#include "core/extents.h"

#include <benchmark/benchmark.h>

#include "core/datafile.h"
#include "core/items.h"

namespace {

constexpr int kItemCount = 1000000;

// Builds the document: item i sits on a 1000-wide grid; every 2500th item
// opens a component that takes the next 4 items.
Cell* BuildBoard() {
    Cell* head = CreateDataFile(nullptr, nullptr, KindAndCode(kEditorPcb, 0x4336));
    if (!head) return nullptr;
    Cell* ring = head;
    int left = 0;   // members still to go into the open component
    for (int i = 0; i < kItemCount; i++) {
        double x = (i % 1000) * 0.1, y = (i / 1000) * 0.1;
        if (left == 0) ring = head;
        if (i % 2500 == 0) {
            Cell* component = ListAppendTagged(head, MakeItemTagWord(kItemComponent, 0, 0));
            Cell* inner = AllocCell();
            if (!component || !inner) return head;
            MakeRingOfOne(inner);
            component->link = inner;
            inner->link = component;
            Cell* header = ListAppendTagged(inner, kHeaderKeyFileName);
            if (!header) return head;
            ChainAppendValue(header, kCompX, kCoordinateSubType, WordOf(x), WordOfInt(0));
            ring = inner;
            left = 4;
        }
        Cell* item = nullptr;
        switch (i % 4) {
        case 0:
            item = NewLineItem(ring, 1, 0, 0x03, 0.01, x, y, x + 0.05, y + 0.05, nullptr);
            if (item && i % 8 == 0)
                ChainAppendValue(item, kLineBulge, kCoordinateSubType, WordOf(0.25), WordOfInt(0));
            break;
        case 1:
            item = NewArcItem(ring, 1, 0, 0x03, 0.01, x, y, 0x03, 0.04, 0.125, 0.5, 0, 0, nullptr);
            break;
        case 2:
            item = NewPadItem(ring, 1, 1, 0x03, 0.06, 0.04, 0.03, x, y, 0.1, 1, nullptr, nullptr);
            break;
        default:
            item = NewTextItem(ring, 1, 0, 0x03, 0.3, 0.05, 5, x, y, 0.25, "R12");
            break;
        }
        if (!item) return head;
        if (left > 0) left--;
    }
    return head;
}

Cell* Board() {
    static Cell* board = BuildBoard();
    return board;
}

void BM_ListExtents(benchmark::State& state) {
    Cell* head = Board();
    if (!head) {
        state.SkipWithError("no document");
        return;
    }
    for (auto _ : state) {
        double x1, y1, x2, y2;
        ListExtents(head, &x1, &y1, &x2, &y2);
        benchmark::DoNotOptimize(x2 + y2);
    }
    state.SetItemsProcessed(state.iterations() * kItemCount);
}
BENCHMARK(BM_ListExtents)->Unit(benchmark::kMillisecond);

void BM_GrowExtentsEveryItem(benchmark::State& state) {
    Cell* head = Board();
    if (!head) {
        state.SkipWithError("no document");
        return;
    }
    for (auto _ : state) {
        Extents e = EmptyExtents();
        for (Cell* m = NextMember(head); m != head; m = NextMember(m)) GrowExtents(&e, m);
        benchmark::DoNotOptimize(e);
    }
    state.SetItemsProcessed(state.iterations() * kItemCount);
}
BENCHMARK(BM_GrowExtentsEveryItem)->Unit(benchmark::kMillisecond);

}  // namespace
