// The tool-centre path around each obstacle: its copper grown by half the
// tool plus the clearance, as line and arc pieces of the outline ring.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/decode.h"
#include "core/geometry.h"
#include "core/items.h"
#include "core/measure.h"
#include "graphic/hittest.h"
#include "isolation/isolation.h"

namespace {

double WrapTurns(double a) { return a >= 1.0 ? a - 1.0 : a; }

void AddLinePiece(IsolationWork* work, int index, int edge, double x1, double y1, double x2, double y2) {
    OutlinePiece p = {};
    p.tag = kItemLine;
    p.index = index;
    p.edge = edge;
    p.width = work->tool;
    p.x1 = x1, p.y1 = y1, p.x2 = x2, p.y2 = y2;
    work->outlineRing.push_back(p);
}

void AddArcPiece(IsolationWork* work, int index, int edge, double cx, double cy, double r, double start, double sweep) {
    OutlinePiece p = {};
    p.tag = kItemArc;
    p.index = index;
    p.edge = edge;
    p.width = work->tool;
    p.cx = cx, p.cy = cy, p.radius = r, p.start = start, p.sweep = sweep;
    work->outlineRing.push_back(p);
}

// The four pieces around one straight segment: cap behind P1, right side,
// cap beyond P2, left side. Caps and sides carry the edge number.
void SegmentOutline(IsolationWork* work, int index, int edge, double x1, double y1, double x2, double y2, double o) {
    // d points to the left of the segment and f to its right. For a segment running along +x, d is
    // 0.25 and f is 0.75, so the half turn from d passes behind P1 and the one from f passes
    // beyond P2.
    double d = WrapTurns(DirectionTurns(x1, y1, x2, y2) + 0.25);
    double f = WrapTurns(d + 0.5);
    double nx, ny;
    PolarTurns(nx, ny, o, d);
    AddEndCapArc(work, index, edge, x1, y1, o, d);
    AddLinePiece(work, index, edge, x1 - nx, y1 - ny, x2 - nx, y2 - ny);
    AddEndCapArc(work, index, edge, x2, y2, o, f);
    AddLinePiece(work, index, edge, x2 + nx, y2 + ny, x1 + nx, y1 + ny);
}

// Draws the two edges of a circular track as arcs of the same angles, at r - o and r + o, and
// closes a part circle with a half circle at each end.
void CircularArcOutline(IsolationWork* work, int index, const ArcData& arc, double o) {
    double r = arc.radius, s = arc.start, w = arc.sweep;
    // With an offset as large as the radius the inner edge has shrunk to nothing, so only the
    // outer one is drawn.
    if (r - o > 0) AddArcPiece(work, index, 0, arc.centerX, arc.centerY, r - o, s, w);
    AddArcPiece(work, index, 0, arc.centerX, arc.centerY, r + o, s, w);
    // A sweep of 0 or of 1 and more stands for the whole circle, which has no ends to cap.
    if (w > 0 && w < 1) {
        double e = WrapTurns(s + w);
        double sx, sy, ex, ey;
        PolarTurns(sx, sy, r, s);
        PolarTurns(ex, ey, r, e);
        // The start cap runs from the inner edge backwards to the outer one, the end cap from the
        // outer edge forwards to the inner. For s = 0 and w = 0.25 they start at 0.5 and 0.25.
        AddEndCapArc(work, index, 1, arc.centerX + sx, arc.centerY + sy, o, WrapTurns(s + 0.5));
        AddEndCapArc(work, index, 1, arc.centerX + ex, arc.centerY + ey, o, e);
    }
}

struct Segment {
    double x1, y1, x2, y2;
};

// Joins kept segments into pieces that meet halfway between a segment's end
// and the next one's start.
void JoinSide(IsolationWork* work, int index, const std::vector<Segment>& side) {
    if (side.empty()) return;
    double sx = side[0].x1, sy = side[0].y1;
    for (size_t k = 0; k < side.size(); k++) {
        double ex = side[k].x2, ey = side[k].y2;
        // Neighbouring edges are shifted along different normals, so their ends do not touch: (10,
        // 1) and (10.2, 0.8) meet at (10.1, 0.9). A gap left by dropped edges is bridged in the
        // same way, while the first start and the last end stay as they are.
        if (k + 1 < side.size()) ex = (ex + side[k + 1].x1) / 2.0, ey = (ey + side[k + 1].y1) / 2.0;
        AddLinePiece(work, index, 0, sx, sy, ex, ey);
        sx = ex, sy = ey;
    }
}

// An elliptic arc (spiral false) or a spiral, sampled into a polyline whose
// edges are offset one by one.
void PolylineOutline(IsolationWork* work, int index, Cell* item, bool spiral, double o) {
    std::vector<WorldPoint> points;
    bool whole = false;
    double width;
    if (spiral) {
        SpiralData s;
        DecodeSpiral(&s, item);
        width = s.width;
        double k = std::max(s.radius1, s.radius2);
        // Up to radius 1 the step grows as the radius shrinks, which keeps the chord length about
        // equal: radius 0.5 steps by 1/64 turn. Larger radii, and a radius of zero, use 1/128
        // turn.
        double h = 1.0 / ((k > 0 && k <= 1 ? k : 1.0) * 128.0);
        double a1 = s.angle1, a2 = s.angle2;
        // The end angle must lie past the start, as the loop counts upwards and dr divides by the
        // difference: 0.75 to 0.25 becomes 0.75 to 1.25.
        if (!(a2 > a1)) a2 += 1.0;
        points.push_back({s.x1, s.y1});
        double r = s.radius1, dr = (s.radius2 - s.radius1) * h / (a2 - a1);
        for (double a = a1 + h; a < a2; a += h) {
            r += dr;
            double px, py;
            PolarTurns(px, py, r, a);
            points.push_back({s.centerX + px, s.centerY + py});
        }
        // The decoded end points are used as they are, not computed from angle and radius, so the
        // caps sit exactly on the item's ends.
        points.push_back({s.x2, s.y2});
    } else {
        ArcData a;
        DecodeArc(&a, item);
        width = a.width;
        double k = a.radius;
        double h = 1.0 / ((k > 0 && k <= 1 ? k : 1.0) * 128.0);
        double w = a.sweep <= 0 ? 1.0 : a.sweep;
        whole = w >= 1.0;
        // Stops short of the end, whose point is added after the loop at exactly start + w. On a
        // whole ellipse that point falls on the first one again, so the polyline closes.
        for (double t = a.start; t < a.start + w; t += h) {
            double px, py;
            EllipsePoint(px, py, a.radius, t, a.eccentricity, a.rotation);
            points.push_back({a.centerX + px, a.centerY + py});
        }
        double px, py;
        EllipsePoint(px, py, a.radius, a.start + w, a.eccentricity, a.rotation);
        points.push_back({a.centerX + px, a.centerY + py});
    }
    (void)width;
    if (points.size() < 2) return;
    std::vector<Segment> outer, inner;
    double j1 = 0, jn = 0;
    double guard = work->lineClearance + work->tool / 2.0;
    for (size_t k = 1; k < points.size(); k++) {
        WorldPoint p = points[k - 1], q = points[k];
        double j = DirectionTurns(p.x, p.y, q.x, q.y);
        if (k == 1) j1 = j;
        jn = j;
        double nx, ny;
        // The curve runs anticlockwise, so a quarter turn back from the edge's direction points
        // outwards.
        PolarTurns(nx, ny, o, j - 0.25);
        outer.push_back({p.x + nx, p.y + ny, q.x + nx, q.y + ny});
        // Inside a tight bend the shifted edge can come too near another part of the same arc, so
        // it is kept only if HitArc reports neither of its ends within guard. Spirals are not
        // tested and keep every inner edge.
        bool keep = spiral || (!HitArc(item, q.x - nx, q.y - ny, guard, nullptr) &&
                               !HitArc(item, p.x - nx, p.y - ny, guard, nullptr));
        if (keep) inner.push_back({q.x - nx, q.y - ny, p.x - nx, p.y - ny});
    }
    // Each inner edge was stored end first; with the list turned round as well, the inner side
    // leads from the curve's end back to its start.
    std::reverse(inner.begin(), inner.end());
    bool caps = !whole;
    // j1 and jn are the directions of the first and last edge. NormalizeTurns is used here because
    // jn - 0.25 can be negative, which WrapTurns would leave alone.
    if (caps) AddEndCapArc(work, index, 0, points.front().x, points.front().y, o, NormalizeTurns(j1 + 0.25));
    JoinSide(work, index, outer);
    if (caps) AddEndCapArc(work, index, 0, points.back().x, points.back().y, o, NormalizeTurns(jn - 0.25));
    // A whole ellipse has no caps, but its first and last edges have slightly different normals,
    // so a short line closes the ring.
    if (whole) AddLinePiece(work, index, 0, outer.back().x2, outer.back().y2, outer.front().x1, outer.front().y1);
    JoinSide(work, index, inner);
    if (whole && !inner.empty())
        AddLinePiece(work, index, 0, inner.back().x2, inner.back().y2, inner.front().x1, inner.front().y1);
}

void PadOutline(IsolationWork* work, int index, Cell* item) {
    PadData pad;
    DecodePad(&pad, item);
    double cx = pad.centerX, cy = pad.centerY, sx = pad.sizeX, sy = pad.sizeY, t = pad.rotation;
    double tool = work->tool, clear = work->padClearance;
    if ((pad.flags & kPadShapeMask) == kPadShapeRectangle) {
        // Sides lie straight out from the pad's edges and quarter circles of radius orad join
        // them. A 2 by 1 pad with tool 0.2 and clearance 0.1 has orad 0.2, ex 1.2 and ey 0.7, so
        // its lower side runs from (-1, -0.7) to (1, -0.7) before rotation.
        double hx = sx / 2, hy = sy / 2, orad = clear + tool / 2;
        double ex = (sx + tool) / 2 + clear, ey = (sy + tool) / 2 + clear;
        auto at = [&](double x, double y) {
            RotatePointTurns(x, y, t);
            return WorldPoint{cx + x, cy + y};
        };
        // Each row is a corner and the angle at which its quarter circle starts; the pad's
        // rotation is added to that angle as well as to the position.
        const double corners[4][3] = {{-hx, -hy, 0.5}, {hx, -hy, 0.75}, {hx, hy, 0.0}, {-hx, hy, 0.25}};
        for (const auto& c : corners) {
            WorldPoint p = at(c[0], c[1]);
            AddArcPiece(work, index, 0, p.x, p.y, orad, NormalizeTurns(c[2] + t), 0.25);
        }
        const double sides[4][4] = {{-hx, -ey, hx, -ey}, {ex, -hy, ex, hy}, {hx, ey, -hx, ey}, {-ex, hy, -ex, -hy}};
        for (const auto& s : sides) {
            WorldPoint a = at(s[0], s[1]), b = at(s[2], s[3]);
            AddLinePiece(work, index, 0, a.x, a.y, b.x, b.y);
        }
    } else if (sx != sy) {
        double vx = 0, vy = 0, d = t + 0.25;
        // The half circles are centred v either side of the pad's centre along its longer axis. A
        // 3 by 1 pad gives vx = 1 and d = 0.25 plus the rotation; a taller pad turns d by another
        // quarter.
        if (sx > sy) vx = (sx - sy) / 2;
        else vy = (sy - sx) / 2, d += 0.25;
        RotatePointTurns(vx, vy, t);
        d = NormalizeTurns(d);
        double oo = (std::min(sx, sy) + tool) / 2 + clear;
        AddArcPiece(work, index, 0, cx - vx, cy - vy, oo, d, 0.5);
        AddArcPiece(work, index, 0, cx + vx, cy + vy, oo, NormalizeTurns(d + 0.5), 0.5);
        double nx, ny;
        PolarTurns(nx, ny, oo, d);
        AddLinePiece(work, index, 0, cx - vx + nx, cy - vy + ny, cx + vx + nx, cy + vy + ny);
        AddLinePiece(work, index, 0, cx - vx - nx, cy - vy - ny, cx + vx - nx, cy + vy - ny);
    } else {
        // A round pad is one whole circle, written with sweep 0.
        AddArcPiece(work, index, 0, cx, cy, (sx + tool) / 2 + clear, 0.0, 0.0);
    }
}

}  // namespace

