// Contact tests of copper items: do two decoded Lines, Fills, Arcs or Pads
// come closer than a clearance c? The net scan asks with c = 0 (electrical
// contact), the clearance checks with the document's minimum clearances,
// the router with its own. Pure functions of decoded records and numbers:
// no document state, no allocation, no drawing.
//
// Shapes: a Line is the band of half its width about its segment; a Fill
// is its closed outline (vertex cells 7/11) and its inside, grown by half
// its width where a test says so; a bulged Line is its arc; an Arc is the
// band about its curve; a Pad is a rectangle (type 2 in its two low bits),
// a circle (equal sizes) or a stadium about its axis. Two shapes touch when
// their distance is below c, and at any clearance when one crosses or
// contains the other. Each test rejects by a box or a circle first.
//
// Kept from the scan's long-standing rules: the first outline of
// PolygonsTouch and the outline of PolygonTouchesArc count without their
// width; an elliptic arc meets lines and arcs only through its end points
// and its radial band (ArcTouchesPoint); concentric circular arcs only
// through their end points; ArcTouchesPoint's band misses a point nearer
// the centre than E - radius.
#pragma once

#include "core/decode.h"
#include "core/items.h"
#include "graphic/hittest.h"

// 1 when box A (two corners, either order) grown by marginA and box B grown
// by marginB overlap or touch.
int BoxesOverlap(double ax1, double ay1, double ax2, double ay2, double marginA,
                 double bx1, double by1, double bx2, double by2, double marginB);
// +1 when p lies left of the directed line a->b, -1 right, 0 on it.
int PointSideOfLine(double ax, double ay, double bx, double by, double px, double py);
// 1 for a proper crossing: each segment's ends strictly on opposite sides of
// the other's line. Touching, ending on each other and collinear give 0.
int SegmentsIntersect(double p1x, double p1y, double p2x, double p2y,
                      double q1x, double q1y, double q2x, double q2y);

// Codes of ArcTouchesPoint.
constexpr int kArcPointMiss = 0;
constexpr int kArcPointStart = 1;
constexpr int kArcPointEnd = 2;
constexpr int kArcPointBody = 3;
// A point of width wp against the arc: E = (wp + arc width)/2 + c. Answers
// kArcPointStart or kArcPointEnd when the point is closer than E to that
// end, kArcPointBody when it lies within E of the curve inside the sweep
// (a sweep of 0 is the whole ellipse), else kArcPointMiss.
int ArcTouchesPoint(const ArcData* arc, double x, double y, double wp, double c);
// A segment s1-s2 of width w against the arc.
int SegmentTouchesArc(double x1, double y1, double x2, double y2, double w, const ArcData* arc, double c);

// The entry points; each answers 1 or 0. A "line" may be a Fill or a bulged
// line: the test then hands it to the fitting one.
int LinesTouch(const LineData* a, const LineData* b, double c);
int LineTouchesArc(const LineData* line, const ArcData* arc, double c);
int LineTouchesPad(const LineData* line, const PadData* pad, double c);
int LineTouchesPolygon(const LineData* line, const LineData* fill, double c);
int PolygonsTouch(const LineData* a, const LineData* b, double c);
int PolygonTouchesArc(const LineData* fill, const ArcData* arc, double c);
int PolygonTouchesPad(const LineData* fill, const PadData* pad, double c);
int ArcsTouch(const ArcData* a, const ArcData* b, double c);
int ArcTouchesPad(const ArcData* arc, const PadData* pad, double c);
int PadsTouch(const PadData* a, const PadData* b, double c);

// The tests of a Fill with its vertices read once (ReadOutlineVertices of
// the fill's first vertex cell), for a caller that meets the same fill
// again and again: the answers are those of the cells. A null outline
// reads the cells.
int LineTouchesOutline(const LineData* line, const LineData* fill, const FillOutline* outline, double c);
int OutlinesTouch(const LineData* a, const FillOutline* outlineA, const LineData* b, const FillOutline* outlineB,
                  double c);
int OutlineTouchesArc(const LineData* fill, const FillOutline* outline, const ArcData* arc, double c);
int OutlineTouchesPad(const LineData* fill, const FillOutline* outline, const PadData* pad, double c);

// The shape pairs behind PadsTouch, for pads that passed its circle tests.
int RoundPadTouchesRectPad(const PadData* round, const PadData* rect, double c);
int RoundPadTouchesOvalPad(const PadData* round, const PadData* oval, double c);
int OvalPadsTouch(const PadData* a, const PadData* b, double c);
int OvalPadTouchesRectPad(const PadData* oval, const PadData* rect, double c);
int RectPadsTouch(const PadData* a, const PadData* b, double c);

// Pad shapes, by type and sizes.
inline bool PadIsRectangular(const PadData* pad) { return (pad->flags & kPadShapeMask) == kPadShapeRectangle; }
inline bool PadIsRound(const PadData* pad) { return !PadIsRectangular(pad) && pad->sizeX == pad->sizeY; }
