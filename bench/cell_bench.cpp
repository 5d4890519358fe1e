// The Cell pool against the system allocators: one allocation and one free,
// single and in batches (documents are built by the thousand and released
// whole), so the figures compare what a document load and release cost.
#include "core/cell.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr int kBatch = 1000;

void BM_CellPool_AllocFree(benchmark::State& state) {
    FreeCell(AllocCell());
    for (auto _ : state) {
        Cell* cell = AllocCell();
        benchmark::DoNotOptimize(cell);
        FreeCell(cell);
    }
}
BENCHMARK(BM_CellPool_AllocFree);

void BM_New_AllocFree(benchmark::State& state) {
    for (auto _ : state) {
        Cell* cell = new Cell();
        benchmark::DoNotOptimize(cell);
        delete cell;
    }
}
BENCHMARK(BM_New_AllocFree);

void BM_Malloc_AllocFree(benchmark::State& state) {
    for (auto _ : state) {
        void* cell = std::calloc(1, sizeof(Cell));
        benchmark::DoNotOptimize(cell);
        std::free(cell);
    }
}
BENCHMARK(BM_Malloc_AllocFree);

void BM_CellPool_Batch(benchmark::State& state) {
    std::vector<Cell*> cells(kBatch);
    for (auto _ : state) {
        for (Cell*& c : cells) c = AllocCell();
        benchmark::DoNotOptimize(cells.data());
        for (Cell* c : cells) FreeCell(c);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_CellPool_Batch);

void BM_New_Batch(benchmark::State& state) {
    std::vector<Cell*> cells(kBatch);
    for (auto _ : state) {
        for (Cell*& c : cells) c = new Cell();
        benchmark::DoNotOptimize(cells.data());
        for (Cell* c : cells) delete c;
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_New_Batch);

void BM_Malloc_Batch(benchmark::State& state) {
    std::vector<void*> cells(kBatch);
    for (auto _ : state) {
        for (void*& c : cells) c = std::calloc(1, sizeof(Cell));
        benchmark::DoNotOptimize(cells.data());
        for (void* c : cells) std::free(c);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_Malloc_Batch);

// A chain of sub-cells released whole, as a record's attributes are.
void BM_CellPool_ChainBuildFree(benchmark::State& state) {
    Cell* record = AllocCell();
    for (auto _ : state) {
        Cell* c = record;
        for (int i = 0; i < kBatch; i++) c = ChainAppend(c, 3);
        FreeChain(record);
    }
    FreeCell(record);
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_CellPool_ChainBuildFree);

}  // namespace