namespace {

// Squares far apart can share a key. That only adds candidates, because CapArcMatches compares the
// real coordinates afterwards.
uint64_t CapKey(int64_t column, int64_t row) { return (uint64_t(column) << 32) ^ uint64_t(uint32_t(row)); }

// Start, sweep, item index and edge number are not compared, so whichever arc came first with this
// centre and radius stands for later ones.
bool CapArcMatches(const OutlinePiece& p, double x, double y, double r, double tol) {
    return p.tag == kItemArc && std::fabs(p.cx - x) < tol && std::fabs(p.cy - y) < tol && std::fabs(p.radius - r) < tol;
}

// Files the arcs added to the ring since the last call under their centre's
// square; an arc whose centre cannot be placed is never matched, as no
// comparison with it can hold.
void FileCapArcs(IsolationWork* work, CapArcIndex* caps) {
    const std::vector<OutlinePiece>& ring = work->outlineRing;
    for (; caps->filed < ring.size(); caps->filed++) {
        const OutlinePiece& p = ring[caps->filed];
        double c = std::floor(p.cx / caps->cell), r = std::floor(p.cy / caps->cell);
        // Written as a negated test so that NaN fails it too; the bound keeps the casts to int64_t
        // in range.
        if (p.tag != kItemArc || !(std::fabs(c) < 1e15 && std::fabs(r) < 1e15)) continue;
        caps->arcs[CapKey(int64_t(c), int64_t(r))].push_back(uint32_t(caps->filed));
    }
}

}  // namespace

