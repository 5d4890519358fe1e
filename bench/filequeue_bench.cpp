// Queueing every file of a big folder, as a user opening "*" there does: a
// folder of 10,000 files with names a user might give them (numbered, in
// mixed case), made once per run in a temporary folder and removed at the
// end. Each queueing is paired with a run of `ls` on the same folder right
// after it, and the ratio is reported, so that it holds on a machine whose
// speed changes from minute to minute.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/datafile.h"
#include "core/filequeue.h"
#include "core/editwindow.h"

namespace {

constexpr int kFileCount = 10000;

// The bench folder, made on first use and removed when the process ends;
// empty when it cannot be made.
const std::string& BenchFolder() {
    static std::string folder;
    if (!folder.empty()) return folder;
    std::string name = (std::filesystem::temp_directory_path() / "qv-bench-queue-XXXXXX").string();
    if (!mkdtemp(name.data())) return folder;
    folder = name;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    const char* const kStems[] = {"Board", "sheet", "Notes ", "scan_"};
    for (int i = 0; i < kFileCount; i++) {
        std::string file = folder + "/" + kStems[i % 4] + std::to_string((i * 7919) % kFileCount) + ".txt";
        if (FILE* out = std::fopen(file.c_str(), "wb")) std::fclose(out);
    }
    return folder;
}

// One run of `ls` on the bench folder; 0 when it could not run.
double LsSeconds() {
    std::string command = "ls '" + BenchFolder() + "' > /dev/null";
    auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return 0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_FileQueue_WholeFolder(benchmark::State& state) {
    if (BenchFolder().empty()) {
        state.SkipWithError("cannot make the bench folder");
        return;
    }
    std::string pattern = BenchFolder() + "/*";
    LsSeconds();   // the folder in the cache, for both
    double ls = 0, queueing = 0;   // seconds
    bool counted = true;
    for (auto _ : state) {
        EditingWindow* window = NewEditingWindowRecord(kEditorText, 0);
        auto start = std::chrono::steady_clock::now();
        int queued = QueueFilesByPattern(window, pattern.c_str(), 0, -1);
        double once = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(once);
        queueing += once;
        if (queued != 1 || window->QueuedFileCount != uint32_t(kFileCount)) state.SkipWithError("not every file was queued");
        ReleaseCellTree(WindowRing(window));
        FreeEditingWindowRecord(window);
        double listing = LsSeconds();
        counted = counted && listing > 0;
        ls += listing;
    }
    if (counted && state.iterations() > 0) {
        state.counters["ls_ms"] = ls / double(state.iterations()) * 1000;
        state.counters["per_ls"] = queueing / ls;
    }
}
BENCHMARK(BM_FileQueue_WholeFolder)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1);

}  // namespace
