// Tests of the surface-mount power and ground pass: which layers are
// planes of which signal, the first direction of each pad of a package,
// chains along a row, the final sweep's order, and one undo step.
#include "tests/nets/netfixture.h"

#include <array>

#include "core/undo.h"
#include "nets/router/smtfanout.h"

using namespace netfixture;

namespace {

constexpr uint8_t kSmtRect = 6;   // surface-mount, rectangular

class SmtFanOutTest : public NetTest {
protected:
    void TearDown() override {
        for (Cell* c : cells)
            if (c) FreeCell(c);
        cells.clear();
        state.reset();
        NetTest::TearDown();
    }
    Cell* ValueCell(double v) {
        Cell* c = AllocCell();
        c->subType = ValueSubType(3, 0);
        SetCellDouble(c, v);
        cells.push_back(c);
        return c;
    }
    RouterState& State() {
        state = std::make_unique<RouterState>();
        EXPECT_EQ(StartRouterState(state.get(), window), 1);
        state->lineWidthCell = ValueCell(0.01);
        state->viaSizeCell = ValueCell(0.04);
        state->viaHoleCell = ValueCell(0.02);
        state->queries.lineToLine = 0.01;
        state->queries.lineToPad = 0.01;
        return *state;
    }
    // A Component of surface pads (pins 1, 2, ...) of size sx by sy on layer 1.
    Cell* Package(std::vector<std::pair<WorldPoint, Cell*>> pads, double sx, double sy) {
        Component c = AddComponent(head, "SMD", 0, 0);
        int pin = 1;
        Cell* first = nullptr;
        for (const auto& [at, signal] : pads) {
            Cell* pad = SizedPad(c.head, at.x, at.y, kSmtRect, 1, sx, sy);
            ChainAppendValue(LastNumberCell(pad), kPadPin, 0, WordOfInt(pin++), WordOfInt(0));
            if (signal) WithSignal(pad, signal);
            if (!first) first = pad;
        }
        return first;
    }
    // Routed tracks (x1, y1, x2, y2, layer) and vias (x, y, layer).
    std::vector<std::array<double, 5>> Tracks() {
        std::vector<std::array<double, 5>> t;
        for (Cell* m = NextMember(head); m != head; m = NextMember(m))
            if (m->tag == kItemLine && m->subType == kRoutedTrackSubType)
                t.push_back({X(m, kLineX1), X(m, kLineY1), X(m, kLineX2), X(m, kLineY2), double(m->value)});
        return t;
    }
    std::vector<std::array<double, 3>> Vias() {
        std::vector<std::array<double, 3>> v;
        for (Cell* m = NextMember(head); m != head; m = NextMember(m))
            if (m->tag == kItemPad && m->subType == kRoutedViaSubType)
                v.push_back({X(m, kPadCenterX), X(m, kPadCenterY), double(m->value)});
        return v;
    }
    static void ExpectNear(const std::vector<std::array<double, 3>>& got, std::vector<std::array<double, 3>> want) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); i++)
            for (int k = 0; k < 3; k++) EXPECT_NEAR(got[i][k], want[i][k], 1e-9) << i << "," << k;
    }
    std::unique_ptr<RouterState> state;
    std::vector<Cell*> cells;
};

// An upright two-pad capacitor: the top pad fans out upwards, the bottom
// one downwards, tracks on the pad's layer, vias on the plane's.
TEST_F(SmtFanOutTest, UprightCapacitorFansOutAwayFromItsPartner) {
    Cell* gnd = Signal("GND");
    Package({{{0, 0}, gnd}, {{0, 0.1}, gnd}}, 0.03, 0.05);
    PassCounts counts = RouteSmtPowerGround(&State());
    EXPECT_EQ(counts.processed, 2);
    EXPECT_EQ(counts.routed, 2);
    // (sy + v + w) / 2 = 0.05 beyond the centre.
    ExpectNear(Vias(), {{0, -0.05, 3}, {0, 0.15, 3}});
    auto tracks = Tracks();
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_NEAR(tracks[0][3], -0.05, 1e-9);
    EXPECT_EQ(tracks[0][4], 1);
    EXPECT_NEAR(tracks[1][3], 0.15, 1e-9);
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if (m->subType == kRoutedTrackSubType || m->subType == kRoutedViaSubType) EXPECT_EQ(ItemSignal(m), gnd);
        if (m->tag == kItemComponent)
            for (Cell* p = NextMember(m->link); p != m->link; p = NextMember(p))
                if (ItemKind(p) == kItemPad) EXPECT_EQ(p->tag, kItemPad) << "the test mark is cleared";
    }
}

