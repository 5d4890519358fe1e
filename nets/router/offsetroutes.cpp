// Offset routes. The jogs, the diagonal exit and the steps are written once
// along x; along y the same steps run with the two coordinates exchanged
// (u along the main direction, v across). The elbow and the diagonal legs
// are written for both directions as they are.
#include "nets/router/offsetroutes.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/decode.h"
#include "core/items.h"
#include "nets/netscan.h"
#include "nets/router/freedistance.h"

namespace {

// Routes cheap rat lines whose ends are offset from each other, trying eight shapes of straight
// and 45 degree tracks on one layer before moving to the next. The pass finds the pads at both
// ends and hands their half-sizes to the tries, which use them as the least straight run before a
// bend. A try works out its corner points from the room ahead and the pad sizes, then passes them
// to a function that adds the tracks only if they are clear. Signal, track width and spacings come
// from the shared state, so state->signal has to be set before a try runs.
constexpr double kOffsetTolerance = 0.001;
constexpr double kDiagonalFactor = 0.70710678118655;
// The elbow slides its bevel through its room in this order.
constexpr double kElbowFractions[] = {0.5, 0.625, 0.375, 0.75, 0.25, 0.875, 0.125, 1, 0};

// The free distance from (u, v) in the frame's direction (du, dv), one of
// them 0, for the track width, the current signal excused.
double FreeDistance(RouterState* state, uint16_t layer, const RouteFrame& f, double u, double v, int du, int dv,
                    Cell** obstacle) {
    double w = RouteTrackWidth(state), x = f.X(u, v), y = f.Y(u, v);
    // With the frame along y, u is the board's y, so the two steps change places as the
    // coordinates do.
    int dx = f.alongY ? dv : du, dy = f.alongY ? du : dv;
    if (dx > 0) return FreeDistanceRight(state, layer, w, x, y, obstacle, state->signal);
    if (dx < 0) return FreeDistanceLeft(state, layer, w, x, y, obstacle, state->signal);
    if (dy > 0) return FreeDistanceUp(state, layer, w, x, y, obstacle, state->signal);
    return FreeDistanceDown(state, layer, w, x, y, obstacle, state->signal);
}

// A pad met as the first obstacle (an unmarked Pad only): its centre and
// its size along u in the frame.
struct ObstaclePad {
    bool isPad = false;
    double cu = 0, cv = 0, sizeU = 0;
};

// A null obstacle, as when nothing limits the distance, gives isPad false, so callers need no
// check of their own.
ObstaclePad PadOf(const Cell* obstacle, const RouteFrame& f) {
    ObstaclePad o;
    if (!obstacle || obstacle->tag != kItemPad) return o;
    PadData pad;
    DecodePad(&pad, const_cast<Cell*>(obstacle));
    o.isPad = true;
    o.cu = f.alongY ? pad.centerY : pad.centerX;
    o.cv = f.alongY ? pad.centerX : pad.centerY;
    o.sizeU = f.alongY ? pad.sizeY : pad.sizeX;
    return o;
}

// A run out of the start along u, one 45 degree jog, a run into the end;
// a1 and a2 the pads' half-sizes along u.
int TryJog(RouterState* state, Cell* ratLine, uint16_t layer, const RouteFrame& f, double u1, double v1, double u2,
           double v2, double a1, double a2) {
    double w = RouteTrackWidth(state);
    if (u1 > u2) {
        std::swap(u1, u2);
        std::swap(v1, v2);
        // The half-sizes belong to their ends and must move with them.
        std::swap(a1, a2);
    }
    double L = u2 - u1, s = std::fabs(v2 - v1), reach = a1 + a2 + w / 2;
    // Ends on one line need no jog.
    if (s < kOffsetTolerance) return 0;
    if (!f.alongY && L < reach) return 0;
    if (f.alongY && L - reach < s && s < reach) return 0;
    Cell* o1 = nullptr;
    Cell* o2 = nullptr;
    double f1 = FreeDistance(state, layer, f, u1, v1, 1, 0, &o1);
    double f2 = FreeDistance(state, layer, f, u2, v2, -1, 0, &o2);
    // Each run must at least get out of its own pad before the jog begins.
    if (f1 < a1 || f2 < a2) return 0;
    // A 45 degree jog uses up s along u; what is left beyond both pads is split in two. With L =
    // 1, s = 0.2 and half-sizes 0.1, F is 0.3, both runs are 0.4 and the jog goes from 0.4 to 0.6.
    double F = (L - s - a1 - a2) / 2;
    if (F < 0) return 0;
    double g1 = a1 + F, g2 = a2 + F;
    // What one run lacks is given to the other, so g1 + g2 stays L - s and the jog keeps its 45
    // degrees. If the other side cannot take it either, the try ends here without the second
    // attempt.
    if (f1 < g1) {
        g2 += g1 - f1;
        g1 = f1;
        if (f2 < g2) return 0;
    }
    if (f2 < g2) {
        g1 += g2 - f2;
        g2 = f2;
        if (f1 < g1) return 0;
    }
    const double first[4][2] = {{u1, v1}, {u1 + g1, v1}, {u2 - g2, v2}, {u2, v2}};
    if (AddFramedTracksIfClear(state, ratLine, layer, f, first, 4)) return 1;

    // Again, with the jog placed by the obstacles: halfway between the
    // centres of two pads of one row.
    double A = f1, B = f2;
    ObstaclePad p1 = PadOf(o1, f), p2 = PadOf(o2, f);
    // Centres the jog between the end and the pad. A pad centre 1 ahead with s = 0.2 gives A =
    // 0.4, so the jog covers 0.4 to 0.6 around the middle 0.5. The run is not made shorter than
    // the pad's half-size.
    if (p1.isPad && std::fabs(p1.cv - v1) <= kOffsetTolerance) A = std::max((p1.cu - u1 - s) / 2, a1);
    if (p2.isPad && std::fabs(p2.cv - v2) <= kOffsetTolerance) B = std::max((u2 - p2.cu - s) / 2, a2);
    // Both runs need a track width beyond their pads, and together they must be able to fill L -
    // s.
    if (A < a1 + w || B < a2 + w || L - s > A + B) return 0;
    double X = L - s;
    double lineToLine = state->queries.lineToLine, lineToPad = state->queries.lineToPad;
    // A side is tight when an even split would bring the jog too near its obstacle. A pad's full
    // size along u is counted in, halved together with X.
    bool tight1 = p1.isPad ? w + (X + p1.sizeU) / 2 + lineToPad > A : w + X / 2 + lineToLine > A;
    bool tight2 = p2.isPad ? w + (X + p2.sizeU) / 2 + lineToPad > B : w + X / 2 + lineToLine > B;
    // The tight side keeps its run and the other takes the rest; the start wins when both are
    // tight. In each case A + B ends up as X, which holds the jog at 45 degrees.
    if (tight1) B = X - A;
    else if (tight2) A = X - B;
    else A = B = X / 2;
    const double second[4][2] = {{u1, v1}, {u1 + A, v1}, {u2 - B, v2}, {u2, v2}};
    return AddFramedTracksIfClear(state, ratLine, layer, f, second, 4);
}

// How far a 45 degree exit leaves the pad towards a side: the lead, or half
// the way to a pad ahead when that is less than twice the lead. 0 when the
// side has no room for the lead.
double ExitLength(RouterState* state, uint16_t layer, const RouteFrame& f, double u, double v, int side, double lead) {
    Cell* obstacle = nullptr;
    double free = FreeDistance(state, layer, f, u, v, 0, side, &obstacle);
    if (free < lead) return 0;
    ObstaclePad pad = PadOf(obstacle, f);
    if (pad.isPad) {
        double g = std::fabs(pad.cv - v) / 2;
        if (g < 2 * lead) return g;
    }
    return lead;
}

// hu and hv: half-sizes along and across u.
int TryExitThenJog(RouterState* state, Cell* ratLine, uint16_t layer, const RouteFrame& f, double u1, double v1,
                   double u2, double v2, double hu1, double hv1, double hu2, double hv2) {
    double w = RouteTrackWidth(state);
    if (u1 > u2) {
        std::swap(u1, u2);
        std::swap(v1, v2);
        std::swap(hu1, hu2);
        std::swap(hv1, hv2);
    }
    double lineToPad = state->queries.lineToPad;
    if (PadIsNearlySquare(hu1, hv1, w)) {
        // Enough to bring the track's edge past the pad's edge by the clearance, measured across
        // u.
        double lead = w / 2 + hv1 + lineToPad;
        int toward = v2 >= v1 ? 1 : -1;
        for (int side : {toward, -toward}) {
            double d = ExitLength(state, layer, f, u1, v1, side, lead);
            if (d <= 0) continue;
            double pu = u1 + d, pv = v1 + side * d;
            const double exit[2][2] = {{u1, v1}, {pu, pv}};
            // SegmentIsClear works in board coordinates, so the frame's points are converted
            // first.
            double xy[2][2] = {{f.X(u1, v1), f.Y(u1, v1)}, {f.X(pu, pv), f.Y(pu, pv)}};
            // The exit is tested before TryJog, because TryJog adds its tracks at once and a
            // blocked exit found later would leave half a route behind.
            if (!SegmentIsClear(&state->queries, layer, w, xy[0][0], xy[0][1], xy[1][0], xy[1][1], state->signal,
                                nullptr))
                continue;
            // The half-size at the exit point is 0, since the jog starts there in the open and not
            // in a pad.
            if (!TryJog(state, ratLine, layer, f, pu, pv, u2, v2, 0, hu2)) continue;
            AddFramedTracksIfClear(state, ratLine, layer, f, exit, 2);
            return 1;
        }
    }
    if (PadIsNearlySquare(hu2, hv2, w)) {
        double lead = w / 2 + hv2 + lineToPad;
        int toward = v1 > v2 ? 1 : -1;
        for (int side : {toward, -toward}) {
            double d = ExitLength(state, layer, f, u2, v2, side, lead);
            if (d <= 0) continue;
            // Mirrors the first case: the exit lies before the second pad, so d is taken off u.
            double pu = u2 - d, pv = v2 + side * d;
            const double exit[2][2] = {{pu, pv}, {u2, v2}};
            double xy[2][2] = {{f.X(pu, pv), f.Y(pu, pv)}, {f.X(u2, v2), f.Y(u2, v2)}};
            if (!SegmentIsClear(&state->queries, layer, w, xy[0][0], xy[0][1], xy[1][0], xy[1][1], state->signal,
                                nullptr))
                continue;
            // Here the far end is the exit point, so its half-size is the one passed as 0.
            if (!TryJog(state, ratLine, layer, f, u1, v1, pu, pv, hu1, 0)) continue;
            AddFramedTracksIfClear(state, ratLine, layer, f, exit, 2);
            return 1;
        }
    }
    return 0;
}

// Leads out of both pads along u, 45 degree bevels and a middle segment
// across; a1 and a2 the half-sizes along u.
int TryStep(RouterState* state, Cell* ratLine, uint16_t layer, const RouteFrame& f, double u1, double v1, double u2,
            double v2, double a1, double a2) {
    double w = RouteTrackWidth(state);
    if (u1 > u2) {
        std::swap(u1, u2);
        std::swap(v1, v2);
        std::swap(a1, a2);
    }
    if (std::fabs(v2 - v1) < kOffsetTolerance) return 0;
    // Guarantees a <= b below, so the bevels have a length of zero or more.
    if (a1 + a2 + 2 * w > u2 - u1) return 0;
    // Each bevel covers d along and d across. For u from 0 to 1, half-sizes and w of 0.1 and v
    // from 0 to 1: a = 0.2, b = 0.8, um = 0.5 and d = 0.3, so the middle segment runs from v = 0.3
    // to 0.7.
    double a = u1 + a1 + w, b = u2 - a2 - w, um = (a + b) / 2, d = (b - a) / 2;
    int J = v1 < v2 ? 1 : -1;
    double va = v1 + J * d, vb = v2 - J * d;
    // Tests just the two straight leads, to drop hopeless cases early; bevels and middle are left
    // to the clearance test.
    if (a - u1 > FreeDistance(state, layer, f, u1, v1, 1, 0, nullptr)) return 0;
    if (u2 - b > FreeDistance(state, layer, f, u2, v2, -1, 0, nullptr)) return 0;
    const double points[6][2] = {{u1, v1}, {a, v1}, {um, va}, {um, vb}, {b, v2}, {u2, v2}};
    return AddFramedTracksIfClear(state, ratLine, layer, f, points, 6);
}

}  // namespace

