// Router state, routed items, deletion of earlier routes, rat-line costs and
// order, and the next routing layer.
#include "nets/router/routerstate.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/undo.h"
#include "nets/contact.h"
#include "core/docevents.h"
#include "render/screenhold.h"

namespace {

// Returns the item itself when it has no sub-cells, so the result can serve as the end of the
// chain in either case. The item must not be null.
Cell* LastSubCell(Cell* item) {
    Cell* last = item;
    while (last->link) last = last->link;
    return last;
}

// Marks a new item with the running pass, journals it into the run's step
// and takes it into the created extents and the index. The caller made and
// linked the item inside the same ScreenHold.
Cell* FinishRoutedItem(RouterState* state, Cell* item) {
    // The pass code fills bits 24 to 31 and the routed count the low 24 bits: pass 3 with 5 rat
    // lines routed gives 3 × 16777216 + 5 = 50331653. FinishRatLineTurn raises the count after a
    // shape is placed, so the tracks of one rat line share one number.
    CellWord mark = WordOfInt(int64_t(uint32_t(state->passCode) << 24) + (state->routed & 0xFFFFFF));
    // A failure here comes before the item is journaled or indexed, so unlinking and releasing it
    // is enough to undo its creation.
    if (!ChainAppendValue(LastSubCell(item), kRouteMarkCode, 0, mark, WordOfPtr(state->signal))) {
        ListUnlink(item);
        ReleaseCellTree(item);
        return nullptr;
    }
    JournalAdded(state->document, item, UndoJoinAt(state->undoCounter));
    state->undoCounter++;
    GrowExtents(&state->createdExtents, item);
    // The index takes the item as the last of its walk: only a tie of equal
    // distances between a new track and a later item can tell.
    NetScanIndex& index = state->queries.index;
    // An index already built for this document must learn of the new copper, or the next clearance
    // test would route through it. If appending fails the index is dropped and the next query
    // rebuilds it from the document.
    if (index.dataFile == state->document && !AppendNetScanIndexItem(&index, item)) ForgetRouterIndex(&state->queries);
    return item;
}

float CostOf(const Cell* cost) { return cost->b.f[0]; }

// The layer both pads of a rat line share (signed), else 0.
int RatLineLayerKey(const Cell* cost) {
    // The two pads' layers are packed in one word, low half and high half. 0x00010001 gives 1,
    // while 0x00100001 names two different layers and gives 0, the same key as a line with no
    // layer set.
    int16_t a = int16_t(cost->a.u & 0xFFFF), b = int16_t((cost->a.u >> 16) & 0xFFFF);
    return a == b ? a : 0;
}

}  // namespace

// The whole tag is compared, so a rat line with a mark on its tag does not count as one, here or
// in the functions that build on this test.
bool IsRatLine(const Cell* item) { return item->tag == kItemLine && item->value == kRatnestLayer; }

// Looks at the first sub-cell only; a cost cell further down the chain is not found.
Cell* RatLineCostCell(const Cell* item) {
    return IsRatLine(item) && item->link && item->link->tag == kLineCost ? item->link : nullptr;
}

int StartRouterState(RouterState* state, EditingWindow* window) {
    if (!FillRouterQueries(&state->queries, window)) return 0;
    state->document = window->ActiveDataFile;
    state->editorKind = DataFileKind(state->document);
    return 1;
}

// Makes no clearance test. Callers that need one go through AddRouteTracksIfClear or ask
// SegmentIsClear first.
Cell* AddRouteTrack(RouterState* state, Cell* listPosition, uint16_t layer, double width, double x1, double y1,
                    double x2, double y2) {
    uint8_t widthSub = state->lineWidthCell ? state->lineWidthCell->subType : kCoordinateSubType;
    ScreenHold hold;
    Cell* item = NewLineItem(listPosition, layer, kRoutedTrackSubType, widthSub, width, x1, y1, x2, y2, nullptr);
    return item ? FinishRoutedItem(state, item) : nullptr;
}

