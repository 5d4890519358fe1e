// Inline routes. Each try is written once along x; along y the same steps
// run with the two coordinates exchanged (u along the rat line, v across).
#include "nets/router/inlineroutes.h"

#include <algorithm>
#include <cmath>

#include "core/decode.h"
#include "core/items.h"
#include "nets/netscan.h"
#include "nets/router/freedistance.h"
#include "nets/router/padpattern.h"

namespace {

// Walks the document's members and routes the cheap rat lines that lie level or upright, layer by
// layer, with one straight track first and a five-track detour second. The free distances act as a
// quick filter and also name the pads in the way; the decision to add tracks lies with
// AddFramedTracksIfClear. The tries read the current signal and the spacings from the shared
// state, so the pass sets state->signal before it calls them. Success travels back as 1 through
// RouteAlong to FinishRatLineTurn, which yields the next member.
constexpr double kInlineTolerance = 0.001;

// Needs u1 <= u2: the distance is measured from the first end towards higher u only, and with the
// ends reversed u2 - u1 is negative and rejects nothing.
int TryStraight(RouterState* state, Cell* ratLine, uint16_t layer, const RouteFrame& f, double u1, double v1, double u2,
                double v2) {
    double w = RouteTrackWidth(state);
    double x = f.X(u1, v1), y = f.Y(u1, v1);
    double free = f.alongY ? FreeDistanceUp(state, layer, w, x, y, nullptr, state->signal)
                           : FreeDistanceRight(state, layer, w, x, y, nullptr, state->signal);
    if (free < u2 - u1) return 0;
    const double points[2][2] = {{u1, v1}, {u2, v2}};
    return AddFramedTracksIfClear(state, ratLine, layer, f, points, 2);
}

// The pad's extent across the rat line: its sizes as decoded, exchanged
// when the rotation left is an eighth of a turn or more.
double AcrossExtent(const PadData& pad, const RouteFrame& f) {
    double ex = pad.sizeX, ey = pad.sizeY;
    if (pad.rotation >= 0.125) std::swap(ex, ey);
    return f.alongY ? ex : ey;
}

// Looks ahead from both ends towards each other. The first obstacle met from each side must be a
// pad centred on the rat line, otherwise no detour is built.
int TryDetour(RouterState* state, Cell* ratLine, uint16_t layer, const RouteFrame& f, double u1, double v1, double u2,
              double v2) {
    double w = RouteTrackWidth(state);
    Cell* o1 = nullptr;
    Cell* o2 = nullptr;
    if (f.alongY) {
        FreeDistanceUp(state, layer, w, f.X(u1, v1), f.Y(u1, v1), &o1, state->signal);
        FreeDistanceDown(state, layer, w, f.X(u2, v2), f.Y(u2, v2), &o2, state->signal);
    } else {
        FreeDistanceRight(state, layer, w, f.X(u1, v1), f.Y(u1, v1), &o1, state->signal);
        FreeDistanceLeft(state, layer, w, f.X(u2, v2), f.Y(u2, v2), &o2, state->signal);
    }
    if (!o1 || !o2 || o1->tag != kItemPad || o2->tag != kItemPad) return 0;
    PadData p1, p2;
    DecodePad(&p1, o1);
    DecodePad(&p2, o2);
    double c1u = f.alongY ? p1.centerY : p1.centerX, c1v = f.alongY ? p1.centerX : p1.centerY;
    double c2u = f.alongY ? p2.centerY : p2.centerX, c2v = f.alongY ? p2.centerX : p2.centerY;
    if (std::fabs(c1v - v1) > kInlineTolerance || std::fabs(c2v - v2) > kInlineTolerance) return 0;
    // Each jog is centred midway between an end and the centre of the pad it faces.
    double m1 = (u1 + c1u) / 2, m2 = (u2 + c2u) / 2;
    // The pitch is asked for across the route, because the gap to pass through lies between
    // neighbours in that direction.
    int mask = f.alongY ? kPitchAlongX : kPitchAlongY;
    double pitch1 = PadPitchForPattern(o1, mask), pitch2 = PadPitchForPattern(o2, mask);
    if (pitch1 != 0 && pitch1 == pitch2) {   // between two pins of the column, above first
        // The jog runs 2 * s along u while it shifts by q. Pitch 0.1 gives q = 0.05 and s = 0.025,
        // so 0.05 along and 0.05 across, which is 45 degrees. Pitch 0.05 gives q = s = 0.025, a
        // flatter jog.
        double q = pitch1 / 2, s = q <= 0.049 ? q : q / 2;
        for (double side : {1.0, -1.0}) {
            const double points[6][2] = {{u1, v1},           {m1 - s, v1}, {m1 + s, c1v + side * q},
                                         {m2 - s, c2v + side * q}, {m2 + s, v2}, {u2, v2}};
            if (AddFramedTracksIfClear(state, ratLine, layer, f, points, 6)) return 1;
        }
        return 0;
    }
    // Only one pitch, or two different ones, ends the try; the bridge is for pads that both report
    // no pitch.
    if (pitch1 != 0 || pitch2 != 0) return 0;
    // A bridge over the obstacles, then one under them.
    double c = 0.75 * w + state->queries.lineToPad;
    double e1 = AcrossExtent(p1, f), e2 = AcrossExtent(p2, f);
    double b1 = v1 - e1 / 2, b2 = v2 - e2 / 2, t1 = v1 + e1 / 2, t2 = v2 + e2 / 2;
    double low = std::min({b1, b2, c1v, c2v}) - c, high = std::max({t1, t2, c1v, c2v}) + c;
    // The turn lies halfway between the outermost pad edge and the bridge. With w = 0.02,
    // lineToPad = 0.01 and a top edge at 0.05, c is 0.025, high 0.075, highTurn 0.0625 and d
    // 0.0125, so the bevel covers 0.0125 both ways.
    double lowTurn = (low + std::min(b1, b2)) / 2, highTurn = (high + std::max(t1, t2)) / 2;
    double d = high - highTurn;
    const double over[6][2] = {{u1, v1}, {u1, highTurn}, {u1 + d, high}, {u2 - d, high}, {u2, highTurn}, {u2, v2}};
    if (AddFramedTracksIfClear(state, ratLine, layer, f, over, 6)) return 1;
    d = lowTurn - low;
    const double under[6][2] = {{u1, v1}, {u1, lowTurn}, {u1 + d, low}, {u2 - d, low}, {u2, lowTurn}, {u2, v2}};
    return AddFramedTracksIfClear(state, ratLine, layer, f, under, 6);
}

// Tries every layer the rat line may take, straight first; 1 on success.
int RouteAlong(RouterState* state, Cell* ratLine, const RouteFrame& f, double u1, double v1, double u2, double v2) {
    // Layer 0 asks for the first layer, and a returned 0 ends the loop.
    for (uint16_t layer = NextRouteLayer(state, ratLine, 0); layer != 0; layer = NextRouteLayer(state, ratLine, layer)) {
        if (TryStraight(state, ratLine, layer, f, u1, v1, u2, v2)) return 1;
        if (TryDetour(state, ratLine, layer, f, u1, v1, u2, v2)) return 1;
    }
    return 0;
}

}  // namespace

