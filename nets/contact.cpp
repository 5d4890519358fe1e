// Contact tests. Every shape is reduced to segments, circles and points, and
// a pair touches when the distance of their centre lines is below the sum of
// their half widths and the clearance; containment is asked separately (an
// end point inside the other shape), since a shape inside another keeps its
// outline away from the other's. Distances are compared squared.
#include "nets/contact.h"

#include <algorithm>
#include <cmath>

#include "core/geometry.h"
#include "core/intersect.h"
#include "core/items.h"
#include "core/measure.h"
#include "graphic/hittest.h"

namespace {

double Squared(double v) { return v * v; }

double DistanceSquared(double x0, double y0, double x1, double y1) { return Squared(x1 - x0) + Squared(y1 - y0); }

// The squared distance of two segments: 0 when they cross, else the nearest
// of the four end-to-segment distances.
double SegmentsDistanceSquared(double p1x, double p1y, double p2x, double p2y,
                               double q1x, double q1y, double q2x, double q2y) {
    if (SegmentsIntersect(p1x, p1y, p2x, p2y, q1x, q1y, q2x, q2y)) return 0.0;
    return std::min({SegmentDistanceSquared(q1x, q1y, q2x, q2y, p1x, p1y),
                     SegmentDistanceSquared(q1x, q1y, q2x, q2y, p2x, p2y),
                     SegmentDistanceSquared(p1x, p1y, p2x, p2y, q1x, q1y),
                     SegmentDistanceSquared(p1x, p1y, p2x, p2y, q2x, q2y)});
}

// 1 when two segments cross or come closer than t.
int SegmentsTouch(double p1x, double p1y, double p2x, double p2y, double q1x, double q1y, double q2x, double q2y,
                  double t) {
    if (SegmentsIntersect(p1x, p1y, p2x, p2y, q1x, q1y, q2x, q2y)) return 1;
    return t > 0.0 && SegmentsDistanceSquared(p1x, p1y, p2x, p2y, q1x, q1y, q2x, q2y) < t * t;
}

// A pad's shape in world terms: half sizes, the smaller half m, its axis
// (both ends at the centre for a round pad) and its corners in the order
// (-hx,-hy), (hx,-hy), (hx,hy), (-hx,hy), turned and moved to the centre.
struct PadShape {
    double cx, cy, hx, hy, m;
    double sine, cosine;
    double ax1, ay1, ax2, ay2;
    double corner[4][2];
};

PadShape ShapeOfPad(const PadData* pad) {
    PadShape s;
    s.cx = pad->centerX;
    s.cy = pad->centerY;
    s.hx = pad->sizeX / 2.0;
    s.hy = pad->sizeY / 2.0;
    s.m = std::min(s.hx, s.hy);
    s.sine = 0.0;
    s.cosine = 1.0;
    if (pad->rotation != 0.0) TurnSinCos(&s.sine, &s.cosine, pad->rotation);
    double ux = s.hx > s.hy ? s.hx - s.hy : 0.0;
    double uy = s.hx > s.hy ? 0.0 : s.hy - s.hx;
    RotateBySinCos(ux, uy, s.sine, s.cosine);
    s.ax1 = s.cx - ux;
    s.ay1 = s.cy - uy;
    s.ax2 = s.cx + ux;
    s.ay2 = s.cy + uy;
    const double signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; i++) {
        double x = signs[i][0] * s.hx, y = signs[i][1] * s.hy;
        RotateBySinCos(x, y, s.sine, s.cosine);
        s.corner[i][0] = s.cx + x;
        s.corner[i][1] = s.cy + y;
    }
    return s;
}

// 1 when the point lies strictly inside the pad's rectangle.
int InsideRect(const PadShape& s, double x, double y) {
    double dx = x - s.cx, dy = y - s.cy;
    double u = dx * s.cosine + dy * s.sine;
    double v = -dx * s.sine + dy * s.cosine;
    return std::fabs(u) < s.hx && std::fabs(v) < s.hy;
}

// A segment of half width `half` against the pad's rectangle: crossing a
// side, closer than half + c to one, or an end inside.
int CapsuleTouchesRect(double x1, double y1, double x2, double y2, double half, const PadShape& q, double c) {
    if (InsideRect(q, x1, y1)) return 1;
    for (int i = 0; i < 4; i++) {
        const double* a = q.corner[i];
        const double* b = q.corner[(i + 1) & 3];
        if (SegmentsTouch(x1, y1, x2, y2, a[0], a[1], b[0], b[1], half + c)) return 1;
    }
    return 0;
}

