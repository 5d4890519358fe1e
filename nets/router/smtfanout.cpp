// The surface-mount power and ground pass, one plane layer at a time.
#include "nets/router/smtfanout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "core/datafile.h"
#include "core/decode.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "nets/netscan.h"
#include "nets/router/freedistance.h"
#include "nets/router/padpattern.h"
#include "nets/router/routechecks.h"
#include "render/screenhold.h"

namespace {

// Edge flags compare pad centres with bounds taken from those same centres. A pad may therefore
// carry opposite flags: two pads stacked at the same x are both on the left and on the right edge.
constexpr double kEdgeTolerance = 0.001;
constexpr uint8_t kTestMark = kItemMarkNew;   // hides the pad from its own free distances

// The key holds the tag in its low byte and the subtype in its high byte, so one comparison
// settles both.
bool IsRecord(const Cell* m, uint16_t key) {
    return m->tag == kTagHeaderRecord && uint16_t(m->tag | m->subType << 8) == key;
}

// The record's name, trailing blanks trimmed; empty without one.
void RecordName(char* buffer, size_t size, Cell* record) {
    buffer[0] = 0;
    if (const Cell* text = FirstTextCell(record)) CopyCellText(buffer, size, text);
}

bool IsSurfacePad(const PadData& d) { return (d.flags & kPadTypeMask) >= kPadSurface; }

// Unused places stay 0, which ends the list for whoever shifts through it. Up, left, right packs
// to 2 | 4 << 4 | 8 << 8 = 0x842.
constexpr int Pack(int a, int b, int c = kFanOutNone) { return a | b << 4 | c << 8; }

// What one pad of the current signal works with.
struct FanOutPad {
    Cell* item;
    PadData d;
};

// Carried through the whole pass: plane changes with each layer, pending with each Component,
// while the track width w and the via size v stay fixed.
struct FanOut {
    RouterState* state;
    uint16_t plane;
    double w, v;
    // Starts as the Component's count of surface pads on the signal and falls as pads are joined.
    // It decides whether the second sweep in FanOutComponent runs.
    int pending;
    std::vector<Cell*> thisPlane;                 // tracks added for the plane in work
    std::unordered_set<Cell*> earlierPlanes;      // and for the planes before it
};

// The via centre beyond the pad's edge in the direction, when the free
// distance leaves room for it and the via and its track keep their
// clearances. The via test passes over the pad itself.
bool ViaPosition(FanOut& f, const FanOutPad& p, int direction, double free, double* vx, double* vy) {
    double sx = p.d.sizeX, sy = p.d.sizeY, cx = p.d.centerX, cy = p.d.centerY;
    bool alongX = direction == kFanOutRight || direction == kFanOutLeft;
    double size = alongX ? sx : sy;
    // The left side is the distance from the pad's centre to the via's far edge. With size 0.06, w
    // 0.01 and v 0.05 the via centre lies 0.06 out and its far edge 0.085, so free must be at
    // least 0.085. The via's near edge then stands w / 2 clear of the pad.
    if ((size + f.w) / 2 + f.v > free) return false;
    double reach = (size + f.v + f.w) / 2;
    double sign = direction == kFanOutRight || direction == kFanOutUp ? 1.0 : -1.0;
    *vx = alongX ? cx + sign * reach : cx;
    *vy = alongX ? cy : cy + sign * reach;
    RouterQueries* q = &f.state->queries;
    // The position is already written when a test fails here, so callers may use it only after a
    // true answer.
    return ViaIsClear(q, f.v, *vx, *vy, nullptr, p.item) &&
           SegmentIsClear(q, p.d.layer, f.w, cx, cy, *vx, *vy, f.state->signal, nullptr);
}

// The array order is right, left, up, down, as MeasureAround fills it; the two must change
// together.
double FreeAlong(int direction, const double free[4]) {
    switch (direction) {
    case kFanOutRight: return free[0];
    case kFanOutLeft: return free[1];
    case kFanOutUp: return free[2];
    case kFanOutDown: return free[3];
    default: return 0;
    }
}

// Marks the pad, measures around it and clears its marks again. The
// tracks by which an earlier plane of the signal fanned the pad out are
// hidden with it: they leave its centre and would close every way out, so
// a second plane of one signal would get no via at all.
void MeasureAround(FanOut& f, Cell* pad, const PadData& d, double free[4]) {
    std::vector<Cell*> own;
    FindTrackEndsAt(&f.state->queries, d.layer, std::min(d.sizeX, d.sizeY) / 2, d.centerX, d.centerY, &own);
    // Only lines whose tag is exactly kItemLine stay in the list, because the marks are later
    // removed by writing that plain tag back. A line carrying other marks would lose them.
    std::erase_if(own, [&](Cell* line) { return line->tag != kItemLine || !f.earlierPlanes.count(line); });
    // The marks are in the shown document: no repaint may see them.
    ScreenHold hold;
    pad->tag |= kTestMark;
    for (Cell* line : own) line->tag |= kTestMark;
    FreeDistancesAround(&f.state->queries, d.layer, f.w, d.centerX, d.centerY, &free[0], &free[1], &free[2], &free[3],
                        nullptr);
    for (Cell* line : own) line->tag = kItemLine;
    // Candidate takes only pads with the bare kItemPad tag, so a mark left behind would drop this
    // pad from the second sweep.
    pad->tag &= uint8_t(~(kItemMarkNew | kItemMarkGrabbed));
}

// Track and via count as one routed connection. The track is remembered so that MeasureAround can
// hide it when a later plane is in work. Lowering pending is left to the caller.
void AddFanOut(FanOut& f, const FanOutPad& p, double vx, double vy) {
    RouterState* s = f.state;
    s->routed++;
    f.thisPlane.push_back(AddRouteTrack(s, s->document, p.d.layer, f.w, p.d.centerX, p.d.centerY, vx, vy));
    AddRouteVia(s, s->document, f.plane, vx, vy);
}

Cell* Neighbour(Cell* pad, int direction) {
    Cell* n = nullptr;
    switch (direction) {
    case kFanOutRight: FindNeighbourPads(pad, &n, nullptr, nullptr, nullptr); break;
    case kFanOutLeft: FindNeighbourPads(pad, nullptr, &n, nullptr, nullptr); break;
    case kFanOutUp: FindNeighbourPads(pad, nullptr, nullptr, &n, nullptr); break;
    case kFanOutDown: FindNeighbourPads(pad, nullptr, nullptr, nullptr, &n); break;
    default: break;
    }
    return n;
}

// Joins the pads beyond the corner pad in the chain direction to it, one
// track from centre to centre each, up to the first that cannot be joined.
void RunChain(FanOut& f, const FanOutPad& corner, int direction) {
    RouterState* s = f.state;
    uint16_t layer = corner.d.layer;
    Cell* current = corner.item;
    double cx = corner.d.centerX, cy = corner.d.centerY;
    while (Cell* next = Neighbour(current, direction)) {
        PadData n;
        DecodePad(&n, next);
        const PadData& sized = direction == kFanOutUp ? n : corner.d;
        double r = std::min(sized.sizeX, sized.sizeY) / 2;
        // A track already ending on the next pad means it is joined, for instance by the chain
        // coming from the opposite corner, so the chain stops there.
        if (FindTrackEndAt(&s->queries, layer, r, n.centerX, n.centerY)) return;
        if (!SegmentIsClear(&s->queries, layer, f.w, cx, cy, n.centerX, n.centerY, s->signal, nullptr)) return;
        s->processed++;
        s->routed++;
        f.thisPlane.push_back(AddRouteTrack(s, s->document, layer, f.w, cx, cy, n.centerX, n.centerY));
        f.pending--;
        // The next track starts where this one ended, so the whole row hangs on the corner's
        // single via.
        current = next;
        cx = n.centerX;
        cy = n.centerY;
    }
}

bool Candidate(Cell* m, Cell* signal, FanOutPad* p) {
    if (m->tag != kItemPad) return false;
    DecodePad(&p->d, m);
    p->item = m;
    // Signals are compared by cell, not by name: the pass stores the signal's own header record in
    // the state.
    return IsSurfacePad(p->d) && ItemSignal(m) == signal;
}

// Walks the pads three times: for the bounds and the pending count, then for the directions the
// package pattern prescribes, and last, if pads are still pending, for any direction with room.
void FanOutComponent(FanOut& f, Cell* component) {
    RouterState* s = f.state;
    Cell* ring = component->link;
    if (!ring) return;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool any = false;
    f.pending = 0;
    for (Cell* m = NextMember(ring); m && m != ring; m = NextMember(m)) {
        if (ItemKind(m) != kItemPad) continue;
        PadData d;
        DecodePad(&d, m);
        // The first pad seeds the bounds; starting from the zeros would pull the origin into them.
        // Pads of every signal and type count here, since the edges describe the package and not
        // the signal.
        if (!any) {
            minX = maxX = d.centerX;
            minY = maxY = d.centerY;
            any = true;
        }
        minX = std::min(minX, d.centerX);
        maxX = std::max(maxX, d.centerX);
        minY = std::min(minY, d.centerY);
        maxY = std::max(maxY, d.centerY);
        f.pending += IsSurfacePad(d) && ItemSignal(m) == s->signal;
    }
    if (f.pending == 0) return;
    int pattern = ClassifyPadPattern(ring, nullptr) & 0xFF;

    for (Cell* m = NextMember(ring); m && m != ring; m = NextMember(m)) {
        FanOutPad p;
        if (!Candidate(m, s->signal, &p)) continue;
        // With pads at x 1 and 2 and y 0 to 3, the pad at (1, 0) gets left and bottom, 5, while
        // the one at (1, 1) gets left alone, 1, which in the two-column pattern yields no list.
        int edges = (std::fabs(p.d.centerX - minX) <= kEdgeTolerance ? kEdgeLeft : 0) |
                    (std::fabs(p.d.centerX - maxX) <= kEdgeTolerance ? kEdgeRight : 0) |
                    (std::fabs(p.d.centerY - minY) <= kEdgeTolerance ? kEdgeBottom : 0) |
                    (std::fabs(p.d.centerY - maxY) <= kEdgeTolerance ? kEdgeTop : 0);
        int chain = kFanOutNone;
        int list = FanOutDirections(pattern, edges, &chain);
        if (list == 0) continue;
        s->processed++;
        double free[4];
        MeasureAround(f, m, p.d, free);
        double vx = 0, vy = 0;
        bool found = false;
        // Tries the packed directions from the lowest four bits up: 0x842 gives up, left, right,
        // then becomes 0 and ends the loop.
        for (int l = list; l && !found; l >>= 4) found = ViaPosition(f, p, l & 0xF, FreeAlong(l & 0xF, free), &vx, &vy);
        if (!found) continue;
        AddFanOut(f, p, vx, vy);
        f.pending--;
        // A chain runs only from a corner that got its via; otherwise its neighbours wait for the
        // second sweep.
        if (chain != kFanOutNone) RunChain(f, p, chain);
    }
    // The count can drop below zero: a corner reached by another corner's chain still gets its own
    // try above, and success lowers the count again.
    if (f.pending <= 0) return;

    for (Cell* m = NextMember(ring); m && m != ring; m = NextMember(m)) {
        FanOutPad p;
        if (!Candidate(m, s->signal, &p)) continue;
        double half = std::min(p.d.sizeX, p.d.sizeY) / 2;
        if (FindTrackEndAt(&s->queries, p.d.layer, half, p.d.centerX, p.d.centerY)) continue;
        s->processed++;
        double free[4];
        MeasureAround(f, m, p.d, free);
        // Largest free distance first; ties in this order.
        const int order[4] = {kFanOutUp, kFanOutDown, kFanOutRight, kFanOutLeft};
        double left[4];
        for (int i = 0; i < 4; i++) left[i] = FreeAlong(order[i], free);
        double vx = 0, vy = 0;
        bool found = false;
        // Each direction tried is set to 0, so the loop ends after four tries at most. With up
        // 0.1, down 0.3, right 0 and left 0.3 it tries down, left, up, and never right.
        while (!found) {
            int best = -1;
            for (int i = 0; i < 4; i++)
                if (left[i] > 0 && (best < 0 || left[i] > left[best])) best = i;
            if (best < 0) break;
            found = ViaPosition(f, p, order[best], left[best], &vx, &vy);
            left[best] = 0;
        }
        if (found) AddFanOut(f, p, vx, vy);
    }
}

}  // namespace

