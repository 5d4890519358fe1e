// Cutting outline pieces and hatch strokes where other pieces cross them,
// keeping the parts inside the flood boundary and clear of every obstacle,
// and adding the survivors to the document.
#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "core/datafile.h"
#include "core/geometry.h"
#include "core/intersect.h"
#include "core/items.h"
#include "core/undo.h"
#include "graphic/hittest.h"
#include "isolation/isolation.h"
#include "isolation/isolationcalls.h"
#include "nets/contact.h"
#include "render/screenhold.h"

namespace {

// The list is kept sorted by d2, and n + 1 points bound n intervals, so the mark of the last point
// isn't used. Squared distances sort just like distances and save a root for each cut.
struct LineCut {
    double d2;   // squared distance from the piece's first point
    double x, y;
    int mark;    // of the interval from this point to the next
};

// No record stands for the start, offset 0, so n cuts make n intervals and the last record holds
// the full sweep.
struct ArcCut {
    double offset;   // turns from the piece's start
    int mark;        // of the interval ending here
};

// The angle of the point on the circle about c as an offset from `start`.
double OffsetOn(double cx, double cy, double x, double y, double start) {
    double a = DirectionTurns(cx, cy, x, y) - start;
    // With start 0.9 and a point at 0.1 turns the difference is -0.8, which becomes 0.2.
    return a < 0 ? a + 1.0 : a;
}

// The point lies on the arc piece, its end included: a line that passes
// exactly through the joint of an arc piece and the line piece after it
// crosses neither properly, and without the end it would not be cut there
// at all and run on through the copper the two pieces go round.
bool OnArcEnds(double cx, double cy, double x, double y, double start, double sweep) {
    double offset = OffsetOn(cx, cy, x, y, start);
    // The second test takes a point that rounding put just before the start, whose offset wraps to
    // nearly 1 instead of 0.
    return offset <= sweep + 1e-12 || offset >= 1.0 - 1e-12;
}

// The corners may come in either order. A horizontal or vertical piece has a box without
// thickness, so grow has to absorb the rounding of a computed crossing.
bool InBox(double x, double y, double x1, double y1, double x2, double y2, double grow) {
    return x >= std::min(x1, x2) - grow && x <= std::max(x1, x2) + grow && y >= std::min(y1, y2) - grow &&
           y <= std::max(y1, y2) + grow;
}

// Brings a sweep above -1 and up to 2 into the range above 0 up to 1: -0.25 gives 0.75, 1.25 gives
// 0.25, and 0 gives 1, a whole circle.
double Sweep(const OutlinePiece& p) { return p.sweep <= 0 ? p.sweep + 1.0 : p.sweep > 1 ? p.sweep - 1.0 : p.sweep; }

bool Inside(const IsolationWork* work, double x, double y) {
    return HitBoundary(work, x, y) != kHitMiss;
}

// The entry's box grown for the obstacle test overlaps the box.
bool EntryNear(const IsolationWork* work, const SourceEntry& e, double x1, double y1, double x2, double y2) {
    double grow = e.tag == kSourcePad ? work->padClearance : e.half + work->lineClearance;
    return BoxesOverlap(e.x1, e.y1, e.x2, e.y2, grow, x1, y1, x2, y2, 0.0);
}

}  // namespace

// A null item leaves journalIndex alone, so the next real item takes that place in the undo
// sequence. The window is handed on only while it shows this run's data file, since the user may
// have another one active.
void AddRunItem(IsolationWork* work, Cell* item) {
    if (!item) return;
    JournalAdded(work->dataFile, item, UndoJoinAt(work->journalIndex));
    work->journalIndex++;
    QueueRunDrawing(work->window && work->window->ActiveDataFile == work->dataFile ? work->window : nullptr,
                    &work->drawing, item);
}

// Needed once after the last AddRunItem, as items may still wait in the drawing queue.
void DrawRunItems(IsolationWork* work) {
    FlushRunDrawing(work->window && work->window->ActiveDataFile == work->dataFile ? work->window : nullptr,
                    &work->drawing);
}