bool IsElliptic(const ArcData* arc) { return arc->eccentricity > 0.0 && arc->eccentricity < 1.0; }

// Start direction of a circular arc with its rotation, in [0, 1), and its
// sweep with 0 read as a whole turn.
double ArcStartTurns(const ArcData* arc) {
    double a = arc->start + arc->rotation;
    while (a >= 1.0) a -= 1.0;
    return a;
}
double ArcSweepTurns(const ArcData* arc) { return arc->sweep == 0.0 ? 1.0 : arc->sweep; }

// 1 when the direction of the point from a circular arc's centre lies in
// its sweep.
int InSweep(const ArcData* arc, double x, double y) {
    double a = DirectionTurns(arc->centerX, arc->centerY, x, y) - ArcStartTurns(arc);
    if (a < 0.0) a += 1.0;
    return a < ArcSweepTurns(arc);
}

// The two end points of an arc (ellipse points for an elliptic one).
void ArcEnds(const ArcData* arc, double* sx, double* sy, double* ex, double* ey) {
    double e = IsElliptic(arc) ? arc->eccentricity : 0.0;
    EllipsePoint(*sx, *sy, arc->radius, arc->start, e, arc->rotation);
    EllipsePoint(*ex, *ey, arc->radius, arc->start + arc->sweep, e, arc->rotation);
    *sx += arc->centerX;
    *sy += arc->centerY;
    *ex += arc->centerX;
    *ey += arc->centerY;
}

// A two-point Line of the given width along a segment.
LineData SegmentLine(double x1, double y1, double x2, double y2, double width) {
    LineData line = {};
    line.kind = kItemLine;
    line.x1 = x1;
    line.y1 = y1;
    line.x2 = x2;
    line.y2 = y2;
    line.width = width;
    return line;
}

// A Fill's outline: its vertex cells, or the same vertices read once into
// an array (then `read` is set).
struct Outline {
    Cell* first;
    const FillOutline* read;
};

Outline OutlineOf(const LineData* fill, const FillOutline* read) { return {fill->firstVertex, read}; }

// The outline holds a vertex pair.
bool HasVertex(const Outline& o) { return o.read ? !o.read->points.empty() : o.first && o.first->link; }

// The first vertex; only for an outline that HasVertex.
double FirstX(const Outline& o) { return o.read ? o.read->points[0] : CellDouble(o.first); }
double FirstY(const Outline& o) { return o.read ? o.read->points[1] : CellDouble(o.first->link); }

// HitPolygon on the outline.
int HitOutline(const Outline& o, double x, double y, double t) {
    return o.read ? HitOutlineVertices(*o.read, x, y, t) : HitPolygon(o.first, x, y, t);
}

// Calls fn(x1, y1, x2, y2) for every side of a Fill's outline, the closing
// one last; stops and answers 1 when fn does.
template <typename Fn>
int ForEachSide(const Outline& o, Fn fn) {
    if (o.read) {
        const std::vector<double>& p = o.read->points;
        size_t n = p.size();
        if (n < 2) return 0;
        for (size_t k = 2; k < n; k += 2)
            if (fn(p[k - 2], p[k - 1], p[k], p[k + 1])) return 1;
        return fn(p[n - 2], p[n - 1], p[0], p[1]);
    }
    Cell* first = o.first;
    if (!first || !first->link) return 0;
    double px = CellDouble(first), py = CellDouble(first->link);
    for (Cell* v = NextFillVertex(first); v; v = NextFillVertex(v)) {
        double vx = CellDouble(v), vy = CellDouble(v->link);
        if (fn(px, py, vx, vy)) return 1;
        px = vx;
        py = vy;
    }
    return fn(px, py, CellDouble(first), CellDouble(first->link));
}

// A box around a segment grown by t and by a little more than rounding can
// bridge: whatever lies outside it is at least t from the segment, so the
// distance tests below could only answer "farther".
struct ReachBox {
    double x1, y1, x2, y2;
    bool Misses(double ax, double ay, double bx, double by) const {
        return std::max(ax, bx) < x1 || std::min(ax, bx) > x2 || std::max(ay, by) < y1 || std::min(ay, by) > y2;
    }
};
ReachBox SegmentReach(double x1, double y1, double x2, double y2, double t) {
    double scale = std::max({std::fabs(x1), std::fabs(y1), std::fabs(x2), std::fabs(y2), t, 1.0});
    double g = t * (1.0 + 1e-9) + scale * 1e-12;
    return {std::min(x1, x2) - g, std::min(y1, y2) - g, std::max(x1, x2) + g, std::max(y1, y2) + g};
}