// A half-size of 0 stands for an end where no pad was found, and such an end never counts as
// square. At width 0.02 the half-sizes must differ by less than about 0.0141.
bool PadIsNearlySquare(double hx, double hy, double width) {
    return hx != 0 && hy != 0 && std::fabs(hx - hy) < kDiagonalFactor * width;
}

int TryOffsetJogX(RouterState* state, Cell* ratLine, uint16_t layer, double x1, double y1, double x2, double y2,
                  double a1, double a2) {
    return TryJog(state, ratLine, layer, RouteFrame{false}, x1, y1, x2, y2, a1, a2);
}

int TryOffsetJogY(RouterState* state, Cell* ratLine, uint16_t layer, double x1, double y1, double x2, double y2,
                  double a1, double a2) {
    return TryJog(state, ratLine, layer, RouteFrame{true}, y1, x1, y2, x2, a1, a2);
}

// One direction must exceed the other by more than four track widths and becomes the main one;
// anything nearer to a diagonal is refused.
int TryDiagonalExitThenJog(RouterState* state, Cell* ratLine, uint16_t layer, double x1, double y1, double x2,
                           double y2, double hx1, double hy1, double hx2, double hy2) {
    double w = RouteTrackWidth(state), DX = std::fabs(x2 - x1), DY = std::fabs(y2 - y1);
    if (DX > DY + 4 * w) return TryExitThenJog(state, ratLine, layer, RouteFrame{false}, x1, y1, x2, y2, hx1, hy1, hx2, hy2);
    if (DY > DX + 4 * w) return TryExitThenJog(state, ratLine, layer, RouteFrame{true}, y1, x1, y2, x2, hy1, hx1, hy2, hx2);
    return 0;
}

