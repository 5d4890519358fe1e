// Hit tests of every item kind against a world point and a tolerance.
#include "graphic/hittest.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/geometry.h"
#include "core/items.h"
#include "core/measure.h"

namespace {

// Ratio of a square's half diagonal to its half side, rounded up in the last digit, so a circle
// built with it does not fall short of the corners.
constexpr double kSqrtTwo = 1.4142135623731;

inline void ClearDistance(double* distance) {
    if (distance) *distance = DBL_MAX;
}
inline void StoreDistance(double* distance, double d) {
    if (distance) *distance = d;
}
inline double Square(double v) { return v * v; }
// Kept squared so that the tests can compare it with a squared reach and need no square root.
inline double DistanceSquared(double x0, double y0, double x1, double y1) {
    return Square(x1 - x0) + Square(y1 - y0);
}

// The arc test shared by HitArc and HitArcData; `fullCircle` says whether
// the caller's sweep stands for a whole circle.
int HitArcShape(double cx, double cy, double radius, double start, double sweep, double width,
                double eccentricity, double rotation, bool fullCircle, double x, double y, double t,
                double* distance) {
    // h is both half the thickness of the band around the curve and the radius of the round area
    // around either end.
    double h = width / 2.0 + t;
    double dx = x - cx, dy = y - cy;
    // Cheap rejection by a square around the centre. It also holds for an ellipse with a ratio
    // below 1, which lies inside the circle of its radius.
    if (std::fabs(dx) > radius + h || std::fabs(dy) > radius + h) return kHitMiss;
    // A ratio of 0 or 1 both mean a circle, where turning the shape only moves the start: start
    // 0.75 with rotation 0.5 gives 1.25, wrapped to 0.25.
    if (eccentricity == 0.0 || eccentricity == 1.0) {
        start += rotation;
        if (start >= 1.0) start -= 1.0;
    } else {
        // An ellipse is tested as a circle: the point is turned back into the ellipse's own frame
        // and its y stretched by the ratio. With radius 10 and ratio 0.5, the point (0, 5) becomes
        // (0, 10), which lies on the circle.
        if (rotation != 0.0) RotatePointTurns(dx, dy, -rotation);
        dy /= eccentricity;
    }
    double d = std::sqrt(dx * dx + dy * dy);
    if (d < radius - h || d > radius + h) return kHitMiss;
    double curve = Square(d - radius);
    // This must come before the end tests, because a full circle has no ends to report.
    if (fullCircle) {
        StoreDistance(distance, curve);
        return kHitBody;
    }
    double px, py;
    PolarTurns(px, py, radius, start);
    // The ends are tested before the sweep, so a point a little beyond an end still hits, and a
    // point near an end reports that end and not the curve. Where both ends are within reach the
    // first one wins.
    double d1 = DistanceSquared(dx, dy, px, py);
    if (d1 < h * h) {
        StoreDistance(distance, d1);
        return kHitFirstEnd;
    }
    PolarTurns(px, py, radius, start + sweep);
    double d2 = DistanceSquared(dx, dy, px, py);
    if (d2 < h * h) {
        StoreDistance(distance, d2);
        return kHitSecondEnd;
    }
    // Direction of the point counted from the start of the arc, with a turn added when it falls
    // below 0. Start 0.9, sweep 0.2 and a point at 0.05 give -0.85, then 0.15, which is inside the
    // sweep.
    double a = DirectionTurns(0.0, 0.0, dx, dy) - start;
    if (a < 0.0) a += 1.0;
    if (a < sweep) {
        StoreDistance(distance, curve);
        return kHitBody;
    }
    return kHitMiss;
}

// The ends, width and bulge of a Line in one walk of its chain up to the
// text; false at once at an outline vertex, so that a Fill of many vertices
// costs no more than a track.
bool ReadLineForHit(Cell* item, LineData* line) {
    // Fields whose cells the chain lacks keep what the caller put there, so callers pass a zeroed
    // record. Only the kind bits of a tag select the field.
    for (Cell* sub = item->link; sub && sub->tag != kCodeText; sub = sub->link) {
        switch (sub->tag & kItemKindMask) {
        case kLineWidth: line->width = GetCellValue(sub); break;
        case kLineX1: line->x1 = CellDouble(sub); break;
        case kLineY1: line->y1 = CellDouble(sub); break;
        case kLineX2: line->x2 = CellDouble(sub); break;
        case kLineY2: line->y2 = CellDouble(sub); break;
        case kLineBulge: line->bulge = GetCellValue(sub); break;
        case kLineVertexX: return false;
        default: break;
        }
    }
    return true;
}

}  // namespace

