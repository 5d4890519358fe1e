// Which items are obstacles, the inset flood boundary and the outline
// pieces around each kind of item.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/datafile.h"
#include "core/items.h"
#include "graphic/hittest.h"
#include "isolation/isolation.h"
#include "tests/isolation/isofixture.h"

namespace {

using isofixture::IsolationTest;
using namespace testitems;

// SetUp makes layers 1 and 0 the sources, and each item here meets or breaks one condition, so the
// expected list shows which conditions exclude an item. A failure therefore points at one kind,
// layer, mark or signal.
TEST_F(IsolationTest, SourceListTakesObstaclesByKindLayerAndSignal) {
    Square(0, 0, 2, 2);
    work.coldSignal = Signal("VCC");
    work.hotSignal = Signal("GND");
    Cell* track = Line(0.5, 0.5, 1.5, 0.5, 0.01);
    Cell* pin = Pad(1, 1, 0, 0.06, 0.06);                              // schematic pin: never
    Cell* through = Pad(1, 1.2, 1, 0.06, 0.06, 7);                     // through-hole: counts by layer 0
    Cell* surface = Pad(1, 1.4, 6, 0.06, 0.04, 1);
    Cell* coldTrack = WithSignal(Line(0.5, 1.5, 1.5, 1.5, 0.01), "VCC");
    Cell* hotPad = WithSignal(Pad(0.2, 0.2, 2, 0.06, 0.06), "GND");    // thermal pads are obstacles
    Cell* hotVia = WithSignal(Pad(0.4, 0.2, 3, 0.03, 0.03), "GND");    // but not vias
    Cell* marked = Line(0.5, 1.0, 1.5, 1.0, 0.01);
    // An item already marked is passed over, although its layer, place and signal would make it an
    // obstacle.
    marked->tag |= kItemMarkHighlighted;
    // It lies wholly outside the block of (0, 0) to (2, 2), so it is no obstacle although it is on
    // a source layer.
    Cell* far = Line(5, 5, 6, 5, 0.01);
    Cell* arc = Arc(1, 1, 0.3, 0, 0.25, 0.01);
    Cell* otherLayer = Line(0.5, 0.7, 1.5, 0.7, 0.01, 2);
    (void)pin, (void)coldTrack, (void)hotVia, (void)far, (void)otherLayer;

    BuildSourceItemList(&work);
    std::vector<Cell*> items;
    std::vector<int> indexes;
    for (const SourceEntry& e : work.sourceList) items.push_back(e.item), indexes.push_back(e.index);
    // Pads first, then spirals, arcs, lines and fills.
    EXPECT_EQ(items, (std::vector<Cell*>{through, surface, hotPad, arc, track}));
    // Numbers follow the order of the finished list, not of the document, and begin at 2. That is
    // why tests with a single item look for its pieces under index 2.
    EXPECT_EQ(indexes, (std::vector<int>{2, 3, 4, 5, 6}));

    // Without layer 0 no through-hole pad counts.
    IsolationWork noZero;
    // A second work record with layer 1 as its only source. The pad's own layer is 7, so layer 0
    // alone decides whether it counts.
    noZero.window = window, noZero.dataFile = head;
    SetSourceLayer(&noZero, 1);
    BuildSourceItemList(&noZero);
    for (const SourceEntry& e : noZero.sourceList) EXPECT_NE(e.item, through);
}

TEST_F(IsolationTest, SourceIndexesPassSixteenBits) {
    Square(0, 0, 1, 1);
    // The steps of 1e-5 keep all 70000 tracks inside the unit block: the last one lies at y = 0.1
    // + 0.69999 = 0.79999.
    for (int i = 0; i < 70000; i++) Line(0.1, 0.1 + i * 1e-5, 0.2, 0.1 + i * 1e-5, 0.001);
    BuildSourceItemList(&work);
    ASSERT_EQ(work.sourceList.size(), 70000u);
    // The first item has number 2, so the last has 2 + 69999 = 70001. Held in 16 bits it would
    // become 4465, the number of another track.
    EXPECT_EQ(work.sourceList.back().index, 70001) << "no wrap onto an unrelated item's number";
}

TEST_F(IsolationTest, BoundaryIsTheBlockInsetByHalfATool) {
    // Both windings, and a double click that repeats a vertex.
    struct Case {
        const char* name;
        std::vector<WorldPoint> vertices;
    } cases[] = {
        {"counter-clockwise", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {"clockwise", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
        {"repeated vertex", {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 1}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Block() takes only an initializer list, so the vertices of the case are stored here by
        // hand in the same order: the bounds first, then each vertex pair.
        Cell* region = GetHeaderRecord(head, kHeaderKeyBlockRegion);
        FreeChain(region);
        Cell* last = AppendDoubles(region, {{kLineX1, 0}, {kLineY1, 0}, {kLineX2, 1}, {kLineY2, 1}});
        for (WorldPoint v : c.vertices) last = AppendDoubles(last, {{kLineVertexX, v.x}, {kLineVertexY, v.y}});
        window->DefinedBlock = region;
        work.tool = 0.1;
        // One work record serves all the cases, so the ring is emptied first and the count of 4
        // below belongs to this case alone.
        work.outlineRing.clear();
        BuildClearanceVectors(&work);
        // The repeated vertices must add no side: the third case stores seven vertices and still
        // gives four pieces.
        ASSERT_EQ(work.outlineRing.size(), 4u);
        for (const OutlinePiece& p : work.outlineRing) {
            EXPECT_EQ(p.index, kBoundaryIndex);
            EXPECT_EQ(p.tag, kItemLine);
            // With a tool of 0.1 the inset is 0.05, so every coordinate is 0.05 or 0.95. The
            // finite check comes first because a side of no length has no direction, and dividing
            // by its length would give NaN.
            for (double v : {p.x1, p.y1, p.x2, p.y2}) {
                ASSERT_TRUE(std::isfinite(v));
                EXPECT_TRUE(std::fabs(v - 0.05) < 1e-12 || std::fabs(v - 0.95) < 1e-12) << v;
            }
            // The length rules out pieces that join the wrong corners: a diagonal between the same
            // coordinates would measure about 1.27, a collapsed side 0.
            EXPECT_NEAR(std::hypot(p.x2 - p.x1, p.y2 - p.y1), 0.9, 1e-12);
        }
        EXPECT_DOUBLE_EQ(CellDouble(FindSubCell(work.boundary, kLineX1)), 0.05);
        EXPECT_DOUBLE_EQ(CellDouble(FindSubCell(work.boundary, kLineY1)), 0.05);
        EXPECT_DOUBLE_EQ(CellDouble(FindSubCell(work.boundary, kLineX2)), 0.95);
        EXPECT_DOUBLE_EQ(CellDouble(FindSubCell(work.boundary, kLineY2)), 0.95);
        // The boundary must also work as a fill for hit tests. The point (0.02, 0.5) lies inside
        // the block but outside the inset, so it has to miss.
        EXPECT_NE(HitFill(work.boundary, 0.5, 0.5, 0), kHitMiss);
        EXPECT_EQ(HitFill(work.boundary, 0.02, 0.5, 0), kHitMiss);
    }
}

struct Piece {
    uint8_t tag;
    double a, b, c, d, e;   // line: x1 y1 x2 y2; arc: cx cy r start sweep
};

// Collects the pieces that carry one item's number and keeps them in ring order, because
// ExpectPieces compares by position. Unused values of a line are set to 0.
std::vector<Piece> Pieces(const IsolationWork& work, int index) {
    std::vector<Piece> out;
    for (const OutlinePiece& p : work.outlineRing)
        if (p.index == index)
            out.push_back(p.tag == kItemLine ? Piece{p.tag, p.x1, p.y1, p.x2, p.y2, 0}
                                             : Piece{p.tag, p.cx, p.cy, p.radius, p.start, p.sweep});
    return out;
}

void ExpectPieces(const std::vector<Piece>& got, const std::vector<Piece>& want) {
    // The assertion leaves this function when the counts differ, so the loop never reads past the
    // end of the shorter list. The calling test goes on.
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < got.size(); k++) {
        SCOPED_TRACE(k);
        EXPECT_EQ(got[k].tag, want[k].tag);
        EXPECT_NEAR(got[k].a, want[k].a, 1e-12);
        EXPECT_NEAR(got[k].b, want[k].b, 1e-12);
        EXPECT_NEAR(got[k].c, want[k].c, 1e-12);
        EXPECT_NEAR(got[k].d, want[k].d, 1e-12);
        EXPECT_NEAR(got[k].e, want[k].e, 1e-12);
    }
}

TEST_F(IsolationTest, OutlinesOfTracksArcsFillsAndPads) {
    Square(-1, -1, 2, 2);
    // Half the track (0.005), the clearance (0.01) and half the tool (0.005) add up to the offset
    // of 0.02. Angles are fractions of a full turn: the cap with start 0.25 and sweep 0.5 runs
    // from a quarter turn through the half turn behind the start point.
    work.tool = 0.01;
    work.lineClearance = 0.01;
    work.padClearance = 0.01;
    Line(0, 0, 1, 0, 0.01);
    Outline();
    // O = 0.02: cap behind the start, right side, cap beyond the end, left side.
    ExpectPieces(Pieces(work, 2), {{kItemArc, 0, 0, 0.02, 0.25, 0.5},
                                   {kItemLine, 0, -0.02, 1, -0.02, 0},
                                   {kItemArc, 1, 0, 0.02, 0.75, 0.5},
                                   {kItemLine, 1, 0.02, 0, 0.02, 0}});
}

TEST_F(IsolationTest, OutlineCasesByKind) {
    struct Case {
        const char* name;
        // Makes the items through the fixture's public methods. The fixture is passed in, so the
        // lambdas in the table need no capture.
        std::function<void(IsolationTest*)> make;
        std::vector<Piece> want;   // of the first item (index 2)
        size_t secondCount;        // pieces of index 3
    };
    auto self = this;
    (void)self;
    // The offset is half the item's width plus 0.015 (clearance 0.01, half the tool 0.005). For
    // the small arc, 0.01 - 0.02 is negative, so there is no inner arc, only the outer one of 0.03
    // and two caps. The circle gives 0.5 - 0.02 and 0.5 + 0.02 without caps. The round pad gives
    // 0.03 + 0.015 = 0.045. The oval pad has its end centres at 0.05 - 0.02 = 0.03 and a radius of
    // 0.02 + 0.015 = 0.035.
    Case cases[] = {
        {"shared cap",
         [](IsolationTest* t) { t->Line(0, 0, 1, 0, 0.01), t->Line(1, 0, 1, 1, 0.01); },
         {{kItemArc, 0, 0, 0.02, 0.25, 0.5}, {kItemLine, 0, -0.02, 1, -0.02, 0}, {kItemArc, 1, 0, 0.02, 0.75, 0.5},
          {kItemLine, 1, 0.02, 0, 0.02, 0}},
         3},   // its cap at (1, 0) is not made again
        {"small arc",
         [](IsolationTest* t) { t->Arc(0, 0, 0.01, 0, 0.25, 0.01); },
         {{kItemArc, 0, 0, 0.03, 0, 0.25}, {kItemArc, 0.01, 0, 0.02, 0.5, 0.5}, {kItemArc, 0, 0.01, 0.02, 0.25, 0.5}},
         0},
        {"full circle",
         [](IsolationTest* t) { t->Arc(0, 0, 0.5, 0, 0, 0.01); },
         {{kItemArc, 0, 0, 0.48, 0, 1}, {kItemArc, 0, 0, 0.52, 0, 1}},
         0},
        {"round pad", [](IsolationTest* t) { t->Pad(0, 0, 1, 0.06, 0.06); }, {{kItemArc, 0, 0, 0.045, 0, 0}}, 0},
        {"rectangular pad",
         [](IsolationTest* t) { t->Pad(0, 0, 2, 0.06, 0.04); },
         {{kItemArc, -0.03, -0.02, 0.015, 0.5, 0.25},
          {kItemArc, 0.03, -0.02, 0.015, 0.75, 0.25},
          {kItemArc, 0.03, 0.02, 0.015, 0, 0.25},
          {kItemArc, -0.03, 0.02, 0.015, 0.25, 0.25},
          {kItemLine, -0.03, -0.035, 0.03, -0.035, 0},
          {kItemLine, 0.045, -0.02, 0.045, 0.02, 0},
          {kItemLine, 0.03, 0.035, -0.03, 0.035, 0},
          {kItemLine, -0.045, 0.02, -0.045, -0.02, 0}},
         0},
        {"oval pad",
         [](IsolationTest* t) { t->Pad(0, 0, 1, 0.1, 0.04); },
         {{kItemArc, -0.03, 0, 0.035, 0.25, 0.5},
          {kItemArc, 0.03, 0, 0.035, 0.75, 0.5},
          {kItemLine, -0.03, 0.035, 0.03, 0.035, 0},
          {kItemLine, -0.03, -0.035, 0.03, -0.035, 0}},
         0},
        {"fill of two vertices",
         [](IsolationTest* t) { t->Fill({{0, 0}, {1, 0}}); },
         {{kItemArc, 0, 0, 0.015, 0.25, 0.5}, {kItemLine, 0, -0.015, 1, -0.015, 0}, {kItemArc, 1, 0, 0.015, 0.75, 0.5},
          {kItemLine, 1, 0.015, 0, 0.015, 0}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the items of the case before and keeps the header records. DeleteRecord supplies
        // the next member, so the loop never steps on from a deleted cell.
        for (Cell* m = NextMember(head); m != head;) m = m->tag == kTagHeaderRecord ? NextMember(m) : DeleteRecord(m);
        ReleaseIsolationLists(&work);
        Square(-1, -1, 2, 2);
        work.tool = 0.01;
        work.lineClearance = work.padClearance = 0.01;
        c.make(this);
        Outline();
        ExpectPieces(Pieces(work, 2), c.want);
        // Index 3 is the second item; a count of 0 shows that a case with one item leaves no
        // pieces under a further number.
        EXPECT_EQ(Pieces(work, 3).size(), c.secondCount);
    }
}

TEST_F(IsolationTest, FillEdgesAreNumberedPastEightBits) {
    Square(-2, -2, 2, 2);
    work.tool = 0.01;
    std::vector<WorldPoint> v;
    // Starts with one vertex and appends 299 more on a circle around (-1, 0). The first one, (0,
    // 0), is the circle's point at angle 0, so the ring has 300 evenly spaced vertices.
    Cell* fill = Fill({{0, 0}});
    Cell* last = fill;
    while (last->link) last = last->link;
    for (int k = 1; k < 300; k++) {
        double a = k * 6.283185307179586 / 300;
        last = AppendDoubles(last, {{kLineVertexX, std::cos(a) - 1}, {kLineVertexY, std::sin(a)}});
    }
    Outline();
    int highest = 0;
    for (const OutlinePiece& p : work.outlineRing)
        if (p.index == 2) highest = std::max(highest, p.edge);
    // In eight bits 301 would become 45, the number of an earlier edge.
    EXPECT_EQ(highest, 301) << "the closing edge of 300 keeps its own number";
}

}  // namespace