// Joins consecutive points, so 4 points make 3 tracks. All segments are tested before the first is
// added, which keeps a blocked last segment from leaving the earlier ones behind. Fewer than two
// points add nothing and answer 1.
int AddRouteTracksIfClear(RouterState* state, Cell* listPosition, uint16_t layer, const double (*points)[2],
                          int count) {
    double w = GetCellValue(state->lineWidthCell);
    for (int i = 0; i + 1 < count; i++) {
        const double* a = points[i];
        const double* b = points[i + 1];
        if (!SegmentIsClear(&state->queries, layer, w, a[0], a[1], b[0], b[1], state->signal, nullptr)) return 0;
    }
    for (int i = 0; i + 1 < count; i++) {
        const double* a = points[i];
        const double* b = points[i + 1];
        if (!AddRouteTrack(state, listPosition, layer, w, a[0], a[1], b[0], b[1])) return 0;
    }
    return 1;
}

Cell* AddRouteVia(RouterState* state, Cell* listPosition, uint16_t layer, double x, double y) {
    double size = GetCellValue(state->viaSizeCell), hole = GetCellValue(state->viaHoleCell);
    ScreenHold hold;
    // The constructor gets just the style bits of the via's sub-type; the full value is written
    // once the pad exists.
    Cell* item = NewPadItem(listPosition, layer, kRoutedViaSubType & kItemStyleMask, kCoordinateSubType, size, size,
                            hole, x, y, 0.0, 0, nullptr, nullptr);
    if (!item) return nullptr;
    item->subType = kRoutedViaSubType;
    // Sizes and hole keep the precision of the default via's cells; the
    // rotation is stored even when 0.
    for (Cell* c = item->link; c; c = c->link) {
        if ((c->tag == kPadSizeX || c->tag == kPadSizeY) && state->viaSizeCell) c->subType = state->viaSizeCell->subType;
        if (c->tag == kPadHole && state->viaHoleCell) c->subType = state->viaHoleCell->subType;
    }
    // The rotation goes to the end of the chain before FinishRoutedItem, which looks up the end
    // again and puts the route mark behind it.
    if (!ChainAppendValue(LastSubCell(item), kPadRotation, kCoordinateSubType, WordOf(0.0), WordOfInt(0))) {
        ListUnlink(item);
        ReleaseCellTree(item);
        return nullptr;
    }
    return FinishRoutedItem(state, item);
}

int DeleteRoutes(RouterState* state, DeleteRoutesMode mode) {
    Cell* head = state->document;
    if (!head) return 0;
    const auto& copper = state->queries.copperLayers;
    bool autoOnly = mode == DeleteRoutesMode::kAutoRoutes;
    int deleted = 0;
    for (Cell* m = PrevMember(head); m != head;) {
        // Taken before the deletion, because a deleted item can no longer lead the walk to its
        // neighbour.
        Cell* before = PrevMember(m);
        bool remove = false;
        switch (m->tag) {   // marked items (tag above 15) are not touched
        case kItemLine:
            // A Fill is no route, even on copper.
            remove = copper.test(m->value) && !FirstFillVertex(m) && (!autoOnly || ItemOrigin(m) == kOriginAutoRoute);
            break;
        case kItemArc:
            remove = copper.test(m->value) && (!autoOnly || ItemOrigin(m) == kOriginAutoRoute);
            break;
        case kItemPad:
            if ((m->subType & 7) == 3) remove = !autoOnly || ItemOrigin(m) == kOriginAutoRoute;
            if ((m->subType & 7) == 7) remove = true;   // a schematic dot, whatever its origin
            break;
        default:
            break;
        }
        if (remove) {
            ScreenHold hold;
            // The undo counter and the result advance only for deletions that were journaled.
            if (JournalDeleted(head, m, UndoJoinAt(state->undoCounter))) {
                state->undoCounter++;
                deleted++;
            }
        }
        m = before;
    }
    // The index holds pointers to the deleted cells, so it has to go before the next query.
    if (deleted) ForgetRouterIndex(&state->queries);
    return deleted;
}