int HitLine(Cell* item, double x, double y, double t, double* distance) {
    ClearDistance(distance);
    if (!item) return kHitMiss;
    // HitLine and HitArc pass items to each other by kind. This cannot loop, because each hands
    // over only the kind that the other handles itself.
    if (ItemKind(item) == kItemArc) return HitArc(item, x, y, t, distance);
    if (ItemKind(item) != kItemLine) return kHitMiss;
    LineData line = {};
    if (!ReadLineForHit(item, &line)) return kHitMiss;   // a Fill or polyline
    ArcData arc;
    if (line.bulge != 0.0 && BulgeToArc(&line, &arc)) {
        int code = HitArcData(&arc, x, y, t, distance);
        // The arc runs from the second end for a negative bulge.
        if (line.bulge < 0.0 && (code == kHitFirstEnd || code == kHitSecondEnd)) code = 3 - code;
        return code;
    }
    // A straight line, or a bulge of whole turns, which is drawn straight.
    double d1 = DistanceSquared(x, y, line.x1, line.y1);
    double d2 = DistanceSquared(x, y, line.x2, line.y2);
    // The nearest point of the segment decides the code: an end is reported only when nothing on
    // the segment is nearer. For a line from (0, 0) to (10, 0), the point (-1, 0) gives the first
    // end, but (1, 1) gives the body, since ds is 1 and d1 is 2.
    double ds = SegmentDistanceSquared(line.x1, line.y1, line.x2, line.y2, x, y);
    double limit = Square(line.width / 2.0 + t);
    int code;
    double d;
    if (d1 <= ds || d2 <= ds) {
        code = d1 <= d2 ? kHitFirstEnd : kHitSecondEnd;
        d = std::min(d1, d2);
    } else {
        code = kHitBody;
        d = ds;
    }
    StoreDistance(distance, d);
    // A point exactly at the limit is a hit here, while the arc tests want it strictly inside.
    return limit < d ? kHitMiss : code;
}

int HitArc(Cell* item, double x, double y, double t, double* distance) {
    ClearDistance(distance);
    if (!item) return kHitMiss;
    // Kinds other than Line are read as an arc without a further check, so the caller must pass an
    // Arc or a Line.
    if (ItemKind(item) == kItemLine) return HitLine(item, x, y, t, distance);
    ArcCells cells;
    IndexArcCells(&cells, item);
    double start = GetCellValue(cells.start);
    double sweep = GetCellValue(cells.sweep);
    double e = GetCellValue(cells.eccentricity);
    double rotation = GetCellValue(cells.rotation);
    // One turn is added or taken away at most, so stored angles are expected to be no more than
    // about a turn out of range.
    if (start < 0.0) start += 1.0;
    else if (start >= 1.0) start -= 1.0;
    // A sweep of 0 becomes a whole turn, -0.25 becomes 0.75 and 1.25 becomes 0.25.
    if (sweep <= 0.0) sweep += 1.0;
    else if (sweep > 1.0) sweep -= 1.0;
    // Both limits of the clamp are circles to HitArcShape, so an out-of-range ratio is tested as a
    // circle.
    e = std::clamp(e, 0.0, 1.0);
    if (rotation < 0.0) rotation += 1.0;
    else if (rotation > 1.0) rotation -= 1.0;
    // Both sides are needed: a stored sweep of -1 arrives here as 0, and a stored 0 arrives as 1.
    // Either is a full circle.
    bool full = sweep <= 0.0 || sweep >= 1.0;
    return HitArcShape(CellDouble(cells.centerX), CellDouble(cells.centerY), GetCellValue(cells.radius), start,
                       sweep, GetCellValue(cells.width), e, rotation, full, x, y, t, distance);
}

int HitArcData(const ArcData* arc, double x, double y, double t, double* distance) {
    ClearDistance(distance);
    if (!arc) return kHitMiss;
    return HitArcShape(arc->centerX, arc->centerY, arc->radius, arc->start, arc->sweep, arc->width,
                       arc->eccentricity, arc->rotation, arc->sweep == 0.0, x, y, t, distance);
}

int HitSpiralData(const SpiralData* s, double x, double y, double t, double* distance) {
    ClearDistance(distance);
    if (!s) return kHitMiss;
    double h = s->width / 2.0 + t;
    double r = std::max(s->radius1, s->radius2);
    // The larger radius bounds the whole curve, so a point outside this square needs no angle
    // work.
    if (std::fabs(x - s->centerX) > r + h || std::fabs(y - s->centerY) > r + h) return kHitMiss;
    double d1 = DistanceSquared(x, y, s->x1, s->y1);
    if (d1 < h * h) {
        StoreDistance(distance, d1);
        return kHitFirstEnd;
    }
    double d2 = DistanceSquared(x, y, s->x2, s->y2);
    if (d2 < h * h) {
        StoreDistance(distance, d2);
        return kHitSecondEnd;
    }
    double a = DirectionTurns(s->centerX, s->centerY, x, y);
    double d = PointDistance(s->centerX, s->centerY, x, y);
    // The angles are unwrapped so that a1 < a2 and the radius can be interpolated across the zero
    // direction. Angles 0.75 and 0.25 become 0.75 and 1.25; a point at direction 0 becomes 1.0,
    // halfway, so radii 10 and 20 give 15 there. Equal angles make a whole turn, which also keeps
    // the divisor from being 0.
    double a1 = s->angle1, a2 = s->angle2;
    if (a2 <= a1) a2 += 1.0;
    if (a <= a1) a += 1.0;
    if (a >= a2) return kHitMiss;
    double e = std::fabs(s->radius1 + (a - a1) * (s->radius2 - s->radius1) / (a2 - a1) - d);
    // Written as a negation so that a radial error that is not a number counts as a miss.
    if (!(e < h)) return kHitMiss;
    StoreDistance(distance, e * e);
    return kHitBody;
}

