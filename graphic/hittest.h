// Hit tests: does a world point lie on one item, within a tolerance, and
// which part of it does it touch. Pure geometry over an item's attribute
// cells or a decoded record: nothing is drawn, changed or remembered. The
// item finders (pick.h) rank candidates with these answers; commands, tool
// windows, the net scan and the flood-fill engines call them directly.
// Tolerances are world units, normally one screen pixel (1 / zoom).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/cell.h"
#include "core/decode.h"

// Hit codes.
constexpr int kHitMiss = 0;
constexpr int kHitFirstEnd = 1;    // near the first end; every hit of pads, texts and pixel arrays
constexpr int kHitSecondEnd = 2;   // near the second end
constexpr int kHitBody = 3;        // on the segment or curve, inside a polygon or component
// Polygon tests add the vertex or edge number above bit 16: (k << 16) + 1
// near vertex k, (k << 16) + 2 near edge k (from vertex k - 1 to vertex k;
// edge n of n vertices closes the outline back to vertex 0).
constexpr int kHitIndexShift = 16;

// The distance out of most tests is set to the largest double on entry; a
// hit stores the squared world distance that decided it. It may be null.

// A Line (an Arc item goes to HitArc). A Line with an outline (a Fill or
// polyline) is a miss. A bulged line is tested as its arc. The squared
// distance to the nearer end or the segment is stored on a miss too.
int HitLine(Cell* item, double x, double y, double t, double* distance);
// An Arc (a Line item goes to HitLine): its attributes brought into range
// once (start, rotation and sweep by a turn, eccentricity clamped); a sweep
// of 0 or a whole turn is a full circle, which has no ends. Distance: to the
// end point, or (d - r)^2 for the curve.
int HitArc(Cell* item, double x, double y, double t, double* distance);
// The same on a decoded arc, taken as it stands; only a sweep of exactly 0
// is a full circle (a decoded full circle has sweep 1 and so has ends).
int HitArcData(const ArcData* arc, double x, double y, double t, double* distance);
// A spiral: its ends, then the radial error at the point's direction.
int HitSpiralData(const SpiralData* spiral, double x, double y, double t, double* distance);
int HitSpiral(Cell* item, double x, double y, double t, double* distance);
// A Pad by its shape and rotation (rectangular type, or oval: a circle with
// equal sizes). A negative tolerance tests only the centre: hit when the
// point lies within |t| of it (the distance is then not stored).
int HitPad(Cell* item, double x, double y, double t, double* distance);

// A world box of an item outside which HitLine and HitPad can only miss:
// grown by |half + t| for the tolerance t of a test.
struct HitBox {
    double minX, minY, maxX, maxY;   // world units
    double half;                     // added to t before it grows the box
};
// Fills the box of a straight Line or a Pad and answers 1; 0 (box
// unchanged) for anything it cannot bound: bulged lines, Fills, other kinds.
int ItemHitBox(Cell* item, HitBox* box);
// 1 when the point lies outside the box by more than the tolerance reaches,
// so that the item's hit test would miss; 0 when the test must decide.
int HitBoxMisses(const HitBox* box, double x, double y, double t);
// A Text by the box of its lines in its own frame (anchor, rotation), or
// by the ring sector of a text set on an arc. Distance to the insertion
// point.
int HitText(Cell* item, double x, double y, double t, double* distance);
// A PixelArray by the span of its pixel centres, grown by half a pixel and
// t. Without an item or a current image: a miss. Distance to the stored
// (unanchored) position.
int HitPixelArray(Cell* item, double x, double y, double t, double* distance);
// An unmarked Component with its header: kHitBody when the point lies
// inside its bounds by at least t on every side. The squared distance to
// the insertion point is stored hit or miss (for a component tested).
int HitComponent(Cell* item, double x, double y, double t, double* distance);

// A Fill: t grows by half its width; outside the stored bounds by more
// than t is a miss; then HitPolygon on its outline.
int HitFill(Cell* item, double x, double y, double t);
// An outline starting at its first vertex cell (code 7 followed by code
// 11): first, when t is not 0, the vertices and edges within t in the
// order vertex 0, vertex 1, edge 1, vertex 2, edge 2, ..., closing edge;
// then inside (kHitBody, also exactly on the boundary) by the crossings of
// the row through the point.
int HitPolygon(Cell* firstVertex, double x, double y, double t);