// Tries two shapes: along x out of the start and along y into the end, or the reverse. The
// half-sizes become the shortest runs and the free distances the longest; the bevel slides between
// the two.
int TryChamferedElbow(RouterState* state, Cell* ratLine, uint16_t layer, double x1, double y1, double x2, double y2,
                      double hx1, double hy1, double hx2, double hy2) {
    double w = RouteTrackWidth(state);
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
        std::swap(hx1, hx2);
        std::swap(hy1, hy2);
    }
    double DX = x2 - x1, DY = std::fabs(y2 - y1);
    // Only x was put in order, so the end can lie above or below the start, and J carries that
    // sign.
    int J = y2 >= y1 ? 1 : -1;
    Cell* signal = state->signal;
    // Capped at DX, because a run longer than the whole offset is of no use and kNoObstacle would
    // spoil the sums below.
    double fx1 = std::min(DX, FreeDistanceRight(state, layer, w, x1, y1, nullptr, signal));
    double fx2 = std::min(DX, FreeDistanceLeft(state, layer, w, x2, y2, nullptr, signal));
    double fy1 = std::min(DY, J > 0 ? FreeDistanceUp(state, layer, w, x1, y1, nullptr, signal)
                                    : FreeDistanceDown(state, layer, w, x1, y1, nullptr, signal));
    double fy2 = std::min(DY, J > 0 ? FreeDistanceDown(state, layer, w, x2, y2, nullptr, signal)
                                    : FreeDistanceUp(state, layer, w, x2, y2, nullptr, signal));
    if (2 * w + hx1 > fx1 && 2 * w + hx2 > fx2) return 0;
    if (2 * w + hy1 > fy1 && 2 * w + hy2 > fy2) return 0;
    // Both bevels at 45 degrees: what the runs leave of DX and DY is equal.
    double T = (DX - hx1) - (DY - hy2);
    if (T >= 0) hx1 += T;
    else hy2 -= T;
    T = (DX - hx2) - (DY - hy1);
    if (T >= 0) hx2 += T;
    else hy1 -= T;
    // Longest runs may only shrink, so the correction goes to the opposite side from the one
    // above.
    T = (DX - fx1) - (DY - fy2);
    if (T >= 0) fy2 -= T;
    else fx1 += T;
    T = (DX - fx2) - (DY - fy1);
    if (T >= 0) fy1 -= T;
    else fx2 += T;
    double A = fx1 - hx1, B = fy1 - hy1;   // room to slide the bevel of each shape
    if (A < 0 && B < 0) return 0;
    // Fraction 0 gives the longest bevel and 1 the shortest; both shapes are tried at one fraction
    // before the next.
    for (double k : kElbowFractions) {
        if (A >= 0) {
            // Adding the same A * k to both runs keeps the bevel at 45 degrees. For the example
            // above with no obstacles, A = 0.5 and k = 0.5 put the bevel from (0.75, 0) to (1,
            // 0.25).
            double xa = x1 + hx1 + A * k, ya = y2 - J * (A * k + hy2);
            const double across[4][2] = {{x1, y1}, {xa, y1}, {x2, ya}, {x2, y2}};
            if (AddRouteTracksIfClear(state, ratLine, layer, across, 4)) return 1;
        }
        if (B >= 0) {
            double yb = y1 + J * (B * k + hy1), xb = x2 - (B * k + hx2);
            const double up[4][2] = {{x1, y1}, {x1, yb}, {xb, y2}, {x2, y2}};
            if (AddRouteTracksIfClear(state, ratLine, layer, up, 4)) return 1;
        }
    }
    return 0;
}

