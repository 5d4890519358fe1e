// Schematic routes: the straight case, the search from both ends and the
// wires of the path found.
#include "nets/router/schematicroutes.h"

#include <cmath>
#include <limits>
#include <vector>

#include "core/decode.h"
#include "core/editwindow.h"
#include "core/extents.h"
#include "core/items.h"
#include "graphic/crosshair.h"
#include "graphic/previews.h"
#include "graphic/view.h"
#include "nets/netscan.h"
#include "nets/router/freedistance.h"
#include "platform/pause.h"
#include "render/backbuffer.h"
#include "render/screenregion.h"

namespace {

constexpr uint16_t kWireLayer = 2;
// World units for one search step. The pass copies it into gridStep, from which the turn costs,
// the meeting tolerance and the length limit of a straight connection are all derived.
constexpr double kSchematicGrid = 0.1;

// The sub-cells of one node found by code. A member may be null, so the search steps test the
// members they need before reading them.
struct NodeView {
    Cell* cost;
    Cell* x;
    Cell* y;
    Cell* parent;
};

NodeView ViewOf(Cell* node) {
    return {FindSubCell(node, kSearchCostCode), FindSubCell(node, kSearchXCode), FindSubCell(node, kSearchYCode),
            FindSubCell(node, kSearchParentCode)};
}

// The current node is simply the last member of the ring. AppendNode and PickBestFrontierNode both
// put a node there, so right after an expansion it is the newest child, and only after the pick is
// it the best one. Null when the ring holds nothing but its head.
Cell* CurrentNode(Cell* frontier) {
    Cell* last = PrevMember(frontier);
    return last == frontier ? nullptr : last;
}

Cell* ParentOf(Cell* node) {
    Cell* p = FindSubCell(node, kSearchParentCode);
    return p ? p->b.cell : nullptr;
}

double WireWidth(const RouterState* state) { return GetCellValue(state->lineWidthCell); }

// The side of its Component's box that the pin at (x, y) leaves by; none
// near a corner, outside a Component and for a box without width or height.
uint8_t ExitDirection(Cell* component, double x, double y) {
    if (!component) return kSearchNone;
    ComponentData box;
    DecodeComponent(&box, component);
    // The pin's place is scaled to the box, so the centre is 0 and the edges are -0.5 and 0.5. In
    // a box from (0, 0) to (2, 1), a pin at (2, 0.5) gives a = 0.5 and b = 0 and leaves by +x. The
    // division needs both sides finite and not zero.
    double w = box.x2 - box.x1, h = box.y2 - box.y1;
    if (!(w != 0) || !(h != 0) || !std::isfinite(w) || !std::isfinite(h)) return kSearchNone;
    double a = (x - box.x1) / w - 0.5, b = (y - box.y1) / h - 0.5;
    // At a corner both distances are equal and no side wins. Written as a negation, the test also
    // turns away a pin whose coordinates are not numbers.
    if (!(std::fabs(std::fabs(a) - std::fabs(b)) > 0.01)) return kSearchNone;
    if (std::fabs(b) > std::fabs(a)) return b >= 0 ? kSearchPlusY : kSearchMinusY;
    return a >= 0 ? kSearchPlusX : kSearchMinusX;
}

// Appends a node without looking at any chain.
Cell* AppendNode(Cell* frontier, Cell* parent, uint8_t directions, double x, double y, float cost) {
    Cell* node = ListAppendTagged(frontier, kSearchNodeTag);
    if (!node) return nullptr;
    // The whole word is cleared first because the float fills only its first part.
    CellWord c = WordOfInt(0);
    c.f[0] = cost;
    Cell* last = ChainAppendValue(node, kSearchCostCode, directions, WordOfInt(0), c);
    if (last) last = ChainAppendValue(last, kSearchXCode, 0, WordOf(x), WordOfInt(0));
    if (last) last = ChainAppendValue(last, kSearchYCode, 0, WordOf(y), WordOfInt(0));
    if (last) last = ChainAppendValue(last, kSearchParentCode, 0, WordOfInt(0), WordOfPtr(parent));
    // A node short of a sub-cell must not stay in the frontier: it is unlinked, its chain freed
    // and then the node itself, so the ring is as it was before the call.
    if (!last) {
        ListUnlink(node);
        FreeChain(node->link);
        node->link = nullptr;
        FreeCell(node);
        return nullptr;
    }
    return node;
}

// The world rectangle the chains of two nodes cover (either may be null),
// widened by the margin.
Extents ChainExtents(Cell* a, Cell* b, double margin) {
    // Starts empty and grows only by nodes that have both coordinates, so two null chains give an
    // empty box, which the display tests for before it opens any output.
    Extents box = EmptyExtents();
    for (Cell* node : {a, b})
        for (Cell* n = node; n; n = ParentOf(n)) {
            NodeView v = ViewOf(n);
            if (!v.x || !v.y) continue;
            double x = CellDouble(v.x), y = CellDouble(v.y);
            GrowExtentsByBox(&box, x - margin, y - margin, x + margin, y + margin);
        }
    return box;
}

// One wire of a found path or a straight connection.
void AddWire(RouterState* state, double x1, double y1, double x2, double y2) {
    AddRouteTrack(state, state->document, kWireLayer, WireWidth(state), x1, y1, x2, y2);
}

}  // namespace