// ForEachSide for the sides that may meet the box only: those of an outline
// read once come through its side grid, in no set order; the others are
// all offered.
template <typename Fn>
int ForEachSideNear(const Outline& o, const ReachBox& near, Fn fn) {
    if (!o.read) return ForEachSide(o, fn);
    const double* p = o.read->points.data();
    uint32_t n = uint32_t(o.read->points.size() / 2);
    return ForEachOutlineSideNear(*o.read, near.x1, near.y1, near.x2, near.y2, [&](uint32_t k) {
        uint32_t next = k + 1 < n ? k + 1 : 0;
        return fn(p[2 * k], p[2 * k + 1], p[2 * next], p[2 * next + 1]);
    });
}


}  // namespace

int BoxesOverlap(double ax1, double ay1, double ax2, double ay2, double marginA,
                 double bx1, double by1, double bx2, double by2, double marginB) {
    if (ax1 > ax2) std::swap(ax1, ax2);
    if (ay1 > ay2) std::swap(ay1, ay2);
    if (bx1 > bx2) std::swap(bx1, bx2);
    if (by1 > by2) std::swap(by1, by2);
    return bx2 + marginB >= ax1 - marginA && ax2 + marginA >= bx1 - marginB &&
           by2 + marginB >= ay1 - marginA && ay2 + marginA >= by1 - marginB;
}

int PointSideOfLine(double ax, double ay, double bx, double by, double px, double py) {
    double cross = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    return cross > 0.0 ? 1 : cross < 0.0 ? -1 : 0;
}

int SegmentsIntersect(double p1x, double p1y, double p2x, double p2y,
                      double q1x, double q1y, double q2x, double q2y) {
    int s1 = PointSideOfLine(q1x, q1y, q2x, q2y, p1x, p1y);
    if (s1 == 0) return 0;
    int s2 = PointSideOfLine(q1x, q1y, q2x, q2y, p2x, p2y);
    if (s2 == 0 || s1 == s2) return 0;
    int s3 = PointSideOfLine(p1x, p1y, p2x, p2y, q1x, q1y);
    if (s3 == 0) return 0;
    int s4 = PointSideOfLine(p1x, p1y, p2x, p2y, q2x, q2y);
    return s4 != 0 && s3 != s4;
}

int ArcTouchesPoint(const ArcData* arc, double x, double y, double wp, double c) {
    double dx = x - arc->centerX, dy = y - arc->centerY;
    double e = (wp + arc->width) / 2.0 + c;
    double start = arc->start;
    if (IsElliptic(arc)) {
        RotatePointTurns(dx, dy, -arc->rotation);
        dy /= arc->eccentricity;
    } else {
        start += arc->rotation;
    }
    while (start >= 1.0) start -= 1.0;
    double d2 = dx * dx + dy * dy;
    if (Squared(arc->radius - e) > d2 || d2 > Squared(arc->radius + e)) return kArcPointMiss;
    if (arc->sweep == 0.0) return kArcPointBody;
    double sx, sy, ex, ey;
    PolarTurns(sx, sy, arc->radius, start);
    if (DistanceSquared(sx, sy, dx, dy) < e * e) return kArcPointStart;
    PolarTurns(ex, ey, arc->radius, start + arc->sweep);
    if (DistanceSquared(ex, ey, dx, dy) < e * e) return kArcPointEnd;
    double a = DirectionTurns(0.0, 0.0, dx, dy) - start;
    if (a < 0.0) a += 1.0;
    return a < arc->sweep ? kArcPointBody : kArcPointMiss;
}

