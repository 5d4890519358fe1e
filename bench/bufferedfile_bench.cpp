// Line reading through the buffered file against `wc -l` on the same file,
// and block writing. The file is made in the run's private folder and
// removed at the end; its size in MB comes from QV_BENCH_LINES_MB (64 when unset), so a run of
// the whole benchmark binary stays short while a 1 GB figure is one
// environment variable away.
#include "core/bufferedfile.h"

#include "bench/benchfolder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

struct FileDeleter {
    void operator()(BufferedFile* file) const { FreeBufferedFile(file); }
};
using FilePtr = std::unique_ptr<BufferedFile, FileDeleter>;

int64_t BenchFileBytes() {
    const char* wanted = std::getenv("QV_BENCH_LINES_MB");
    long megabytes = wanted ? std::strtol(wanted, nullptr, 10) : 64;
    if (megabytes < 1) megabytes = 1;
    return int64_t(megabytes) << 20;
}

// Lines of 0 to 120 characters of program-like text, mostly LF and one in
// eight CR LF, made once per size and kept.
const std::string& BenchFilePath() {
    static std::string path;
    if (!path.empty()) return path;
    int64_t bytes = BenchFileBytes();
    path = benchfolder::BenchPath("lines-" + std::to_string(bytes >> 20) + "MB.txt");
    std::error_code error;
    if (std::filesystem::file_size(path, error) == uint64_t(bytes)) return path;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return path;
    std::mt19937 random(7);
    std::string chunk;
    int64_t written = 0;
    while (written < bytes) {
        chunk.clear();
        while (chunk.size() < (1u << 20)) {
            int length = int(random() % 121);
            for (int i = 0; i < length; i++) chunk += char(random() % 9 == 0 ? ' ' : 'a' + random() % 26);
            chunk += random() % 8 == 0 ? "\r\n" : "\n";
        }
        if (int64_t(chunk.size()) > bytes - written) {
            chunk.resize(size_t(bytes - written));
            chunk.back() = '\n';
        }
        std::fwrite(chunk.data(), 1, chunk.size(), out);
        written += int64_t(chunk.size());
    }
    std::fclose(out);
    return path;
}

void BM_BufferedFile_ReadLines(benchmark::State& state) {
    const std::string& path = BenchFilePath();
    FilePtr file(NewBufferedFile());
    int64_t lines = 0;
    for (auto _ : state) {
        if (!OpenReadFile(file.get(), path.c_str())) {
            state.SkipWithError("cannot open the bench file");
            return;
        }
        lines = 0;
        while (ReadFileLine(file.get())) lines++;
        CloseFile(file.get());
    }
    state.counters["lines"] = double(lines);
    state.SetBytesProcessed(state.iterations() * BenchFileBytes());
}
BENCHMARK(BM_BufferedFile_ReadLines)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same file counted by `wc -l`, for scale: the time includes starting it.
void BM_WcCountLines(benchmark::State& state) {
    const std::string& path = BenchFilePath();
    std::string command = "wc -l < '" + path + "'";
    long lines = 0;
    for (auto _ : state) {
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe || std::fscanf(pipe, "%ld", &lines) != 1) {
            if (pipe) pclose(pipe);
            state.SkipWithError("wc -l did not answer");
            return;
        }
        pclose(pipe);
    }
    state.counters["lines"] = double(lines);
    state.SetBytesProcessed(state.iterations() * BenchFileBytes());
}
BENCHMARK(BM_WcCountLines)->Unit(benchmark::kMillisecond)->UseRealTime();

// Writing 64 MB in pieces of a typical record line.
void BM_BufferedFile_WriteLines(benchmark::State& state) {
    constexpr int64_t kBytes = int64_t(64) << 20;
    const std::string path = benchfolder::BenchPath("write.txt");
    const std::string line = "Line:: Layer:1 Width:0.01 Vertices:1.25,2.5,3.75,5\r\n";
    FilePtr file(NewBufferedFile());
    for (auto _ : state) {
        if (!OpenWriteFile(file.get(), path.c_str())) {
            state.SkipWithError("cannot create the bench file");
            return;
        }
        for (int64_t done = 0; done < kBytes; done += int64_t(line.size()))
            WriteFileBytes(file.get(), line.data(), int64_t(line.size()));
        FlushFile(file.get());
        CloseFile(file.get());
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_BufferedFile_WriteLines)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