// Two rows: the bottom-left corner fans out to the left and chains along
// its row up to the first pad of another signal. A right corner that the
// chain reaches is still counted by the first sweep, but the chain's track
// at its centre leaves it no way out and its own chain stops at once; the
// final sweep passes over it, as it is joined already. The top row carries
// another signal.
TEST_F(SmtFanOutTest, CornerPadsChainAlongTheirRow) {
    struct Row {
        const char* name;
        int columns, supplyPads;   // the first pads of the bottom row carry GND
        int processed, routed;
    };
    const Row rows[] = {
        {"chain ends at another signal", 3, 2, 2, 2},
        {"chain reaches the right corner", 4, 4, 5, 4},
    };
    for (const Row& row : rows) {
        ClearItems();
        Cell* gnd = Signal("GND");
        Cell* b = Signal("B");
        std::vector<std::pair<WorldPoint, Cell*>> pads;
        for (int i = 0; i < row.columns; i++) pads.push_back({{0.1 * i, 0}, i < row.supplyPads ? gnd : b});
        for (int i = 0; i < row.columns; i++) pads.push_back({{0.1 * i, 0.3}, b});
        Package(pads, 0.03, 0.03);
        PassCounts counts = RouteSmtPowerGround(&State());
        EXPECT_EQ(counts.processed, row.processed) << row.name;
        EXPECT_EQ(counts.routed, row.routed) << row.name;
        ExpectNear(Vias(), {{-0.04, 0, 3}});
        auto tracks = Tracks();
        ASSERT_EQ(tracks.size(), size_t(row.supplyPads)) << row.name;
        for (int i = 1; i < row.supplyPads; i++)
            EXPECT_EQ(tracks[i], (std::array<double, 5>{0.1 * (i - 1), 0, 0.1 * i, 0, 1})) << row.name << " " << i;
    }
}

// A lone pad has no direction list: the final sweep tries the largest free
// distance first; a direction whose via would come too close to another
// signal is dropped for the next.
TEST_F(SmtFanOutTest, FinalSweepTakesTheWidestWayThatFits) {
    Cell* gnd = Signal("GND");
    Cell* b = Signal("B");
    Package({{{0, 0}, gnd}}, 0.03, 0.03);
    WithSignal(Pad(0.3, 0, 1, 1, 0.03), b);
    WithSignal(Pad(0, 0.2, 1, 1, 0.03), b);
    WithSignal(Pad(0, -0.15, 1, 1, 0.03), b);
    WithSignal(Pad(-0.1, 0, 1, 1, 0.03), b);
    PassCounts counts = RouteSmtPowerGround(&State());
    EXPECT_EQ(counts.processed, 1);
    EXPECT_EQ(counts.routed, 1);
    ExpectNear(Vias(), {{0.04, 0, 3}});

    // A track of B just beyond that via turns the pad upwards (the next widest).
    UndoStep(window, 0);
    WithSignal(Line(0.072, -0.05, 0.072, 0.05, 1), b);
    RouteSmtPowerGround(&State());
    ExpectNear(Vias(), {{0, 0.04, 3}});
}

