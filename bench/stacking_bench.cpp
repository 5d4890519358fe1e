// The stacking worker's light step (read, calibrate, find stars, match,
// shift, add) over float FITS star fields with known sub-pixel offsets,
// against numpy doing the reading (astropy), calibration, a bilinear shift
// by the true offsets and the mean on the same files. Ours and numpy's run
// in pairs, one after the other (QV_STACK_PAIRS of them, 3 by default), so
// a machine whose load changes moves both: per_numpy is the median of the
// pairs' ratios of the worker's time over numpy's, best_per_numpy the
// least; the target is at most 2. QV_STACK_FRAMES and QV_STACK_SIDE change
// the set (default 20 of 2048 x 2048; the full set is 50 of 4096 x 4096).
// Peak memory is reported as peak_mb beside the stack's own size, stack_mb.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "astro/stackthread.h"
#include "bench/benchfolder.h"
#include "core/datafile.h"
#include "format/chains.h"
#include "shell/documents.h"

namespace {

int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

struct Set {
    int frames, side;
    std::vector<std::string> paths;
    std::vector<double> dx, dy;
};

const Set& Frames() {
    static const Set set = [] {
        Set s{EnvInt("QV_STACK_FRAMES", 20), EnvInt("QV_STACK_SIDE", 2048), {}, {}, {}};
        std::mt19937 random(3);
        std::uniform_real_distribution<double> place(64, s.side - 65), shift(-3, 3);
        std::vector<std::pair<double, double>> stars;
        for (int i = 0; i < 60; i++) stars.push_back({place(random), place(random)});
        for (int f = 0; f < s.frames; f++) {
            const double dx = f ? shift(random) : 0, dy = f ? shift(random) : 0;
            PixelBuffer* image = NewPixelBuffer(s.side, s.side, 1, -32);
            if (!image) std::abort();
            for (int r = 0; r < s.side; r++) {
                float* row = reinterpret_cast<float*>(image->rowTable[r]);
                for (int c = 0; c < s.side; c++) row[c] = 100.0f + float((r * 7 + c * 13 + f) % 11);
            }
            for (auto& st : stars) {
                const double x = st.first + dx, y = st.second + dy;
                for (int r = int(y) - 6; r <= int(y) + 6; r++)
                    for (int c = int(x) - 6; c <= int(x) + 6; c++)
                        reinterpret_cast<float*>(image->rowTable[r])[c] +=
                            float(3000 * std::exp(-((c - x) * (c - x) + (r - y) * (r - y)) / 5.0));
            }
            char name[32];
            std::snprintf(name, sizeof name, "light-%03d.fit", f + 1);
            std::string path = benchfolder::BenchPath(name);
            image->state = kBufferStateChanged;
            if (!WritePixelBuffer(nullptr, image, nullptr, path.c_str(), kFileTypeFits)) std::abort();
            FreePixelBuffer(image);
            s.paths.push_back(path);
            s.dx.push_back(dx);
            s.dy.push_back(dy);
        }
        return s;
    }();
    return set;
}

// numpy's seconds for the same work, measured inside python.
double NumpySeconds(const Set& s) {
    std::string script = benchfolder::BenchPath("stack.py");
    FILE* out = std::fopen(script.c_str(), "w");
    if (!out) return 0;
    std::fprintf(out,
                 "import sys, time, warnings\nimport numpy as np\nfrom astropy.io import fits\n"
                 "warnings.simplefilter('ignore')\nt = time.perf_counter()\nacc = None\n"
                 "for line in open(sys.argv[1]):\n"
                 "    p, dx, dy = line.split('|')\n    a = fits.getdata(p).astype(np.float32)\n"
                 "    dx = -float(dx); dy = float(dy)\n"
                 "    ix = int(np.floor(dx)); iy = int(np.floor(dy)); fx = dx - ix; fy = dy - iy\n"
                 "    b = np.roll(np.roll(a, ix, 1), iy, 0)\n"
                 "    b = (1 - fx) * (1 - fy) * b + fx * (1 - fy) * np.roll(b, 1, 1) + (1 - fx) * fy * np.roll(b, 1, 0)"
                 " + fx * fy * np.roll(np.roll(b, 1, 0), 1, 1)\n"
                 "    acc = b if acc is None else acc + b\n"
                 "acc /= len(open(sys.argv[1]).readlines())\nprint(time.perf_counter() - t)\n");
    std::fclose(out);
    std::string list = benchfolder::BenchPath("frames.txt");
    out = std::fopen(list.c_str(), "w");
    for (size_t i = 0; i < s.paths.size(); i++) std::fprintf(out, "%s|%g|%g\n", s.paths[i].c_str(), s.dx[i], s.dy[i]);
    std::fclose(out);
    FILE* pipe = popen(("/usr/bin/python3 '" + script + "' '" + list + "'").c_str(), "r");
    double seconds = 0;
    if (pipe) {
        if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = 0;
        pclose(pipe);
    }
    return seconds;
}

// The worker's seconds for the light step over the set.
double OurSeconds(const Set& s) {
    EditingWindow* window = NewEditingWindowRecord(kEditorAstro, 0);
    window->SubWindowMark = kSubWindowMark;
    AstroStack* stack = new AstroStack;
    AttachAstroStack(window, stack);
    StartStackWizard(stack->wizard);
    NewDataFile(window, "Star-Veil", 0x80000);
    stack->wizard.StackStep = kStackStepLightPicked;
    stack->picked = s.paths;
    SetStackCommand(window, kStackCommandStep);
    auto start = std::chrono::steady_clock::now();
    RunAstroStackStep(stack);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    DetachAstroStack(window);
    ReleaseCellTree(WindowRing(window));
    FreeEditingWindowRecord(window);
    delete stack;
    return seconds;
}

void BM_Stack_LightFrames(benchmark::State& state) {
    const Set& s = Frames();
    std::vector<double> ratios;
    double oursBest = 1e9, numpyBest = 1e9;
    for (auto _ : state) {
        for (int pair = 0; pair < EnvInt("QV_STACK_PAIRS", 3); pair++) {
            const double ours = OurSeconds(s), numpy = NumpySeconds(s);
            if (numpy <= 0) continue;
            ratios.push_back(ours / numpy);
            oursBest = std::min(oursBest, ours);
            numpyBest = std::min(numpyBest, numpy);
        }
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["per_numpy"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
    state.counters["best_per_numpy"] = ratios.empty() ? 0 : ratios.front();
    state.counters["ours_s"] = ratios.empty() ? 0 : oursBest;
    state.counters["numpy_s"] = ratios.empty() ? 0 : numpyBest;
    state.counters["frames"] = s.frames;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_mb"] = double(usage.ru_maxrss) / 1024;
    state.counters["stack_mb"] = double(s.side) * s.side * 16 / 1048576;
}
BENCHMARK(BM_Stack_LightFrames)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