// Two-pad and three-pad patterns test single edge bits, since their pads may carry further flags.
// The row and column patterns need an exact corner.
int FanOutDirections(int patternCode, int edgeFlags, int* chain) {
    constexpr int U = kFanOutUp, D = kFanOutDown, L = kFanOutLeft, R = kFanOutRight;
    *chain = kFanOutNone;
    auto corner = [&](int list, int chainDirection) {
        *chain = chainDirection;
        return list;
    };
    switch (patternCode) {
    case kPatternTwoStacked: return (edgeFlags & kEdgeTop) ? Pack(U, L, R) : Pack(D, R, L);
    case kPatternTwoSideBySide: return (edgeFlags & kEdgeRight) ? Pack(R, D, U) : Pack(L, U, D);
    case kPatternThreeLeftPair:
        // The lone pad is tested first and heads outward. The two of the pair head away from each
        // other, then to their own side, never towards one another.
        if (edgeFlags & kEdgeRight) return Pack(R, D, U);
        if (edgeFlags & kEdgeBottom) return Pack(D, L);
        if (edgeFlags & kEdgeTop) return Pack(U, L);
        return 0;
    case kPatternThreeRightPair:
        if (edgeFlags & kEdgeLeft) return Pack(L, U, D);
        if (edgeFlags & kEdgeBottom) return Pack(D, R);
        if (edgeFlags & kEdgeTop) return Pack(U, R);
        return 0;
    case kPatternThreeBottomPair:
        if (edgeFlags & kEdgeTop) return Pack(U, R, L);
        if (edgeFlags & kEdgeLeft) return Pack(L, D);
        if (edgeFlags & kEdgeRight) return Pack(R, D);
        return 0;
    case kPatternThreeTopPair:
        if (edgeFlags & kEdgeBottom) return Pack(D, L, R);
        if (edgeFlags & kEdgeLeft) return Pack(L, U);
        if (edgeFlags & kEdgeRight) return Pack(R, U);
        return 0;
    // Only the four corners match. They leave past the end of their column, and the chain runs the
    // opposite way, along the column. Pads in between get 0 and depend on that chain or on the
    // second sweep.
    case kPatternTwoColumns:
        switch (edgeFlags) {
        case kEdgeLeft | kEdgeBottom: return corner(Pack(D, R, L), U);
        case kEdgeRight | kEdgeBottom: return corner(Pack(D, L, R), U);
        case kEdgeLeft | kEdgeTop: return corner(Pack(U, R, L), D);
        case kEdgeRight | kEdgeTop: return corner(Pack(U, L, R), D);
        default: return 0;
        }
    case kPatternTwoRows:
        switch (edgeFlags) {
        case kEdgeLeft | kEdgeBottom: return corner(Pack(L, D, U), R);
        case kEdgeRight | kEdgeBottom: return corner(Pack(R, D, U), L);
        case kEdgeLeft | kEdgeTop: return corner(Pack(L, U, D), R);
        case kEdgeRight | kEdgeTop: return corner(Pack(R, U, D), L);
        default: return 0;
        }
    // With any other pattern every pad gets 0, which leaves the whole Component to the second
    // sweep.
    default: return 0;
    }
}

