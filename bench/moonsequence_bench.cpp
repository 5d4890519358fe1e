// The lunar sequencer's run without its pacing pauses (the native pauses
// do not wait) over float FITS sources of 3000 x 2000 with a moon disc:
// each source is opened, converted to float colour, its centre found,
// resampled to 1280 x 960 and saved as JPEG. The counter s_per_source is
// the time per source; the target is under 1. cpu_s_per_source is the
// processor time per source, which a busy machine does not stretch.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "astro/moonthread.h"
#include "bench/benchfolder.h"
#include "core/datafile.h"
#include "format/chains.h"

namespace {

constexpr int kSources = 3;

const std::string& SourceFolder() {
    static const std::string folder = [] {
        const std::string path = benchfolder::BenchPath("moon");
        std::filesystem::create_directories(path);
        for (int k = 1; k <= kSources; k++) {
            PixelBuffer* image = NewPixelBuffer(3000, 2000, 1, -32);
            if (!image) std::abort();
            const double cx = 1400 + 40 * k, cy = 1000 - 25 * k, radius = 700;
            for (int r = 0; r < 2000; r++) {
                float* row = reinterpret_cast<float*>(image->rowTable[r]);
                for (int c = 0; c < 3000; c++) {
                    const double d2 = (c - cx) * (c - cx) + (r - cy) * (r - cy);
                    row[c] = d2 <= radius * radius ? 2500.0f + float((r * 3 + c) % 97) : 80.0f;
                }
            }
            image->state = kBufferStateChanged;
            const std::string file = path + "/moon-" + std::to_string(k) + ".fit";
            if (WritePixelBuffer(nullptr, image, nullptr, file.c_str(), kFileTypeFits) != kFileTypeFits) std::abort();
            FreePixelBuffer(image);
        }
        // The run joins names with backslashes, as the program writes paths.
        std::string program = path;
        for (char& c : program)
            if (c == '/') c = '\\';
        return program;
    }();
    return folder;
}

void BM_MoonSequencePerSource(benchmark::State& state) {
    const std::string& folder = SourceFolder();
    EditingWindow* window = NewEditingWindowRecord(kEditorAstro, 0);
    MoonSequenceRun run;
    AttachMoonSequence(window, &run);
    MoonSequenceParams& p = run.params;
    p.sourceFolder = folder;
    p.sourceMask = "moon-*.fit";
    p.outputMask = "LES";
    p.fileType = 3;
    ReadMoonSequenceNumbers(p, "700", "0,0", "-849,209/77", "1280x960", "1.000");
    run.continuous = true;
    double seconds = 0, cpu = 0;
    int sources = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        MoonSequenceThread(window);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        sources += kSources;
        if (run.outputs != kSources) state.SkipWithError("not every source made an output");
        run.outputs = 0;
    }
    state.counters["s_per_source"] = seconds / (sources ? sources : 1);
    state.counters["cpu_s_per_source"] = cpu / (sources ? sources : 1);
    DetachMoonSequence(window);
    ReleaseCellTree(WindowRing(window));
    FreeEditingWindowRecord(window);
}
BENCHMARK(BM_MoonSequencePerSource)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