double SnapToGrid(double v, double step) { return std::floor((v + step / 2) / step) * step; }

void StartSchematicSearch(RouterState* state, Cell* ratLine) {
    Cell* f1 = AllocCell();
    Cell* f2 = AllocCell();
    MakeRingOfOne(f1);
    MakeRingOfOne(f2);
    // Each head's link names the other head. PickBestFrontierNode relies on this to find its
    // target from the one frontier it is given.
    f1->link = f2;
    f2->link = f1;
    state->frontier1 = f1;
    state->frontier2 = f2;
    Cell* startComponent = nullptr;
    Cell* endComponent = nullptr;
    FindRatLineEndPads(&state->queries, ratLine, nullptr, nullptr, &startComponent, &endComponent);
    LineData rat;
    DecodeLine(&rat, ratLine);
    // The exit direction goes into the low nibble as if a step had already been made that way. The
    // first expansion therefore cannot go back into the Component, and leaving sideways costs a
    // turn. With no direction known, all four ways are open at the same price.
    AppendNode(f1, nullptr, ExitDirection(startComponent, rat.x1, rat.y1), rat.x1, rat.y1, 0.0f);
    AppendNode(f2, nullptr, ExitDirection(endComponent, rat.x2, rat.y2), rat.x2, rat.y2, 0.0f);
}

int AddSearchNode(Cell* frontier, Cell* parent, uint8_t directions, double x, double y, float cost) {
    // Only the node's own ancestors are compared, so another branch may hold the same point at
    // another cost. The small tolerance absorbs rounding in the snapped coordinates.
    for (Cell* n = parent; n; n = ParentOf(n)) {
        NodeView v = ViewOf(n);
        if (v.x && v.y && std::fabs(CellDouble(v.x) - x) <= 1e-6 && std::fabs(CellDouble(v.y) - y) <= 1e-6) return 0;
    }
    return AppendNode(frontier, parent, directions, x, y, cost) ? 1 : 0;
}