PassCounts RouteSmtPowerGround(RouterState* state) {
    state->passCode = kPassPowerGround;
    state->processed = state->routed = 0;
    Cell* head = state->document;
    FanOut f{state, 0, GetCellValue(state->lineWidthCell), GetCellValue(state->viaSizeCell), 0, {}, {}};
    // Header records stand at the front of the document's ring, so the first cell of another kind
    // ends the search for layers.
    for (Cell* layer = head ? NextMember(head) : nullptr; layer && layer != head && layer->tag == kTagHeaderRecord;
         layer = NextMember(layer)) {
        if (!IsRecord(layer, kHeaderKeyLayer)) continue;
        Cell* type = layer->link;
        // The type sits in the low three bits of the code's subtype; a layer without a type code
        // gets -1 and is passed over.
        int layerType = type && type->tag == kLayerCodeScreen ? type->subType & 7 : -1;
        if (layerType != kLayerCopper && layerType != kLayerPlane) continue;
        char layerName[256], signalName[256];
        RecordName(layerName, sizeof layerName, layer);
        Cell* supply = nullptr;
        for (Cell* r = NextMember(head); r != head && r->tag == kTagHeaderRecord && !supply; r = NextMember(r)) {
            if (!IsRecord(r, kHeaderKeySignal)) continue;
            RecordName(signalName, sizeof signalName, r);
            if (std::strcmp(layerName, signalName) == 0) supply = r;
        }
        if (!supply) continue;
        state->signal = supply;
        f.plane = layer->value;
        // A stop request is seen between Components, so one that has begun is finished. Tracks and
        // vias added on the way are no Components and are passed over.
        for (Cell* m = NextMember(head); m != head && !RouterStopRequested(state); m = NextMember(m))
            if (m->tag == kItemComponent) FanOutComponent(f, m);
        // Handed over only when the layer is done: during its own plane these tracks still count
        // as obstacles, and only later planes hide them.
        f.earlierPlanes.insert(f.thisPlane.begin(), f.thisPlane.end());
        f.thisPlane.clear();
    }
    return RunningPassCounts(state);
}
