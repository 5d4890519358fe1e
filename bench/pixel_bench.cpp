// Pixel processing on camera-sized images, one thread, with memcpy of the
// same bytes as the yardstick the buffer passes are measured against: a 10°
// warp of a 6000 x 4000 photo, 20 frames of 4096 x 4096 float colour
// accumulated, finished and purged, the buffer arithmetic over 24 megapixels
// of (1,16), star detection on a 4096 x 4096 field of 2,000 stars, luminance
// diffusion at radius 12 (first and cached run), and the gradient removal
// and flat model of 24 megapixels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "pixel/diffusion.h"
#include "pixel/gradient.h"
#include "pixel/imageslots.h"
#include "pixel/registration.h"
#include "pixel/stacking.h"
#include "pixel/stars.h"
#include "tests/core/test_items.h"

namespace {

PixelBuffer* Buffer(int columns, int rows, int channels, int bits) {
    PixelBuffer* b = NewPixelBuffer(columns, rows, channels, bits);
    if (!b) std::abort();
    return b;
}

// Noise of a fixed seed over every byte (integer types) or a sky of stars
// and noise (float types), so no pass meets only zeros.
PixelBuffer* Noisy(int columns, int rows, int channels, int bits, uint32_t seed) {
    PixelBuffer* b = Buffer(columns, rows, channels, bits);
    for (int r = 0; r < rows; r++) {
        if (bits == -32) {
            float* f = reinterpret_cast<float*>(b->rowTable[r]);
            for (int i = 0; i < columns * channels; i++) {
                seed = seed * 1664525u + 1013904223u;
                f[i] = 100.0f + float(seed >> 24) / 8.0f + 0.01f * float(r);
            }
            if (channels == 4)
                for (int c = 0; c < columns; c++) reinterpret_cast<int32_t*>(f)[4 * c + 3] = 0;
        } else {
            for (int i = 0; i < b->rowBytes; i++) {
                seed = seed * 1664525u + 1013904223u;
                b->rowTable[r][i] = uint8_t(seed >> 24);
            }
        }
    }
    for (DisplayLevels& l : b->levels) l = {0, 0, 1000};
    return b;
}

// A document holding one PixelArray whose current image is the buffer.
struct ArrayDocument {
    Cell* head = CreateDataFile(nullptr, nullptr, uint32_t(kEditorPixel) << 16);
    EditingWindow* window = NewEditingWindowRecord(kEditorPixel, 0);
    Cell* item = nullptr;
    explicit ArrayDocument(PixelBuffer* buffer) {
        item = testitems::AddPixelArray(head, 1, 1, 0, 0, 0, 1.0);
        Cell* slot = FindSubCell(item, kSlotCurrentImage);
        FreePixelBuffer(static_cast<PixelBuffer*>(slot->b.ptr));
        slot->b = WordOfPtr(buffer);
        slot->a = WordOfInt(int64_t(uint16_t(buffer->columns)) | int64_t(uint16_t(buffer->rows)) << 16);
        window->ActiveDataFile = head;
    }
    ~ArrayDocument() {
        ReleaseCellTree(head->link);
        FreeEditingWindowRecord(window);
    }
};

void BM_Memcpy24MegapixelGrey16(benchmark::State& state) {
    const size_t bytes = size_t(6000) * 4000 * 2;
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_Memcpy24MegapixelGrey16)->Unit(benchmark::kMillisecond);

// The constant and buffer passes of stacking over a 6000 x 4000 (1,16)
// image: 0 add, 1 subtract a dark, 2 multiply by a constant, 3 clip below.
void BM_BufferPass24MegapixelGrey16(benchmark::State& state) {
    PixelBuffer* image = Noisy(6000, 4000, 1, 16, 3);
    PixelBuffer* other = Noisy(6000, 4000, 1, 16, 5);
    const int pass = int(state.range(0));
    for (auto _ : state) {
        switch (pass) {
        case 0: AddBuffer(image, other); break;
        case 1: SubtractBuffer(image, other, 0, 0); break;
        case 2: MultiplyConstant(image, 1.0001); break;
        default: ClipBelow(image, 7); break;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(6000) * 4000 * 2);
    FreePixelBuffer(image);
    FreePixelBuffer(other);
}
BENCHMARK(BM_BufferPass24MegapixelGrey16)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// A 10° turn about the centre of a 6000 x 4000 colour photo into a buffer
// of the same rectangle, bilinear.
void BM_Warp10DegreesPhoto6000x4000(benchmark::State& state) {
    PixelBuffer* photo = Noisy(6000, 4000, 4, 8, 11);
    photo->resolution = 1.0;   // world units are pixels
    const double turn = 10.0 * 3.14159265358979 / 180.0, c = std::cos(turn), s = std::sin(turn);
    const double cx = 3000, cy = 2000;
    const WarpTransform t{c, s, -s, c, cx - c * cx + s * cy, cy - s * cx - c * cy, 0, 0};
    const Extents rect{0, 0, 6000, 4000};
    for (auto _ : state) {
        PixelBuffer* out = WarpBuffer(rect, rect, t, photo);
        if (!out) state.SkipWithError("warp refused");
        FreePixelBuffer(out);
    }
    FreePixelBuffer(photo);
}
BENCHMARK(BM_Warp10DegreesPhoto6000x4000)->Unit(benchmark::kMillisecond);

// 20 frames of 4096 x 4096 float colour (two noisy frames taken in turn, so
// the run fits in memory) through the running mean and deviation, the
// deviations finished, then every frame purged against them.
void BM_Stack20FramesFloatColour4096(benchmark::State& state) {
    const int side = 4096;
    PixelBuffer* frames[2] = {Noisy(side, side, 4, -32, 21), Noisy(side, side, 4, -32, 22)};
    for (PixelBuffer* f : frames)
        for (int r = 0; r < side; r++) {
            int32_t* w = reinterpret_cast<int32_t*>(f->rowTable[r]);
            for (int c = 0; c < side; c++) w[4 * c + 3] = 1;
        }
    for (auto _ : state) {
        PixelBuffer* mean = Buffer(side, side, 4, -32);
        PixelBuffer* deviation = Buffer(side, side, 4, -32);
        for (int k = 0; k < 20; k++) AccumulateWithVariance(mean, deviation, frames[k & 1]);
        FinishStandardDeviation(deviation);
        for (int k = 0; k < 20; k++) benchmark::DoNotOptimize(PurgeDeviantPixels(mean, deviation, frames[k & 1], 3));
        FreePixelBuffer(mean);
        FreePixelBuffer(deviation);
    }
    FreePixelBuffer(frames[0]);
    FreePixelBuffer(frames[1]);
}
BENCHMARK(BM_Stack20FramesFloatColour4096)->Unit(benchmark::kMillisecond)->Iterations(1);

// 2,000 round stars of random brightness, all reaching the white level, on
// a noisy 4096 x 4096 float sky, moved by (dx, dy) pixels.
PixelBuffer* StarSky(double dx, double dy) {
    const int side = 4096;
    PixelBuffer* sky = Noisy(side, side, 1, -32, 31);
    uint32_t seed = 9;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24);
    };
    for (int k = 0; k < 2000; k++) {
        const double x = 60 + next() * (side - 120) + dx, y = 60 + next() * (side - 120) + dy;
        const double peak = 1500 + next() * 1500;
        for (int r = int(y) - 6; r <= int(y) + 6; r++)
            for (int c = int(x) - 6; c <= int(x) + 6; c++) {
                const double d2 = (c - x) * (c - x) + (r - y) * (r - y);
                reinterpret_cast<float*>(sky->rowTable[r])[c] += float(peak * std::exp(-d2 / (2 * 1.5 * 1.5)));
            }
    }
    return sky;
}