// Multiplies each rat line's cost by the number of intersections counted among lines with the same
// layer key. A cost of 1.5 with a count of 3 becomes 4.5. The old cost is a factor, so a second
// call would multiply again.
int AssignRatLineCosts(RouterState* state) {
    Cell* head = state->document;
    if (!head) return 0;
    struct Rat {
        Cell* cost;
        int key;
        double x1, y1, x2, y2;
    };
    std::vector<Rat> rats;
    for (Cell* m = PrevMember(head); m != head; m = PrevMember(m)) {
        if (!IsRatLine(m)) continue;
        Cell* cost = RatLineCostCell(m);
        // A rat line without a cost starts at 1.0 with both layers 0, which puts it in key group
        // 0. If the cell cannot be made, the line is left out of the counts and the result.
        if (!cost) {
            CellWord one = WordOfInt(0);
            one.f[0] = 1.0f;
            ScreenHold hold;
            cost = ChainAppendValue(m, kLineCost, 0, WordOfInt(0), one);
            if (!cost) continue;
        }
        LineData line;
        DecodeLine(&line, m);
        rats.push_back({cost, RatLineLayerKey(cost), line.x1, line.y1, line.x2, line.y2});
    }
    // Counts first, then the costs, so every count reads the same lines.
    std::vector<int> crossings(rats.size(), 0);
    for (size_t a = 0; a < rats.size(); a++) {
        const Rat& A = rats[a];
        // The inner loop does not skip the line itself, and the work grows with the square of the
        // number of rat lines.
        for (const Rat& B : rats) {
            if (B.key != A.key) continue;
            if (!BoxesOverlap(A.x1, A.y1, A.x2, A.y2, 0, B.x1, B.y1, B.x2, B.y2, 0)) continue;
            if (SegmentsIntersect(A.x1, A.y1, A.x2, A.y2, B.x1, B.y1, B.x2, B.y2)) crossings[a]++;
        }
    }
    ScreenHold hold;
    for (size_t a = 0; a < rats.size(); a++) rats[a].cost->b.f[0] = float(crossings[a]) * CostOf(rats[a].cost);
    return int(rats.size());
}

// Orders the rat lines by rising cost, equal costs keeping their order, and moves as few cells as
// this scheme allows. Costs 3, 1, 2, 5, 4: 3 and 5 stay, 1 and 2 go before 3, 4 goes before 5.
int SortRatLines(RouterState* state) {
    Cell* head = state->document;
    if (!head) return 0;
    std::vector<Cell*> rats;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m))
        if (RatLineCostCell(m)) rats.push_back(m);
    // The rat lines that no earlier one outprices stay; each other one goes
    // in front of the first staying one dearer than it, the cheapest first.
    std::vector<Cell*> staying;
    // Runs parallel to staying: entry q collects the lines to be put in front of staying[q].
    std::vector<std::vector<Cell*>> movedBefore;
    for (Cell* r : rats) {
        float c = CostOf(r->link);
        if (staying.empty() || !(c < CostOf(staying.back()->link))) {
            staying.push_back(r);
            movedBefore.emplace_back();
            continue;
        }
        // The staying costs never fall, so a binary search works. The last of them is dearer than
        // c, so a position is always found, and taking the first strictly dearer one keeps equal
        // costs in order.
        auto q = std::upper_bound(staying.begin(), staying.end(), c,
                                  [](float v, Cell* s) { return v < CostOf(s->link); });
        movedBefore[size_t(q - staying.begin())].push_back(r);
    }
    for (size_t q = 0; q < staying.size(); q++) {
        std::vector<Cell*>& group = movedBefore[q];
        std::stable_sort(group.begin(), group.end(),
                         [](Cell* a, Cell* b) { return CostOf(a->link) < CostOf(b->link); });
        ScreenHold hold;
        for (Cell* r : group) ListMoveBefore(r, staying[q]);
    }
    return int(rats.size());
}

