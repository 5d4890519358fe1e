// Decoding large JPEG and PNG files against the programs of the libraries'
// own projects on the same files in the same run: a 6000 x 4000 JPEG
// against libjpeg-turbo's `djpeg`, a 4000 x 3000 PNG against netpbm's
// `pngtopam`. Both files are written by our writers into the run's private
// folder and removed at the end. Reported: our decode time, the other program's, and their ratio
// (per_djpeg, per_pngtopam; the target is 1.2 or less), with the
// decoded PixelBuffer's size. Then the peak memory of JPEG decodes
// (baseline, progressive, progressive without chroma subsampling) against
// the PixelBuffer each makes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <string>

#include "bench/benchfolder.h"
#include "bench/peakmemory.h"
#include "core/bufferedfile.h"
#include "core/pixelbuffer.h"
#include "filters/jpegfile.h"
#include "filters/pngfile.h"

namespace {

// A photograph-like image: smooth gradients with some texture, so that
// neither coder meets an unusually easy input.
PixelBuffer* BenchImage(int columns, int rows) {
    PixelBuffer* image = NewPixelBuffer(columns, rows, 4, 8);
    if (!image) std::abort();
    uint32_t seed = 7;
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < columns; c++) {
            seed = seed * 1103515245 + 12345;
            uint8_t* p = image->rowTable[r] + c * 4;
            int noise = int(seed >> 28);
            p[0] = uint8_t((c * 255 / columns + noise) & 255);
            p[1] = uint8_t((r * 255 / rows + noise) & 255);
            p[2] = uint8_t(((r + c) / 16 * 37 + noise) & 255);
        }
    image->resolution = 1.0 / 300;
    return image;
}

// The bench file of the format, written once.
template <typename Writer>
std::string BenchFile(const char* name, Writer writer, uint16_t code, int columns, int rows) {
    std::string path = benchfolder::BenchPath(name);
    if (std::filesystem::exists(path)) return path;
    PixelBuffer* image = BenchImage(columns, rows);
    std::string temp = path + ".part";
    BufferedFile* file = NewBufferedFile();
    if (!file || !OpenWriteFile(file, temp.c_str())) std::abort();
    if (!writer(nullptr, image, file, nullptr, code)) std::abort();
    FlushFile(file);
    if (!CloseFile(file)) std::abort();
    FreeBufferedFile(file);
    FreePixelBuffer(image);
    std::filesystem::rename(temp, path);
    return path;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double ToolSeconds(const std::string& command) {
    auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return 0;
    return Seconds(start);
}

// Our decode paired with a run of the other program right after it.
template <typename Decode>
void RunPaired(benchmark::State& state, const std::string& path, const std::string& tool, const char* ratioName,
               Decode decode) {
    BufferedFile* file = NewBufferedFile();
    ToolSeconds(tool);   // the file in the page cache, for both
    double ours = 0, theirs = 0;
    int64_t imageBytes = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (!OpenReadFile(file, path.c_str())) std::abort();
        ReadFileBlock(file);
        PixelBuffer* image = decode(file);
        if (!image) std::abort();
        imageBytes = int64_t(image->rows) * image->rowBytes;
        FreePixelBuffer(image);
        CloseFile(file);
        ours += Seconds(start);
        state.PauseTiming();
        double once = ToolSeconds(tool);
        if (once <= 0) state.SkipWithError(("could not run: " + tool).c_str());
        theirs += once;
        state.ResumeTiming();
    }
    FreeBufferedFile(file);
    if (theirs > 0) {
        state.counters["ours_ms"] = ours / double(state.iterations()) * 1000;
        state.counters["tool_ms"] = theirs / double(state.iterations()) * 1000;
        state.counters[ratioName] = ours / theirs;
        state.counters["image_MB"] = double(imageBytes) / (1 << 20);
    }
}

