// The text editor on a large C source file, against the system's own tools
// run on the same file in the same run: opening it (against `wc -l`, with
// the peak memory of the process beside the file's size), typing one
// character and repainting a full 60-line screen deep inside it, and finding
// a word that occurs once, at the end (against `grep -c`). Colouring is on
// throughout. The file is made in the run's private folder and removed at
// the end; its size in MB comes from QV_BENCH_TEXT_MB (32 when unset; 250 for the figure
// of the issue).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/benchfolder.h"
#include "core/bufferedfile.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/programstate.h"
#include "core/textscan.h"
#include "core/textview.h"
#include "format/textreaders.h"
#include "text/textedit.h"
#include "text/textpaint.h"
#include "text/textsearch.h"
#include "text/textundo.h"

namespace {

constexpr const char* kLastWord = "zebrafinch_at_the_end";
constexpr int kScreenLines = 60;
constexpr int kDeepLine = 2000000;

int64_t BenchFileBytes() {
    const char* wanted = std::getenv("QV_BENCH_TEXT_MB");
    long megabytes = wanted ? std::strtol(wanted, nullptr, 10) : 32;
    if (megabytes < 1) megabytes = 1;
    return int64_t(megabytes) << 20;
}

// Lines of a C program, repeated, with the one word at the very end.
const std::string& BenchFilePath() {
    static std::string path;
    if (!path.empty()) return path;
    int64_t bytes = BenchFileBytes();
    path = benchfolder::BenchPath("source-" + std::to_string(bytes >> 20) + "MB.c");
    std::error_code error;
    uint64_t have = std::filesystem::file_size(path, error);
    if (!error && have >= uint64_t(bytes)) return path;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return path;
    const char* body[] = {
        "/* Sums the weights of a table. */\n",
        "static int total(const int* values, int count)\n",
        "{\n",
        "\tint sum = 0; // the running total\n",
        "\tfor (int i = 0; i < count; i++)\n",
        "\t\tsum += values[i] * 0x1F;\n",
        "\treturn sum;\n",
        "}\n",
    };
    std::string chunk;
    int64_t written = 0;
    while (written < bytes) {
        chunk.clear();
        while (chunk.size() < (1u << 20))
            for (const char* line : body) chunk += line;
        std::fwrite(chunk.data(), 1, chunk.size(), out);
        written += int64_t(chunk.size());
    }
    std::fprintf(out, "int %s;\n", kLastWord);
    std::fclose(out);
    return path;
}

struct Opened {
    EditingWindow* window = nullptr;
    Cell* head = nullptr;
};

// Reads the file into a text window's new document.
Opened OpenDocument(const std::string& path) {
    Opened o;
    o.window = NewEditingWindowRecord(kEditorText, 0);
    o.head = CreateDataFile(o.window, path.c_str(), uint32_t(kEditorText) << 16);
    o.window->ActiveDataFile = o.head;
    BufferedFile* file = NewBufferedFile();
    if (OpenReadFile(file, path.c_str())) {
        ReadFileBlock(file);
        ReadTextFile(o.window, o.head, file, path.c_str(), kFileTypeText);
        CloseFile(file);
    }
    FreeBufferedFile(file);
    // The view counts the lines and finds the widest in one walk when it
    // takes the focus; the same here.
    RecountTextDocument(o.window);
    return o;
}

void Close(Opened& o) {
    ReleaseCellTree(WindowRing(o.window));
    FreeEditingWindowRecord(o.window);
}

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

long RunCount(const std::string& command) {
    long count = -1;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    if (std::fscanf(pipe, "%ld", &count) != 1) count = -1;
    pclose(pipe);
    return count;
}

void BM_TextOpen(benchmark::State& state) {
    const std::string& path = BenchFilePath();
    for (auto _ : state) {
        Opened o = OpenDocument(path);
        state.PauseTiming();
        state.counters["lines"] = double(o.window->Text.TextLineCount - 1);
        Close(o);
        state.ResumeTiming();
    }
    state.counters["peakMB"] = PeakMegabytes();
    state.counters["fileMB"] = double(BenchFileBytes() >> 20);
    state.SetBytesProcessed(state.iterations() * BenchFileBytes());
}
BENCHMARK(BM_TextOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_WcCountLinesOfSource(benchmark::State& state) {
    const std::string& path = BenchFilePath();
    long lines = 0;
    for (auto _ : state) lines = RunCount("wc -l < '" + path + "'");
    state.counters["lines"] = double(lines);
    state.SetBytesProcessed(state.iterations() * BenchFileBytes());
}
BENCHMARK(BM_WcCountLinesOfSource)->Unit(benchmark::kMillisecond)->UseRealTime();

// One typed character and the repaint of a full screen around it, the caret
// deep in the file (line 2,000,000, or as deep as the file goes).
void BM_TypeAndRepaintDeepScreen(benchmark::State& state) {
    Opened o = OpenDocument(BenchFilePath());
    MeasureTextFont(o.window, ScreenFont);
    int line = std::min(kDeepLine, o.window->Text.TextLineCount - kScreenLines - 1);
    o.window->Text.TopLineIndex = line - kScreenLines / 2;
    o.window->Text.CaretLineIndex = line;
    o.window->Text.CaretColumn = 4;
    o.window->Text.TextClientHeight = kScreenLines * o.window->Text.LineHeight;
    o.window->Text.TextClientWidth = 100 * o.window->Text.CharWidth;
    std::vector<uint32_t> pixels(size_t(o.window->Text.TextClientWidth) * size_t(o.window->Text.TextClientHeight));
    TextCanvas canvas{pixels.data(), o.window->Text.TextClientWidth, o.window->Text.TextClientHeight, o.window->Text.TextClientWidth};
    PaintTextWindow(o.window, canvas);   // the first paint finds and keeps the top line
    for (auto _ : state) {
        TimerTicks += 20;
        TypeTextChar(o.window, 'x');
        PaintTextWindow(o.window, canvas);
    }
    state.counters["line"] = line;
    Close(o);
}
BENCHMARK(BM_TypeAndRepaintDeepScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindWordAtTheEnd(benchmark::State& state) {
    Opened o = OpenDocument(BenchFilePath());
    for (auto _ : state) {
        o.window->Text.CaretLineIndex = 0;
        o.window->Text.CaretColumn = 0;
        o.window->Text.CaretLineCell = nullptr;
        benchmark::DoNotOptimize(FindText(o.window, kLastWord, 0, 0));
    }
    state.counters["foundLine"] = o.window->Text.CaretLineIndex;
    Close(o);
    state.SetBytesProcessed(state.iterations() * BenchFileBytes());
}
BENCHMARK(BM_FindWordAtTheEnd)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GrepCountWordAtTheEnd(benchmark::State& state) {
    const std::string& path = BenchFilePath();
    long count = 0;
    for (auto _ : state) count = RunCount(std::string("grep -c ") + kLastWord + " '" + path + "'");
    state.counters["count"] = double(count);
    state.SetBytesProcessed(state.iterations() * BenchFileBytes());
}
BENCHMARK(BM_GrepCountWordAtTheEnd)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
