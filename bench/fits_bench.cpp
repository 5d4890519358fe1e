// Reading an 8192 x 8192 float FITS frame (256 MB) against `cat` of the same
// file to /dev/null: each read is paired with a cat right after it, so the
// ratio holds on a machine whose speed changes from minute to minute. The
// target: per_cat no more than 2 (at least half the speed of cat). The frame
// is generated in the run's private folder at first use and removed with it
// at the end, never kept in the repository.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/benchfolder.h"
#include "bench/peakmemory.h"
#include "core/bufferedfile.h"
#include "core/datafile.h"
#include "filters/pixelimage.h"
#include "format/chains.h"

namespace {

constexpr int kSide = 8192;

const std::string& FramePath() {
    static const std::string path = [] {
        std::string p = benchfolder::BenchPath("frame.fits");
        PixelBuffer* frame = NewPixelBuffer(kSide, kSide, 1, -32);
        if (!frame) std::abort();
        uint32_t seed = 1;
        for (int r = 0; r < kSide; r++) {
            float* row = reinterpret_cast<float*>(frame->rowTable[r]);
            for (int c = 0; c < kSide; c++) {
                seed = seed * 1664525u + 1013904223u;
                row[c] = float(seed >> 12) * 0.001f;
            }
        }
        if (!WritePixelBuffer(nullptr, frame, nullptr, p.c_str(), kFileTypeFits)) std::abort();
        FreePixelBuffer(frame);
        return p;
    }();
    return path;
}

double CatSeconds() {
    std::string command = "cat '" + FramePath() + "' > /dev/null";
    auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return 0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Fits_ReadFloatFrame(benchmark::State& state) {
    CatSeconds();   // the file in the page cache, for both
    BufferedFile* file = NewBufferedFile();
    double cat = 0, reading = 0;
    bool counted = true;
    for (auto _ : state) {
        Cell* document = CreateDataFile(nullptr, FramePath().c_str(), 0);
        auto start = std::chrono::steady_clock::now();
        OpenReadFile(file, FramePath().c_str());
        ReadFileBlock(file);
        uint32_t answer = ReadFits(nullptr, document, file, FramePath().c_str(), 0);
        CloseFile(file);
        reading += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (answer != 0x84654) state.SkipWithError("the frame did not read");
        state.PauseTiming();   // the release is not the read's
        ReleaseCellTree(document->link);
        double once = CatSeconds();
        counted = counted && once > 0;
        cat += once;
        state.ResumeTiming();
    }
    FreeBufferedFile(file);
    if (counted && state.iterations() > 0) {
        state.counters["cat_ms"] = cat / double(state.iterations()) * 1000;
        state.counters["per_cat"] = reading / cat;
    }
    state.SetBytesProcessed(state.iterations() * int64_t(std::filesystem::file_size(FramePath())));
}
BENCHMARK(BM_Fits_ReadFloatFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

using peakmemory::StatusKilobytes;

// The peak memory of one read against the PixelBuffer it makes; the target:
// per_image below 1.3.
void BM_Fits_ReadPeakMemory(benchmark::State& state) {
    FramePath();
    BufferedFile* file = NewBufferedFile();
    for (auto _ : state) {
        Cell* document = CreateDataFile(nullptr, FramePath().c_str(), 0);
        long before = StatusKilobytes("VmRSS:");
        std::ofstream("/proc/self/clear_refs") << "5";   // the peak starts again from here
        OpenReadFile(file, FramePath().c_str());
        ReadFileBlock(file);
        if (ReadFits(nullptr, document, file, FramePath().c_str(), 0) != 0x84654) state.SkipWithError("no frame");
        CloseFile(file);
        long peak = StatusKilobytes("VmHWM:");
        double imageMB = double(kSide) * kSide * 4 / (1 << 20);
        state.counters["peak_MB"] = double(peak - before) / 1024;
        state.counters["per_image"] = double(peak - before) / 1024 / imageMB;
        ReleaseCellTree(document->link);
    }
    FreeBufferedFile(file);
}
BENCHMARK(BM_Fits_ReadPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
