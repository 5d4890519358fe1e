// The painter of Fill items (filled polygons, copper pours, GIS areas): the
// interior by a scan-line test of edge crossings in screen pixels, the
// outline with a pen, dots or dashes, and the signal name or own text
// inside. The crossing test is integer throughout and is shared with the
// output rasteriser's fills. Draws only between BeginScreenOutput and
// EndScreenOutput.
#pragma once

#include <cstdint>

#include "core/cell.h"
#include "core/decode.h"
#include "core/editwindow.h"
#include "render/backbuffer.h"

// Fill styles (the low 3 bits of a Fill's flags).
constexpr int kFillSolid = 0;
constexpr int kFillSparse = 1;          // every other row
constexpr int kFillVerySparse = 2;      // a dot lattice on every other row
constexpr int kFillOutline = 3;
constexpr int kFillDottedOutline = 4;
constexpr int kFillDashedOutline = 5;
constexpr int kFillThinOutline = 6;
constexpr int kFillNoOutline = 7;

// The draw-flags byte of a fill: bits 0-1 choose the style (0 the item's
// own, 1 style 3, 2 style 1, 3 style 0); 0x04 the name mode.
constexpr uint8_t kFillFlagStyleMask = 0x03;
constexpr uint8_t kFillFlagNameMode = 0x04;

// PixelVertex chains: Cells linked through their link word, the row in
// word A and the column in word B (as integers). The chain's head repeats
// the last vertex, so consecutive Cells give every edge of the closed
// polygon, the closing edge first.
inline int32_t VertexRow(const Cell* v) { return int32_t(v->a.i); }
inline int32_t VertexColumn(const Cell* v) { return int32_t(v->b.i); }

// Builds the chain of the Fill's vertex list (pairs of code 7 and code 11
// cells from firstVertex on, up to the first cell that is not such a pair)
// at the window's rounded screen pixels. Null for fewer than one vertex or
// when the pool gives out (nothing is left allocated then).
Cell* BuildPixelVertexChain(EditingWindow* window, Cell* firstVertex);
// The same from pixel places (row, column pairs), for callers and tests.
Cell* PixelVertexChainOf(const int32_t* rows, const int32_t* columns, int count);
// Returns a chain's Cells to the pool.
void FreePixelVertexChain(Cell* chain);

// The Fill with its style and name; 0 when the pixel box lies wholly
// outside OutputClientRect, else 1.
int DrawFillItem(EditingWindow* window, const LineData* fill, uint8_t flags);

// Fills the interior (even-odd, boundary pixels included) over the rows of
// the inclusive rectangle with pattern 0 (solid), 1 (even rows) or 2 (a
// lattice of one pixel in eight). 1.
int FillPolygonScan(uint32_t colour, const Cell* chain, const PixelRect& rect, int pattern);

// Draws every edge by the style's outline rule: styles 0-3 the pen, 4 dots
// of the pen's diameter, 5 dashes, 6 one pixel, 7 nothing. A pen of 0 is
// taken as 1. Answers the number of edges drawn.
int DrawPolygonOutline(uint32_t colour, const Cell* chain, int32_t pen, int style);

// Along the row from the column to the right: 0 no edge crosses at or
// right of the column; 1 an even number of crossings (outside); 2 an odd
// number (inside); 3 the point is a vertex or on a horizontal edge; 4 it
// is on an edge. For 1 and 2, *nearest is the column of the nearest
// crossing right of the point.
int PolygonCrossingTest(int32_t row, int32_t column, const Cell* chain, int32_t* nearest);

// PolygonCrossingTest asked row after row without a walk of the whole
// outline per question: the edges are sorted once, each row's table is
// built from the edges that reach it. Rows are started in increasing
// order; the answers are the test's own, except that 3 and 4 both come as
// 3, with *runEnd the last column of the run of such answers the column
// begins.
struct PolygonRowScan;
PolygonRowScan* NewPolygonRowScan(const Cell* chain);
void FreePolygonRowScan(PolygonRowScan* scan);
void StartPolygonRow(PolygonRowScan* scan, int32_t row);
int PolygonRowAnswer(const PolygonRowScan* scan, int32_t column, int32_t* nearest, int64_t* runEnd);

// For an edge with r1 <= r2: 0 when the row misses it (or it is horizontal
// on the row and the column outside it); 2 when the point is an end or on
// a horizontal edge; 1 when the row crosses it.
int EdgeRowTest(int32_t row, int32_t column, int32_t r1, int32_t c1, int32_t r2, int32_t c2);

// The column where the edge (r1 < r2) crosses the row, by a 32-bit
// fixed-point fraction, into *x: 2 when it is the column, 1 right of it,
// 0 left of it.
int EdgeCrossingColumn(int32_t row, int32_t column, int32_t r1, int32_t c1, int32_t r2, int32_t c2, int32_t* x);