int SegmentTouchesArc(double x1, double y1, double x2, double y2, double w, const ArcData* arc, double c) {
    double e = (w + arc->width) / 2.0 + c;
    double outer = e + arc->radius;
    if (outer * outer < SegmentDistanceSquared(x1, y1, x2, y2, arc->centerX, arc->centerY)) return 0;
    if (ArcTouchesPoint(arc, x1, y1, w, c) || ArcTouchesPoint(arc, x2, y2, w, c)) return 1;
    if (IsElliptic(arc)) return 0;
    // The arc's ends against the segment's inside.
    double sx, sy, ex, ey;
    ArcEnds(arc, &sx, &sy, &ex, &ey);
    if (SegmentDistanceSquared(x1, y1, x2, y2, sx, sy) < e * e ||
        SegmentDistanceSquared(x1, y1, x2, y2, ex, ey) < e * e)
        return 1;
    // Inside against inside: along the segment the distance to the circle
    // is least where the segment crosses the circle or where it comes
    // nearest the centre.
    double ax, ay, bx, by;
    if (!IntersectLineCircle(x1, y1, x2, y2, arc->centerX, arc->centerY, arc->radius, &ax, &ay, &bx, &by)) return 0;
    double length2 = DistanceSquared(x1, y1, x2, y2);
    auto onSegment = [&](double px, double py) {
        double t = (px - x1) * (x2 - x1) + (py - y1) * (y2 - y1);
        return t >= 0.0 && t <= length2;
    };
    bool crosses = LineDistanceSquared(x1, y1, x2, y2, arc->centerX, arc->centerY) <= Squared(arc->radius);
    const double points[2][2] = {{ax, ay}, {bx, by}};
    for (const auto& p : points) {
        if (!onSegment(p[0], p[1])) continue;
        if (crosses && InSweep(arc, p[0], p[1])) return 1;
        if (ArcTouchesPoint(arc, p[0], p[1], w, c)) return 1;
    }
    double fx = (ax + bx) / 2.0, fy = (ay + by) / 2.0;   // the foot of the perpendicular from the centre
    return onSegment(fx, fy) && ArcTouchesPoint(arc, fx, fy, w, c) != 0;
}

int LineTouchesPolygon(const LineData* line, const LineData* fill, double c) {
    return LineTouchesOutline(line, fill, nullptr, c);
}

int LineTouchesOutline(const LineData* line, const LineData* fill, const FillOutline* read, double c) {
    if (!fill->firstVertex) return 0;
    Outline o = OutlineOf(fill, read);
    ArcData bulged;
    if (line->bulge != 0.0 && BulgeToArc(line, &bulged))
        return OutlineTouchesArc(fill, read, &bulged, c + fill->width / 2.0);
    double t = line->width / 2.0 + fill->width / 2.0 + c;
    ReachBox reach = SegmentReach(line->x1, line->y1, line->x2, line->y2, t);
    // Every vertex and side lies in the outline's box: far from it, none is near.
    if (read && !read->points.empty() && reach.Misses(read->minX, read->minY, read->maxX, read->maxY)) return 0;
    if (HitOutline(o, line->x1, line->y1, t) || HitOutline(o, line->x2, line->y2, t)) return 1;
    return ForEachSideNear(o, reach, [&](double ax, double ay, double bx, double by) {
        if (reach.Misses(ax, ay, bx, by)) return 0;
        if (t != 0.0 && SegmentDistanceSquared(line->x1, line->y1, line->x2, line->y2, ax, ay) < t * t) return 1;
        return SegmentsIntersect(line->x1, line->y1, line->x2, line->y2, ax, ay, bx, by);
    });
}

int PolygonsTouch(const LineData* a, const LineData* b, double c) { return OutlinesTouch(a, nullptr, b, nullptr, c); }

int OutlinesTouch(const LineData* a, const FillOutline* readA, const LineData* b, const FillOutline* readB, double c) {
    if (!a->firstVertex || !b->firstVertex) return 0;
    Outline oa = OutlineOf(a, readA), ob = OutlineOf(b, readB);
    if (ForEachSide(oa, [&](double x1, double y1, double x2, double y2) {
            LineData side = SegmentLine(x1, y1, x2, y2, 0.0);
            return LineTouchesOutline(&side, b, readB, c);
        }))
        return 1;
    // B wholly inside A.
    return HasVertex(ob) && HitOutline(oa, FirstX(ob), FirstY(ob), 0.0) != kHitMiss;
}

int PolygonTouchesArc(const LineData* fill, const ArcData* arc, double c) {
    return OutlineTouchesArc(fill, nullptr, arc, c);
}