int AddEndCapArc(IsolationWork* work, int index, int type, double x, double y, double r, double start) {
    double tol = 0.01 * work->tool;
    CapArcIndex* caps = work->capArcs;
    // The index is used only if its squares have this tolerance's size and the ring has not become
    // shorter than what was filed. Otherwise the whole ring is scanned, with the same result. A
    // tool of 0.2 gives a tolerance of 0.002.
    if (caps && caps->cell == tol && tol > 0 && caps->filed <= work->outlineRing.size()) {
        // A match lies within tol on each axis: in this square or the next.
        FileCapArcs(work, caps);
        double fc = std::floor(x / tol), fr = std::floor(y / tol);
        if (std::fabs(fc) < 1e15 && std::fabs(fr) < 1e15)
            for (int64_t dc = -1; dc <= 1; dc++)
                for (int64_t dr = -1; dr <= 1; dr++) {
                    auto it = caps->arcs.find(CapKey(int64_t(fc) + dc, int64_t(fr) + dr));
                    if (it == caps->arcs.end()) continue;
                    for (uint32_t k : it->second)
                        if (CapArcMatches(work->outlineRing[k], x, y, r, tol)) return 0;
                }
    } else {
        for (const OutlinePiece& p : work->outlineRing)
            if (CapArcMatches(p, x, y, r, tol)) return 0;
    }
    // The new arc is not filed here; the next call's FileCapArcs picks it up from the ring.
    AddArcPiece(work, index, type, x, y, r, start, 0.5);
    return 1;
}

