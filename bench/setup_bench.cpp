// The whole-document rewrites of the set-up dialogs on the large board of
// the repaint benchmark (272,000 items): the conversion to new units and the
// renumbering of the layer table. Each iteration makes the change and takes
// it back, so the board is as it was for the benchmarks that follow.
#include <benchmark/benchmark.h>

#include "bench/largeboard.h"
#include "dialogs/fileparameters.h"
#include "dialogs/layersetup.h"

namespace {

void BM_ConvertUnitsThereAndBack(benchmark::State& state) {
    largeboard::Board& b = largeboard::TheBoard();
    Cell* head = b.window->ActiveDataFile;
    int map[16] = {};
    const double f = 1.0 / 0.03937007874;
    for (auto _ : state) {
        ConvertDocumentUnits(head, map, f, 4);
        ConvertDocumentUnits(head, map, 1.0 / f, 3);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_ConvertUnitsThereAndBack)->Unit(benchmark::kMillisecond);

void BM_RenumberLayersThereAndBack(benchmark::State& state) {
    largeboard::Board& b = largeboard::TheBoard();
    Cell* head = b.window->ActiveDataFile;
    std::vector<LayerRow> rows = ReadLayerRows(head);
    for (auto _ : state) {
        // Top and Bottom change places, then come back.
        std::vector<LayerRow> swapped = ReadLayerRows(head);
        std::swap(swapped[1], swapped[2]);
        PlotLayerSetup(b.window, swapped, nullptr);
        std::vector<LayerRow> back = ReadLayerRows(head);
        std::swap(back[1], back[2]);
        PlotLayerSetup(b.window, back, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_RenumberLayersThereAndBack)->Unit(benchmark::kMillisecond);

}  // namespace