int HitSpiral(Cell* item, double x, double y, double t, double* distance) {
    ClearDistance(distance);
    if (!item) return kHitMiss;
    SpiralData s;
    DecodeSpiral(&s, item);
    return HitSpiralData(&s, x, y, t, distance);
}

int HitPad(Cell* item, double x, double y, double t, double* distance) {
    ClearDistance(distance);
    if (!item) return kHitMiss;
    PadCells cells;
    IndexPadCells(&cells, item);
    double hx = GetCellValue(cells.sizeX) / 2.0, hy = GetCellValue(cells.sizeY) / 2.0;
    double dx = x - CellDouble(cells.centerX), dy = y - CellDouble(cells.centerY);
    double d2 = dx * dx + dy * dy;
    // Must come before the shape tests, which would otherwise shrink the pad by the negative
    // tolerance.
    if (t < 0.0) return d2 < t * t ? kHitFirstEnd : kHitMiss;
    bool rectangle = (item->subType & kPadShapeMask) == kPadShapeRectangle;
    // The circle of the smaller half size fits inside the pad at any rotation, so most of the
    // inner area is decided without reading the rotation.
    bool hit = d2 < Square(t + std::min(hx, hy));
    if (!hit) {
        if (!rectangle && hx == hy) return kHitMiss;   // a round pad: the first test was exact
        // The circle through the corners of a square of the larger size, grown by t, drops distant
        // points before the turn is worked out.
        if (d2 > Square(kSqrtTwo * std::max(hx, hy) + t)) return kHitMiss;
        // A pad looks the same after half a turn, and a quarter turn only swaps its sizes, so just
        // the rest below a quarter needs real turning. Rotation 0.8 becomes 0.3, then swapped
        // sizes and 0.05; a rotation of 0.75 ends at 0 with swapped sizes and no turning at all.
        double r = GetCellValue(cells.rotation);
        if (r >= 0.5) r -= 0.5;
        if (r >= 0.25) {
            std::swap(hx, hy);
            r -= 0.25;
        }
        if (r != 0.0) RotatePointTurns(dx, dy, -r);
        // Both shapes are symmetric about their two axes, so the point can be folded into the
        // positive quarter and tested against one side per axis.
        dx = std::fabs(dx);
        dy = std::fabs(dy);
        // An oval is a segment along its longer axis with the shorter half size as its radius. A
        // pad of 2 by 6 has the segment from (0, -2) to (0, 2) and the radius 1 + t.
        if (rectangle) hit = !(dx >= hx + t || dy >= hy + t);
        else if (hx <= hy) hit = SegmentDistanceSquared(0.0, hx - hy, 0.0, hy - hx, dx, dy) < Square(hx + t);
        else hit = SegmentDistanceSquared(hy - hx, 0.0, hx - hy, 0.0, dx, dy) < Square(hy + t);
    }
    if (!hit) return kHitMiss;
    // The distance is to the pad's centre, whichever part of the shape was hit, so overlapping
    // pads rank by their centres.
    StoreDistance(distance, d2);
    return kHitFirstEnd;
}

