// Tests of the router state: routed tracks and vias with their marks, one
// undo step for a run that deletes and adds, which routes each deletion
// mode takes, rat-line costs and their order, and the next routing layer.
#include "tests/nets/netfixture.h"

#include <algorithm>
#include <functional>
#include <random>

#include "core/decode.h"
#include "core/undo.h"
#include "nets/ratnest.h"
#include "nets/router/routerstate.h"

using namespace netfixture;

namespace {

// Runs the router state's operations on a small document: adding tracks and vias, deleting routes,
// costing and sorting rat lines, and stepping through layers. Most tests place their items first
// and then call State(), which starts a new RouterState on the window and destroys the one before.
// Results are read back from the document, as its members, its text or the cells chained to an
// item. The sort is held against a plain reference version on random lists.
class RouterStateTest : public NetTest {
protected:
    RouterState& State() {
        state = std::make_unique<RouterState>();
        EXPECT_EQ(StartRouterState(state.get(), window), 1);
        return *state;
    }
    // A rat line with its cost cell: pad layers and cost.
    Cell* Rat(double x1, double y1, double x2, double y2, float cost, int16_t layerA = 0, int16_t layerB = 0) {
        Cell* line = Line(x1, y1, x2, y2, kRatnestLayer);
        // The pad layers share the cell's first word, A in bits 0 to 15 and B from bit 16: layers
        // 2 and 2 give 2 + 2 * 65536 = 131074. The casts to uint16_t keep a negative layer from
        // spreading its sign over the other. The cost is a float in the second word.
        CellWord costWord = WordOfInt(0);
        costWord.f[0] = cost;
        ChainAppendValue(line, kLineCost, 0, WordOfInt(int64_t(uint16_t(layerA)) | int64_t(uint16_t(layerB)) << 16),
                         costWord);
        return line;
    }
    static float Cost(Cell* rat) { return RatLineCostCell(rat)->b.f[0]; }
    std::vector<Cell*> Members() {
        // Returns a copy of the pointers, so callers can release members while going through the
        // result. Members of Components are not entered.
        std::vector<Cell*> m;
        for (Cell* c = NextMember(head); c != head; c = NextMember(c))
            if (c->tag != kTagHeaderRecord) m.push_back(c);
        return m;
    }
    std::unique_ptr<RouterState> state;
};

TEST_F(RouterStateTest, RoutedItemsCarryTheirPassAndSignal) {
    Cell* a = Signal("A");
    RouterState& s = State();
    // The state takes its sizes as cells, and their precision goes along: 3 is expected again on
    // the track's width and the via's size, while coordinates have 6.
    Cell* widthCell = AllocCell();
    widthCell->subType = ValueSubType(3, 0);
    SetCellDouble(widthCell, 0.009);
    Cell* viaSize = AllocCell();
    viaSize->subType = ValueSubType(3, 0);
    SetCellDouble(viaSize, 0.04);
    Cell* viaHole = AllocCell();
    viaHole->subType = ValueSubType(3, 0);
    SetCellDouble(viaHole, 0.028);
    s.lineWidthCell = widthCell;
    s.viaSizeCell = viaSize;
    s.viaHoleCell = viaHole;
    s.passCode = kPassOffset;
    s.routed = 7;
    s.signal = a;

    Cell* track = AddRouteTrack(&s, head, 2, 0.009, 0, 0, 1, 0.5);
    Cell* via = AddRouteVia(&s, head, 1, 1, 0.5);
    ASSERT_TRUE(track && via);
    EXPECT_EQ(track->subType, 0x20);
    EXPECT_EQ(track->value, 2);
    EXPECT_EQ(via->subType, 0x23);
    for (Cell* item : {track, via}) {
        Cell* mark = FindSubCell(item, kRouteMarkCode);
        ASSERT_TRUE(mark);
        // The first word holds s.routed, 7 here, in its low bits and a 4 from bit 24 up, so 4 *
        // 16777216 + 7 = 67108871. The second word points to the signal.
        EXPECT_EQ(mark->a.i, (int64_t(4) << 24) + 7);
        EXPECT_EQ(mark->b.cell, a);
        EXPECT_EQ(ItemSignal(item), a);
    }
    EXPECT_EQ(ValuePrecision(FindSubCell(track, kLineWidth)), 3);
    EXPECT_EQ(ValuePrecision(FindSubCell(track, kLineX2)), 6);
    EXPECT_DOUBLE_EQ(X(via, kPadSizeX), 0.04);
    EXPECT_DOUBLE_EQ(X(via, kPadHole), 0.028);
    ASSERT_TRUE(FindSubCell(via, kPadRotation));
    EXPECT_EQ(ValuePrecision(FindSubCell(via, kPadSizeY)), 3);
    EXPECT_EQ(s.undoCounter, 2);
    // The extents must take in the copper and not just the centre points: 0.009 / 2 to the left of
    // x = 0 and 0.04 / 2 to the right of x = 1.
    EXPECT_LE(s.createdExtents.minX, -0.0045);   // the track's end cap
    EXPECT_GE(s.createdExtents.maxX, 1.02);      // the via's edge
    // A track added after the index was built is seen by later queries.
    EXPECT_EQ(SegmentIsClear(&s.queries, 2, 0.01, 0.5, -0.5, 0.5, 0.5, Signal("B"), nullptr), 0);
    // The test allocated these cells outside the document, so it frees them itself, after the last
    // router call that may read them.
    FreeCell(widthCell);
    FreeCell(viaSize);
    FreeCell(viaHole);
}

// The whole run, deletions included, is one undo step that gives the
// document back as it was.
TEST_F(RouterStateTest, OneUndoStepGivesTheBoardBack) {
    Cell* a = Signal("A");
    WithSignal(Line(0, 0, 1, 0, 1), a);
    Cell* autoTrack = Line(0, 1, 1, 1, 2);
    autoTrack->subType = 0x20;
    Pad(2, 2, 3);
    Pad(3, 3, 7);
    std::string before = Text();

    RouterState& s = State();
    // The four are both tracks and the pads of types 3 and 7. The track and via added next must
    // join the same undo step, or the one UndoStep below would leave part of the run in place.
    EXPECT_EQ(DeleteRoutes(&s, DeleteRoutesMode::kAllRoutes), 4);
    s.signal = a;
    AddRouteTrack(&s, head, 1, 0.01, 0, 0, 0, 1);
    AddRouteVia(&s, head, 1, 0, 1);
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(CountTopUndoStep(head), 0);
}

TEST_F(RouterStateTest, WhichRoutesEachModeDeletes) {
    Cell* a = Signal("A");
    struct Row {
        const char* name;
        std::function<Cell*()> build;
        bool allRoutes, autoRoutes;   // deleted in mode 0, in mode 1
    };
    auto origin = [](Cell* item, uint8_t o) {
        // Keeps the low four bits, the type, and puts o in the high four: a pad of type 3 with o =
        // 2 becomes 0x23.
        item->subType = uint8_t((item->subType & 0x0F) | o << 4);
        return item;
    };
    // Mode 0 takes tracks, arcs and vias whatever their origin, 6 rows in all; mode 1 wants origin
    // 2, except for the pad of type 7, and takes 3. The remaining rows show what keeps an item in
    // both modes, even with origin 2: a silk layer, being a fill, pad type 1, a highlight, or a
    // place inside a Component.
    const Row rows[] = {
        {"hand-made track", [&] { return WithSignal(Line(0, 0, 1, 0, 1), a); }, true, false},
        {"auto-routed track", [&] { return origin(Line(0, 1, 1, 1, 2), 2); }, true, true},
        {"track on a silk layer", [&] { return origin(Line(0, 2, 1, 2, 4), 2); }, false, false},
        {"copper fill", [&] { return Fill({{0, 3}, {1, 3}, {1, 4}}, 1); }, false, false},
        {"auto-routed fill", [&] { return origin(Fill({{0, 5}, {1, 5}, {1, 6}}, 1), 2); }, false, false},
        {"copper arc", [&] { return Arc(5, 5, 0.5, 0, 0.25); }, true, false},
        {"hand-made via", [&] { return Pad(2, 2, 3); }, true, false},
        {"auto-routed via", [&] { return origin(Pad(2, 3, 3), 2); }, true, true},
        {"surface pad of type 7 (schematic dot)", [&] { return Pad(3, 3, 7); }, true, true},
        {"oval thru pad", [&] { return origin(Pad(4, 3, 1), 2); }, false, false},
        {"highlighted auto-routed track", [&] {
             Cell* t = origin(Line(0, 7, 1, 7, 1), 2);
             t->tag |= kItemMarkHighlighted;
             return t;
         }, false, false},
        {"auto-routed track inside a Component", [&] {
             Component c = Part("U1", 8, 8, {});
             return origin(AddItem(c.head, MakeItemTagWord(kItemLine, 0, 1),
                                   {{kLineWidth, 0.01}, {kLineX1, 8}, {kLineY1, 8}, {kLineX2, 9}, {kLineY2, 8}}),
                           2);
         }, false, false},
    };
    for (DeleteRoutesMode mode : {DeleteRoutesMode::kAllRoutes, DeleteRoutesMode::kAutoRoutes}) {
        std::vector<Cell*> items;
        for (const Row& row : rows) items.push_back(row.build());
        int expected = 0;
        for (const Row& row : rows) expected += mode == DeleteRoutesMode::kAllRoutes ? row.allRoutes : row.autoRoutes;
        std::vector<Cell*> kept = Members();
        EXPECT_EQ(DeleteRoutes(&State(), mode), expected);
        std::vector<Cell*> after = Members();
        for (size_t i = 0; i < std::size(rows); i++) {
            bool deleted = mode == DeleteRoutesMode::kAllRoutes ? rows[i].allRoutes : rows[i].autoRoutes;
            // Members() lists the top level alone, so the track inside the Component is recognised
            // by its enclosing Component. Deleted cells are asked about too, which needs them kept
            // alive for the undo.
            bool present = std::find(after.begin(), after.end(), items[i]) != after.end() ||
                           FindEnclosingComponent(items[i]) != nullptr;
            EXPECT_EQ(present, !deleted) << rows[i].name << " in mode " << int(mode);
        }
        UndoStep(window, 0);   // everything back for the next mode
        // This compares pointers: undo must link the same cells back in, not copies. The board is
        // then emptied for the next mode's items.
        EXPECT_EQ(Members(), kept);
        for (Cell* m : Members()) ReleaseCellTree(m);
    }
}

TEST_F(RouterStateTest, CostsCountCrossingsOfTheSameLayerKey) {
    Cell* lone = Rat(5, 5, 6, 5, 2.0f);             // crosses nothing
    // across, down and flat meet at (1, 1), so each of them crosses the other two. The new cost is
    // the old one times the crossings: 3.0 becomes 6.0 here, and lone's 2.0 becomes 0.
    Cell* across = Rat(0, 0, 2, 2, 3.0f);           // crosses down and flat
    Cell* down = Rat(0, 2, 2, 0, 1.5f);             // crosses across
    Cell* flat = Rat(0, 1, 2, 1.0, 1.0f);           // crosses across and down
    Cell* touching = Rat(2, 2, 3, 3, 4.0f);         // ends on across: no crossing
    Cell* otherLayer = Rat(1, -1, 1, 3, 5.0f, 2, 2);   // crosses all, but on layer key 2
    Cell* noCost = Line(5, 6, 6, 6, kRatnestLayer);
    Cell* track = Line(0, 0, 2, 0.5, 1);           // not a rat line
    RouterState& s = State();
    EXPECT_EQ(AssignRatLineCosts(&s), 7);
    EXPECT_FLOAT_EQ(Cost(lone), 0);
    EXPECT_FLOAT_EQ(Cost(across), 2 * 3.0f);
    EXPECT_FLOAT_EQ(Cost(down), 2 * 1.5f);
    EXPECT_FLOAT_EQ(Cost(flat), 2 * 1.0f);
    EXPECT_FLOAT_EQ(Cost(touching), 0);
    EXPECT_FLOAT_EQ(Cost(otherLayer), 0);
    ASSERT_TRUE(RatLineCostCell(noCost));
    EXPECT_FLOAT_EQ(Cost(noCost), 0);
    EXPECT_FALSE(FindSubCell(track, kLineCost));
}

// The selection sort as written: for each rat line q, move the cheapest
// later one (the first of equals) in front of q while it is cheaper.
int LiteralSelectionSort(Cell* head) {
    int steps = 0;
    Cell* q = NextMember(head);
    while (q != head && !RatLineCostCell(q)) q = NextMember(q);
    while (q != head) {
        // A pass either moves one line in front of q or is done with q, so a rat line accounts for
        // one step. With costs 2, 1 the first pass moves the 1 forward, the second finds nothing
        // behind the 2: 2 steps.
        steps++;
        Cell* best = nullptr;
        for (Cell* r = NextMember(q); r != head; r = NextMember(r))
            if (RatLineCostCell(r) && (!best || RatLineCostCell(r)->b.f[0] < RatLineCostCell(best)->b.f[0])) best = r;
        if (best && RatLineCostCell(best)->b.f[0] < RatLineCostCell(q)->b.f[0]) {
            ListMoveBefore(best, q);
            continue;
        }
        q = NextMember(q);
        while (q != head && !RatLineCostCell(q)) q = NextMember(q);
    }
    return steps;
}

TEST_F(RouterStateTest, SortGivesTheSelectionSortsOrder) {
    std::mt19937 rng(36);
    for (int round = 0; round < 30; round++) {
        // The plan is drawn once and built twice, because both sorts change the ring and must
        // start alike. Costs run from 0 to 4, so ties are common.
        std::vector<std::pair<int, float>> plan;   // 0 a rat line of that cost, 1 another item
        int n = 1 + int(rng() % 25);
        for (int i = 0; i < n; i++) plan.push_back({int(rng() % 4 == 0), float(rng() % 5)});
        auto build = [&](Cell* ring) {
            for (size_t i = 0; i < plan.size(); i++) {
                if (plan[i].first) {
                    // The index in the plan, stored as an x coordinate, identifies the item, so
                    // the two orders can be compared although their cells differ.
                    AddItem(ring, MakeItemTagWord(kItemPad, 1, 1), {{kPadCenterX, double(i)}});
                    continue;
                }
                Cell* rat = AddItem(ring, MakeItemTagWord(kItemLine, 0, kRatnestLayer), {{kLineX1, double(i)}});
                CellWord c = WordOfInt(0);
                c.f[0] = plan[i].second;
                ChainAppendValue(rat, kLineCost, 0, WordOfInt(0), c);
            }
        };
        for (Cell* m : Members()) ReleaseCellTree(m);
        build(head);
        int steps = SortRatLines(&State());
        std::vector<double> ours;
        for (Cell* m : Members()) ours.push_back(X(m, m->tag == kItemPad ? kPadCenterX : kLineX1));

        for (Cell* m : Members()) ReleaseCellTree(m);
        build(head);
        int literalSteps = LiteralSelectionSort(head);
        std::vector<double> literal;
        for (Cell* m : Members()) literal.push_back(X(m, m->tag == kItemPad ? kPadCenterX : kLineX1));
        EXPECT_EQ(ours, literal) << "round " << round;
        EXPECT_EQ(steps, literalSteps) << "round " << round;
    }
}

TEST_F(RouterStateTest, NextRouteLayer) {
    RouterState& s = State();
    s.routingLayers.set(1);
    s.routingLayers.set(2);
    s.routingLayers.set(40);
    // The largest layer a uint16_t can hold. The search after it must end with 0 and not wrap
    // round to layer 1 again.
    s.routingLayers.set(0xFFFF);
    struct Row {
        const char* name;
        int16_t padA, padB;
        uint16_t after, expected;
    };
    // A pad layer other than 0 pins the rat line: that layer is given when after is 0, and nothing
    // follows it. Two pads on the same layer act as one pin, while pads on different layers leave
    // no layer to route on.
    const Row rows[] = {
        {"free: first layer", 0, 0, 0, 1},
        {"free: after 1", 0, 0, 1, 2},
        {"free: past empty bytes", 0, 0, 2, 40},
        {"free: the last layer number", 0, 0, 40, 0xFFFF},
        {"free: none after the last", 0, 0, 0xFFFF, 0},
        {"pinned by its first pad", 2, 0, 0, 2},
        {"pinned by its second pad", 0, 7, 0, 7},   // a layer outside the set still pins
        {"pinned: nothing after", 2, 0, 2, 0},
        {"both pads on one layer", 1, 1, 0, 1},
        {"pads on two layers", 1, 2, 0, 0},
    };
    for (const Row& row : rows) {
        Cell* rat = Rat(0, 0, 1, 1, 1.0f, row.padA, row.padB);
        EXPECT_EQ(NextRouteLayer(&s, rat, row.after), row.expected) << row.name;
    }
    EXPECT_EQ(NextRouteLayer(&s, Line(0, 0, 1, 1, 1), 0), 1) << "a track is not pinned";
}

}  // namespace