int OutlineTouchesArc(const LineData* fill, const FillOutline* read, const ArcData* arc, double c) {
    if (!fill->firstVertex) return 0;
    Outline o = OutlineOf(fill, read);
    // A side farther from the centre than the arc's outer reach misses it.
    double outer = std::fabs(arc->width / 2.0 + c + arc->radius);
    ReachBox near = SegmentReach(arc->centerX, arc->centerY, arc->centerX, arc->centerY, outer);
    if (ForEachSideNear(o, near, [&](double x1, double y1, double x2, double y2) {
            return SegmentTouchesArc(x1, y1, x2, y2, 0.0, arc, c);
        }))
        return 1;
    // The arc wholly inside the outline.
    double sx, sy, ex, ey;
    ArcEnds(arc, &sx, &sy, &ex, &ey);
    return HitOutline(o, sx, sy, 0.0) != kHitMiss;
}

int PolygonTouchesPad(const LineData* fill, const PadData* pad, double c) {
    return OutlineTouchesPad(fill, nullptr, pad, c);
}

int OutlineTouchesPad(const LineData* fill, const FillOutline* read, const PadData* pad, double c) {
    if (!fill->firstVertex) return 0;
    Outline o = OutlineOf(fill, read);
    if (!HasVertex(o)) return 0;
    PadShape s = ShapeOfPad(pad);
    double g = fill->width / 2.0 + c;
    if (HitOutline(o, s.cx, s.cy, s.m + g)) return 1;
    if (s.hx != s.hy) {
        LineData axis = SegmentLine(s.ax1, s.ay1, s.ax2, s.ay2, 2.0 * s.m);
        if (LineTouchesOutline(&axis, fill, read, c)) return 1;
    }
    if (!PadIsRectangular(pad)) return 0;
    for (const auto& corner : s.corner)
        if (HitOutline(o, corner[0], corner[1], g)) return 1;
    for (int i = 0; i < 4; i++) {
        LineData side = SegmentLine(s.corner[i][0], s.corner[i][1], s.corner[(i + 1) & 3][0],
                                    s.corner[(i + 1) & 3][1], 0.0);
        if (LineTouchesOutline(&side, fill, read, c)) return 1;
    }
    return InsideRect(s, FirstX(o), FirstY(o));   // the fill inside the pad
}

int LinesTouch(const LineData* a, const LineData* b, double c) {
    if (a->firstVertex && b->firstVertex) return PolygonsTouch(a, b, c);
    if (a->firstVertex) return LineTouchesPolygon(b, a, c);
    if (b->firstVertex) return LineTouchesPolygon(a, b, c);
    ArcData arcA, arcB;
    bool bulgedA = a->bulge != 0.0 && BulgeToArc(a, &arcA);
    bool bulgedB = b->bulge != 0.0 && BulgeToArc(b, &arcB);
    if (bulgedA && bulgedB) return ArcsTouch(&arcA, &arcB, c);
    if (bulgedA) return SegmentTouchesArc(b->x1, b->y1, b->x2, b->y2, b->width, &arcA, c);
    if (bulgedB) return SegmentTouchesArc(a->x1, a->y1, a->x2, a->y2, a->width, &arcB, c);
    double t = (a->width + b->width) / 2.0 + c;
    double t2 = t * t;
    if (SegmentDistanceSquared(a->x1, a->y1, a->x2, a->y2, b->x1, b->y1) < t2 ||
        SegmentDistanceSquared(a->x1, a->y1, a->x2, a->y2, b->x2, b->y2) < t2 ||
        SegmentDistanceSquared(b->x1, b->y1, b->x2, b->y2, a->x1, a->y1) < t2 ||
        SegmentDistanceSquared(b->x1, b->y1, b->x2, b->y2, a->x2, a->y2) < t2)
        return 1;
    return SegmentsIntersect(a->x1, a->y1, a->x2, a->y2, b->x1, b->y1, b->x2, b->y2);
}

int LineTouchesArc(const LineData* line, const ArcData* arc, double c) {
    if (line->firstVertex) return PolygonTouchesArc(line, arc, c);
    ArcData bulged;
    if (line->bulge != 0.0 && BulgeToArc(line, &bulged)) return ArcsTouch(&bulged, arc, c);
    return SegmentTouchesArc(line->x1, line->y1, line->x2, line->y2, line->width, arc, c);
}