// Collects the points where nearby pieces cross this one, then judges each interval between
// neighbouring points by itself: first against the flood boundary, then against the obstacles. A
// piece from (0,0) to (10,0) crossed at x = 4 and x = 7 has cuts with d2 0, 16, 49 and 100, so
// three intervals with midpoints at 2, 5.5 and 8.5. Those still open at the end become line items.
int ClipOutlineLine(IsolationWork* work, const OutlinePiece& line) {
    // Both tolerances scale with the tool: for 0.2 they are 0.002 and 0.0000002. The coarse one
    // merges close cuts and drops slivers, the fine one only absorbs rounding.
    double tol1 = 0.01 * work->tool, tol2 = 1e-6 * work->tool;
    double x1 = line.x1, y1 = line.y1, x2 = line.x2, y2 = line.y2;
    std::vector<LineCut> cuts = {{0.0, x1, y1, 0}, {(x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1), x2, y2, 0}};
    auto insert = [&](double x, double y) {
        double d2 = (x - x1) * (x - x1) + (y - y1) * (y - y1);
        // Finds the first cut that isn't nearer, which keeps the order. A repeated point lands
        // beside its twin, and the empty interval between them is dropped by the length test at
        // the end.
        auto at = std::find_if(cuts.begin(), cuts.end(), [&](const LineCut& c) { return !(c.d2 < d2); });
        cuts.insert(at, {d2, x, y, 0});
    };
    ForNearPieces(work, x1, y1, x2, y2, [&](const OutlinePiece& q) {
        // Pieces are told apart by address, so the caller must pass the ring's own element; a copy
        // would be tested against its original.
        if (&q == &line) return true;
        // Pieces of the same source with edge 0 don't cut this one, but those with another edge
        // number do, because the outlines around the edges of one fill can cross each other.
        if (q.index == line.index && q.edge == 0) return true;
        if (q.tag == kItemLine) {
            if (!BoxesOverlap(x1, y1, x2, y2, 0.0, q.x1, q.y1, q.x2, q.y2, 0.0)) return true;
            // With both its ends this close, the other piece runs along this one or is tiny, and
            // has no useful crossing point.
            if (SegmentDistanceSquared(x1, y1, x2, y2, q.x1, q.y1) < tol1 * tol1 &&
                SegmentDistanceSquared(x1, y1, x2, y2, q.x2, q.y2) < tol1 * tol1)
                return true;
            if (!SegmentsIntersect(x1, y1, x2, y2, q.x1, q.y1, q.x2, q.y2)) return true;
            double dx1 = x2 - x1, dy1 = y2 - y1, dx2 = q.x2 - q.x1, dy2 = q.y2 - q.y1;
            double det = dx1 * dy2 - dy1 * dx2;
            if (det == 0.0) return true;
            // t is the fraction of the way along this piece. For (0,0) to (10,0) against (4,-1) to
            // (4,1), det is 20 and t is 8 / 20 = 0.4, which gives the point (4,0).
            double t = ((q.x1 - x1) * dy2 - (q.y1 - y1) * dx2) / det;
            double x = x1 + t * dx1, y = y1 + t * dy1;
            // Nearly parallel pieces have a tiny det, and rounding can then throw the point far
            // off; such a point is not used.
            if (InBox(x, y, x1, y1, x2, y2, tol1)) insert(x, y);
        } else if (q.tag == kItemArc) {
            double r = q.radius, w = Sweep(q);
            if (!BoxesOverlap(q.cx - r, q.cy - r, q.cx + r, q.cy + r, 0.0, x1, y1, x2, y2, 0.0)) return true;
            if (SegmentDistanceSquared(x1, y1, x2, y2, q.cx, q.cy) > r * r) return true;
            double p[4];
            if (!IntersectLineCircle(x1, y1, x2, y2, q.cx, q.cy, r, &p[0], &p[1], &p[2], &p[3])) return true;
            bool counts[2];
            for (int k = 0; k < 2; k++)
                counts[k] = OnArcEnds(q.cx, q.cy, p[2 * k], p[2 * k + 1], q.start, w) &&
                            InBox(p[2 * k], p[2 * k + 1], x1, y1, x2, y2, tol2);
            // A line that just grazes the circle gives two points almost in one place. One cut
            // midway replaces them and avoids a sliver between.
            if (counts[0] && counts[1] && std::fabs(p[0] - p[2]) < tol1 && std::fabs(p[1] - p[3]) < tol1) {
                insert((p[0] + p[2]) / 2, (p[1] + p[3]) / 2);
                return true;
            }
            for (int k = 0; k < 2; k++)
                if (counts[k]) insert(p[2 * k], p[2 * k + 1]);
        }
        return true;
    });
    size_t intervals = cuts.size() - 1;
    auto mid = [&](size_t k, double& mx, double& my) {
        mx = (cuts[k].x + cuts[k + 1].x) / 2, my = (cuts[k].y + cuts[k + 1].y) / 2;
    };
    // The midpoint can speak for its whole interval because crossings with other pieces have
    // already been made into cuts.
    if (line.index != kBoundaryIndex)
        for (size_t k = 0; k < intervals; k++) {
            double mx, my;
            mid(k, mx, my);
            if (!Inside(work, mx, my)) cuts[k].mark = kIntervalOutside;
        }
    double w = line.width;
    double bx1 = std::min(x1, x2) - w / 2, by1 = std::min(y1, y2) - w / 2;
    double bx2 = std::max(x1, x2) + w / 2, by2 = std::max(y1, y2) + w / 2;
    // Slightly less than half the width, so that a piece lying exactly at the clearance isn't
    // taken for a hit. With width 0.2 and clearance 0.1 the limit is 0.199 instead of 0.2.
    double lineTol = 0.495 * w + work->lineClearance, padTol = 0.495 * w + work->padClearance;
    size_t open = 0;
    for (size_t k = 0; k < intervals; k++) open += cuts[k].mark == kIntervalOpen;
    ForNearSources(work, bx1, by1, bx2, by2, 0.0, [&](const SourceEntry& e) {
        // Returning false ends the walk: with no interval open, further obstacles can't change
        // anything.
        if (!open) return false;
        // An item is no obstacle to its own outline. Pieces with an edge number are still tested
        // against their own source, since the outline of one fill edge can run into the rest of
        // that fill.
        if (line.edge == 0 && e.index == line.index) return true;
        if (!EntryNear(work, e, bx1, by1, bx2, by2)) return true;
        for (size_t k = 0; k < intervals; k++) {
            if (cuts[k].mark != kIntervalOpen) continue;
            double mx, my;
            mid(k, mx, my);
            double sx = cuts[k].x, sy = cuts[k].y, ex = cuts[k + 1].x, ey = cuts[k + 1].y;
            int hit = kHitMiss;
            switch (e.tag) {
            case kSourceLine: hit = HitLine(e.item, mx, my, lineTol, nullptr); break;
            case kSourceFill: hit = HitSourceFill(work, e, mx, my, lineTol); break;
            case kSourceArc:
                // A curved obstacle can reach an end of a straight interval while its midpoint is
                // clear, so both ends are tested too.
                hit = HitArc(e.item, mx, my, lineTol, nullptr);
                if (!hit) hit = HitArc(e.item, sx, sy, lineTol, nullptr);
                if (!hit) hit = HitArc(e.item, ex, ey, lineTol, nullptr);
                break;
            case kSourceSpiral:
                hit = HitSpiral(e.item, mx, my, lineTol, nullptr);
                if (!hit) hit = HitSpiral(e.item, sx, sy, lineTol, nullptr);
                if (!hit) hit = HitSpiral(e.item, ex, ey, lineTol, nullptr);
                break;
            case kSourcePad: hit = HitPad(e.item, mx, my, padTol, nullptr); break;
            }
            // The first hit settles the interval, and later obstacles skip it. The count must fall
            // with each mark, or the early stop above would fail.
            if (hit) {
                cuts[k].mark = hit;
                open--;
            }
        }
        return true;
    });
    {
        ScreenHold hold;   // the items join a document the view may be drawing
        for (size_t k = 0; k < intervals; k++) {
            if (cuts[k].mark != kIntervalOpen) continue;
            // The roots must be taken before subtracting: d2 of 16 and 49 mean distances 4 and 7,
            // so the length is 3.
            double len = std::sqrt(cuts[k + 1].d2) - std::sqrt(cuts[k].d2);
            if (!(len > tol1)) continue;
            AddRunItem(work, NewLineItem(work->dataFile, uint16_t(work->targetLayer), kFloodItemStyle,
                                         uint8_t(work->widthPrecision), w, cuts[k].x, cuts[k].y, cuts[k + 1].x,
                                         cuts[k + 1].y, work->outputSignal));
        }
    }
    // The hold ended with the block above, so a thread waiting to draw can get in before the next
    // piece.
    std::this_thread::yield();
    return 1;
}