// A Fill's outline read once, for a run that tests the same fills again and
// again: HitFillOutline answers what HitFill answers for the item as it was
// when read, without walking its cells each time.
// Side k of an outline joins vertex k to vertex k + 1, the last one back to
// vertex 0. A large outline also keeps its sides by a grid over its vertex
// box, in one array with each cell's start, so that a test near a point or
// a segment reads only the sides nearby; sides that would span too many
// cells stay in `longSides` and are offered to every query.
struct OutlineSideGrid {
    double originX = 0.0, originY = 0.0, cellSize = 1.0;
    int columns = 0, rows = 0;                // 0: no grid, every query walks all sides
    std::vector<uint32_t> start;              // columns * rows + 1 offsets into `sides`
    std::vector<uint32_t> sides;
    std::vector<uint32_t> longSides;
    int Column(double x) const;               // of a point inside the grid's box
    int Row(double y) const;
};
struct FillOutline {
    bool fill = false;                       // false: not a Fill, every test misses
    double halfWidth = 0.0;
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;   // its stored bounds, ordered
    double minX = 0.0, maxX = 0.0, minY = 0.0, maxY = 0.0;   // of its vertices
    std::vector<double> points;              // x and y of each vertex, in chain order
    OutlineSideGrid grid;
};
void ReadFillOutline(Cell* item, FillOutline* out);
int HitFillOutline(const FillOutline& fill, double x, double y, double t);
// The vertices of an outline from its first vertex cell (as HitPolygon walks
// them) into out->points with their box; the other fields are left as they
// are. No points when the first cell starts no vertex pair.
void ReadOutlineVertices(Cell* firstVertex, FillOutline* out);
// HitPolygon on the vertices read: what it answers for the cells they were
// read from.
int HitOutlineVertices(const FillOutline& outline, double x, double y, double t);
// Calls fn(k) once for each side k of a read outline whose box may meet the
// box x1..x2, y1..y2 (every side of an outline without a grid, or for a box
// that is not a number), in no set order; stops and answers 1 as soon as fn
// answers non-zero, else 0. A side left out lies wholly outside the box.
template <typename Fn>
int ForEachOutlineSideNear(const FillOutline& o, double x1, double y1, double x2, double y2, Fn fn) {
    uint32_t n = uint32_t(o.points.size() / 2);
    const OutlineSideGrid& g = o.grid;
    if (g.columns == 0 || !(x1 <= x2 && y1 <= y2)) {
        for (uint32_t k = 0; k < n; k++)
            if (fn(k)) return 1;
        return 0;
    }
    for (uint32_t k : g.longSides)
        if (fn(k)) return 1;
    if (x2 < o.minX || x1 > o.maxX || y2 < o.minY || y1 > o.maxY) return 0;
    int c1 = g.Column(std::max(x1, o.minX)), c2 = g.Column(std::min(x2, o.maxX));
    int r1 = g.Row(std::max(y1, o.minY)), r2 = g.Row(std::min(y2, o.maxY));
    const double* p = o.points.data();
    for (int r = r1; r <= r2; r++)
        for (int c = c1; c <= c2; c++) {
            size_t cell = size_t(r) * size_t(g.columns) + size_t(c);
            for (uint32_t i = g.start[cell]; i < g.start[cell + 1]; i++) {
                uint32_t k = g.sides[i], next = k + 1 < n ? k + 1 : 0;
                // Offered from the first cell of the side that the query visits only.
                int sideColumn = g.Column(std::min(p[2 * k], p[2 * next]));
                int sideRow = g.Row(std::min(p[2 * k + 1], p[2 * next + 1]));
                if (std::max(sideColumn, c1) != c || std::max(sideRow, r1) != r) continue;
                if (fn(k)) return 1;
            }
        }
    return 0;
}
// The row y against one edge, lower end (x1, y1) first: 0 the row misses the
// edge (or passes only through its upper end beside the point), 1 it crosses
// the edge, 2 the point lies on the edge's lower end, upper end or on a
// horizontal edge of that row.
int PolygonEdgeCrossing(double x1, double y1, double x2, double y2, double x, double y);
// Where the row y crosses the edge (into *crossingX when not null); 1 when
// that lies strictly right of x.
int EdgeCrossingX(double x1, double y1, double x2, double y2, double x, double y, double* crossingX);
// Which end of a Line lies within the radius of the point (grown by half the
// width when the radius is not negative, |radius| without the width
// otherwise): 1 the first (strictly nearer), 2 the second; the other end
// goes to the outputs. 0 with the outputs untouched for neither, and for a
// Line with an outline.
int LineEndNearPoint(Cell* item, double x, double y, double radius, double* otherX, double* otherY);
