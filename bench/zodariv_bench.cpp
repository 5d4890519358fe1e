// The pixel editor's heavy operations on camera-sized images: the 3 x 3
// minimum, maximum and mean of a 6000 x 4000 colour image, a flood through
// a 4000 x 4000 maze, and the keystone and pin/barrel corrections of 24
// megapixels of float colour. One thread, as the editor runs them.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "zodariv/cropfilter.h"
#include "zodariv/geometric.h"
#include "zodariv/pixeledit.h"
#include "zodariv/zodarivtabs.h"

namespace {

// A document holding one PixelArray whose current image is the buffer.
struct ArrayDocument {
    Cell* head = CreateDataFile(nullptr, nullptr, uint32_t(kEditorPixel) << 16);
    EditingWindow* window = NewEditingWindowRecord(kEditorPixel, 0);
    Cell* item = nullptr;
    explicit ArrayDocument(PixelBuffer* buffer) {
        item = ListAppendTagged(head, MakeItemTagWord(kItemPixelArray, 0, 0));
        CellWord size = WordOfInt(int64_t(uint16_t(buffer->columns)) | int64_t(uint16_t(buffer->rows)) << 16);
        ChainAppendValue(item, kSlotCurrentImage, 0, size, WordOfPtr(buffer));
    }
    ~ArrayDocument() {
        ReleaseCellTree(head->link);
        FreeEditingWindowRecord(window);
    }
};

PixelBuffer* NoisyColour(int columns, int rows, int channels, int bits) {
    PixelBuffer* b = NewPixelBuffer(columns, rows, channels, bits);
    if (!b) std::abort();
    uint32_t seed = 7;
    for (int r = 0; r < rows; r++)
        for (int i = 0; i < b->rowBytes; i++) {
            seed = seed * 1664525u + 1013904223u;
            b->rowTable[r][i] = uint8_t(seed >> 24);
        }
    if (bits == -32)
        for (int r = 0; r < rows; r++) {
            float* f = reinterpret_cast<float*>(b->rowTable[r]);
            for (int i = 0; i < columns * channels; i++) f[i] = float(i % 251);
        }
    return b;
}

void BM_Filter3x3Colour6000x4000(benchmark::State& state) {
    ArrayDocument doc(NoisyColour(6000, 4000, 4, 8));
    const int operation = int(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(ApplyConvolution3x3(doc.window, doc.item, operation));
}
BENCHMARK(BM_Filter3x3Colour6000x4000)->Arg(kFilterMinimum)->Arg(kFilterMaximum)->Arg(kFilterMean)->Unit(benchmark::kMillisecond);

// A maze of walls every other row and column with gaps, so the region is
// long and ragged; each run floods it back and forth between two values.
void BM_FloodMaze4000(benchmark::State& state) {
    const int n = 4000;
    PixelBuffer* maze = NewPixelBuffer(n, n, 1, 8);
    uint32_t seed = 3;
    for (int r = 1; r < n; r += 2)
        for (int c = 0; c < n; c++) {
            seed = seed * 1664525u + 1013904223u;
            maze->rowTable[r][c] = (seed >> 28) != 0 ? 9 : 0;   // a wall with a gap one time in sixteen
        }
    ArrayDocument doc(maze);
    PixelToolFields f;
    f.hasPosition = true;
    f.tolerance = 0;
    bool even = true;
    for (auto _ : state) {
        f.cursorValue = even ? "000000 00" : "000000 01";
        f.captureLeft = even ? "000000 01" : "000000 00";
        FloodContiguousPixels(f, kPixelButtonLeft, nullptr, doc.item, maze, 0);
        even = !even;
    }
}
BENCHMARK(BM_FloodMaze4000)->Unit(benchmark::kMillisecond);

void BM_Distortion24Megapixels(benchmark::State& state) {
    PixelBuffer* source = NoisyColour(6000, 4000, 4, -32);
    const DistortionKind kind = state.range(0) ? kDistortionPinBarrel : kDistortionTrapezoid;
    for (auto _ : state) {
        PixelBuffer* out = CorrectDistortion(source, 40, 30, kind);
        benchmark::DoNotOptimize(out);
        FreePixelBuffer(out);
    }
    FreePixelBuffer(source);
}
BENCHMARK(BM_Distortion24Megapixels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The Image Processing dialog's state on the document's picture, with the
// cross-hair tracking, as the dialog holds it while the user works.
struct DialogOnPicture {
    explicit DialogOnPicture(PixelBuffer* picture) : doc(picture) {
        s.window = doc.window;
        s.item = doc.item;
        InitZodArivControls(&s.controls);
        UpdateZodArivTabs(&s);
        doc.window->CrossHairState = 1;
    }
    ArrayDocument doc;
    ZodArivState s{};
};

// One cursor message of a Shift drag on the Histogram tab over 24
// megapixels of float colour (goal: under 150 ms). The drag's first message,
// which keeps the undo copy, comes before the timed ones.
void BM_ShiftDragFloatColour24Megapixels(benchmark::State& state) {
    DialogOnPicture d(NoisyColour(6000, 4000, 4, -32));
    d.s.controls.tab = kTabHistogram;
    ZodArivTabCursorMoved(&d.s, kKeyShift, 0, -8, kKeyShift);
    int sign = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ZodArivTabCursorMoved(&d.s, kKeyShift, 4 * sign, -8 * sign, kKeyShift));
        sign = -sign;
    }
}
BENCHMARK(BM_ShiftDragFloatColour24Megapixels)->Iterations(6)->Unit(benchmark::kMillisecond);

// One step of the Colors tab's red offset slider over 24 megapixels of
// 8-bit and of float colour (goal: under 150 ms).
void BM_ColorsSliderStep24Megapixels(benchmark::State& state) {
    DialogOnPicture d(NoisyColour(6000, 4000, 4, state.range(0) ? -32 : 8));
    d.s.controls.tab = kTabColors;
    d.s.controls.colors.rgbActive = true;
    ZodArivTabCommand(&d.s, 6601, kNoticeClicked);
    ZodArivTabScroll(&d.s, 6613, kScrollOther, 1);   // the first step keeps the undo copy
    int position = 0;
    for (auto _ : state) {
        position = position == 10 ? 11 : 10;
        benchmark::DoNotOptimize(ZodArivTabScroll(&d.s, 6613, kScrollOther, position));
    }
}
BENCHMARK(BM_ColorsSliderStep24Megapixels)->Arg(0)->Arg(1)->Iterations(6)->Unit(benchmark::kMillisecond);

}  // namespace