// Works like ClipOutlineLine, but measures positions as turns from the start of the arc, with s as
// the start and w as the sweep.
int ClipOutlineArc(IsolationWork* work, const OutlinePiece& arc) {
    double tol1 = 0.01 * work->tool, tol2 = 1e-6 * work->tool;
    double cx = arc.cx, cy = arc.cy, r = arc.radius, s = arc.start, w = Sweep(arc);
    std::vector<ArcCut> cuts = {{w, 0}};
    bool whole = w >= 1.0;
    bool opened = false;
    // Each counted point: a whole circle is first opened at it.
    auto take = [&](double x, double y) {
        // A whole circle has no real ends, so the first crossing becomes its start and makes no
        // cut. Crossings at 0.3 and 0.7 turns set s to 0.3 and add one cut at 0.4, giving the
        // intervals 0 to 0.4 and 0.4 to 1. Keeping the old start would split an interval where
        // nothing crosses.
        if (whole && !opened && cuts.size() == 1) {
            s = DirectionTurns(cx, cy, x, y);
            opened = true;
            return;
        }
        double off = OffsetOn(cx, cy, x, y, s);
        auto at = std::find_if(cuts.begin(), cuts.end(), [&](const ArcCut& c) { return !(c.offset < off); });
        cuts.insert(at, {off, 0});
    };
    auto takePair = [&](const double* p, const bool* counts) {
        if (counts[0] && counts[1] && std::fabs(p[0] - p[2]) < tol1 && std::fabs(p[1] - p[3]) < tol1) {
            take((p[0] + p[2]) / 2, (p[1] + p[3]) / 2);
            return;
        }
        for (int k = 0; k < 2; k++)
            if (counts[k]) take(p[2 * k], p[2 * k + 1]);
    };
    ForNearPieces(work, cx - r, cy - r, cx + r, cy + r, [&](const OutlinePiece& q) {
        if (&q == &arc) return true;
        // Stricter than for lines: two pieces of one source cut each other here only if both have
        // an edge number.
        if (q.index == arc.index && (q.edge == 0 || arc.edge == 0)) return true;
        double p[4];
        bool counts[2];
        if (q.tag == kItemLine) {
            if (!BoxesOverlap(q.x1, q.y1, q.x2, q.y2, 0.0, cx - r, cy - r, cx + r, cy + r, 0.0)) return true;
            // A line that starts or ends on the arc cuts it there. The side
            // of a fill edge starts where it touches the cap of the corner
            // before it; when the two edges' caps were one (same centre and
            // radius), that touch is the only place the cap's part inside
            // the next edge's reach begins, and a rounding may hide it from
            // the crossing test, which leaves the whole cap to be milled
            // through the copper's clearance.
            for (int k = 0; k < 2; k++) {
                double ex = k ? q.x2 : q.x1, ey = k ? q.y2 : q.y1;
                // The crossing test below may find this point again; the empty interval that
                // results is ruled out by the arc length test.
                if (std::fabs(std::hypot(ex - cx, ey - cy) - r) <= tol2 && OffsetOn(cx, cy, ex, ey, s) <= w) take(ex, ey);
            }
            if (SegmentDistanceSquared(q.x1, q.y1, q.x2, q.y2, cx, cy) > r * r) return true;
            if (!IntersectLineCircle(q.x1, q.y1, q.x2, q.y2, cx, cy, r, &p[0], &p[1], &p[2], &p[3])) return true;
            for (int k = 0; k < 2; k++)
                counts[k] = OffsetOn(cx, cy, p[2 * k], p[2 * k + 1], s) <= w &&
                            InBox(p[2 * k], p[2 * k + 1], q.x1, q.y1, q.x2, q.y2, tol1);
            takePair(p, counts);
        } else if (q.tag == kItemArc) {
            double qr = q.radius, qw = Sweep(q);
            if (!BoxesOverlap(cx - r, cy - r, cx + r, cy + r, 0.0, q.cx - qr, q.cy - qr, q.cx + qr, q.cy + qr, 0.0))
                return true;
            if (IntersectCircles(cx, cy, r, q.cx, q.cy, qr, &p[0], &p[1], &p[2], &p[3]) != 1) return true;
            // The strict comparisons leave out a point at the very end of either arc, while one at
            // the start, offset 0, counts.
            for (int k = 0; k < 2; k++)
                counts[k] = OffsetOn(cx, cy, p[2 * k], p[2 * k + 1], s) < w &&
                            OffsetOn(q.cx, q.cy, p[2 * k], p[2 * k + 1], q.start) < qw;
            takePair(p, counts);
        }
        return true;
    });
    // Interval k runs from the previous offset (0 for the first) to cuts[k].
    auto point = [&](double offset, double& x, double& y) {
        PolarTurns(x, y, r, s + offset);
        x += cx, y += cy;
    };
    auto from = [&](size_t k) { return k == 0 ? 0.0 : cuts[k - 1].offset; };
    for (size_t k = 0; k < cuts.size(); k++) {
        double mx, my;
        point((from(k) + cuts[k].offset) / 2, mx, my);
        // The marks are joined with |= because an interval can fail both this test and the next.
        if (arc.index != kBoundaryIndex && !Inside(work, mx, my)) cuts[k].mark |= kIntervalOutside;
        // Offset times radius times 6.28 is roughly the arc length: a quarter turn at radius 1
        // gives 1.57. Intervals too short to keep are ruled out here, before the obstacle tests,
        // so they cost no further work.
        if (!(r * (cuts[k].offset - from(k)) * 6.28 > tol1)) cuts[k].mark |= kIntervalOutside;
    }
    double aw = arc.width;
    double lineTol = 0.495 * aw + work->lineClearance, padTol = 0.495 * aw + work->padClearance;
    size_t open = 0;
    for (const ArcCut& c : cuts) open += c.mark == kIntervalOpen;
    double grow = aw / 2;
    ForNearSources(work, cx - r - grow, cy - r - grow, cx + r + grow, cy + r + grow, 0.0, [&](const SourceEntry& e) {
        if (!open) return false;
        if (arc.edge == 0 && e.index == arc.index) return true;
        if (e.tag == kSourceSpiral) return true;
        if (!EntryNear(work, e, cx - r - grow, cy - r - grow, cx + r + grow, cy + r + grow)) return true;
        for (size_t k = 0; k < cuts.size(); k++) {
            if (cuts[k].mark != kIntervalOpen) continue;
            double mx, my, sx, sy, ex, ey;
            point((from(k) + cuts[k].offset) / 2, mx, my);
            point(from(k), sx, sy);
            point(cuts[k].offset, ex, ey);
            int hit = kHitMiss;
            switch (e.tag) {
            // Here the interval is the curved side, so its ends can bend into the clearance of a
            // straight obstacle while its midpoint stays clear.
            case kSourceLine:
                hit = HitLine(e.item, mx, my, lineTol, nullptr);
                if (!hit) hit = HitLine(e.item, sx, sy, lineTol, nullptr);
                if (!hit) hit = HitLine(e.item, ex, ey, lineTol, nullptr);
                break;
            case kSourceFill: hit = HitSourceFill(work, e, mx, my, lineTol); break;
            case kSourceArc:
                hit = HitArc(e.item, mx, my, lineTol, nullptr);
                if (!hit) hit = HitArc(e.item, sx, sy, lineTol, nullptr);
                if (!hit) hit = HitArc(e.item, ex, ey, lineTol, nullptr);
                break;
            case kSourcePad: hit = HitPad(e.item, mx, my, padTol, nullptr); break;
            }
            if (hit) {
                cuts[k].mark = hit;
                open--;
            }
        }
        return true;
    });
    {
        ScreenHold hold;   // the items join a document the view may be drawing
        for (size_t k = 0; k < cuts.size(); k++) {
            if (cuts[k].mark != kIntervalOpen) continue;
            // The sum can pass a full turn: a start of 0.8 and an offset of 0.5 give 1.3, which is
            // 0.3.
            double start = NormalizeTurns(s + from(k));
            // A whole circle that nothing cut has one interval from 0 to 1 and comes out as a
            // single full-turn arc.
            AddRunItem(work, NewArcItem(work->dataFile, uint16_t(work->targetLayer), kFloodItemStyle,
                                        uint8_t(work->widthPrecision), aw, cx, cy, uint8_t(work->unitPrecision), r, start,
                                        cuts[k].offset - from(k), 0.0, 0.0, work->outputSignal));
        }
    }
    std::this_thread::yield();
    return 1;
}