void BM_DetectStars4096With2000Stars(benchmark::State& state) {
    ArrayDocument doc(StarSky(0, 0));
    int found = 0;
    for (auto _ : state) found = DetectStars(doc.window, doc.head, doc.item, 41);
    state.counters["markers"] = found;
}
BENCHMARK(BM_DetectStars4096With2000Stars)->Unit(benchmark::kMillisecond);

// The markers of that sky and of a copy moved by (12.3, -7.8) matched.
void BM_MatchStarFields127(benchmark::State& state) {
    ArrayDocument doc(StarSky(0, 0));
    Cell* moved = testitems::AddPixelArray(doc.head, 1, 1, 0, 0, 0, 1.0);
    Cell* slot = FindSubCell(moved, kSlotCurrentImage);
    FreePixelBuffer(static_cast<PixelBuffer*>(slot->b.ptr));
    slot->b = WordOfPtr(StarSky(12.3, -7.8));
    const int a = DetectStars(doc.window, doc.head, doc.item, 41), b = DetectStars(doc.window, doc.head, moved, 42);
    int matched = 0;
    for (auto _ : state) {
        double sx = 0, sy = 0;
        matched = MatchStarFields(doc.window, doc.head, 41, 42, &sx, &sy);
    }
    state.counters["markers"] = std::min(a, b);
    state.counters["matched"] = matched;
}
BENCHMARK(BM_MatchStarFields127)->Unit(benchmark::kMillisecond);

// Luminance diffusion at radius 12 of 24 megapixels of float colour: the
// first run builds the disc sums, the re-run at the same radius reuses them.
void BM_DiffuseLuminance24Megapixel(benchmark::State& state) {
    const bool cached = state.range(0) != 0;
    ArrayDocument doc(Noisy(6000, 4000, 4, -32, 41));
    AlternateImageSlot(doc.item, kSlotNew);
    if (cached) DiffuseLuminance(doc.item, 12, 0.5, 0, 1e9, 0);
    for (auto _ : state) {
        if (!cached) AlternateImageSlot(doc.item, kSlotOwn)->state = 0;   // forces a new diffusion
        DiffuseLuminance(doc.item, 12, 0.5, 0, 1e9, 0);
    }
}
BENCHMARK(BM_DiffuseLuminance24Megapixel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Each run gets the sloped sky back (untimed): once taken out, a gradient
// leaves nothing for the next run to do.
void BM_RemoveGradient24Megapixel(benchmark::State& state) {
    PixelBuffer* sky = Noisy(6000, 4000, 1, -32, 51);
    PixelBuffer* image = Buffer(6000, 4000, 1, -32);
    for (auto _ : state) {
        state.PauseTiming();
        for (int r = 0; r < sky->rows; r++) std::memcpy(image->rowTable[r], sky->rowTable[r], size_t(sky->rowBytes));
        state.ResumeTiming();
        RemoveGradient(image);
    }
    FreePixelBuffer(image);
    FreePixelBuffer(sky);
}
BENCHMARK(BM_RemoveGradient24Megapixel)->Unit(benchmark::kMillisecond);

void BM_RenderFlat24Megapixel(benchmark::State& state) {
    PixelBuffer* image = Noisy(6000, 4000, 1, -32, 61);
    for (auto _ : state) benchmark::DoNotOptimize(RenderFlat(image));
    FreePixelBuffer(image);
}
BENCHMARK(BM_RenderFlat24Megapixel)->Unit(benchmark::kMillisecond);

}  // namespace