// Start with after = 0 and pass each answer back in; 0 means no layer is left. A rat line tied to
// one layer gets that layer once, without a look at routingLayers, and one whose pads lie on two
// different layers gets none.
uint16_t NextRouteLayer(const RouterState* state, Cell* item, uint16_t after) {
    if (Cell* cost = item ? RatLineCostCell(item) : nullptr) {
        int16_t a = int16_t(cost->a.u & 0xFFFF), b = int16_t((cost->a.u >> 16) & 0xFFFF);
        if (a != 0 && b != 0 && a != b) return 0;
        if (a != 0 || b != 0) return after == 0 ? uint16_t(a != 0 ? a : b) : 0;
    }
    // The counter is 32 bits wide because a 16-bit one would wrap before reaching 0x10000.
    for (uint32_t layer = uint32_t(after) + 1; layer < 0x10000; layer++) {
        // Skips eight unused layers at once: with 8 to 15 empty, layer becomes 15 and the loop's
        // increment goes on at 16.
        if ((layer & 7) == 0 && layer + 8 <= 0x10000) {
            bool empty = true;
            for (uint32_t k = layer; k < layer + 8; k++) empty = empty && !state->routingLayers.test(k);
            if (empty) {
                layer += 7;
                continue;
            }
        }
        if (state->routingLayers.test(layer)) return uint16_t(layer);
    }
    return 0;
}

Cell* RemoveRoutedRatLine(RouterState* state, Cell* ratLine) {
    // Read while the rat line is still in the ring, since the caller continues its walk from here.
    Cell* next = NextMember(ratLine);
    {
        ScreenHold hold;
        if (JournalDeleted(state->document, ratLine, UndoJoinAt(state->undoCounter))) state->undoCounter++;
    }
    AnnounceRoutedArea(state);
    return next;
}

// The limit is exclusive: with 2.5, a cost of 2.5 does not fit. A layer of 0 sets no restriction,
// so only two different non-zero layers rule the line out.
bool RatLineFitsPass(const Cell* item, float costLimit) {
    Cell* cost = RatLineCostCell(item);
    if (!cost) return false;
    int16_t layerA = int16_t(cost->a.u & 0xFFFF), layerB = int16_t(cost->a.u >> 16);
    return cost->b.f[0] < costLimit && !(layerA != 0 && layerB != 0 && layerA != layerB);
}

// A routed rat line has left the ring, so the walk must go on from the returned cell and not from
// ratLine.
Cell* FinishRatLineTurn(RouterState* state, Cell* ratLine, bool routed) {
    if (!routed) return NextMember(ratLine);
    state->routed++;
    Cell* next = RemoveRoutedRatLine(state, ratLine);
    std::this_thread::yield();
    return next;
}

PassCounts RunningPassCounts(const RouterState* state) { return PassCounts{state->processed, state->routed}; }

// Points are given in the frame's coordinates and mapped to the document before testing. The
// buffer holds 6 points, or 5 tracks; a longer path is refused with nothing added.
int AddFramedTracksIfClear(RouterState* state, Cell* listPosition, uint16_t layer, const RouteFrame& f,
                           const double (*points)[2], int count) {
    double xy[6][2];
    if (count > 6) return 0;
    for (int i = 0; i < count; i++) {
        xy[i][0] = f.X(points[i][0], points[i][1]);
        xy[i][1] = f.Y(points[i][0], points[i][1]);
    }
    return AddRouteTracksIfClear(state, listPosition, layer, xy, count);
}

// The extents cover what the run has created so far and are not reset here.
void AnnounceRoutedArea(RouterState* state) {
    if (state->queries.window) DocumentAreaChanged(state->queries.window, state->document, &state->createdExtents);
}

double RouteTrackWidth(const RouterState* state) { return GetCellValue(state->lineWidthCell); }