int HitText(Cell* item, double x, double y, double t, double* distance) {
    ClearDistance(distance);
    if (!item) return kHitMiss;
    TextCells cells;
    IndexTextCells(&cells, item);
    double dx = x - CellDouble(cells.x), dy = y - CellDouble(cells.y);
    double d2 = dx * dx + dy * dy;
    // The insertion point itself can be hit, even where the anchor places the text box away from
    // it.
    bool hit = d2 < t * t;
    if (!hit) {
        double length = GetCellValue(cells.length), height = GetCellValue(cells.height);
        uint32_t anchor = cells.format->a.u32[0];
        double hoff = 0.0, voff = 0.0;
        // The low two bits shift the box along the text and the next two across it. For length 40,
        // value 1 starts the box at -20 and value 2 at -40; value 3 moves it a third of the height
        // away from the insertion point.
        switch (anchor & 3) {
        case 1: hoff = -length / 2.0; break;
        case 2: hoff = -length; break;
        case 3: hoff = height / 3.0; break;
        default: break;
        }
        switch ((anchor >> 2) & 3) {
        case 1: voff = -height / 2.0; break;
        case 2: voff = -height; break;
        case 3: voff = height / 3.0; break;
        default: break;
        }
        double xMin = hoff, xMax = hoff + length;
        // A negative length runs the text backwards, so the limits are put in order before they
        // are compared.
        if (length < 0.0) std::swap(xMin, xMax);
        // The box reaches one height up from its offset and is lowered by 1.5 heights for each
        // unit in the length cell's value field: a value of 2 at height 10 puts the bottom 30
        // below the offset.
        double yMin = voff - cells.length->value * height * 1.5, yMax = voff + height;
        double arc = GetCellValue(cells.arc), rotation = GetCellValue(cells.rotation);
        if (arc == 0.0) {
            // The point is turned back, not the box forward, so that the box stays parallel to the
            // axes.
            if (rotation != 0.0) RotatePointTurns(dx, dy, -rotation);
            hit = xMin - t <= dx && dx < xMax + t && yMin - t <= dy && dy < yMax + t;
        } else {
            // The insertion point is the centre of the circle and arc its signed radius. With yMin
            // 0 and yMax 10, an arc of 50 gives the ring from 50 to 60; an arc of -50 gives 40 to
            // 50, so the limits change places.
            double d = std::sqrt(d2);
            bool inRing = arc > 0.0 ? !(d < arc + yMin || d > arc + yMax)
                                    : !(d < std::fabs(arc + yMax) || d > std::fabs(arc + yMin));
            if (inRing) {
                double c = kTwoPi * std::fabs(arc);
                // The share of the circumference that the text covers. From 1 upwards it fills the
                // ring, and no direction can miss.
                double f = (xMax - xMin) / c;
                if (f >= 1.0) {
                    hit = true;
                } else {
                    // Start of the sector in turns. With circumference 100, length 25, no offset
                    // and no rotation, f is 0.25 and s is 0, so the sector runs from 0 to 0.25. A
                    // negative arc mirrors it to 0.75 up to 1. Taking off the floor brings s into
                    // the range from 0 to 1 before the direction is compared.
                    double s = rotation - xMax / c + 0.25;
                    if (arc < 0.0) s = 1.0 - (s + f);
                    s -= std::floor(s);
                    double a = DirectionTurns(0.0, 0.0, dx, dy) - s;
                    if (a < 0.0) a += 1.0;
                    hit = a < f;
                }
            }
        }
    }
    if (!hit) return kHitMiss;
    StoreDistance(distance, d2);
    return kHitFirstEnd;
}

int HitPixelArray(Cell* item, double x, double y, double t, double* distance) {
    ClearDistance(distance);
    if (!item) return kHitMiss;
    PixelArrayCells cells;
    IndexPixelArrayCells(&cells, item);
    if (IsZeroCell(cells.currentImage)) return kHitMiss;   // no size without an image
    double p = GetCellValue(cells.resolution);
    // Keeps the image from having no size, or a negative one, when no usable resolution is stored.
    if (p <= 0.0) p = 0.01;
    // One word holds both counts as signed 16-bit numbers, columns in the low half and rows in the
    // high half.
    int columns = int16_t(cells.currentImage->a.u32[0] & 0xFFFF);
    int rows = int16_t(cells.currentImage->a.u32[0] >> 16);
    // The span runs between the centres of the outer pixels; the outer half pixels come back
    // through grow. Five columns of size 2 span 8, and growing by 1 on both sides gives the full
    // width of 10.
    double w = (columns - 1) * p, h = (rows - 1) * p;
    double px = CellDouble(cells.x), py = CellDouble(cells.y);
    double left = px, bottom = py;
    uint8_t anchor = cells.currentImage->subType;
    // Bits 1 and 2 move the image left by half or all of its span, bits 4 and 8 do the same
    // downwards. The half shift wins if both bits of a pair are set.
    if (anchor & 1) left -= w / 2.0;
    else if (anchor & 2) left -= w;
    if (anchor & 4) bottom -= h / 2.0;
    else if (anchor & 8) bottom -= h;
    double grow = p / 2.0 + t;
    if (!(left - grow <= x && x < left + w + grow && bottom - grow <= y && y < bottom + h + grow)) return kHitMiss;
    StoreDistance(distance, DistanceSquared(x, y, px, py));
    return kHitFirstEnd;
}

int HitComponent(Cell* item, double x, double y, double t, double* distance) {
    ClearDistance(distance);
    // The whole tag is compared, not only its kind bits, so a component tag with any further bit
    // set is a miss.
    if (!item || item->tag != kItemComponent) return kHitMiss;
    ComponentCells cells;
    if (!IndexComponentCells(&cells, item)) return kHitMiss;
    StoreDistance(distance, DistanceSquared(x, y, CellDouble(cells.x), CellDouble(cells.y)));
    double x1 = CellDouble(cells.x1), x2 = CellDouble(cells.x2);
    double y1 = CellDouble(cells.y1), y2 = CellDouble(cells.y2);
    // The stored corners may come in either order.
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    // The tolerance shrinks the box here: bounds 0 to 10 with t = 1 accept x from 1 to 9. A
    // component narrower than 2t therefore cannot be hit.
    return x - t >= x1 && x + t <= x2 && y - t >= y1 && y + t <= y2 ? kHitBody : kHitMiss;
}