// Clips the ring's pieces one after another. The index scope must outlive the loop, as the clip
// functions search for nearby pieces and sources through it. The result is 1 even when the run was
// stopped early, so the caller can't tell from it.
int EmitOutlineItems(IsolationWork* work, int mode) {
    IsolationIndexScope index(work);
    const std::vector<OutlinePiece>& ring = work->outlineRing;
    int lastValue = ring.empty() ? 0 : ring.back().index;
    for (size_t k = 0; k < ring.size(); k++) {
        const OutlinePiece& piece = ring[k];
        // Skipped boundary pieces remain in the ring, so they still cut the outlines of the items.
        if (!(mode == kEmitItemsOnly && piece.index == kBoundaryIndex)) {
            if (piece.tag == kItemLine) ClipOutlineLine(work, piece);
            else if (piece.tag == kItemArc) ClipOutlineArc(work, piece);
        }
        // Progress is shown once per source, at the last of its consecutive pieces. The size test
        // must come first, since it guards the look at the next piece.
        if (k + 1 == ring.size() || ring[k + 1].index != piece.index) ShowIsolationProgress(work, piece.index, lastValue);
        // The mask polls at every kIsolationPollSteps-th piece only if that constant is a power of
        // two. A stop keeps the items added so far, and they are still drawn below.
        if ((k & (kIsolationPollSteps - 1)) == 0 && IsolationStopped(work->window)) break;
    }
    DrawRunItems(work);
    return 1;
}