int ExpandSearchNode(RouterState* state, Cell* frontier) {
    Cell* node = CurrentNode(frontier);
    if (!node) return 0;
    // Marked before anything can fail, so that a node which cannot be expanded is not picked
    // again.
    node->tag |= kSearchNodeExpanded;
    NodeView v = ViewOf(node);
    if (!v.cost || !v.x || !v.y) return 0;
    double x = CellDouble(v.x), y = CellDouble(v.y), c = v.cost->b.f[0];
    // The low nibble is the step that reached this node, the high nibble the step before it: 0x12
    // means +y after +x, giving g = 2 and h = 1.
    uint8_t g = v.cost->subType & 0x0F, h = v.cost->subType >> 4;
    double step = state->gridStep;
    double free[4];   // +x, +y, -x, -y
    // The query answers in the order right, left, up, down, while the array follows kOrder; hence
    // the crossed indices 2 and 1.
    FreeDistancesSchematic(&state->queries, kWireLayer, WireWidth(state), x, y, &free[0], &free[2], &free[1], &free[3],
                           state->signal);
    static const uint8_t kOrder[4] = {kSearchPlusX, kSearchPlusY, kSearchMinusX, kSearchMinusY};
    static const uint8_t kReverse[4] = {kSearchMinusX, kSearchMinusY, kSearchPlusX, kSearchPlusY};
    int added = 0;
    for (int i = 0; i < 4; i++) {
        uint8_t dir = kOrder[i];
        // A step never doubles back on the one before it, and it needs a full grid step of free
        // room.
        if (g == kReverse[i] || !(free[i] >= step)) continue;
        double nx = x, ny = y;
        // Only the coordinate that moves is snapped. From a pin at x = 0.23 the step to +x lands
        // on 0.3, while y keeps its value until the path turns.
        if (dir == kSearchPlusX) nx = SnapToGrid(x + step, step);
        if (dir == kSearchMinusX) nx = SnapToGrid(x - step, step);
        if (dir == kSearchPlusY) ny = SnapToGrid(y + step, step);
        if (dir == kSearchMinusY) ny = SnapToGrid(y - step, step);
        double cost = c + step;
        // With step 0.1 going straight on costs 0.1, a turn 0.15, and a turn at a node that was
        // itself reached by a turn 0.3. This keeps staircases out when a path with fewer corners
        // exists.
        if (g != kSearchNone && g != dir) {   // a turn, dearer right after another one
            cost += step / 2;
            if (h != kSearchNone && h != g) cost += 1.5 * step;
        }
        added += AddSearchNode(frontier, node, uint8_t(g << 4 | dir), nx, ny, float(cost));
    }
    return added;
}

double PickBestFrontierNode(RouterState* state, Cell* frontier) {
    // Distances are measured to the other frontier's current node alone, so the two searches steer
    // towards each other's latest choice. An empty frontier on the other side leaves no target and
    // gives -1.
    Cell* target = CurrentNode(frontier->link);
    if (!target) return -1;
    NodeView t = ViewOf(target);
    if (!t.x || !t.y || !t.cost) return -1;
    double tx = CellDouble(t.x), ty = CellDouble(t.y);
    double bestScore = std::numeric_limits<double>::max(), bestD = -1;
    Cell* best = nullptr;
    for (Cell* n = PrevMember(frontier); n != frontier; n = PrevMember(n)) {
        if (n->tag != kSearchNodeTag) continue;
        NodeView v = ViewOf(n);
        if (!v.x || !v.y || !v.cost) continue;
        double d = std::fabs(CellDouble(v.x) - tx) + std::fabs(CellDouble(v.y) - ty);
        // The weight just below 1 breaks ties in favour of progress: a straight step of 0.1
        // towards the target takes 0.1 off d and adds 0.099, so the score falls slightly and the
        // newer node wins.
        double score = d + 0.99 * v.cost->b.f[0];
        if (d < state->gridStep / 2) {   // it meets the other frontier: taken at once
            best = n;
            bestD = d;
            break;
        }
        if (score < bestScore) {
            bestScore = score;
            best = n;
            bestD = d;
        }
    }
    if (!best) return -1;
    // Moving the node to the end is what makes it current for the next expansion, for the other
    // frontier's pick and for BuildPathTracks.
    ListMoveBefore(best, frontier);
    return bestD;
}