int LineEndNearPoint(Cell* item, double x, double y, double radius, double* otherX, double* otherY) {
    LineCells cells;
    if (!item || !IndexLineCells(&cells, item) || cells.firstVertex) return 0;
    double r = radius >= 0.0 ? radius + GetCellValue(cells.width) / 2.0 : -radius;
    double x1 = CellDouble(cells.x1), y1 = CellDouble(cells.y1);
    double x2 = CellDouble(cells.x2), y2 = CellDouble(cells.y2);
    double d1 = DistanceSquared(x, y, x1, y1), d2 = DistanceSquared(x, y, x2, y2);
    // Equal distances go to the second end. When the first end is nearer but out of reach, the
    // second is farther still, so the test below fails as well.
    if (d1 < d2 && d1 < r * r) {
        if (otherX) *otherX = x2;
        if (otherY) *otherY = y2;
        return 1;
    }
    if (d2 <= r * r) {
        if (otherX) *otherX = x1;
        if (otherY) *otherY = y1;
        return 2;
    }
    return 0;
}

int PolygonEdgeCrossing(double x1, double y1, double x2, double y2, double x, double y) {
    // The lower end of an edge belongs to it and the upper end does not, so a row through a vertex
    // is counted once where the outline passes on upwards, twice at a local bottom and not at all
    // at a local top. That keeps the parity right: for edges from y 0 to 5 and 5 to 10, the row 5
    // crosses only the second.
    if (y < y1 || y > y2) return 0;
    if (y == y1) {
        if (x == x1) return 2;
        // On a horizontal edge the product is 0 or negative exactly when x lies between the ends
        // or on one of them.
        if (y1 == y2) return (x - x1) * (x - x2) <= 0.0 ? 2 : 0;
        return 1;
    }
    if (y == y2) return x == x2 ? 2 : 0;
    return 1;
}

int EdgeCrossingX(double x1, double y1, double x2, double y2, double x, double y, double* crossingX) {
    // A horizontal edge would divide by 0, so its first end stands in for the crossing.
    double cx = y2 != y1 ? x1 + (x2 - x1) * (y - y1) / (y2 - y1) : x1;
    if (crossingX) *crossingX = cx;
    return cx > x ? 1 : 0;
}

namespace {

// A polygon's vertices in chain order, walked through a cursor: the Fill's
// own cells, or the points a FillOutline read from them. One body below
// serves both, so that a cached outline answers what the cells answer.
struct CellVertices {
    // The cursor is the x cell of a vertex; its y is the linked cell, so a vertex cell without a
    // link must not get in here.
    Cell* first;
    Cell* Begin() const { return first; }
    static Cell* Next(Cell* c) { return NextFillVertex(c); }
    static bool Valid(Cell* c) { return c != nullptr; }
    static double X(Cell* c) { return CellDouble(c); }
    static double Y(Cell* c) { return CellDouble(c->link); }
};

// Borrows the coordinates, so the vector behind p must outlive the walk and must not grow during
// it.
struct PointVertices {
    const double* p;
    size_t count;
    size_t Begin() const { return 0; }
    static size_t Next(size_t c) { return c + 1; }
    bool Valid(size_t c) const { return c < count; }
    double X(size_t c) const { return p[2 * c]; }
    double Y(size_t c) const { return p[2 * c + 1]; }
};

struct PolygonBox {
    double minX, maxX, minY, maxY;
};

template <typename V>
PolygonBox BoxOfVertices(const V& vs) {
    // The first vertex is read without a check; callers must make sure that there is one.
    auto first = vs.Begin();
    double x0 = vs.X(first), y0 = vs.Y(first);
    PolygonBox b = {x0, x0, y0, y0};
    for (auto v = vs.Next(first); vs.Valid(v); v = vs.Next(v)) {
        double vx = vs.X(v), vy = vs.Y(v);
        b.minX = std::min(b.minX, vx);
        b.maxX = std::max(b.maxX, vx);
        b.minY = std::min(b.minY, vy);
        b.maxY = std::max(b.maxY, vy);
    }
    return b;
}

// HitPolygon over a walk of at least one vertex; `known` is the vertices'
// box when the caller has it.
template <typename V>
int HitVertices(const V& vs, double x, double y, double t, const PolygonBox* known) {
    auto first = vs.Begin();
    double x0 = vs.X(first), y0 = vs.Y(first);
    // Both vertices of a side are tested before the side itself, so a point near a corner reports
    // the vertex. After the loop k equals the number of vertices, which gives the closing edge its
    // number: for a triangle, (3 << 16) + 2.
    if (t != 0.0) {
        double t2 = t * t;
        if (DistanceSquared(x, y, x0, y0) < t2) return kHitFirstEnd;
        double px = x0, py = y0;
        int k = 1;
        for (auto v = vs.Next(first); vs.Valid(v); v = vs.Next(v), k++) {
            double vx = vs.X(v), vy = vs.Y(v);
            if (DistanceSquared(x, y, vx, vy) < t2) return (k << kHitIndexShift) + 1;
            if (SegmentDistanceSquared(px, py, vx, vy, x, y) < t2) return (k << kHitIndexShift) + 2;
            px = vx;
            py = vy;
        }
        if (SegmentDistanceSquared(px, py, x0, y0, x, y) < t2) return (k << kHitIndexShift) + 2;
    }
    PolygonBox box = known ? *known : BoxOfVertices(vs);
    if (x < box.minX || x > box.maxX || y < box.minY || y > box.maxY) return kHitMiss;
    // Touching the lowest vertex's row counts every crossing twice: a point
    // there lies on the outline's bottom or outside.
    int weight = y == box.minY ? 2 : 1;
    int count = 0;
    for (auto v = first; vs.Valid(v);) {
        auto next = vs.Next(v);
        auto w = vs.Valid(next) ? next : first;
        double ax = vs.X(v), ay = vs.Y(v);
        double bx = vs.X(w), by = vs.Y(w);
        // PolygonEdgeCrossing expects the lower end first.
        if (by < ay) {
            std::swap(ax, bx);
            std::swap(ay, by);
        }
        int c = PolygonEdgeCrossing(ax, ay, bx, by, x, y);
        if (c == 2) return kHitBody;
        if (c == 1 && EdgeCrossingX(ax, ay, bx, by, x, y, nullptr)) count += weight;
        v = next;
    }
    // An odd number of crossings to the right of the point means that it lies inside.
    return count & 1 ? kHitBody : kHitMiss;
}

}  // namespace

