// The circular raster primitives: circle outlines and filled discs (also
// the round ends of thick lines), built row by row from the circle spans of
// a radius, a precomputed description of a digital circle. Each row is drawn
// as one-pixel runs through the line primitives, so clipping, XOR and the
// Canvas target come from raster.h.
#pragma once

#include <cstdint>

#include "render/raster.h"

// ---- Circle spans. The spans of radius r are r + 1 entries p[0] ... p[r]:
// the half-width of the disc of radius r on the row k rows from its centre
// (above or below) is w(k) = p[k] + p[k + 1] + ... + p[r].

// The spans of a radius from 0 to 32,767: radius 0 and 1 give radius 1's
// entries (1, 0); radii to 255 come from a table built once; larger radii
// from a cache of the calling thread, rebuilt only when the radius differs,
// so the pointer stays valid until the thread asks for another radius of 256
// or more. Null for a radius outside that range.
const uint16_t* CircleSpans(int32_t radius);

// Builds the spans of radius & 0x7FFF into the calling thread's cache and
// answers it (see CircleSpans for how long it stays valid).
const uint16_t* BuildCircleSpans(int32_t radius);

// ---- Screen members (the Canvas twins take the Canvas first). 1 when
// drawn; 0 when the shape's box misses the clip or the radius
// (diameter >> 1) & 0xFFFF is above 32,767.

// One-pixel outline of radius (diameter >> 1) & 0xFFFF.
int RasterCircle(uint32_t colour, int32_t diameter, int32_t y, int32_t x);
// Filled disc of radius r = (diameter >> 1) & 0xFFFF, 2r + 1 pixels across.
int RasterDisc(uint32_t colour, int32_t diameter, int32_t y, int32_t x);

int CanvasCircle(Canvas* canvas, uint32_t colour, int32_t diameter, int32_t y, int32_t x);
int CanvasDisc(Canvas* canvas, uint32_t colour, int32_t diameter, int32_t y, int32_t x);