int TryStraightTrackX(RouterState* state, Cell* ratLine, uint16_t layer, double x1, double y1, double x2, double y2) {
    return TryStraight(state, ratLine, layer, RouteFrame{false}, x1, y1, x2, y2);
}

// y goes in as u and x as v, so here the ends must be in order of y.
int TryStraightTrackY(RouterState* state, Cell* ratLine, uint16_t layer, double x1, double y1, double x2, double y2) {
    return TryStraight(state, ratLine, layer, RouteFrame{true}, y1, x1, y2, x2);
}

int TryInlineDetourX(RouterState* state, Cell* ratLine, uint16_t layer, double x1, double y1, double x2, double y2) {
    return TryDetour(state, ratLine, layer, RouteFrame{false}, x1, y1, x2, y2);
}

int TryInlineDetourY(RouterState* state, Cell* ratLine, uint16_t layer, double x1, double y1, double x2, double y2) {
    return TryDetour(state, ratLine, layer, RouteFrame{true}, y1, x1, y2, x2);
}

PassCounts RouteInlinePass(RouterState* state) {
    state->passCode = kPassInline;
    state->processed = state->routed = 0;
    Cell* head = state->document;
    // The members form a ring, so the walk ends on meeting the head again. A null document yields
    // zero counts.
    for (Cell* m = head ? NextMember(head) : nullptr; m && m != head && !RouterStopRequested(state);) {
        if (!RatLineFitsPass(m, kInlineCostLimit)) {
            m = NextMember(m);
            continue;
        }
        state->signal = ItemSignal(m);
        LineData rat;
        DecodeLine(&rat, m);
        double x1 = rat.x1, y1 = rat.y1, x2 = rat.x2, y2 = rat.y2, width = rat.width;
        int done = 0;
        if (std::fabs(y1 - y2) < kInlineTolerance) {
            state->processed++;
            if (x1 > x2) {
                std::swap(x1, x2);
                std::swap(y1, y2);
            }
            // Set after the swap, so x1 is already the low side; y may still differ within the
            // tolerance.
            state->createdExtents = {x1 - width, std::min(y1, y2) - width, x2 + width, std::max(y1, y2) + width};
            done = RouteAlong(state, m, RouteFrame{false}, x1, y1, x2, y2);
        }
        // Reached also by a rat line shorter than the tolerance both ways whose try along x
        // failed.
        if (!done && std::fabs(x1 - x2) < kInlineTolerance) {
            state->processed++;
            if (y1 > y2) {
                std::swap(x1, x2);
                std::swap(y1, y2);
            }
            state->createdExtents = {std::min(x1, x2) - width, y1 - width, std::max(x1, x2) + width, y2 + width};
            done = RouteAlong(state, m, RouteFrame{true}, y1, x1, y2, x2);
        }
        m = FinishRatLineTurn(state, m, done);
    }
    return RunningPassCounts(state);
}
