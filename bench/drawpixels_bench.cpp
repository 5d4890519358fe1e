// Pixel-array painting as a repaint of a large image does it: a 4096 x 4096
// unsigned 16-bit image painted into a 1920 x 1080 back buffer at 0.25, 1
// and 60 screen pixels per image pixel (the last with separators and value
// labels), and a float colour image at 1. The goal is under 100 ms a
// screenful on one core.
#include <benchmark/benchmark.h>

#include <cstring>

#include "core/pixelbuffer.h"
#include "render/backbuffer.h"
#include "render/drawpixels.h"
#include "render/strokefont.h"
#include "core/editwindow.h"

namespace {

struct Screen {
    EditingWindow* window;
    Screen() {
        RebuildBackBuffer({0, 0, 1920, 1080});
        AcquireSpinLock(&ScreenLock, 1000);
        ClipRect = {0, 0, 1919, 1079};
        BuildLegacyStrokeFont();
        BuildDefaultStrokeFont();
        window = NewEditingWindowRecord(7, 0);
        window->WindowRect = {0, 0, 1920, 1080};
        window->Zoom = 1.0;
    }
    ~Screen() {
        FreeEditingWindowRecord(window);
        for (int font = 0; font < kFontTableSlots; font++) ReleaseFont(font);
        AcquireSpinLock(&ScreenLock, 0);
        FreeBackBuffer();
    }
};

PixelBuffer* Image(int channels, int bits) {
    PixelBuffer* b = NewPixelBuffer(4096, 4096, channels, bits);
    for (int r = 0; r < b->rows; r++) {
        uint8_t* row = b->rowTable[r];
        if (bits == 16) {
            for (int c = 0; c < b->columns; c++) {
                uint16_t v = uint16_t(r * 13 + c * 7);
                std::memcpy(row + c * 2, &v, 2);
            }
        } else {
            for (int c = 0; c < b->columns; c++) {
                const float v[4] = {c / 4096.0f, r / 4096.0f, (r ^ c) / 4096.0f, 0};
                std::memcpy(row + c * 16, v, 16);
            }
        }
    }
    for (int l = 0; l < 4; l++) b->levels[l] = {0.5f, 0, bits == 16 ? 65535.0f : 1.0f};
    return b;
}

// One full-screen paint at the cell size of the benchmark's argument (in
// hundredths of a screen pixel).
void PaintImage(benchmark::State& state, int channels, int bits) {
    Screen screen;
    PixelBuffer* image = Image(channels, bits);
    const double c = state.range(0) / 100.0;
    for (auto _ : state)
        RenderPixelArray(screen.window, 0, 0, 1919, 1079, c, -0.5, -0.5, image->columns, image->rows, image);
    state.SetItemsProcessed(state.iterations() * 1920 * 1080);
    FreePixelBuffer(image);
}

void Grey16(benchmark::State& state) { PaintImage(state, 1, 16); }
BENCHMARK(Grey16)->Arg(25)->Arg(100)->Arg(6000)->Unit(benchmark::kMillisecond);

void FloatColour(benchmark::State& state) { PaintImage(state, 4, -32); }
BENCHMARK(FloatColour)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
