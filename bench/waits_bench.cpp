// The waits a user sees, each beside a program of the system on the same
// file in the same run: the native load of the large board (bench/
// largeboard.h, saved by our writer) against `wc -l`, in this process and
// as the first load of a fresh one; its save against `cp`; opening a large
// C-like text (QV_BENCH_TEXT_MB, 250 when unset) against `wc -l`; a 6000 x
// 4000 JPEG against `djpeg`, in this process and as the first decode of a
// fresh one; a 10 degree turn of a 6000 x 4000 colour photo against
// OpenCV's warpAffine (python3-opencv, one thread); and the repaint of the
// board fitted at 1920 x 1080, the first and the steady ones. Ours and the other program run in interleaved pairs
// (QV_BENCH_PAIRS, 9 when unset) so that the ratio holds on a shared
// machine whose speed changes from second to second; reported are the
// minimum and the median of the pairs' ratios. Every file is made in the
// run's private folder and removed at the end.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/benchfolder.h"
#include "bench/largeboard.h"
#include "core/bufferedfile.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/pixelbuffer.h"
#include "core/programstate.h"
#include "core/textview.h"
#include "filters/jpegfile.h"
#include "format/nativefile.h"
#include "format/savethreads.h"
#include "format/textreaders.h"
#include "pixel/registration.h"
#include "render/repaint.h"
#include "text/textedit.h"

extern char** environ;