int LineTouchesPad(const LineData* line, const PadData* pad, double c) {
    if (line->firstVertex) return PolygonTouchesPad(line, pad, c);
    ArcData bulged;
    if (line->bulge != 0.0 && BulgeToArc(line, &bulged)) return ArcTouchesPad(&bulged, pad, c);
    PadShape p = ShapeOfPad(pad);
    double s = line->width / 2.0 + c;
    double reach = std::max(p.hx, p.hy) * 1.4142135623731;
    if (!BoxesOverlap(line->x1, line->y1, line->x2, line->y2, s, p.cx, p.cy, p.cx, p.cy, reach)) return 0;
    double d2 = SegmentDistanceSquared(line->x1, line->y1, line->x2, line->y2, p.cx, p.cy);
    if (Squared(reach + s) < d2) return 0;
    if (Squared(p.m + s) > d2) return 1;
    if (PadIsRound(pad)) return 0;
    if (PadIsRectangular(pad)) return CapsuleTouchesRect(line->x1, line->y1, line->x2, line->y2, line->width / 2.0, p, c);
    return SegmentsTouch(line->x1, line->y1, line->x2, line->y2, p.ax1, p.ay1, p.ax2, p.ay2, p.m + s);
}

int ArcsTouch(const ArcData* a, const ArcData* b, double c) {
    double d2 = DistanceSquared(a->centerX, a->centerY, b->centerX, b->centerY);
    if (Squared(a->radius + b->radius + (a->width + b->width) / 2.0 + c) < d2) return 0;
    double asx, asy, aex, aey, bsx, bsy, bex, bey;
    ArcEnds(a, &asx, &asy, &aex, &aey);
    ArcEnds(b, &bsx, &bsy, &bex, &bey);
    if (ArcTouchesPoint(b, asx, asy, a->width, c) || ArcTouchesPoint(b, aex, aey, a->width, c) ||
        ArcTouchesPoint(a, bsx, bsy, b->width, c) || ArcTouchesPoint(a, bex, bey, b->width, c))
        return 1;
    if (IsElliptic(a) || IsElliptic(b) || d2 == 0.0) return 0;
    // Inside against inside: the two circles cross, or the nearest points lie
    // on the line of centres.
    double x1, y1, x2, y2;
    if (IntersectCircles(a->centerX, a->centerY, a->radius, b->centerX, b->centerY, b->radius, &x1, &y1, &x2, &y2) == 1) {
        if (InSweep(a, x1, y1) && InSweep(b, x1, y1)) return 1;
        if (InSweep(a, x2, y2) && InSweep(b, x2, y2)) return 1;
    }
    double d = std::sqrt(d2);
    const ArcData* arcs[2] = {a, b};
    for (int k = 0; k < 2; k++) {
        const ArcData* x = arcs[k];
        const ArcData* y = arcs[1 - k];
        double ux = (y->centerX - x->centerX) / d, uy = (y->centerY - x->centerY) / d;
        for (double side : {1.0, -1.0}) {
            double px = x->centerX + side * x->radius * ux, py = x->centerY + side * x->radius * uy;
            if (InSweep(x, px, py) && ArcTouchesPoint(y, px, py, x->width, c)) return 1;
        }
    }
    return 0;
}

int ArcTouchesPad(const ArcData* arc, const PadData* pad, double c) {
    PadShape p = ShapeOfPad(pad);
    double d2 = DistanceSquared(arc->centerX, arc->centerY, p.cx, p.cy);
    double reach = PadIsRound(pad) ? p.hx : std::sqrt(p.hx * p.hx + p.hy * p.hy);
    if (Squared(arc->radius + arc->width / 2.0 + reach + c) < d2) return 0;
    double hole = arc->radius - arc->width / 2.0 - reach - c;
    if (hole > 0.0 && d2 < hole * hole) return 0;   // the pad lies in the arc's hole
    if (ArcTouchesPoint(arc, p.cx, p.cy, 2.0 * p.m, c)) return 1;
    // ArcTouchesPoint's band has no inside: a small arc wholly within the
    // pad's inscribed circle is not in it.
    if (std::sqrt(d2) + arc->radius < p.m + arc->width / 2.0 + c) return 1;
    if (PadIsRound(pad)) return 0;
    if (!IsElliptic(arc)) {
        if (SegmentTouchesArc(p.ax1, p.ay1, p.ax2, p.ay2, 2.0 * p.m, arc, c)) return 1;
        if (!PadIsRectangular(pad)) return 0;
        for (int i = 0; i < 4; i++) {
            const double* u = p.corner[i];
            const double* v = p.corner[(i + 1) & 3];
            if (SegmentTouchesArc(u[0], u[1], v[0], v[1], 0.0, arc, c)) return 1;
        }
        double sx, sy, ex, ey;
        ArcEnds(arc, &sx, &sy, &ex, &ey);
        return InsideRect(p, sx, sy);   // the arc inside the pad
    }
    if (p.hx != p.hy &&
        (ArcTouchesPoint(arc, p.ax1, p.ay1, 2.0 * p.m, c) || ArcTouchesPoint(arc, p.ax2, p.ay2, 2.0 * p.m, c)))
        return 1;
    if (!PadIsRectangular(pad)) return 0;
    for (const auto& corner : p.corner)
        if (ArcTouchesPoint(arc, corner[0], corner[1], 0.0, c)) return 1;
    return 0;
}