int BuildPathTracks(RouterState* state) {
    // The path from the rat line's end point (frontier 2's start) to the
    // meeting point, then frontier 1's chain back to the start point.
    std::vector<std::pair<double, double>> points;
    // Parents lead from the meeting point back to the start, so each is put in front; frontier 1's
    // chain below already runs the right way and is appended. Both lists must still have the met
    // nodes as their current ones.
    for (Cell* n = CurrentNode(state->frontier2); n; n = ParentOf(n)) {
        NodeView v = ViewOf(n);
        points.insert(points.begin(), {CellDouble(v.x), CellDouble(v.y)});
    }
    for (Cell* n = CurrentNode(state->frontier1); n; n = ParentOf(n)) {
        NodeView v = ViewOf(n);
        points.push_back({CellDouble(v.x), CellDouble(v.y)});
    }
    double w = WireWidth(state);
    auto near = [w](double a, double b) { return std::fabs(a - b) <= w; };
    int wires = 0;
    if (points.empty()) return 0;
    // s is where the running wire begins and l the furthest point it has reached. Points (0, 0),
    // (0.1, 0), (0.2, 0), (0.2, 0.1) with a width of 0.01 give two wires: one to (0.2, 0), then
    // one up to (0.2, 0.1).
    std::pair<double, double> s = points[0], l = points[0];
    if (points.size() > 1) l = points[1];
    for (size_t i = 2; i < points.size(); i++) {
        std::pair<double, double> p = points[i];
        // A run no longer than the wire width has no direction yet, so the next point simply
        // replaces its end. This also swallows the meeting point, which both chains contribute.
        if (near(l.first, s.first) && near(l.second, s.second)) l = p;
        else if (near(l.first, s.first) && near(p.first, s.first)) l = p;
        else if (near(l.second, s.second) && near(p.second, s.second)) l = p;
        else {
            if (l != s) {
                AddWire(state, l.first, l.second, s.first, s.second);
                wires++;
            }
            s = l;
            l = p;
        }
    }
    // No later point closes the last run, so it is written here; a run of no length makes no wire.
    if (l != s) {
        AddWire(state, l.first, l.second, s.first, s.second);
        wires++;
    }
    return wires;
}

int DrawSearchChain(RouterState* state, Cell* node) {
    EditingWindow* window = state->queries.window;
    int count = 0;
    Cell* previous = nullptr;
    for (Cell* n = node; n; previous = n, n = ParentOf(n)) {
        count++;
        if (!previous || !window) continue;
        NodeView a = ViewOf(previous), b = ViewOf(n);
        double x1 = CellDouble(a.x), y1 = CellDouble(a.y), x2 = CellDouble(b.x), y2 = CellDouble(b.y);
        if (x1 != x2 || y1 != y2) DrawPreviewSegment(window, 0, x1, y1, x2, y2);
    }
    return count;
}

void FreeSearchLists(RouterState* state) {
    // The heads are parted before release because the link of each leads to the other. Clearing
    // the state's pointers makes a second call harmless.
    for (Cell** f : {&state->frontier1, &state->frontier2}) {
        if (!*f) continue;
        (*f)->link = nullptr;
        ReleaseCellTree(*f);
        FreeCell(*f);
        *f = nullptr;
    }
}

