// Loading and saving a large native data file: a generated PCB file of about
// 50 MB (QV_BENCH_NATIVE_MB to change it) holding many items of every kind,
// made in the run's private folder at first use and removed at the end. Reported: the load time and its ratio to
// `wc -l` on the same file, the save time and its ratio to the load, and
// the peak memory of one load against the file's size (measured first, in a
// fresh pool).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "bench/benchfolder.h"
#include "bench/peakmemory.h"
#include "core/bufferedfile.h"
#include "core/datafile.h"
#include "format/nativefile.h"
#include "core/editwindow.h"
#include "shell/quicklaunch.h"

namespace {

struct FileDeleter {
    void operator()(BufferedFile* file) const { FreeBufferedFile(file); }
};
using FilePtr = std::unique_ptr<BufferedFile, FileDeleter>;

int64_t BenchFileBytes() {
    const char* wanted = std::getenv("QV_BENCH_NATIVE_MB");
    long megabytes = wanted ? std::strtol(wanted, nullptr, 10) : 50;
    if (megabytes < 1) megabytes = 1;
    return int64_t(megabytes) << 20;
}

// A coordinate with up to four decimals, as typed.
std::string Number(std::mt19937& random, int whole) {
    int value = int(random() % uint32_t(whole * 10000));
    std::string text = std::to_string(value / 10000);
    if (value % 10000) {
        char decimals[8];
        std::snprintf(decimals, sizeof decimals, ".%04d", value % 10000);
        text += decimals;
        while (text.back() == '0') text.pop_back();
    }
    return text;
}

std::string Point(std::mt19937& random) { return Number(random, 20) + "," + Number(random, 20); }

const char* const kLayers[] = {"\"Top\"", "\"Bottom\"", "\"Silk\"", "\"Notes\""};
const char* const kSignals[] = {"GND", "VCC", "NET_A", "NET_B", "CLK", "DATA0", "DATA1", "RESET"};

std::string Layer(std::mt19937& random) { return kLayers[random() % 4]; }
std::string Signal(std::mt19937& random) { return kSignals[random() % 8]; }

// One record (or a component, or an image with its rows) of the mix.
void AppendRecords(std::string& text, std::mt19937& random, int& components) {
    switch (random() % 20) {
    case 0: case 1: case 2: case 3: case 4: case 5:
        text += "Line:: Layer:" + Layer(random) + " Width:.01\" Vertices:" + Point(random) + ";" + Point(random) +
                " Signal:" + Signal(random) + "\r\n";
        break;
    case 6: case 7: {
        int vertices = 20 + int(random() % 80);
        text += "Fill:: Layer:" + Layer(random) + " Width:.005\" Bounds:0,0;20,20 Vertices:";
        for (int i = 0; i < vertices; i++) text += (i ? ";" : "") + Point(random);
        text += " Signal:GND\r\n";
        break;
    }
    case 8: case 9:
        text += "Arc:: Layer:" + Layer(random) + " Center:" + Point(random) + " Radius:.25\" Width:.01\" Angle:90\xB0" +
                " Sweep:.25\r\n";
        break;
    case 10:
        text += "Spiral:: Layer:" + Layer(random) + " Width:.01\" Center:" + Point(random) +
                " Radii:.1\",.5\" Angles:.25,.75\r\n";
        break;
    case 11: case 12:
        text += "Pad:: Layer:\"Top\" Type:S2 Center:" + Point(random) + " Size:.06\",.03\" Signal:" + Signal(random) +
                "\r\n";
        break;
    case 13: case 14:
        text += "Text:: Layer:\"Silk\" InsertionPoint:" + Point(random) + " Height:.05\" Length:.3 Data:Label " +
                std::to_string(random() % 1000) + "\r\n";
        break;
    case 15: case 16: case 17: case 18: {
        std::string name = "U" + std::to_string(++components);
        text += "Component:: Name:\"SO8\" P1:\"" + name + "\" P2:\"74HC" + std::to_string(random() % 200) + "\"\r\n";
        for (int pin = 1; pin <= 8; pin++)
            text += "Pad:: Type:T1 Center:" + Point(random) + " Size:.06\" Hole:.03\" Pin:" + std::to_string(pin) +
                    " Signal:" + Signal(random) + "\r\n";
        text += "Text:: Layer:\"Silk\" InsertionPoint:" + Point(random) + " Height:.05\" Length:.1 Data:&1\r\n";
        text += "Line:: Layer:\"Silk\" Width:.008\" Vertices:0,0;.2,0\r\n";
        text += "EndComp:: InsertionPoint:" + Point(random) + "\r\n";
        break;
    }
    default: {
        text += "PixelArray:: InsertionPoint:" + Point(random) +
                " Resolution:1/100\" Anchor:BL Width:32 Height:16 Name:\"logo\" SpectralBands:1 BitsPerBand:8\r\n";
        for (int row = 0; row < 16; row++) {
            text += "|";
            for (int column = 0; column < 32; column++) text += (column ? " " : "") + std::to_string(random() % 256);
            text += "\r\n";
        }
        break;
    }
    }
}

const std::string& BenchFilePath() {
    static std::string path;
    if (!path.empty()) return path;
    int64_t bytes = BenchFileBytes();
    path = benchfolder::BenchPath("native-" + std::to_string(bytes >> 20) + "MB.pcb");
    std::error_code error;
    if (std::filesystem::exists(path, error)) return path;
    std::string text =
        "Contents: Tavrel Version 6.0 Data File.\r\n\r\nFile Name: bench.pcb\r\nFile Type: PCB\r\n"
        "File Date: 01/01/24\r\nFile Time: 12:00 pm\r\n\r\n"
        "Units:: Default:1.000000\" Table:25.4mm\r\n"
        "Gridsnaps:: Current:.025\" Index:0 Table:.025\",.05\"\r\n"
        "Layer:: Type:0 Screen:+FFFFFF Print:-000000 Name:Silk\r\n"
        "Layer:: Type:2 Screen:+FF0000 Print:-000000 Name:Top\r\n"
        "Layer:: Type:10 Screen:+0000FF Print:-000000 Name:Bottom\r\n"
        "Layer:: Type:7 Screen:+FFFF00 Print:-000000 Name:Notes\r\n\r\n";
    std::ofstream out(path, std::ios::binary);
    std::mt19937 random(2024);
    int components = 0;
    int64_t written = 0;
    while (written < bytes) {
        std::string chunk;
        while (chunk.size() < (1u << 20)) AppendRecords(chunk, random, components);
        out << text << chunk;
        written += int64_t(text.size() + chunk.size());
        text.clear();
    }
    out << "\r\nEND OF FILE\r\n";
    return path;
}

struct Session {
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    Session() {
        window = NewEditingWindowRecord(kEditorPcb, 0);
        head = CreateDataFile(window, BenchFilePath().c_str(), KindAndCode(kEditorPcb, kFileTypeNative6));
        window->ActiveDataFile = head;
    }
    ~Session() {
        ReleaseCellTree(WindowRing(window));
        FreeEditingWindowRecord(window);
    }
    bool Load() {
        FilePtr file(NewBufferedFile());
        if (!OpenReadFile(file.get(), BenchFilePath().c_str())) return false;
        ReadFileBlock(file.get());
        uint32_t answer = ReadNativeDataFile(nullptr, head, file.get(), nullptr, 0);
        return CloseFile(file.get()) && answer == KindAndCode(kEditorPcb, kFileTypeNative6);
    }
    EditingWindow* window;
    Cell* head;
};

using peakmemory::StatusKilobytes;

// One run of `wc -l` on the bench file; 0 when it could not run.
double WcSeconds() {
    std::string command = "wc -l < '" + BenchFilePath() + "' > /dev/null";
    auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return 0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Registered first, so that its load takes its cells from the system and
// not from the free list of an earlier one.
void BM_NativeFile_LoadPeakMemory(benchmark::State& state) {
    BenchFilePath();
    double fileMB = double(std::filesystem::file_size(BenchFilePath())) / (1 << 20);
    for (auto _ : state) {
        long before = StatusKilobytes("VmRSS:");
        std::ofstream("/proc/self/clear_refs") << "5";   // the peak starts again from here
        Session session;
        if (!session.Load()) state.SkipWithError("the bench file did not load");
        long peak = StatusKilobytes("VmHWM:");
        state.counters["peak_MB"] = double(peak - before) / 1024;
        state.counters["peak_per_file"] = double(peak - before) / 1024 / fileMB;
    }
}
BENCHMARK(BM_NativeFile_LoadPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// Each load is paired with a run of `wc -l` right after it, so that the
// ratio holds on a machine whose speed changes from minute to minute.
void BM_NativeFile_Load(benchmark::State& state) {
    BenchFilePath();
    WcSeconds();   // the file in the page cache, for both
    double wc = 0, loading = 0;   // seconds
    bool counted = true;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        auto session = std::make_unique<Session>();
        if (!session->Load()) state.SkipWithError("the bench file did not load");
        loading += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();   // the release is not the load's
        session.reset();
        double once = WcSeconds();
        counted = counted && once > 0;
        wc += once;
        state.ResumeTiming();
    }
    if (counted && state.iterations() > 0) {
        state.counters["wc_l_ms"] = wc / double(state.iterations()) * 1000;
        state.counters["per_wc_l"] = loading / wc;
    }
    state.SetBytesProcessed(state.iterations() * int64_t(std::filesystem::file_size(BenchFilePath())));
}
BENCHMARK(BM_NativeFile_Load)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// Each save follows a load of the document it saves, timed alike, and the
// save's time per load is reported too: on a machine whose speed changes
// from minute to minute the two are compared only run against run.
void BM_NativeFile_Save(benchmark::State& state) {
    const std::string path = benchfolder::BenchPath("native-save.pcb");
    LocalTime now = {2024, 1, 0, 1, 12, 0, 0, 0};
    FilePtr file(NewBufferedFile());
    double loading = 0, saving = 0;   // seconds
    for (auto _ : state) {
        auto session = std::make_unique<Session>();
        auto start = std::chrono::steady_clock::now();
        if (!session->Load()) {
            state.SkipWithError("the bench file did not load");
            return;
        }
        auto loaded = std::chrono::steady_clock::now();
        if (!OpenWriteFile(file.get(), path.c_str())) {
            state.SkipWithError("cannot create the save file");
            return;
        }
        uint32_t answer = WriteNativeDataFile(session->window, file.get(), KindAndCode(kEditorPcb, kFileTypeNative6), now);
        if (!CloseFile(file.get()) || answer != kFileTypeNative6) state.SkipWithError("the save failed");
        double saved = std::chrono::duration<double>(std::chrono::steady_clock::now() - loaded).count();
        loading += std::chrono::duration<double>(loaded - start).count();
        saving += saved;
        state.SetIterationTime(saved);
    }
    if (loading > 0) state.counters["per_load"] = saving / loading;
    state.SetBytesProcessed(state.iterations() * int64_t(std::filesystem::file_size(path)));
    std::remove(path.c_str());
}
BENCHMARK(BM_NativeFile_Save)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);

}  // namespace