int HitFill(Cell* item, double x, double y, double t) {
    LineCells cells;
    if (!item || !IndexLineCells(&cells, item) || !cells.firstVertex) return kHitMiss;
    // Half the width joins the tolerance before the bounds test, so a point on the drawn border
    // outside the stored bounds is not dropped.
    t += GetCellValue(cells.width) / 2.0;
    double x1 = CellDouble(cells.x1), x2 = CellDouble(cells.x2);
    double y1 = CellDouble(cells.y1), y2 = CellDouble(cells.y2);
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    if (x < x1 - t || x > x2 + t || y < y1 - t || y > y2 + t) return kHitMiss;
    return HitPolygon(FirstFillVertex(item), x, y, t);
}

void ReadFillOutline(Cell* item, FillOutline* out) {
    *out = FillOutline{};
    LineCells cells;
    // The record has been reset by now, so one reused for an item without an outline keeps fill
    // false and no old points.
    if (!item || !IndexLineCells(&cells, item) || !cells.firstVertex) return;
    out->fill = true;
    out->halfWidth = GetCellValue(cells.width) / 2.0;
    out->x1 = CellDouble(cells.x1), out->x2 = CellDouble(cells.x2);
    out->y1 = CellDouble(cells.y1), out->y2 = CellDouble(cells.y2);
    if (out->x2 < out->x1) std::swap(out->x1, out->x2);
    if (out->y2 < out->y1) std::swap(out->y1, out->y2);
    ReadOutlineVertices(FirstFillVertex(item), out);
}