static int BuildItemOutlinesWalk(IsolationWork* work) {
    int lastIndex = work->sourceList.empty() ? 0 : work->sourceList.back().index;
    for (const SourceEntry& e : work->sourceList) {
        // Starts afresh for each entry, since the cases add half of their own item's width. Pads
        // ignore it and work with padClearance.
        double o = work->tool / 2 + work->lineClearance;
        switch (e.tag) {
        case kSourceLine: {
            LineData line;
            DecodeLine(&line, e.item);
            o += line.width / 2;
            ArcData arc;
            // A bulge that BulgeToArc cannot turn into an arc is outlined as the straight segment
            // between the line's ends.
            if (line.bulge != 0.0 && BulgeToArc(&line, &arc)) CircularArcOutline(work, e.index, arc, o);
            else SegmentOutline(work, e.index, 0, line.x1, line.y1, line.x2, line.y2, o);
            break;
        }
        case kSourceFill: {
            LineData line;
            DecodeLine(&line, e.item);
            o += line.width / 2;
            std::vector<WorldPoint> v;
            for (Cell* x = line.firstVertex; x; x = NextFillVertex(x)) v.push_back({CellDouble(x), CellDouble(x->link)});
            // Numbers from 2 keep fill edges apart from the 0 and 1 used for other items. Four
            // vertices give edges 2, 3 and 4, and the closing one is 5.
            int edge = 2;
            for (size_t k = 1; k < v.size(); k++, edge++)
                SegmentOutline(work, e.index, edge, v[k - 1].x, v[k - 1].y, v[k].x, v[k].y, o);
            // With two vertices the closing edge would only go back over the first one.
            if (v.size() >= 3) SegmentOutline(work, e.index, edge, v.back().x, v.back().y, v[0].x, v[0].y, o);
            break;
        }
        case kSourceArc: {
            ArcData arc;
            DecodeArc(&arc, e.item);
            o += arc.width / 2;
            if (arc.eccentricity == 0.0) CircularArcOutline(work, e.index, arc, o);
            else PolylineOutline(work, e.index, e.item, false, o);
            break;
        }
        case kSourceSpiral: {
            SpiralData s;
            DecodeSpiral(&s, e.item);
            PolylineOutline(work, e.index, e.item, true, o + s.width / 2);
            break;
        }
        case kSourcePad:
            PadOutline(work, e.index, e.item);
            break;
        }
        ShowIsolationProgress(work, e.index, lastIndex);
    }
    return 1;
}

int BuildItemOutlines(IsolationWork* work) {
    CapArcIndex caps;
    caps.cell = 0.01 * work->tool;
    CapArcIndex* before = work->capArcs;
    if (!work->plainLoops) work->capArcs = &caps;
    int done = BuildItemOutlinesWalk(work);
    // caps lives on this stack frame, so the pointer must not stay in work after the return.
    work->capArcs = before;
    return done;
}