int TryDiagonalLegRoute(RouterState* state, Cell* ratLine, uint16_t layer, double x1, double y1, double x2,
                        double y2, double hx1, double hy1, double hx2, double hy2) {
    double w = RouteTrackWidth(state), u = kDiagonalFactor * w;
    double DX = std::fabs(x2 - x1), DY = std::fabs(y2 - y1);
    bool byX = DX > DY;
    // Equal offsets leave no straight part, so this shape does not apply.
    if (!byX && !(DY > DX)) return 0;
    if (byX ? x1 > x2 : y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
        std::swap(hx1, hx2);
        std::swap(hy1, hy2);
    }
    if (byX) {
        // The pad the diagonal touches must be nearly square. The straight rest, DX - DY, must
        // reach past the other pad, and the diagonal must rise beyond its own pad.
        if (PadIsNearlySquare(hx1, hy1, w) && DY + hx2 + u < DX && hy1 + u < DY) {
            // The diagonal takes up all of DY: with DX = 1 and DY = 0.3 it bends 0.3 after x1 and
            // 0.7 remains straight. Using y2 itself makes it work for either sign.
            double xm = x1 + DY;
            const double out[3][2] = {{x1, y1}, {xm, y2}, {x2, y2}};
            if (AddRouteTracksIfClear(state, ratLine, layer, out, 3)) return 1;
        }
        if (PadIsNearlySquare(hx2, hy2, w) && DY + hx1 + u < DX && hy2 + u < DY) {
            double xm = x2 - DY;
            const double in[3][2] = {{x1, y1}, {xm, y1}, {x2, y2}};
            if (AddRouteTracksIfClear(state, ratLine, layer, in, 3)) return 1;
        }
        return 0;
    }
    if (PadIsNearlySquare(hx1, hy1, w) && DX + hy2 + u < DY && hx1 + u < DX) {
        double ym = y1 + DX;
        const double out[3][2] = {{x1, y1}, {x2, ym}, {x2, y2}};
        if (AddRouteTracksIfClear(state, ratLine, layer, out, 3)) return 1;
    }
    if (PadIsNearlySquare(hx2, hy2, w) && DX + hy1 + u < DY && hx2 + u < DX) {
        double ym = y2 - DX;
        const double in[3][2] = {{x1, y1}, {x1, ym}, {x2, y2}};
        if (AddRouteTracksIfClear(state, ratLine, layer, in, 3)) return 1;
    }
    return 0;
}

