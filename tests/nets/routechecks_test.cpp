// Tests of the router's clearance tests and lookups: which items block a
// candidate track or via, that marks hide nothing while the excluded item
// does, track ends, rat-line end pads, a pad's neighbours, pin patterns and
// pitches.
#include "tests/nets/netfixture.h"

#include <functional>

#include "nets/router/padpattern.h"
#include "nets/router/routechecks.h"

using namespace netfixture;

namespace {

// Builds small boards in the fixture's document, fills a RouterQueries from the window and holds
// the answers of the clearance tests and lookups against tables of expected results. Items are
// placed before Queries() is called, so that the fill finds them. Rows of a table lie far apart or
// in Components of their own, which keeps one row's items from deciding another's result. The
// pattern, pitch and neighbour tests need no RouterQueries: they start from a Component's ring or
// a pad in it.
class RouterQueryTest : public NetTest {
protected:
    RouterQueries& Queries() {
        // The clearances are set after the fill, so the 0.02 and 0.03 that the tables below are
        // reckoned with stand whatever the fill leaves there.
        EXPECT_EQ(FillRouterQueries(&q, window), 1);
        q.lineToLine = 0.02;
        q.lineToPad = 0.03;
        return q;
    }
    // A pad in the ring with a pin number (and a signal when given).
    Cell* PinPad(Cell* ring, double x, double y, int pin, uint8_t type = 6, uint16_t layer = 1,
                 Cell* signal = nullptr, double size = 0.04) {
        Cell* pad = SizedPad(ring, x, y, type, layer, size, size);
        // The pin number is a cell chained behind the pad's last number cell. A pad from SizedPad
        // alone lacks it, which the pattern test uses for a pad that must not count.
        ChainAppendValue(LastNumberCell(pad), kPadPin, 0, WordOfInt(pin), WordOfInt(0));
        return signal ? WithSignal(pad, signal) : pad;
    }
    RouterQueries q;
};

// Each row is built along its own y, ten units from the next, and tests
// the track from (0, y) to (1, y) on layer 1, width 0.01, signal A.
TEST_F(RouterQueryTest, SegmentBlockers) {
    Cell* a = Signal("A");
    Cell* b = Signal("B");
    struct Row {
        const char* name;
        std::function<void(double y)> build;
        int clear;
    };
    // Half the track's width, 0.005, plus the line clearance 0.02 reaches 0.025, so a line at
    // 0.025 blocks by its own width and one at 0.035 leaves 0.01 for it. For pads of size 0.04 the
    // limit is 0.005 + 0.03 + 0.02 = 0.055, between the rows at 0.05 and 0.06. The own signal
    // excuses lines and through pads but not arcs. In both Component rows the pad is right on the
    // track; the bounds alone differ, and bounds that miss the track keep the pad from blocking.
    const Row rows[] = {
        {"another signal's line crossing", [&](double y) { WithSignal(Line(0.5, y - 0.1, 0.5, y + 0.1, 1), b); }, 0},
        {"own signal's line crossing", [&](double y) { WithSignal(Line(0.5, y - 0.1, 0.5, y + 0.1, 1), a); }, 1},
        {"line on another layer", [&](double y) { WithSignal(Line(0.5, y - 0.1, 0.5, y + 0.1, 2), b); }, 1},
        {"line just beyond the line clearance", [&](double y) { Line(0, y + 0.035, 1, y + 0.035, 1); }, 1},
        {"line within the line clearance", [&](double y) { Line(0, y + 0.025, 1, y + 0.025, 1); }, 0},
        {"own signal's arc", [&](double y) { WithSignal(Arc(0.5, y + 0.05, 0.04, 0, 0), a); }, 0},
        {"surface pad on another layer", [&](double y) { WithSignal(Pad(0.5, y, 6, 2, 0.05), b); }, 1},
        {"surface pad on the track's layer", [&](double y) { WithSignal(Pad(0.5, y, 6, 1, 0.05), b); }, 0},
        {"own signal's through pad", [&](double y) { WithSignal(Pad(0.5, y, 1, 1, 0.05), a); }, 1},
        {"pad beyond the pad clearance", [&](double y) { Pad(0.5, y + 0.06, 1, 1, 0.04); }, 1},
        {"pad within the pad clearance", [&](double y) { Pad(0.5, y + 0.05, 1, 1, 0.04); }, 0},
        {"pad in a Component whose bounds miss the track", [&](double y) { Part("U1", 0.5, y + 0.3, {{{0, -0.3}, b}}, 0.1); }, 1},
        {"pad in a Component whose bounds meet it", [&](double y) { Part("U2", 0.5, y + 0.3, {{{0, -0.3}, b}}, 0.5); }, 0},
    };
    // The whole table is built before the fill, so the checks run with the other rows' items on
    // the board as well, too far off in y to matter.
    for (size_t i = 0; i < std::size(rows); i++) rows[i].build(10.0 * i);
    RouterQueries& queries = Queries();
    for (size_t i = 0; i < std::size(rows); i++) {
        double y = 10.0 * i;
        EXPECT_EQ(SegmentIsClear(&queries, 1, 0.01, 0, y, 1, y, a, nullptr), rows[i].clear) << rows[i].name;
    }
}

TEST_F(RouterQueryTest, ViaBlockers) {
    Cell* a = Signal("A");
    struct Row {
        const char* name;
        std::function<void(double y)> build;
        int clear;
    };
    // A via of diameter 0.04 at (0.5, y) for signal A.
    const Row rows[] = {
        {"nothing near", [&](double) {}, 1},
        {"own signal's track under it", [&](double y) { WithSignal(Line(0, y, 1, y, 1), a); }, 0},
        {"a track on the other copper layer", [&](double y) { Line(0, y + 0.05, 1, y + 0.05, 2); }, 0},
        {"a silk line", [&](double y) { Line(0, y, 1, y, 4); }, 1},
        {"own signal's arc around it", [&](double y) { WithSignal(Arc(0.5, y, 0.05, 0, 0, 2), a); }, 0},
        {"a surface pad on the bottom", [&](double y) { Pad(0.5, y + 0.06, 6, 2, 0.06); }, 0},
        {"a pad beyond the pad clearance", [&](double y) { Pad(0.5, y + 0.11, 1, 1, 0.06); }, 1},
    };
    // Radius 0.02 and pad clearance 0.03 reach 0.05 from the via's centre. The bottom pad's near
    // edge is at 0.06 - 0.03 = 0.03, inside that; the last row's is at 0.11 - 0.03 = 0.08,
    // outside. Copper on layer 1 or 2 blocks a via, and unlike a track it gets no pass for its own
    // signal's line.
    for (size_t i = 0; i < std::size(rows); i++) rows[i].build(10.0 * i);
    RouterQueries& queries = Queries();
    for (size_t i = 0; i < std::size(rows); i++)
        EXPECT_EQ(ViaIsClear(&queries, 0.04, 0.5, 10.0 * i, a, nullptr), rows[i].clear) << rows[i].name;
}

// A via's edge 0.02 from a pad's edge: it does not touch the pad, but it
// comes closer than the line-to-pad clearance.
TEST_F(RouterQueryTest, ViaKeepsThePadClearance) {
    // The gap is 0.07 - 0.02 - 0.03 = 0.02, under lineToPad at 0.03 but level with lineToLine at
    // 0.02, so the choice of clearance decides the result.
    Pad(0.5, 0.07, 1, 1, 0.06);
    EXPECT_EQ(ViaIsClear(&Queries(), 0.04, 0.5, 0, Signal("A"), nullptr), 0);
}

// Highlighted, attention-marked and grabbed copper, and copper inside a
// highlighted Component, still block; only the item the router names is
// passed over.
TEST_F(RouterQueryTest, MarksHideNothingButTheExcludedItemIs) {
    Cell* a = Signal("A");
    Cell* b = Signal("B");
    Cell* lit = WithSignal(Line(0.5, -0.1, 0.5, 0.1, 1), b);
    lit->tag |= kItemMarkHighlighted;
    Cell* grabbed = WithSignal(Pad(0.5, 10, 1, 1, 0.06), b);
    grabbed->tag |= kItemMarkGrabbed;
    Cell* attention = WithSignal(Pad(0.5, 20, 6, 1, 0.06), b);
    attention->tag |= kItemMarkAttention;
    Component part = Part("U1", 0.5, 30, {{{0, 0}, b}});
    part.item->tag |= kItemMarkHighlighted;
    RouterQueries& queries = Queries();
    for (double y : {0.0, 10.0, 20.0, 30.0}) {
        EXPECT_EQ(SegmentIsClear(&queries, 1, 0.01, 0, y, 1, y, a, nullptr), 0) << y;
        EXPECT_EQ(ViaIsClear(&queries, 0.04, 0.5, y, a, nullptr), 0) << y;
    }
    EXPECT_EQ(SegmentIsClear(&queries, 1, 0.01, 0, 0, 1, 0, a, lit), 1);
    EXPECT_EQ(ViaIsClear(&queries, 0.04, 0.5, 10, a, grabbed), 1);
    // The pad reaches up to 10.03 and the via down to 10.04. That gap of 0.01 is under the
    // clearance of 0.03 and would block if the pad were not the excluded item.
    EXPECT_EQ(ViaIsClear(&queries, 0.04, 0.5, 10.06, a, grabbed), 1);   // on its pad's edge
    EXPECT_EQ(ViaIsClear(&queries, 0.04, 0.5, 20, a, grabbed), 0);      // another pad stays
}

TEST_F(RouterQueryTest, TrackEnds) {
    Cell* bottom = Line(1, 1, 2, 1, 2);
    Cell* top = Line(3, 3, 4, 3, 1);
    top->tag |= kItemMarkHighlighted;
    Fill({{5, 5}, {6, 5}, {6, 6}});
    Line(7, 7, 8, 7, 4);   // silk
    Component part = Part("U1", 9, 9, {});
    AddItem(part.head, MakeItemTagWord(kItemLine, 0, 1), {{kLineWidth, 0.01}, {kLineX1, 9}, {kLineY1, 9}, {kLineX2, 9.5}, {kLineY2, 9}});
    RouterQueries& queries = Queries();
    // The tolerance passed is 0.01. The first row is 0.005 off the track's second end (2, 1) in x
    // and in y and is found; the row 0.01 off is not. Layer 0 takes either copper layer but not
    // silk.
    struct Row {
        const char* name;
        uint16_t layer;
        double x, y;
        Cell* found;
    } rows[] = {
        {"any copper layer finds the bottom", 0, 2.005, 0.995, bottom},
        {"its own layer", 2, 1, 1, bottom},
        {"another layer", 1, 1, 1, nullptr},
        {"a marked track", 1, 3, 3, top},
        {"at the tolerance", 0, 1.01, 1, nullptr},
        {"a fill's corner", 0, 6, 5, nullptr},
        {"a silk line", 0, 7, 7, nullptr},
        {"a track inside a Component", 0, 9, 9, nullptr},
    };
    for (const Row& r : rows) EXPECT_EQ(FindTrackEndAt(&queries, r.layer, 0.01, r.x, r.y), r.found) << r.name;
}

TEST_F(RouterQueryTest, RatLineEndPads) {
    Cell* a = Signal("A");
    Cell* b = Signal("B");
    Component u1 = Part("U1", 0, 0, {{{0, 0}, b}, {{0.01, 0}, a}});   // another signal's pad first
    Component u2 = Part("U2", 2, 0, {{{0, 0}, a}});
    // The start is 0.01 off the centre of A's pad in x and in y, with B's pad close by and earlier
    // in the ring, so the signal has to decide and not the first hit.
    Cell* rat = WithSignal(Line(0.02, 0.01, 2, 0, kRatnestLayer), a);
    RouterQueries& queries = Queries();
    Cell *start = nullptr, *end = nullptr, *startPart = nullptr, *endPart = nullptr;
    EXPECT_EQ(FindRatLineEndPads(&queries, rat, &start, &end, &startPart, &endPart),
              kRatLineStartFound | kRatLineEndFound);
    EXPECT_EQ(ItemSignal(start), a);
    EXPECT_EQ(startPart, u1.item);
    EXPECT_EQ(endPart, u2.item);
    EXPECT_EQ(ItemSignal(end), a);

    u2.item->tag |= kItemMarkHighlighted;   // a marked Component is not entered
    // The mark was set after the fill and still counts. Outputs that are not wanted may be null,
    // and end, which holds a pad from the first call, must be reset to null.
    EXPECT_EQ(FindRatLineEndPads(&queries, rat, nullptr, &end, nullptr, nullptr), kRatLineStartFound);
    EXPECT_EQ(end, nullptr);
    EXPECT_EQ(FindRatLineEndPads(&queries, u1.item, &start, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(start, nullptr);
}

TEST_F(RouterQueryTest, NeighbourPads) {
    Cell* a = Signal("A");
    Component c = AddComponent(head, "P", 0, 0);
    Cell* ref = PinPad(c.head, 0, 0, 1, 6, 1, a);
    PinPad(c.head, 0.2, 0, 2, 6, 1, a);                 // right, but farther
    // An offset of 0.0005 from the reference's row still counts as to the right. A distance of 0.1
    // is within reach, 0.13 on the left is not.
    Cell* right = PinPad(c.head, 0.1, 0.0005, 3, 6, 1, a);
    PinPad(c.head, -0.13, 0, 4, 6, 1, a);               // left, beyond reach
    PinPad(c.head, 0, 0.05, 5, 6, 1, Signal("B"));      // up, another signal
    PinPad(c.head, 0, -0.1, 6, 6, 1, nullptr);          // down, no signal
    PinPad(c.head, 0, 0, 7, 6, 1, a);                   // on the reference: none
    Cell *r = nullptr, *l = nullptr, *u = nullptr, *d = nullptr;
    EXPECT_EQ(FindNeighbourPads(ref, &r, &l, &u, &d), 1);
    EXPECT_EQ(r, right);
    EXPECT_EQ(l, nullptr);
    EXPECT_EQ(u, nullptr);
    EXPECT_EQ(d, nullptr);
    // The right neighbour is still there, but its output is null, so it does not count and the
    // result is 0.
    EXPECT_EQ(FindNeighbourPads(ref, nullptr, &l, &u, nullptr), 0);
}

// Pads given by centre; every one a pin unless the row says otherwise.
struct PatternRow {
    const char* name;
    std::vector<WorldPoint> pins;
    int code;
};

std::vector<WorldPoint> TwoColumns(int perSide, double pitch, double across) {
    std::vector<WorldPoint> p;
    // Pins run down the left column and back up the right one. With 4 a side and pitch 0.1, pins 1
    // to 4 go from y 0 to -0.3 and pins 5 to 8 from -0.3 to 0.
    for (int i = 0; i < perSide; i++) p.push_back({0, -pitch * i});
    for (int i = 0; i < perSide; i++) p.push_back({across, -pitch * (perSide - 1 - i)});
    return p;
}

// perSide pads on each side of a square, none at the corners.
std::vector<WorldPoint> FourSides(int perSide, double pitch) {
    std::vector<WorldPoint> p;
    // A side keeps one pitch free at both ends: 11 pads at 0.05 run from 0.05 to 0.55 on a square
    // of 0.6. The top side comes last, so pop_back leaves it with 10.
    double span = pitch * (perSide + 1);
    for (int i = 1; i <= perSide; i++) p.push_back({0, pitch * i});
    for (int i = 1; i <= perSide; i++) p.push_back({pitch * i, 0});
    for (int i = 1; i <= perSide; i++) p.push_back({span, pitch * i});
    for (int i = 1; i <= perSide; i++) p.push_back({pitch * i, span});
    return p;
}

TEST_F(RouterQueryTest, PadPatterns) {
    const PatternRow rows[] = {
        {"14-pin two-column package", TwoColumns(7, 0.1, 0.3), kPatternTwoColumns},
        {"3 pins, two on the left", {{0, 0.0375}, {0, -0.0375}, {0.1, 0}}, kPatternThreeLeftPair},
        {"3 pins, two on the right", {{0.1, 0.0375}, {0.1, -0.0375}, {0, 0}}, kPatternThreeRightPair},
        {"44-pin four-sided package", FourSides(11, 0.05), kPatternFourSided},
        {"two pads stacked", {{0, 0}, {0, 0.1}}, kPatternTwoStacked},
        {"two pads side by side", {{0, 0}, {0.1, 0}}, kPatternTwoSideBySide},
        {"one pin", {{0, 0}}, 1},
        {"one row of 5", {{0, 0}, {0.1, 0}, {0.2, 0}, {0.3, 0}, {0.4, 0}}, 13},
        {"four sides of unequal counts", [] { auto p = FourSides(11, 0.05); p.pop_back(); return p; }(), 0},
    };
    for (const PatternRow& r : rows) {
        // A new Component for each row, at the same spot: pads of earlier rows may lie under
        // these, but the classification stays within one ring.
        Component c = AddComponent(head, "P", 0, 0);
        int pin = 1;
        Cell* first = nullptr;
        for (WorldPoint p : r.pins) {
            Cell* pad = PinPad(c.head, p.x, p.y, pin++);
            if (!first) first = pad;
        }
        SizedPad(c.head, 5, 5, 6, 1, 0.04, 0.04);   // a pad without a pin is no pin
        EXPECT_EQ(ClassifyPadPattern(c.head, nullptr), r.code) << r.name;
        // Asked from a pin, the function also gives the pin's free sides in the bits from 16 up,
        // which the mask removes. Asked with the ring alone it gives the bare code.
        EXPECT_EQ(ClassifyPadPattern(nullptr, first) & 0xFFFF, r.code) << r.name;   // the ring found from a pin
    }
    EXPECT_EQ(ClassifyPadPattern(nullptr, nullptr), 0);
}

TEST_F(RouterQueryTest, FreeSidesOfAPin) {
    Component c = AddComponent(head, "DIP", 0, 0);
    std::vector<Cell*> pads;
    int pin = 1;
    for (WorldPoint p : TwoColumns(4, 0.1, 0.3)) pads.push_back(PinPad(c.head, p.x, p.y, pin++));
    struct Row {
        const char* name;
        Cell* pad;
        int sides;
    } rows[] = {
        {"top left", pads[0], kFreeLeft | kFreeAbove},
        {"middle left", pads[1], kFreeLeft},
        {"bottom left", pads[3], kFreeLeft | kFreeBelow},
        {"top right", pads[7], kFreeRight | kFreeAbove},
    };
    // The factor 65536 puts the side flags above the 16 bits of the pattern code. pads[1] has a
    // pad above and one below, so left is its one free side.
    for (const Row& r : rows) EXPECT_EQ(ClassifyPadPattern(nullptr, r.pad), r.sides * 65536 + kPatternTwoColumns) << r.name;
}

TEST_F(RouterQueryTest, PitchAroundAPad) {
    // Two rows of surface pads, pitch 0.1, 0.3 apart; a bottom pad among them.
    Component soic = AddComponent(head, "SO", 0, 0);
    std::vector<Cell*> pads;
    int pin = 1;
    for (WorldPoint p : {WorldPoint{0, 0}, {0.1, 0}, {0.2, 0}, {0.3, 0}, {0, 0.3}, {0.1, 0.3}, {0.2, 0.3}, {0.3, 0.3}})
        pads.push_back(PinPad(soic.head, p.x, p.y, pin++));
    Component column = AddComponent(head, "SIP", 5, 0);
    Cell* thru = PinPad(column.head, 5, 0, 1, 1, 1);
    // Were this pad skipped for its layer, the next would be 0.2 away, and the result 0 as for the
    // SIP at x = 9.
    PinPad(column.head, 5, 0.1, 2, 1, 3);   // a through pad on another layer number counts
    PinPad(column.head, 5, 0.2, 3, 1, 1);
    Component wide = AddComponent(head, "SIP", 9, 0);
    Cell* far = PinPad(wide.head, 9, 0, 1);
    PinPad(wide.head, 9, 0.2, 2);
    Component mixed = AddComponent(head, "SO", 12, 0);
    Cell* top = PinPad(mixed.head, 12, 0, 1, 6, 1);
    PinPad(mixed.head, 12, 0.05, 2, 6, 2);   // another layer: no pitch
    PinPad(mixed.head, 12, 0.15, 3, 6, 1);
    // pads[5] is at (0.1, 0.3): its row neighbours are 0.1 away in x, but the other row is 0.3
    // away in y, too far for a pitch. With no usable pitch, or a cell that is not a pad, the
    // answer is 0.
    struct Row {
        const char* name;
        Cell* pad;
        int mask;
        double pitch;
    } rows[] = {
        {"two rows, along x", pads[5], kPitchAlongX, 0.1},
        {"two rows, along y", pads[5], kPitchAlongY, 0},
        {"one column of through pads", thru, kPitchAlongY, 0.1},
        {"pitch above the largest", far, kPitchAlongY, 0},
        {"only same-layer pads compete", top, kPitchAlongY, 0.15},
        {"no pad", soic.item, kPitchAlongX, 0},
    };
    for (const Row& r : rows) EXPECT_DOUBLE_EQ(PadPitchForPattern(r.pad, r.mask), r.pitch) << r.name;
}

}  // namespace
