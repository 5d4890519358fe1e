// How far a track can run from a point along +x, -x, +y or -y before it
// comes too close to copper of another signal. Every obstacle becomes its
// span on the scan line through the point (the interval it covers, grown by
// the track's half width and the clearance); the nearest span ahead gives
// the free distance. Lines are capsules, pads their shapes; in schematics
// straight wires are bands that may be crossed but not touched at their
// ends. Obstacles are unmarked Lines that are no Fill and Pads, of another
// signal than the one routed, top level or inside an unmarked Component;
// arcs, spirals, texts and pictures never are (the passes check what they
// add with SegmentIsClear and ViaIsClear besides). Candidates come from the
// router's box index; of equal distances the item met first in a walk of the
// document is the obstacle. Nothing here changes the document.
#pragma once

#include <cstdint>

#include "core/cell.h"

struct RouterState;
struct RouterQueries;

// Nothing ahead.
constexpr double kNoObstacle = 1.7976931348623157e308;

// Half the chord of a circle of radius r at distance d from its centre: 0
// when |d| >= r.
double HalfChord(double d, double r);
// The x of the segment at height y, clamped to its lower and higher end.
double InterpolateXAtY(double y, double xa, double ya, double xb, double yb);
// The span at height y of the segment grown by radius r. 1, or 0 with the
// empty span (low = +largest, high = -largest).
int CapsuleSpanAtY(double* low, double* high, double r, double y, double x1, double y1, double x2, double y2);
// The span at height y of a pad (centre, sizes, rectangular or a circle or
// oval, rotation in turns) grown by g. 1, or 0 with the empty span.
int PadSpanAtY(double* low, double* high, double g, double y, double cx, double cy, double sx, double sy,
               bool rectangular, double rotation);

// The free distance from (x, y) along one direction for a track of the
// width on the layer (0: any layer), with the state's line-to-line and
// line-to-pad clearances; the limiting item goes to `obstacle` (may be
// null; null when nothing limits). `signal` (or null) is excused.
double FreeDistanceRight(RouterState* state, uint16_t layer, double width, double x, double y, Cell** obstacle,
                         Cell* signal);
double FreeDistanceLeft(RouterState* state, uint16_t layer, double width, double x, double y, Cell** obstacle,
                        Cell* signal);
double FreeDistanceUp(RouterState* state, uint16_t layer, double width, double x, double y, Cell** obstacle,
                      Cell* signal);
double FreeDistanceDown(RouterState* state, uint16_t layer, double width, double x, double y, Cell** obstacle,
                        Cell* signal);

// The four free distances at once, without clearances. 0 when all four are
// 0 (the point lies inside an obstacle), else 1.
int FreeDistancesAround(RouterQueries* queries, uint16_t layer, double width, double x, double y, double* right,
                        double* left, double* up, double* down, Cell* signal);
// The same in a schematic, where wires may cross: a wire lying along x (its
// height at most s = its width + the track width) blocks along x, and
// across only within s of its ends; a standing one likewise; an oblique one
// is a capsule. A Component is entered only when its box holds the point;
// a Component beside the point blocks at its facing edge.
int FreeDistancesSchematic(RouterQueries* queries, uint16_t layer, double width, double x, double y, double* right,
                           double* left, double* up, double* down, Cell* signal);