int PadsTouch(const PadData* a, const PadData* b, double c) {
    PadShape pa = ShapeOfPad(a), pb = ShapeOfPad(b);
    double d2 = DistanceSquared(pa.cx, pa.cy, pb.cx, pb.cy);
    auto reach = [](const PadData* pad, const PadShape& s) {
        return PadIsRectangular(pad) ? std::max(pad->sizeX, pad->sizeY) : std::sqrt(s.hx * s.hx + s.hy * s.hy);
    };
    if (!(d2 < Squared(reach(a, pa) + reach(b, pb) + c))) return 0;
    if (d2 < Squared(pa.m + pb.m + c)) return 1;
    bool rectA = PadIsRectangular(a), rectB = PadIsRectangular(b);
    bool roundA = PadIsRound(a), roundB = PadIsRound(b);
    if (rectA) {
        if (rectB) return RectPadsTouch(a, b, c);
        return roundB ? RoundPadTouchesRectPad(b, a, c) : OvalPadTouchesRectPad(b, a, c);
    }
    if (roundA) {
        if (rectB) return RoundPadTouchesRectPad(a, b, c);
        return roundB ? 0 : RoundPadTouchesOvalPad(a, b, c);
    }
    if (rectB) return OvalPadTouchesRectPad(a, b, c);
    return roundB ? RoundPadTouchesOvalPad(b, a, c) : OvalPadsTouch(a, b, c);
}

int RoundPadTouchesRectPad(const PadData* round, const PadData* rect, double c) {
    PadShape q = ShapeOfPad(rect);
    return CapsuleTouchesRect(round->centerX, round->centerY, round->centerX, round->centerY, round->sizeX / 2.0, q, c);
}

int RoundPadTouchesOvalPad(const PadData* round, const PadData* oval, double c) {
    PadShape o = ShapeOfPad(oval);
    double t = (std::min(oval->sizeX, oval->sizeY) + round->sizeX) / 2.0 + c;
    return SegmentDistanceSquared(o.ax1, o.ay1, o.ax2, o.ay2, round->centerX, round->centerY) < t * t;
}

int OvalPadsTouch(const PadData* a, const PadData* b, double c) {
    PadShape pa = ShapeOfPad(a), pb = ShapeOfPad(b);
    return SegmentsTouch(pa.ax1, pa.ay1, pa.ax2, pa.ay2, pb.ax1, pb.ay1, pb.ax2, pb.ay2, pa.m + pb.m + c);
}

int OvalPadTouchesRectPad(const PadData* oval, const PadData* rect, double c) {
    if (OvalPadsTouch(oval, rect, c)) return 1;
    PadShape o = ShapeOfPad(oval), q = ShapeOfPad(rect);
    return CapsuleTouchesRect(o.ax1, o.ay1, o.ax2, o.ay2, o.m, q, c);
}

int RectPadsTouch(const PadData* a, const PadData* b, double c) {
    if (OvalPadsTouch(a, b, c)) return 1;
    PadShape pa = ShapeOfPad(a), pb = ShapeOfPad(b);
    for (int i = 0; i < 4; i++) {
        if (InsideRect(pa, pb.corner[i][0], pb.corner[i][1]) || InsideRect(pb, pa.corner[i][0], pa.corner[i][1]))
            return 1;
        const double* u = pa.corner[i];
        const double* v = pa.corner[(i + 1) & 3];
        if (CapsuleTouchesRect(u[0], u[1], v[0], v[1], 0.0, pb, c)) return 1;
    }
    return 0;
}
