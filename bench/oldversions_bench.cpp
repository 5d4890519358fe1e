// Reading version 4 files: a fill grown by many vertex lines (each vertex
// must cost the same however long the outline is), lines and arcs, and
// components that come in key order, in reverse order (each one goes to the
// front) or in swapped pairs (every second one is moved among all the
// components before it, the slow case of the one-by-one sorted insertion).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "core/bufferedfile.h"
#include "core/datafile.h"
#include "format/nativefile.h"
#include "format/version4.h"

namespace {

struct FileDeleter {
    void operator()(BufferedFile* file) const { FreeBufferedFile(file); }
};
using FilePtr = std::unique_ptr<BufferedFile, FileDeleter>;

std::string WriteTemp(const std::string& name, const std::string& text) {
    std::string path = "/tmp/qv-bench-oldver-" + std::to_string(getpid()) + "-" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

using Reader = uint32_t (*)(EditingWindow*, Cell*, BufferedFile*, const char*, uint32_t);

void ReadFile(benchmark::State& state, const std::string& path, Reader reader = ReadLegacyV4File) {
    FilePtr file(NewBufferedFile());
    for (auto _ : state) {
        Cell* head = CreateDataFile(nullptr, nullptr, KindAndCode(kEditorPcb, 0));
        if (!OpenReadFile(file.get(), path.c_str())) state.SkipWithError("cannot open");
        ReadFileBlock(file.get());
        benchmark::DoNotOptimize(reader(nullptr, head, file.get(), nullptr, 0));
        CloseFile(file.get());
        ReleaseCellTree(head->link);
    }
    std::remove(path.c_str());
}

void BM_Version4LongFill(benchmark::State& state) {
    std::string text = "Tavrel Version 4.0\r\n1 1 0 0 0 1 1\r\n";
    for (int64_t i = 0; i < state.range(0); i++) text += "1 1 0 " + std::to_string(i) + " " + std::to_string(i % 7) + "\r\n";
    ReadFile(state, WriteTemp("fill.txt", text));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Version4LongFill)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Lines and arcs whose widths and radii have the digits a save writes
// (`fine` 0), as nearly all have, or more, which the reader cuts to those.
void BM_Version4LinesAndArcs(benchmark::State& state) {
    const char* width = state.range(1) ? ".0123456" : ".012";
    const char* radius = state.range(1) ? ".3333333" : ".25";
    std::string text = "Tavrel Version 4.0\r\n";
    for (int64_t i = 0; i < state.range(0); i++) {
        std::string n = std::to_string(i);
        text += std::string("1 1 ") + width + " " + n + " 0 " + n + " 1\r\n2 1 " + width + " " + n + " 2 " + radius +
                " 0 90 0 0\r\n";
    }
    ReadFile(state, WriteTemp("lines.txt", text));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Version4LinesAndArcs)
    ->ArgNames({"items", "fine"})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);

// The same fill in a version 6 file, its vertex lines taking turns with
// "FillMore" lines and records that make nothing.
void BM_Version6FillOfDigitLines(benchmark::State& state) {
    std::string text = "Contents: Tavrel Version 6.0 Data File.\r\nFill:: Layer:0 Bounds:0,0;1,1 Vertices:0,0\r\n";
    for (int64_t i = 0; i < state.range(0); i++) {
        std::string n = std::to_string(i);
        text += "1 0 0 " + n + " 1\r\n" + (i % 2 ? "FillMore:: Vertices:" + n + ",2\r\n" : "Unknown:: Code:1\r\n");
    }
    ReadFile(state, WriteTemp("fill6.txt", text), ReadNativeDataFile);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Version6FillOfDigitLines)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

enum Order { kOrdered, kReversed, kSwappedPairs };

void BM_Version4Components(benchmark::State& state, Order order) {
    std::string text = "Tavrel Version 4.0\r\n";
    for (int64_t i = 0; i < state.range(0); i++) {
        int64_t n = order == kOrdered ? i : order == kReversed ? state.range(0) - i : i ^ 1;
        char name[32];
        std::snprintf(name, sizeof name, "R%06lld", static_cast<long long>(n));
        text += std::string("6 0 0 0 0 1 1 ") + name + "\x7F" + name + "\r\n3 0 0 1 1 .06 .06 .03 0 1\r\n0 0 0 1 1\r\n";
    }
    ReadFile(state, WriteTemp("components" + std::to_string(int(order)) + ".txt", text));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK_CAPTURE(BM_Version4Components, ordered, kOrdered)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Version4Components, reversed, kReversed)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Version4Components, swappedPairs, kSwappedPairs)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