void BM_DecodeJpeg6000x4000(benchmark::State& state) {
    std::string path = BenchFile("qv-bench-6000x4000.jpg", WriteJpeg, kFileTypeJpeg, 6000, 4000);
    RunPaired(state, path, "djpeg -outfile /dev/null '" + path + "'", "per_djpeg", [](BufferedFile* file) {
        JpegFacts facts;
        return DecodeJpeg(nullptr, file, &facts);
    });
}
BENCHMARK(BM_DecodeJpeg6000x4000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DecodePng4000x3000(benchmark::State& state) {
    std::string path = BenchFile("qv-bench-4000x3000.png", WritePng, kFileTypePng, 4000, 3000);
    RunPaired(state, path, "pngtopam '" + path + "' > /dev/null", "per_pngtopam", [](BufferedFile* file) {
        double density = 0;
        return DecodePng(file, &density);
    });
}
BENCHMARK(BM_DecodePng4000x3000)->Unit(benchmark::kMillisecond)->Iterations(5);

using peakmemory::StatusKilobytes;

// The bench image as a binary PPM for cjpeg, written once.
std::string BenchPpm(int columns, int rows) {
    std::string path = benchfolder::BenchPath("6000x4000.ppm");
    if (std::filesystem::exists(path)) return path;
    PixelBuffer* image = BenchImage(columns, rows);
    std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary);
        out << "P6\n" << columns << " " << rows << "\n255\n";
        std::string row(size_t(columns) * 3, '\0');
        for (int r = 0; r < rows; r++) {
            for (int c = 0; c < columns; c++)
                for (int k = 0; k < 3; k++) row[size_t(c) * 3 + size_t(k)] = char(image->rowTable[r][c * 4 + k]);
            out.write(row.data(), std::streamsize(row.size()));
        }
        if (!out) std::abort();
    }
    FreePixelBuffer(image);
    std::filesystem::rename(temp, path);
    return path;
}

// A file made from another by one of libjpeg-turbo's programs with the
// options, once; empty when the program fails.
std::string ToolFile(const char* name, const std::string& programAndOptions, const std::string& from) {
    std::string path = benchfolder::BenchPath(name);
    if (std::filesystem::exists(path)) return path;
    std::string command = programAndOptions + " -outfile '" + path + ".part' '" + from + "'";
    if (std::system(command.c_str()) != 0) return std::string();
    std::filesystem::rename(path + ".part", path);
    return path;
}

// The peak memory of decoding the JPEG against the PixelBuffer it makes
// (per_image; the target is 1.3). A progressive file keeps the whole
// image's coefficients until its last scan, two bytes for each of them.
void MeasureDecodePeakMemory(benchmark::State& state, const std::string& path) {
    if (path.empty()) {
        state.SkipWithError("could not run cjpeg or jpegtran");
        return;
    }
    BufferedFile* file = NewBufferedFile();
    for (auto _ : state) {
        long before = StatusKilobytes("VmRSS:");
        std::ofstream("/proc/self/clear_refs") << "5";   // the peak starts again from here
        OpenReadFile(file, path.c_str());
        ReadFileBlock(file);
        JpegFacts facts;
        PixelBuffer* image = DecodeJpeg(nullptr, file, &facts);
        CloseFile(file);
        long peak = StatusKilobytes("VmHWM:");
        if (!image) {
            state.SkipWithError("no image");
            break;
        }
        double imageMB = double(image->rows) * image->rowBytes / (1 << 20);
        state.counters["peak_MB"] = double(peak - before) / 1024;
        state.counters["per_image"] = double(peak - before) / 1024 / imageMB;
        FreePixelBuffer(image);
    }
    FreeBufferedFile(file);
}

// Our writer's file: baseline, 4:2:0.
void BM_DecodeJpegPeakMemory(benchmark::State& state) {
    MeasureDecodePeakMemory(state, BenchFile("qv-bench-6000x4000.jpg", WriteJpeg, kFileTypeJpeg, 6000, 4000));
}
BENCHMARK(BM_DecodeJpegPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same coefficients in progressive scans.
void BM_DecodeProgressiveJpegPeakMemory(benchmark::State& state) {
    std::string baseline = BenchFile("qv-bench-6000x4000.jpg", WriteJpeg, kFileTypeJpeg, 6000, 4000);
    MeasureDecodePeakMemory(state, ToolFile("qv-bench-6000x4000-progressive.jpg",
                                            "jpegtran -progressive", baseline));
}
BENCHMARK(BM_DecodeProgressiveJpegPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// Progressive without chroma subsampling: six bytes of coefficients a pixel
// against the image's four, so this one cannot get below 1.5.
void BM_DecodeProgressive444JpegPeakMemory(benchmark::State& state) {
    std::string ppm = BenchPpm(6000, 4000);
    MeasureDecodePeakMemory(state, ToolFile("qv-bench-6000x4000-progressive-444.jpg",
                                            "cjpeg -progressive -sample 1x1", ppm));
}
BENCHMARK(BM_DecodeProgressive444JpegPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