namespace {

using benchfolder::BenchPath;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double CpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double ThreadCpuSeconds() { return CpuSeconds(CLOCK_THREAD_CPUTIME_ID); }
// Of every thread of the process, helpers that ended included.
double ProcessCpuSeconds() { return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }

int Pairs() {
    const char* wanted = std::getenv("QV_BENCH_PAIRS");
    int n = wanted ? std::atoi(wanted) : 9;
    return std::max(n, 1);
}

// One run of a shell command, in seconds; 0 when it failed.
double ToolSeconds(const std::string& command) {
    auto start = Clock::now();
    if (std::system(command.c_str()) != 0) return 0;
    return Seconds(start);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs `ours` and the tool in turn, the order swapped every pair, and
// reports both times and their ratios. `ours` answers its seconds, or a
// negative number when it failed; `tool` its seconds, or 0 when it failed.
void RunPairs(benchmark::State& state, const std::function<double()>& tool, const char* toolName,
              const std::function<double()>& ours) {
    tool();   // the file in the page cache, for both
    std::vector<double> mine, theirs, ratios;
    for (auto _ : state) {
        for (int i = 0; i < Pairs(); i++) {
            double a = 0, b = 0;
            if (i % 2) b = tool();
            a = ours();
            if (i % 2 == 0) b = tool();
            if (a < 0 || b <= 0) {
                state.SkipWithError(a < 0 ? "ours failed" : "the tool failed");
                return;
            }
            mine.push_back(a), theirs.push_back(b), ratios.push_back(a / b);
            state.SetIterationTime(a);
        }
    }
    state.counters["ours_ms_min"] = *std::min_element(mine.begin(), mine.end()) * 1000;
    state.counters["ours_ms_med"] = Median(mine) * 1000;
    state.counters[std::string(toolName) + "_ms_med"] = Median(theirs) * 1000;
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_med"] = Median(ratios);
}

// The same with a shell command as the tool, timed from start to end.
void RunPairs(benchmark::State& state, const std::string& tool, const char* toolName,
              const std::function<double()>& ours) {
    RunPairs(state, [&] { return ToolSeconds(tool); }, toolName, ours);
}

// What a fresh process measured of its one run: the wall time, the CPU time
// of the thread that ran it and of every thread of the process, and the
// page faults the process took meanwhile.
struct FreshFigures {
    double seconds = -1;
    double threadCpu = 0;
    double processCpu = 0;
    double faults = 0;
};

// Runs this program again with only the named benchmark and the variables,
// and answers the figures it wrote into the answer file; seconds is -1 when
// it failed.
FreshFigures FreshProcessFigures(const char* benchmarkName, const std::string& file) {
    std::string answer = BenchPath("fresh-answer.txt");
    std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = std::string("--benchmark_filter=^") + benchmarkName + "/";
    std::vector<std::string> env = {"QV_BENCH_FRESH_FILE=" + file, "QV_BENCH_FRESH_ANSWER=" + answer};
    for (char** e = environ; *e; e++) env.push_back(*e);
    std::vector<char*> envp, argv = {exe.data(), filter.data(), nullptr};
    std::string quiet = "--benchmark_out=/dev/null";
    argv.insert(argv.end() - 1, quiet.data());
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child;
    FreshFigures f;
    int failed = posix_spawn(&child, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return f;
    int status = 0;
    waitpid(child, &status, 0);
    std::ifstream in(answer);
    if (!(in >> f.seconds >> f.threadCpu >> f.processCpu >> f.faults) || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        f.seconds = -1;
    std::filesystem::remove(answer);
    return f;
}

double FreshProcessSeconds(const char* benchmarkName, const std::string& file) {
    return FreshProcessFigures(benchmarkName, file).seconds;
}

// In the fresh process: the file to work on, empty when this is not one.
std::string FreshFile() {
    const char* file = std::getenv("QV_BENCH_FRESH_FILE");
    return file ? file : "";
}

long PageFaults() { return largeboard::Board::PageFaults(); }

// The fresh process's one run, measured from its start.
struct FreshRun {
    Clock::time_point start = Clock::now();
    double threadCpu = ThreadCpuSeconds();
    double processCpu = ProcessCpuSeconds();
    long faults = PageFaults();
};

void AnswerFresh(const FreshRun& run) {
    std::ofstream out(std::getenv("QV_BENCH_FRESH_ANSWER"));
    out << Seconds(run.start) << " " << ThreadCpuSeconds() - run.threadCpu << " "
        << ProcessCpuSeconds() - run.processCpu << " " << PageFaults() - run.faults << "\n";
}

void AnswerFresh(double seconds) {
    std::ofstream out(std::getenv("QV_BENCH_FRESH_ANSWER"));
    out << seconds << " 0 0 0\n";
}

// ---- The board's native file

const std::string& BoardFilePath() {
    static const std::string path = [] {
        std::string p = BenchPath("board.pcb");
        largeboard::Board& b = largeboard::TheBoard();
        BufferedFile* file = NewBufferedFile();
        LocalTime now = {2024, 1, 0, 1, 12, 0, 0, 0};
        if (!file || !OpenWriteFile(file, p.c_str())) std::abort();
        if (WriteNativeDataFile(b.window, file, (kEditorPcb << 16) | kFileTypeNative6, now) != kFileTypeNative6)
            std::abort();
        if (!CloseFile(file)) std::abort();
        FreeBufferedFile(file);
        return p;
    }();
    return path;
}

struct Loaded {
    EditingWindow* window = nullptr;
    Cell* head = nullptr;
};

// Loads the native file into a new window's document; the window is null
// when the load failed.
Loaded LoadBoard(const std::string& path) {
    Loaded l;
    l.window = NewEditingWindowRecord(kEditorPcb, 0);
    l.head = CreateDataFile(l.window, path.c_str(), (kEditorPcb << 16) | kFileTypeNative6);
    l.window->ActiveDataFile = l.head;
    BufferedFile* file = NewBufferedFile();
    bool ok = OpenReadFile(file, path.c_str());
    if (ok) {
        ReadFileBlock(file);
        ok = ReadNativeDataFile(nullptr, l.head, file, nullptr, 0) == ((kEditorPcb << 16) | kFileTypeNative6);
        ok = CloseFile(file) && ok;
    }
    FreeBufferedFile(file);
    if (!ok) {
        ReleaseCellTree(WindowRing(l.window));
        FreeEditingWindowRecord(l.window);
        l.window = nullptr;
    }
    return l;
}

void Release(Loaded& l) {
    ReleaseCellTree(WindowRing(l.window));
    FreeEditingWindowRecord(l.window);
}

void BM_Waits_BoardLoad(benchmark::State& state) {
    const std::string& path = BoardFilePath();
    state.counters["file_MB"] = double(std::filesystem::file_size(path)) / (1 << 20);
    std::vector<double> cpu, allCpu;
    RunPairs(state, "wc -l < '" + path + "' > /dev/null", "wc", [&] {
        const double cpuBefore = ThreadCpuSeconds(), allCpuBefore = ProcessCpuSeconds();
        auto start = Clock::now();
        Loaded l = LoadBoard(path);
        double seconds = Seconds(start);
        cpu.push_back(ThreadCpuSeconds() - cpuBefore);
        allCpu.push_back(ProcessCpuSeconds() - allCpuBefore);
        if (!l.window) return -1.0;
        Release(l);
        return seconds;
    });
    // CPU times hold better than the wall time on a machine that others
    // load: the loading thread's, and that of every thread of the process
    // (the helpers that read the file's parts).
    if (!cpu.empty()) {
        state.counters["ours_cpu_ms_min"] = *std::min_element(cpu.begin(), cpu.end()) * 1000;
        state.counters["ours_cpu_ms_med"] = Median(cpu) * 1000;
        state.counters["ours_all_cpu_ms_med"] = Median(allCpu) * 1000;
    }
}
BENCHMARK(BM_Waits_BoardLoad)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// The first load in a fresh process, where every cell block is new memory.
void BM_Waits_BoardLoadFreshChild(benchmark::State& state) {
    for (auto _ : state) {
        std::string path = FreshFile();
        if (path.empty()) {
            state.SkipWithError("runs only as the fresh process of BM_Waits_BoardFirstLoad");
            continue;
        }
        FreshRun run;
        Loaded l = LoadBoard(path);
        if (!l.window) std::exit(1);
        AnswerFresh(run);
        Release(l);
    }
}
BENCHMARK(BM_Waits_BoardLoadFreshChild)->Iterations(1);

// Beside the wall time: the CPU time of the loading thread and of every
// thread of the fresh process (helpers that ready memory included), and the
// page faults of the load.
void BM_Waits_BoardFirstLoad(benchmark::State& state) {
    const std::string& path = BoardFilePath();
    std::vector<double> cpu, allCpu, faults;
    RunPairs(state, "wc -l < '" + path + "' > /dev/null", "wc", [&] {
        FreshFigures f = FreshProcessFigures("BM_Waits_BoardLoadFreshChild", path);
        cpu.push_back(f.threadCpu), allCpu.push_back(f.processCpu), faults.push_back(f.faults);
        return f.seconds;
    });
    if (!cpu.empty()) {
        state.counters["ours_cpu_ms_min"] = *std::min_element(cpu.begin(), cpu.end()) * 1000;
        state.counters["ours_cpu_ms_med"] = Median(cpu) * 1000;
        state.counters["ours_all_cpu_ms_med"] = Median(allCpu) * 1000;
        state.counters["page_faults_med"] = Median(faults);
    }
}
BENCHMARK(BM_Waits_BoardFirstLoad)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// The arguments are the count of threads that format the records (0: one a
// core) and of the boards read and closed before the one saved, as in a
// long session, whose cells the saved board's are then made of.
void BM_Waits_BoardSave(benchmark::State& state) {
    const std::string& path = BoardFilePath();
    const int32_t savedThreads = SaveThreadCount;
    SaveThreadCount = int32_t(state.range(0));
    const std::string saved = BenchPath("board-saved.pcb"), copied = BenchPath("board-copied.pcb");
    for (int64_t i = 0; i < state.range(1); i++) {
        Loaded before = LoadBoard(path);
        if (before.window) Release(before);
    }
    Loaded l = LoadBoard(path);
    if (!l.window) {
        state.SkipWithError("the board did not load");
        SaveThreadCount = savedThreads;
        return;
    }
    LocalTime now = {2024, 1, 0, 1, 12, 0, 0, 0};
    BufferedFile* file = NewBufferedFile();
    std::vector<double> cpu;
    RunPairs(state, "cp '" + path + "' '" + copied + "'", "cp", [&] {
        const double cpuBefore = ProcessCpuSeconds();
        auto start = Clock::now();
        if (!OpenWriteFile(file, saved.c_str())) return -1.0;
        uint32_t answer = WriteNativeDataFile(l.window, file, (kEditorPcb << 16) | kFileTypeNative6, now);
        if (!CloseFile(file) || answer != kFileTypeNative6) return -1.0;
        const double seconds = Seconds(start);
        cpu.push_back(ProcessCpuSeconds() - cpuBefore);
        return seconds;
    });
    // The CPU time of every thread of the save: steady where the wall time
    // spreads, the spread is the formatting threads waiting for a core.
    if (!cpu.empty()) {
        state.counters["ours_cpu_ms_min"] = *std::min_element(cpu.begin(), cpu.end()) * 1000;
        state.counters["ours_cpu_ms_med"] = Median(cpu) * 1000;
    }
    FreeBufferedFile(file);
    Release(l);
    std::filesystem::remove(saved);
    std::filesystem::remove(copied);
    SaveThreadCount = savedThreads;
}
BENCHMARK(BM_Waits_BoardSave)
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({0, 20})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

// ---- The large text

const std::string& TextFilePath() {
    static const std::string path = [] {
        const char* wanted = std::getenv("QV_BENCH_TEXT_MB");
        int64_t bytes = int64_t(std::max(1L, wanted ? std::strtol(wanted, nullptr, 10) : 250L)) << 20;
        std::string p = BenchPath("source.c");
        FILE* out = std::fopen(p.c_str(), "wb");
        if (!out) std::abort();
        const char* body[] = {
            "/* Sums the weights of a table. */\n", "static int total(const int* values, int count)\n", "{\n",
            "\tint sum = 0; // the running total\n",  "\tfor (int i = 0; i < count; i++)\n",
            "\t\tsum += values[i] * 0x1F;\n",        "\treturn sum;\n",
            "}\n",
        };
        std::string chunk;
        while (chunk.size() < (1u << 20))
            for (const char* line : body) chunk += line;
        for (int64_t written = 0; written < bytes; written += int64_t(chunk.size()))
            std::fwrite(chunk.data(), 1, chunk.size(), out);
        std::fclose(out);
        return p;
    }();
    return path;
}

// Reads the text into a text window's document and counts its lines and its
// widest line as the view needs them before it shows the document.
double OpenTextOnce(const std::string& path) {
    auto start = Clock::now();
    EditingWindow* window = NewEditingWindowRecord(kEditorText, 0);
    Cell* head = CreateDataFile(window, path.c_str(), uint32_t(kEditorText) << 16);
    window->ActiveDataFile = head;
    BufferedFile* file = NewBufferedFile();
    bool ok = OpenReadFile(file, path.c_str());
    if (ok) {
        ReadFileBlock(file);
        ok = ReadTextFile(window, head, file, path.c_str(), kFileTypeText) != 0;
        CloseFile(file);
    }
    FreeBufferedFile(file);
    RecountTextDocument(window);
    double seconds = Seconds(start);
    ok = ok && window->Text.TextLineCount > 1;
    ReleaseCellTree(WindowRing(window));
    FreeEditingWindowRecord(window);
    return ok ? seconds : -1;
}

void BM_Waits_TextOpen(benchmark::State& state) {
    const std::string& path = TextFilePath();
    state.counters["file_MB"] = double(std::filesystem::file_size(path)) / (1 << 20);
    RunPairs(state, "wc -l < '" + path + "' > /dev/null", "wc", [&] { return OpenTextOnce(path); });
}
BENCHMARK(BM_Waits_TextOpen)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// ---- The JPEG

const std::string& JpegFilePath() {
    static const std::string path = [] {
        constexpr int kColumns = 6000, kRows = 4000;
        PixelBuffer* image = NewPixelBuffer(kColumns, kRows, 4, 8);
        if (!image) std::abort();
        uint32_t seed = 7;
        for (int r = 0; r < kRows; r++)
            for (int c = 0; c < kColumns; c++) {
                seed = seed * 1103515245 + 12345;
                uint8_t* p = image->rowTable[r] + c * 4;
                int noise = int(seed >> 28);
                p[0] = uint8_t((c * 255 / kColumns + noise) & 255);
                p[1] = uint8_t((r * 255 / kRows + noise) & 255);
                p[2] = uint8_t(((r + c) / 16 * 37 + noise) & 255);
            }
        image->resolution = 1.0 / 300;
        std::string p = BenchPath("photo.jpg");
        BufferedFile* file = NewBufferedFile();
        if (!file || !OpenWriteFile(file, p.c_str())) std::abort();
        if (!WriteJpeg(nullptr, image, file, nullptr, kFileTypeJpeg)) std::abort();
        FlushFile(file);
        if (!CloseFile(file)) std::abort();
        FreeBufferedFile(file);
        FreePixelBuffer(image);
        return p;
    }();
    return path;
}

double DecodeJpegOnce(const std::string& path) {
    auto start = Clock::now();
    BufferedFile* file = NewBufferedFile();
    if (!OpenReadFile(file, path.c_str())) return -1;
    ReadFileBlock(file);
    JpegFacts facts;
    PixelBuffer* image = DecodeJpeg(nullptr, file, &facts);
    CloseFile(file);
    FreeBufferedFile(file);
    double seconds = Seconds(start);
    if (!image) return -1;
    FreePixelBuffer(image);
    return seconds;
}

void BM_Waits_Jpeg(benchmark::State& state) {
    const std::string& path = JpegFilePath();
    RunPairs(state, "djpeg -outfile /dev/null '" + path + "'", "djpeg", [&] { return DecodeJpegOnce(path); });
}
BENCHMARK(BM_Waits_Jpeg)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_Waits_JpegFreshChild(benchmark::State& state) {
    for (auto _ : state) {
        std::string path = FreshFile();
        if (path.empty()) {
            state.SkipWithError("runs only as the fresh process of BM_Waits_JpegFirstDecode");
            continue;
        }
        double seconds = DecodeJpegOnce(path);
        if (seconds < 0) std::exit(1);
        AnswerFresh(seconds);
    }
}
BENCHMARK(BM_Waits_JpegFreshChild)->Iterations(1);

void BM_Waits_JpegFirstDecode(benchmark::State& state) {
    const std::string& path = JpegFilePath();
    RunPairs(state, "djpeg -outfile /dev/null '" + path + "'", "djpeg",
             [&] { return FreshProcessSeconds("BM_Waits_JpegFreshChild", path); });
}
BENCHMARK(BM_Waits_JpegFirstDecode)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// ---- The warp

// A 6000 x 4000 colour photo (noise of a fixed seed in every byte) and the
// transform of a 10 degree turn about its centre, output to source.
constexpr int kWarpColumns = 6000, kWarpRows = 4000;

struct WarpPhoto {
    PixelBuffer* photo = nullptr;
    WarpTransform t{};
    Extents rect{};
    std::string rawPath;   // the photo's bytes, top row first, for OpenCV
    double opencvMatrix[6] = {};
};

const WarpPhoto& ThePhoto() {
    static const WarpPhoto w = [] {
        WarpPhoto p;
        p.photo = NewPixelBuffer(kWarpColumns, kWarpRows, 4, 8);
        if (!p.photo) std::abort();
        p.photo->resolution = 1.0;   // world units are pixels
        uint32_t seed = 11;
        for (int r = 0; r < kWarpRows; r++)
            for (int i = 0; i < p.photo->rowBytes; i++) {
                seed = seed * 1664525u + 1013904223u;
                p.photo->rowTable[r][i] = uint8_t(seed >> 24);
            }
        const double turn = 10.0 * 3.14159265358979 / 180.0, c = std::cos(turn), s = std::sin(turn);
        const double cx = (kWarpColumns - 1) / 2.0, cy = (kWarpRows - 1) / 2.0, top = kWarpRows - 1;
        p.t = {c, s, -s, c, cx - c * cx + s * cy, cy - s * cx - c * cy, 0, 0};
        p.rect = {0, 0, kWarpColumns - 1.0, top};
        // The same map with rows counted down from the top, as OpenCV
        // counts them: source (column, row) from output (column, row).
        const double m[6] = {c, s, p.t.e - s * top, -s, c, top * (1 - c) - p.t.f};
        std::copy(m, m + 6, p.opencvMatrix);
        p.rawPath = BenchPath("photo.raw");
        std::ofstream out(p.rawPath, std::ios::binary);
        for (int r = 0; r < kWarpRows; r++)
            out.write(reinterpret_cast<const char*>(p.photo->rowTable[r]), p.photo->rowBytes);
        if (!out) std::abort();
        return p;
    }();
    return w;
}

// The sum of the first three bytes of every pixel (the colour ours blends).
double ColourSum(const PixelBuffer* b) {
    double sum = 0;
    for (int r = 0; r < b->rows; r++)
        for (int c = 0; c < b->columns; c++)
            for (int i = 0; i < 3; i++) sum += b->rowTable[r][4 * c + i];
    return sum;
}

// OpenCV's warpAffine of the same photo through the same map (bilinear,
// zero outside, one thread), in a python3 process that stays up for the
// run: each line sent makes one warp, and the answer is the wall and CPU
// seconds of the call alone (start, import and reading the photo stay out)
// and the colour sum of its output.
class OpenCvWarper {
  public:
    explicit OpenCvWarper(const WarpPhoto& p) {
        static const char* kScript =
            "import sys, time\nimport numpy as np, cv2\ncv2.setNumThreads(1)\n"
            "w, h = int(sys.argv[2]), int(sys.argv[3])\n"
            "m = np.array([float(v) for v in sys.argv[4:10]]).reshape(2, 3)\n"
            "src = np.fromfile(sys.argv[1], np.uint8).reshape(h, w, 4)\n"
            "print('ready', flush=True)\n"
            "for line in sys.stdin:\n"
            "    t, c = time.perf_counter(), time.process_time()\n"
            "    out = cv2.warpAffine(src, m, (w, h), flags=cv2.INTER_LINEAR | cv2.WARP_INVERSE_MAP,\n"
            "                         borderMode=cv2.BORDER_CONSTANT, borderValue=0)\n"
            "    c, t = time.process_time() - c, time.perf_counter() - t\n"
            "    s = float(out[:, :, :3].sum(dtype=np.float64)) if line.startswith('sum') else 0.0\n"
            "    del out\n"
            "    print(t, c, s, flush=True)\n";
        std::vector<std::string> args = {"/usr/bin/python3", "-c", kScript, p.rawPath, std::to_string(kWarpColumns),
                                          std::to_string(kWarpRows)};
        for (double v : p.opencvMatrix) {
            char text[40];
            std::snprintf(text, sizeof text, "%.17g", v);
            args.push_back(text);
        }
        int in[2], out[2];
        if (pipe(in) || pipe(out)) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&actions, fd);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int failed = posix_spawn(&child_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        to_ = fdopen(in[1], "w");
        from_ = fdopen(out[0], "r");
        if (failed) child_ = 0;
        char ready[16] = {};
        if (!child_ || !to_ || !from_ || std::fscanf(from_, "%15s", ready) != 1 || std::strcmp(ready, "ready") != 0)
            child_ = 0;
    }
    ~OpenCvWarper() {
        if (to_) std::fclose(to_);   // the script's input ends, so it ends
        if (from_) std::fclose(from_);
        if (child_) waitpid(child_, nullptr, 0);
    }
    // One warp: false when the process is not there or did not answer.
    bool Warp(bool withSum, double* wall, double* cpu, double* sum) {
        if (!child_) return false;
        std::fputs(withSum ? "sum\n" : "warp\n", to_);
        std::fflush(to_);
        return std::fscanf(from_, "%lf %lf %lf", wall, cpu, sum) == 3;
    }

  private:
    pid_t child_ = 0;
    FILE* to_ = nullptr;
    FILE* from_ = nullptr;
};

// The 10 degree turn of the 6000 x 4000 colour photo into a buffer of its
// own size against OpenCV's warpAffine on one thread, in interleaved pairs.
// Besides the wall-time ratios, cpu_ratio_min and cpu_ratio_med compare CPU
// seconds (the call's thread against python's process), which hold better
// on a loaded machine. The first pair checks that both made the same image:
// the colour sums agree within 1% (ours truncates where OpenCV rounds).
void BM_Waits_Warp10Degrees(benchmark::State& state) {
    const WarpPhoto& p = ThePhoto();
    OpenCvWarper opencv(p);
    std::vector<double> oursCpu, theirsCpu;
    double oursSum = -1, theirsSum = -1;
    RunPairs(
        state,
        [&] {
            double wall = 0, cpu = 0, sum = 0;
            if (!opencv.Warp(theirsSum < 0, &wall, &cpu, &sum)) return 0.0;
            if (theirsSum < 0) theirsSum = sum;
            theirsCpu.push_back(cpu);
            return wall;
        },
        "opencv",
        [&] {
            const double cpu = ThreadCpuSeconds();
            auto start = Clock::now();
            PixelBuffer* out = WarpBuffer(p.rect, p.rect, p.t, p.photo);
            const double seconds = Seconds(start);
            oursCpu.push_back(ThreadCpuSeconds() - cpu);
            if (!out) return -1.0;
            if (oursSum < 0) oursSum = ColourSum(out);
            FreePixelBuffer(out);
            return seconds;
        });
    if (state.error_occurred()) return;   // RunPairs has said why
    if (!(std::fabs(oursSum - theirsSum) <= 0.01 * theirsSum)) {
        state.SkipWithError("OpenCV's image differs from ours");
        return;
    }
    // The first of each is the warm-up call of RunPairs (OpenCV) or pairs
    // with it; the ratios pair them in order.
    theirsCpu.erase(theirsCpu.begin());
    std::vector<double> ratios;
    for (size_t i = 0; i < oursCpu.size() && i < theirsCpu.size(); i++) ratios.push_back(oursCpu[i] / theirsCpu[i]);
    state.counters["ours_cpu_ms_med"] = Median(oursCpu) * 1000;
    state.counters["opencv_cpu_ms_med"] = Median(theirsCpu) * 1000;
    state.counters["cpu_ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["cpu_ratio_med"] = Median(ratios);
}
BENCHMARK(BM_Waits_Warp10Degrees)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// ---- The repaint

// The board is built (and fitted by its first repaint) for this run; the
// first repaint is timed by the board, the steady ones here.
void BM_Waits_RepaintFitted(benchmark::State& state) {
    largeboard::Board& b = largeboard::TheBoard();
    const int32_t saved = RepaintThreadCount;
    RepaintThreadCount = int32_t(state.range(0));   // 0: one a core
    b.window->Zoom = b.fittedZoom;
    b.window->ViewOrigin = {(largeboard::kBoardWidth - 1920 / b.fittedZoom) / 2,
                            (largeboard::kBoardHeight - 1080 / b.fittedZoom) / 2};
    std::vector<double> times, cpu, faults;
    for (auto _ : state) {
        auto start = Clock::now();
        const std::clock_t cpuStart = std::clock();
        const long faultsStart = PageFaults();
        b.Render();
        times.push_back(Seconds(start));
        cpu.push_back(double(std::clock() - cpuStart) / CLOCKS_PER_SEC);
        faults.push_back(double(PageFaults() - faultsStart));
    }
    state.counters["first_ms"] = b.firstRenderSeconds * 1000;
    state.counters["first_cpu_ms"] = b.firstRenderCpuSeconds * 1000;
    // Pages first touched: on a virtual machine each costs more than its
    // clearing, and a first repaint touches all its lists anew.
    state.counters["first_faults"] = double(b.firstRenderFaults);
    state.counters["steady_faults_max"] = *std::max_element(faults.begin(), faults.end());
    // Processor time on all threads: the work of a repaint, which a busy
    // machine does not stretch as it stretches the wall time.
    state.counters["steady_cpu_ms_min"] = *std::min_element(cpu.begin(), cpu.end()) * 1000;
    state.counters["steady_cpu_ms_med"] = Median(cpu) * 1000;
    state.counters["steady_ms_min"] = *std::min_element(times.begin(), times.end()) * 1000;
    state.counters["steady_ms_med"] = Median(times) * 1000;
    state.counters["first_per_steady"] = b.firstRenderSeconds / Median(times);
    RepaintThreadCount = saved;
}
// The argument is the thread count (0: one a core); the first repaint is the
// board's own, on one a core.
BENCHMARK(BM_Waits_RepaintFitted)->Unit(benchmark::kMillisecond)->Iterations(30)->Arg(0)->Arg(1)->Arg(2)->Arg(8);

}  // namespace