namespace {

// Outlines with fewer sides are walked whole: a grid would not pay.
constexpr size_t kFewestGridSides = 48;
// A side spanning more cells than this is offered to every query instead.
constexpr int64_t kMostCellsASide = 256;

// Fills the side grid of an outline whose points and box are read: about
// one side a cell, no grid for a small outline or one with a vertex that
// is not a finite number.
void BuildSideGrid(FillOutline* out) {
    out->grid = OutlineSideGrid{};
    const std::vector<double>& p = out->points;
    size_t n = p.size() / 2;
    if (n < kFewestGridSides) return;
    for (double v : p)
        if (!std::isfinite(v)) return;
    OutlineSideGrid& g = out->grid;
    double w = out->maxX - out->minX, h = out->maxY - out->minY;
    // Box area divided by the number of sides: 100 sides in a box of 100 by 100 give cells of 10.
    // The second bound limits the grid to about 1025 cells a side for long thin outlines, and the
    // last keeps the size above 0 when the box has no extent.
    double size = std::sqrt(w * h / double(n));
    size = std::max({size, std::max(w, h) / 1024.0, 1e-9});
    g.originX = out->minX;
    g.originY = out->minY;
    g.cellSize = size;
    // The extra column and row take the vertices that lie exactly on the upper limits of the box.
    g.columns = int(w / size) + 1;
    g.rows = int(h / size) + 1;
    size_t cells = size_t(g.columns) * size_t(g.rows);
    // Two passes: count each cell's sides, then place them.
    std::vector<uint32_t> count(cells + 1, 0);
    // Both passes go through this one walk, so the cells counted in the first are exactly those
    // filled in the second. A side goes into all cells its box touches, unless that is more than
    // kMostCellsASide: a box of 20 by 20 cells makes 400, so that side is visited once with cell
    // -1.
    auto place = [&](auto visit) {
        for (uint32_t k = 0; k < n; k++) {
            uint32_t next = k + 1 < n ? k + 1 : 0;
            int c1 = g.Column(std::min(p[2 * k], p[2 * next])), c2 = g.Column(std::max(p[2 * k], p[2 * next]));
            int r1 = g.Row(std::min(p[2 * k + 1], p[2 * next + 1])), r2 = g.Row(std::max(p[2 * k + 1], p[2 * next + 1]));
            if (int64_t(c2 - c1 + 1) * int64_t(r2 - r1 + 1) > kMostCellsASide) {
                visit(k, -1);
                continue;
            }
            for (int r = r1; r <= r2; r++)
                for (int c = c1; c <= c2; c++) visit(k, int64_t(r) * g.columns + c);
        }
    };
    place([&](uint32_t, int64_t cell) {
        if (cell >= 0) count[size_t(cell) + 1]++;
    });
    // Running sums turn the counts into offsets: counts 2, 0 and 3 become 0, 2, 2 and 5, so cell 2
    // owns the entries 2 to 4.
    for (size_t i = 1; i <= cells; i++) count[i] += count[i - 1];
    // The offsets are copied before the second pass, which uses count as the next free position of
    // each cell and moves it on.
    g.start = count;
    g.sides.resize(g.start[cells]);
    place([&](uint32_t k, int64_t cell) {
        if (cell < 0) g.longSides.push_back(k);
        else g.sides[count[size_t(cell)]++] = k;
    });
}

// HitVertices through the side grid: the same answer, reading only the
// sides near the point and those on its row to its right.
int HitGridVertices(const FillOutline& o, double x, double y, double t) {
    const double* p = o.points.data();
    uint32_t n = uint32_t(o.points.size() / 2);
    // The size of the largest coordinate involved, at least 1. The margins below are taken from
    // it, because rounding errors grow with the coordinates.
    double scale = std::max({std::fabs(x), std::fabs(y), std::fabs(o.minX), std::fabs(o.maxX), std::fabs(o.minY),
                             std::fabs(o.maxY), 1.0});
    if (t != 0.0) {
        // The first in walk order of the vertices and sides within t: vertex
        // k ranks 2k, the side from vertex k to the next 2k + 3.
        double t2 = t * t;
        // The grid offers sides in no set order, so the lowest rank is kept instead of the first
        // hit. Side k is edge k + 1 of the plain walk, which comes after vertex k + 1 (2k + 2) and
        // before vertex k + 2 (2k + 4), hence 2k + 3.
        uint64_t first = UINT64_MAX;
        // Slightly wider than t, so that a side the exact test would accept is not left out of the
        // query by rounding.
        double g = std::fabs(t) * (1.0 + 1e-9) + scale * 1e-12;
        ForEachOutlineSideNear(o, x - g, y - g, x + g, y + g, [&](uint32_t k) {
            uint32_t next = k + 1 < n ? k + 1 : 0;
            // The rank is compared first, so no distance is worked out for a candidate that could
            // not improve the result.
            if (2 * uint64_t(k) < first && DistanceSquared(x, y, p[2 * k], p[2 * k + 1]) < t2) first = 2 * uint64_t(k);
            if (2 * uint64_t(next) < first && DistanceSquared(x, y, p[2 * next], p[2 * next + 1]) < t2)
                first = 2 * uint64_t(next);
            if (2 * uint64_t(k) + 3 < first &&
                SegmentDistanceSquared(p[2 * k], p[2 * k + 1], p[2 * next], p[2 * next + 1], x, y) < t2)
                first = 2 * uint64_t(k) + 3;
            return 0;
        });
        // An even rank is a vertex, an odd one an edge: rank 8 gives vertex 4, and rank 11, from
        // side 4, gives edge 5.
        if (first != UINT64_MAX)
            return first % 2 == 0 ? int((first / 2) << kHitIndexShift) + 1 : int(((first - 1) / 2) << kHitIndexShift) + 2;
    }
    if (x < o.minX || x > o.maxX || y < o.minY || y > o.maxY) return kHitMiss;
    int weight = y == o.minY ? 2 : 1;
    // The parity relies on the query offering a side once only; a side offered twice would cancel
    // its own crossing.
    int count = 0;
    bool onOutline = false;
    // A side the row crosses right of the point reaches right of it, but
    // for rounding of the crossing: the query starts a little left of it.
    ForEachOutlineSideNear(o, x - scale * 1e-9, y, o.maxX, y, [&](uint32_t k) {
        uint32_t next = k + 1 < n ? k + 1 : 0;
        double ax = p[2 * k], ay = p[2 * k + 1], bx = p[2 * next], by = p[2 * next + 1];
        if (by < ay) {
            std::swap(ax, bx);
            std::swap(ay, by);
        }
        int c = PolygonEdgeCrossing(ax, ay, bx, by, x, y);
        // A non-zero answer ends the query, since a point on the outline is decided whatever the
        // count says.
        if (c == 2) return int(onOutline = true);
        if (c == 1 && EdgeCrossingX(ax, ay, bx, by, x, y, nullptr)) count += weight;
        return 0;
    });
    if (onOutline) return kHitBody;
    return count & 1 ? kHitBody : kHitMiss;
}

// HitPolygon on the read vertices, through the grid when there is one.
int HitReadVertices(const FillOutline& o, double x, double y, double t) {
    if (o.grid.columns != 0) return HitGridVertices(o, x, y, t);
    PolygonBox box = {o.minX, o.maxX, o.minY, o.maxY};
    return HitVertices(PointVertices{o.points.data(), o.points.size() / 2}, x, y, t, &box);
}

}  // namespace

