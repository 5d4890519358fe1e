// The circular raster primitives: circle outlines, filled discs (also the
// round ends of thick lines), rings with a hole of another colour (pads with
// drill holes), one-pixel arcs and arcs with a pen, all built row by row from
// the circle spans of a radius, a precomputed description of a digital
// circle. Each row is drawn as one-pixel runs through the line primitives,
// so clipping, XOR and the Canvas target come from raster.h. Also the
// fixed-point angle routines that arcs and the item painters share. Angles
// are 16-bit fractions of a turn (0x4000 = 90 degrees), counter-clockwise
// from the positive x axis as seen on the screen.
#pragma once

#include <array>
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

// A disc of the outer radius in the colour with its inner disc in the hole
// colour. An outer radius not above the inner one is taken as the inner one
// with the inner one less by one; an inner radius below 1 gives a plain
// disc. 0 for an outer radius below 0 or above 32,766.
int RasterRing(uint32_t colour, uint32_t holeColour, int32_t outerRadius, int32_t innerRadius, int32_t y, int32_t x);

// A one-pixel arc from the angle `start` counter-clockwise through `sweep`
// (both 16-bit; a sweep of 0 is the full circle). 0 for a radius below 1 or
// above 32,767 (Canvas: 32,766).
int RasterArc(uint32_t colour, int32_t radius, int32_t y, int32_t x, uint32_t start, uint32_t sweep);

// An arc with a pen: bits 0-15 of the width word are the pen width, bit 30
// leaves out the round cap at the start and bit 31 the one at the end. A pen
// below 2 is the one-pixel arc, without caps. A pen wider than the diameter
// leaves an inner radius of 1. Radii as for RasterArc.
int RasterThickArc(uint32_t colour, uint32_t widthWord, int32_t radius, int32_t y, int32_t x, uint32_t start,
                   uint32_t sweep);

constexpr uint32_t kArcNoStartCap = 0x40000000u;
constexpr uint32_t kArcNoEndCap = 0x80000000u;

int CanvasCircle(Canvas* canvas, uint32_t colour, int32_t diameter, int32_t y, int32_t x);
int CanvasDisc(Canvas* canvas, uint32_t colour, int32_t diameter, int32_t y, int32_t x);
int CanvasRing(Canvas* canvas, uint32_t colour, uint32_t holeColour, int32_t outerRadius, int32_t innerRadius,
               int32_t y, int32_t x);
// The Canvas's rows count upwards, so the upper half of an arc lies at
// higher row numbers; CanvasArc draws whole runs only, not cut at the arc's
// end points.
int CanvasArc(Canvas* canvas, uint32_t colour, int32_t radius, int32_t y, int32_t x, uint32_t start, uint32_t sweep);
// Takes a plain pen width (bits 0-15) and always draws both caps.
int CanvasThickArc(Canvas* canvas, uint32_t colour, int32_t width, int32_t radius, int32_t y, int32_t x,
                   uint32_t start, uint32_t sweep);

// ---- Which part of each quadrant an arc covers. Quadrant 0 is 0 to 90
// degrees (upper right), 1 upper left, 2 lower left, 3 lower right. Codes:
// 0 nothing; 0xC the whole quadrant; 9 the arc begins inside it and runs to
// its end; 6 it runs from the quadrant's beginning and ends inside it; 3 it
// begins and ends inside it; 0xF it begins and ends inside it and covers all
// of it but the gap between its end and its start.

// Row qs x 8 + column qe: the four codes of a start code qs and an end code
// qe, quadrant 0 in bits 12-15 down to quadrant 3 in bits 0-3.
extern const std::array<uint16_t, 72> ArcQuadrantTable;

// The four codes of the arc from `start` through `sweep` (16-bit angles).
uint16_t ArcQuadrantCodes(uint32_t start, uint32_t sweep);

// ---- Fixed-point angles

// Cosine in bits 16-31 and sine in bits 0-15, each a signed 16-bit number in
// units of 1/32768 (+-32767 on the axes).
uint32_t SinCosFixed(uint32_t angle);
inline int32_t PackedCosine(uint32_t packed) { return int16_t(packed >> 16); }
inline int32_t PackedSine(uint32_t packed) { return int16_t(packed & 0xFFFF); }

// x = length cos(angle), y = length sin(angle), rounded; exact on the axes.
// 1.
int RotateFixed(int32_t* x, int32_t* y, int32_t length, uint32_t angle);

// cot(angle) in 16.16 fixed point; +-(2^27 - 1) on the axes, at most
// 0x7FFFFFFF in size.
int32_t CotFixed(uint32_t angle);

// Where the ray at `angle` crosses the row `rowOffset` rows from the centre,
// within the row span [inner, outer]: 1 with the inner or outer limit of the
// part on the arc's side of the ray in *cut, 0 when that part is empty.
// ArcStartCut is for the ray at the arc's start, ArcEndCut at its end.
int ArcStartCut(uint32_t angle, int32_t rowOffset, int32_t inner, int32_t outer, int32_t* cut);
int ArcEndCut(uint32_t angle, int32_t rowOffset, int32_t inner, int32_t outer, int32_t* cut);