// Two 45 degree legs of half the smaller offset each, joined by a straight middle at half height.
// With DX = 1 and DY = 0.4 the middle runs from 0.2 to 0.8 after x1.
int TryDoubleDiagonalRoute(RouterState* state, Cell* ratLine, uint16_t layer, double x1, double y1, double x2,
                           double y2, double hx1, double hy1, double hx2, double hy2) {
    double w = RouteTrackWidth(state), u = kDiagonalFactor * w;
    if (hx1 == 0 || hy1 == 0 || hx2 == 0 || hy2 == 0) return 0;
    if (std::fabs(hx1 - hy1) > u || std::fabs(hx2 - hy2) > u) return 0;
    double DX = std::fabs(x2 - x1), DY = std::fabs(y2 - y1);
    if (DX > DY) {
        if (x1 > x2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
            // Only the half-sizes across the main direction are read from here on, so the other
            // pair need not be swapped.
            std::swap(hy1, hy2);
        }
        if (!(DY + hy1 + hy2 + u < DX && hy1 + hy2 + u < DY)) return 0;
        double ym = (y1 + y2) / 2;
        const double points[4][2] = {{x1, y1}, {x1 + DY / 2, ym}, {x2 - DY / 2, ym}, {x2, y2}};
        return AddRouteTracksIfClear(state, ratLine, layer, points, 4);
    }
    if (DY > DX) {
        if (y1 > y2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
            std::swap(hx1, hx2);
        }
        if (!(DX + hx1 + hx2 + u < DY && hx1 + hx2 + u < DX)) return 0;
        double xm = (x1 + x2) / 2;
        const double points[4][2] = {{x1, y1}, {xm, y1 + DX / 2}, {xm, y2 - DX / 2}, {x2, y2}};
        return AddRouteTracksIfClear(state, ratLine, layer, points, 4);
    }
    return 0;
}