int OutlineSideGrid::Column(double x) const {
    // Clamping gives points on the upper limit, or rounded past it, the last column. The
    // conversion to int needs a quotient in range, so callers keep x within the outline's box.
    return std::min(columns - 1, std::max(0, int((x - originX) / cellSize)));
}

int OutlineSideGrid::Row(double y) const { return std::min(rows - 1, std::max(0, int((y - originY) / cellSize))); }

void ReadOutlineVertices(Cell* first, FillOutline* out) {
    out->points.clear();
    // The old grid numbers the sides of the old points, so it must go together with them, also
    // when the function returns early.
    out->grid = OutlineSideGrid{};
    if (!first || !first->link) return;   // HitPolygon misses such an outline
    for (Cell* v = first; v; v = NextFillVertex(v)) {
        out->points.push_back(CellDouble(v));
        out->points.push_back(CellDouble(v->link));
    }
    // The box must be stored before the grid is built, because BuildSideGrid takes its origin and
    // cell size from it.
    PolygonBox box = BoxOfVertices(PointVertices{out->points.data(), out->points.size() / 2});
    out->minX = box.minX, out->maxX = box.maxX, out->minY = box.minY, out->maxY = box.maxY;
    BuildSideGrid(out);
}

int HitOutlineVertices(const FillOutline& outline, double x, double y, double t) {
    // The vertex walk reads its first vertex unchecked, so an empty outline has to stop here.
    if (outline.points.empty()) return kHitMiss;
    return HitReadVertices(outline, x, y, t);
}

int HitFillOutline(const FillOutline& fill, double x, double y, double t) {
    if (!fill.fill) return kHitMiss;
    // Same order as HitFill: widen the tolerance, reject by the stored bounds, then test the
    // outline with the widened tolerance.
    t += fill.halfWidth;
    if (x < fill.x1 - t || x > fill.x2 + t || y < fill.y1 - t || y > fill.y2 + t) return kHitMiss;
    // An item can count as a Fill and still have yielded no vertices, so the flag alone is not
    // enough.
    if (fill.points.empty()) return kHitMiss;
    return HitReadVertices(fill, x, y, t);
}

int HitPolygon(Cell* first, double x, double y, double t) {
    // The y of a vertex is read through the link, so a first cell without one cannot be walked.
    if (!first || !first->link) return kHitMiss;
    return HitVertices(CellVertices{first}, x, y, t, nullptr);
}

int ItemHitBox(Cell* item, HitBox* box) {
    if (!item) return 0;
    switch (ItemKind(item)) {
    case kItemLine: {   // a straight line: its ends, reached within half its width and t
        LineData line = {};
        // A bulge carries the curve outside the box of its two ends, so only straight lines get a
        // box.
        if (!ReadLineForHit(item, &line) || line.bulge != 0.0) return 0;
        *box = {std::min(line.x1, line.x2), std::min(line.y1, line.y2), std::max(line.x1, line.x2),
                std::max(line.y1, line.y2), line.width / 2.0};
        return 1;
    }
    case kItemPad: {   // the circle around every shape and turn of the pad
        PadCells cells;
        IndexPadCells(&cells, item);
        // Uses the larger size whichever axis it is on, so the rotation need not be read. A pad of
        // 8 by 4 gives a radius of about 5.66. The absolute values keep the box in order for
        // negative sizes.
        double r = kSqrtTwo * std::max(std::fabs(GetCellValue(cells.sizeX)), std::fabs(GetCellValue(cells.sizeY))) / 2.0;
        double cx = CellDouble(cells.centerX), cy = CellDouble(cells.centerY);
        *box = {cx - r, cy - r, cx + r, cy + r, 0.0};
        return 1;
    }
    default:
        return 0;
    }
}

int HitBoxMisses(const HitBox* box, double x, double y, double t) {
    // A little slack, so that rounding in the exact tests can never make a
    // hit of a point this test calls a miss. Written so that a NaN anywhere
    // answers 0 (the exact test decides).
    double reach = std::fabs(box->half + t);
    // The slack grows with the coordinates, as rounding does: near x = 1000000 it is about 0.001.
    reach += 1e-9 * (1.0 + reach + std::fabs(x) + std::fabs(y));
    return x < box->minX - reach || x > box->maxX + reach || y < box->minY - reach || y > box->maxY + reach;
}