// A highlighted supply pad is never fanned out; the other one still is.
TEST_F(SmtFanOutTest, MarkedPadsStayAlone) {
    Cell* gnd = Signal("GND");
    Cell* first = Package({{{0, 0}, gnd}, {{0, 0.1}, gnd}}, 0.03, 0.05);
    first->tag |= kItemMarkHighlighted;
    PassCounts counts = RouteSmtPowerGround(&State());
    EXPECT_EQ(counts.routed, 1);
    ExpectNear(Vias(), {{0, 0.15, 3}});
    EXPECT_EQ(first->tag, kItemPad | kItemMarkHighlighted);
}

// Two planes of one signal: each pad gets a via on each. On the second
// plane the first plane's via closes the first way out, so the pad leaves
// by the next one; its own track to that via is no obstacle.
TEST_F(SmtFanOutTest, EachPlaneOfTheSignalGetsItsOwnVias) {
    testfiles::AddLayer(head, 5, uint8_t(kLayerPlane), "GND");
    Cell* gnd = Signal("GND");
    Package({{{0, 0}, gnd}, {{0, 0.1}, gnd}}, 0.03, 0.05);
    PassCounts counts = RouteSmtPowerGround(&State());
    EXPECT_EQ(counts.processed, 4);
    EXPECT_EQ(counts.routed, 4);
    ExpectNear(Vias(), {{0, -0.05, 3}, {0, 0.15, 3}, {0.04, 0, 5}, {-0.04, 0.1, 5}});
    EXPECT_EQ(Tracks().size(), 4u);
    for (auto t : Tracks()) EXPECT_EQ(t[4], 1);
}

TEST_F(SmtFanOutTest, OneUndoStepGivesTheBoardBack) {
    Cell* gnd = Signal("GND");
    Package({{{0, 0}, gnd}, {{0.1, 0}, gnd}, {{0.2, 0}, gnd}, {{0, 0.3}, gnd}, {{0.1, 0.3}, gnd}, {{0.2, 0.3}, gnd}},
            0.03, 0.03);
    std::string before = Text();
    PassCounts counts = RouteSmtPowerGround(&State());
    EXPECT_GT(counts.routed, 0);
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(Text(), before);
}


// Only a Copper or Plane layer whose name equals the signal's, letter case
// counting, is a plane; each such layer gets its own vias.
struct PlaneRow {
    const char* signal;
    const char* extraLayer;   // added as layer 5 of the type, or null
    int extraType;
    int processed;
    int routed;   // -1: not asked
};

class SmtPlaneTest : public SmtFanOutTest, public ::testing::WithParamInterface<PlaneRow> {
protected:
    void TestBody() override {}
};

TEST_P(SmtPlaneTest, WhichLayersArePlanes) {
    const PlaneRow& row = GetParam();
    if (row.extraLayer) testfiles::AddLayer(head, 5, uint8_t(row.extraType), row.extraLayer);
    Cell* s = Signal(row.signal);
    Package({{{0, 0}, s}, {{0, 0.1}, s}}, 0.03, 0.05);
    Package({{{1, 0}, Signal("B")}, {{1, 0.1}, Signal("B")}}, 0.03, 0.05);
    std::string before = Text();
    PassCounts counts = RouteSmtPowerGround(&State());
    EXPECT_EQ(counts.processed, row.processed);
    if (row.routed >= 0) EXPECT_EQ(counts.routed, row.routed);
    if (row.routed == 0) EXPECT_EQ(Text(), before);
}

INSTANTIATE_TEST_SUITE_P(Layers, SmtPlaneTest,
                         ::testing::Values(PlaneRow{"GND", nullptr, 0, 2, 2},
                                           PlaneRow{"Gnd", nullptr, 0, 0, 0},   // the plane is "GND"
                                           PlaneRow{"Silk", nullptr, 0, 0, 0},  // a Silk layer named like it
                                           PlaneRow{"VCC", "VCC", kLayerSymbols, 0, 0},
                                           PlaneRow{"VCC", "VCC", kLayerCopper, 2, 2},
                                           PlaneRow{"GND", "GND", kLayerCopper, 4, 4}));   // both planes route every pad

}  // namespace
