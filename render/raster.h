// The raster primitives of pixels, lines and filled rectangles, on two
// targets: the screen (the back buffer, clipped to the ClipRect, with
// drawing modes in the colour word) and a Canvas (the output rasteriser's
// raster for printing and image export, clipped to its own bounds, colours
// stored as given). One algorithm serves both members of a pair, so they set
// the same pixels. Circles, discs and arcs are in circles.h. Points are
// passed row (y) before column (x).
#pragma once

#include <cstdint>

#include "render/backbuffer.h"

// ---- Colour words of the screen members: bits 0-23 the colour 0xRRGGBB
// (the back buffer's pixel format), bit 31 XOR, bit 30 dashes (lines only:
// runs of 8 pixels on and 8 off), bits 24-27 the dash phase at the line's
// start. A word below kColourPlainLimit is a plain colour.
constexpr uint32_t kColourXor = 0x80000000u;
constexpr uint32_t kColourDashes = 0x40000000u;
constexpr uint32_t kColourPlainLimit = 0x1000000u;
constexpr uint32_t kXorOverlayColour = 0x807F7F7Fu;   // XOR with 0x7F7F7F, no dashes

// The colour word of the XOR overlays (cross-hair, previews, rubber bands);
// the repaint sets it before it draws them.
extern uint32_t XorColour;

// The back buffer's pixel value of a document colour: the same 0x00RRGGBB.
inline uint32_t ToScreenColour(uint32_t colour) { return colour; }

// The output rasteriser's drawing surface. The primitives read only these
// fields; the rasteriser owns the pixels.
struct Canvas {
    uint32_t background;   // 0x00RRGGBB, what CanvasClear fills with
    int32_t transparent;   // colour of 24-bit image pixels that are not copied; -1 for none
    uint32_t* pixels;      // row 0; pixels 0x00RRGGBB
    int32_t lastRow;       // height - 1; rows count upwards on the page
    int32_t lastColumn;    // width - 1
    int32_t stride;        // bytes from one row to the next
};

// Quarter-wave sine: entry i = round(65536 sin(i x 90 / 256 degrees)), at
// most 65535.
extern const uint16_t SineTable[257];
// Entry k = round(atan(k / 256) x 131072 / (pi / 2)) for k = 0 to 255 (the
// angle of slope k/256 in 1/131072 of a right angle; entry >> 9 indexes the
// SineTable), 65535 at 256.
extern const uint16_t AtanTable[257];

// Start-up of the family, after each rebuild of the back buffer: the circle
// span tables and the linear display-stretch table.
void InitRasterTables();

// ---- Screen members. They draw only for the thread that holds the
// ScreenLock, never outside the ClipRect nor outside the back buffer.

// Sets one pixel: a colour below kColourPlainLimit replaces it, any other
// word XORs its low 24 bits into it. 0 when the point is outside the clip.
int RasterPixel(uint32_t colour, int32_t y, int32_t x);

// A line with a pen of `width` pixels (0 and 1: one pixel; the pen is
// width | 1 wide, with round ends for pens of 3 and more). 0, drawing
// nothing, when its box grown by half the pen misses the clip; else 1.
// XOR and dashes are meant for pens of 0 and 1. A negative width draws a
// one-pixel line.
int RasterThickLine(uint32_t colour, int32_t width, int32_t y1, int32_t x1, int32_t y2, int32_t x2);

// Fills the ClipRect with the colour word as it is. 1.
int FillClipRect(uint32_t colour);

// Fills the rectangle (right and bottom exclusive) cut to the clip with the
// colour word as it is. 0 when the cut leaves nothing; else 1.
int FillScreenRect(uint32_t colour, const ScreenRect& rect);

// ---- Canvas members: the same pixels as the screen twins for the same
// arguments, clipped to rows 0 to lastRow and columns 0 to lastColumn, the
// colour word stored unchanged.

int CanvasSetPixel(Canvas* canvas, uint32_t colour, int32_t y, int32_t x);
int CanvasThickLine(Canvas* canvas, uint32_t colour, int32_t width, int32_t y1, int32_t x1, int32_t y2, int32_t x2);
int CanvasFillRect(Canvas* canvas, uint32_t colour, const ScreenRect& rect);
// Fills the whole Canvas with its background colour. 1.
int CanvasClear(Canvas* canvas);
