// The drawing core that the raster primitives of raster.cpp and circles.cpp
// share: a target (the back buffer or a Canvas) with its clip bounds, and
// the runs, lines and discs drawn into it. Each public member builds its
// target and calls in here, which is why a screen member and its Canvas
// twin set the same pixels. Private to render/.
#pragma once

#include <cstdint>

#include "render/raster.h"

struct DrawTarget {
    uint8_t* base;      // pixel (originX, originY)
    int64_t stride;     // bytes from one row to the next
    int32_t originX, originY;
    PixelRect clip;     // inclusive; nothing is written outside it
    bool modes;         // the colour word's XOR and dash bits apply (screen)
    bool rowsUp;        // rows are numbered upwards (Canvas): arcs mirror
};

// The back buffer clipped to the ClipRect; false (draw nothing) when the
// calling thread does not hold the ScreenLock or there is no buffer.
bool ScreenDrawTarget(DrawTarget* target);
// The Canvas clipped to its bounds; an empty clip for a Canvas without pixels.
DrawTarget CanvasDrawTarget(const Canvas* canvas);

inline uint32_t* TargetPixel(const DrawTarget& t, int64_t x, int64_t y) {
    return reinterpret_cast<uint32_t*>(t.base + (y - t.originY) * t.stride + (x - t.originX) * 4);
}

// One pixel as RasterPixel sets it: on the screen a word below
// kColourPlainLimit replaces the pixel and any other XORs its low 24 bits
// in; a Canvas stores the word. 0 outside the clip.
int DrawPixel(const DrawTarget& t, uint32_t colour, int64_t y, int64_t x);

// A one-pixel horizontal run on row y from x0 to x1 (either order), drawn as
// a line: modes apply, the dash phase counted from its left end.
void DrawRun(const DrawTarget& t, uint32_t colour, int64_t y, int64_t x0, int64_t x1);

// The line of RasterThickLine. 1 drawn, 0 rejected.
int DrawLine(const DrawTarget& t, uint32_t colour, int32_t width, int32_t y1, int32_t x1, int32_t y2, int32_t x2);

// The disc of RasterDisc (circles.cpp). 1 drawn, 0 rejected.
int DrawDisc(const DrawTarget& t, uint32_t colour, int32_t diameter, int64_t y, int64_t x);