PassCounts RouteSchematicPass(RouterState* state) {
    state->passCode = kPassSchematic;
    state->processed = state->routed = 0;
    state->gridStep = kSchematicGrid;
    double w = WireWidth(state), step = state->gridStep;
    Cell* head = state->document;
    // The stop request is asked between rat lines only; a search once begun runs to its end.
    for (Cell* m = head ? NextMember(head) : nullptr; m && m != head && !RouterStopRequested(state);) {
        if (!RatLineCostCell(m)) {
            m = NextMember(m);
            continue;
        }
        LineData rat;
        DecodeLine(&rat, m);
        if (rat.signal) state->signal = rat.signal;
        state->processed++;
        double dx = std::fabs(rat.x1 - rat.x2), dy = std::fabs(rat.y1 - rat.y2);
        // With a width of 0.01 the ends (0, 0) and (0, 0.12) qualify: they are aligned within the
        // width and no more than 0.15 apart.
        if ((dx <= w && dy <= 1.5 * step) || (dy <= w && dx <= 1.5 * step)) {
            state->routed++;
            AddWire(state, rat.x1, rat.y1, rat.x2, rat.y2);
            // The walk must go on from the answer, since the rat line has left the ring by then.
            m = RemoveRoutedRatLine(state, m);
            continue;
        }
        StartSchematicSearch(state, m);
        // The live display: each frontier's chain shown as it grows.
        EditingWindow* window = state->queries.window;
        bool display = state->displayFlags != 0 && window && window->View;
        Cell* shown[2] = {CurrentNode(state->frontier1), CurrentNode(state->frontier2)};
        // Each step opens the output only over the chains it changes: the
        // search takes hundreds of steps a connection, and looking for the
        // visible parts of the whole view each time made a run of a few
        // connections last minutes under a window system that answers each
        // look by a round trip. A cross-hair spans the view: it takes all.
        auto redraw = [&](int k, Cell* next) {
            bool wholeView = window->CrossHairState == kCrossHairDrawn;
            Extents box = ChainExtents(shown[k], next, 2 / window->Zoom);
            if (IsEmptyExtents(box)) return;
            // World y grows upwards and screen y downwards, so the top left corner takes maxY.
            ScreenPoint topLeft = WorldToScreenPoint(window, box.minX, box.maxY);
            ScreenPoint bottomRight = WorldToScreenPoint(window, box.maxX, box.minY);
            ScreenRegion region = RegionFromRect({topLeft.x, topLeft.y, bottomRight.x + 1, bottomRight.y + 1});
            BeginScreenOutputClipped(window->View, wholeView ? nullptr : &region);
            bool crossHair = EraseCrossHair(window);
            // Drawing the old chain again erases it, which works only if its nodes are unchanged
            // and still allocated. The cross-hair is taken off before and put back after so that
            // the two do not mix.
            DrawSearchChain(state, shown[k]);
            if (next) DrawSearchChain(state, next);
            shown[k] = next;
            if (crossHair) DrawCrossHair(window);
            if (!wholeView) BlitWorldRect(window, box);
            FinishScreenOutput(wholeView ? 0 : 1);
        };
        double d = -1;
        bool met = false;
        for (int round = 0; round < kSearchRounds && !met; round++) {
            for (int k = 0; k < 2; k++) {
                Cell* f = k == 0 ? state->frontier1 : state->frontier2;
                ExpandSearchNode(state, f);
                d = PickBestFrontierNode(state, f);
                if (display) {
                    redraw(k, CurrentNode(f));
                    // The pause shrinks from 25 ms in the first round to 15 in round 40 and 1 in
                    // round 98; later rounds do not wait, which also keeps the value from going
                    // negative.
                    PauseMilliseconds(round < 99 ? 25 - round / 4 : 0);
                }
                // The -1 of a frontier with nothing left to expand passes this test too and ends
                // the search early; the check on d after the loop tells it from a real meeting.
                if (d < step / 2) {
                    met = true;
                    break;
                }
            }
        }
        // Both chains are erased while their nodes still exist; after FreeSearchLists there would
        // be nothing left to draw them from.
        if (display) {
            redraw(0, nullptr);
            redraw(1, nullptr);
        }
        if (met && d >= 0) {
            state->routed++;
            // The wires are built from the node chains, so this has to come before the lists are
            // freed.
            BuildPathTracks(state);
            FreeSearchLists(state);
            m = RemoveRoutedRatLine(state, m);
            continue;
        }
        FreeSearchLists(state);
        m = NextMember(m);
    }
    return RunningPassCounts(state);
}