int TryStepRouteX(RouterState* state, Cell* ratLine, uint16_t layer, double x1, double y1, double x2, double y2,
                  double hx1, double hx2) {
    return TryStep(state, ratLine, layer, RouteFrame{false}, x1, y1, x2, y2, hx1, hx2);
}

// Takes half-sizes along y, as y is the main direction here.
int TryStepRouteY(RouterState* state, Cell* ratLine, uint16_t layer, double x1, double y1, double x2, double y2,
                  double hy1, double hy2) {
    return TryStep(state, ratLine, layer, RouteFrame{true}, y1, x1, y2, x2, hy1, hy2);
}

PassCounts RouteOffsetPass(RouterState* state) {
    state->passCode = kPassOffset;
    state->processed = state->routed = 0;
    Cell* head = state->document;
    for (Cell* m = head ? NextMember(head) : nullptr; m && m != head && !RouterStopRequested(state);) {
        if (!RatLineFitsPass(m, kOffsetCostLimit)) {
            m = NextMember(m);
            continue;
        }
        // Needed before the layer loop, since the tries excuse this signal's own copper through
        // the state.
        state->signal = ItemSignal(m);
        LineData rat;
        DecodeLine(&rat, m);
        double x1 = rat.x1, y1 = rat.y1, x2 = rat.x2, y2 = rat.y2, width = rat.width;
        Cell* startPad = nullptr;
        Cell* endPad = nullptr;
        FindRatLineEndPads(&state->queries, m, &startPad, &endPad, nullptr, nullptr);
        // An end without a pad keeps 0: the runs there may then start bending at once, while
        // shapes that need a nearly square pad at that end drop out.
        double hx1 = 0, hy1 = 0, hx2 = 0, hy2 = 0;
        PadData pad;
        if (startPad) {
            DecodePad(&pad, startPad);
            hx1 = pad.sizeX / 2;
            hy1 = pad.sizeY / 2;
        }
        if (endPad) {
            DecodePad(&pad, endPad);
            hx2 = pad.sizeX / 2;
            hy2 = pad.sizeY / 2;
        }
        state->processed++;
        state->createdExtents = {std::min(x1, x2) - width, std::min(y1, y2) - width, std::max(x1, x2) + width,
                                 std::max(y1, y2) + width};
        int done = 0;
        for (uint16_t layer = NextRouteLayer(state, m, 0); layer != 0 && !done;
             layer = NextRouteLayer(state, m, layer)) {
            // The first success stops the chain, so this order decides which shape a rat line gets
            // when several would fit.
            done = TryOffsetJogX(state, m, layer, x1, y1, x2, y2, hx1, hx2) ||
                   TryOffsetJogY(state, m, layer, x1, y1, x2, y2, hy1, hy2) ||
                   TryChamferedElbow(state, m, layer, x1, y1, x2, y2, hx1, hy1, hx2, hy2) ||
                   TryDiagonalLegRoute(state, m, layer, x1, y1, x2, y2, hx1, hy1, hx2, hy2) ||
                   TryDoubleDiagonalRoute(state, m, layer, x1, y1, x2, y2, hx1, hy1, hx2, hy2) ||
                   TryStepRouteX(state, m, layer, x1, y1, x2, y2, hx1, hx2) ||
                   TryStepRouteY(state, m, layer, x1, y1, x2, y2, hy1, hy2) ||
                   TryDiagonalExitThenJog(state, m, layer, x1, y1, x2, y2, hx1, hy1, hx2, hy2);
        }
        // The walk goes on from the member returned here, whether or not a route was found.
        m = FinishRatLineTurn(state, m, done);
    }
    return RunningPassCounts(state);
}
