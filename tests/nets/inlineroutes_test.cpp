// Tests of the inline routes pass: which rat lines it takes, straight
// tracks, the detour between two pins of a column, the bridge over a pad
// (and under it when the way over is taken), and one undo step for the
// tracks and the rat lines they replace.
#include "tests/nets/routefixture.h"

#include <array>

#include "core/undo.h"
#include "nets/router/inlineroutes.h"

using namespace netfixture;

namespace {

using InlineRouteTest = RouteTest;

TEST_F(InlineRouteTest, WhichRatLinesAreTaken) {
    Cell* s = Signal("S");
    Cell* cheap = Connection(s, 0, 0, 1, 0.0009, 3.49f);           // horizontal within 0.001
    Cell* dear = Connection(s, 0, 1, 1, 1, 3.5f);
    Cell* twoLayers = Connection(s, 0, 2, 1, 2, 0, 1, 2);
    Cell* pinned = Connection(s, 0, 3, 1, 3, 0, 0, 2);
    Cell* vertical = Connection(s, 3, 0, 3.0005, 1, 0);
    Cell* slanted = Connection(s, 5, 0, 6, 1, 0);
    Cell* point = Connection(s, 8, 8, 8, 8, 0);
    PassCounts counts = RouteInlinePass(&State());
    EXPECT_EQ(counts.processed, 4);   // cheap, pinned, vertical, and the point counted once
    EXPECT_EQ(counts.routed, 4);
    EXPECT_FALSE(Present(cheap));
    EXPECT_TRUE(Present(dear));
    EXPECT_TRUE(Present(twoLayers));
    EXPECT_FALSE(Present(pinned));
    EXPECT_FALSE(Present(vertical));
    EXPECT_TRUE(Present(slanted));
    EXPECT_FALSE(Present(point));
    auto tracks = Tracks();
    ASSERT_EQ(tracks.size(), 4u);
    // The straight track joins the exact end points, on the first layer.
    EXPECT_EQ(tracks[0], (std::array<double, 5>{0, 0, 1, 0.0009, 1}));
    EXPECT_EQ(tracks[1], (std::array<double, 5>{0, 3, 1, 3, 2})) << "pinned to its pad's layer";
    EXPECT_EQ(tracks[2], (std::array<double, 5>{3, 0, 3.0005, 1, 1}));
    EXPECT_EQ(tracks[3], (std::array<double, 5>{8, 8, 8, 8, 1}));
    for (Cell* m = NextMember(head); m != head; m = NextMember(m))
        if (m->subType == kRoutedTrackSubType) EXPECT_EQ(ItemSignal(m), s);
}

TEST_F(InlineRouteTest, BetweenTwoPinsOfAColumn) {
    struct Row {
        double pitch, padSize, width, lineToPad;
        double bevelX, bevelY;
    };
    const Row rows[] = {
        {0.1, 0.06, 0.01, 0.01, 0.05, 0.05},
        {0.05, 0.03, 0.006, 0.002, 0.05, 0.025},
    };
    for (const Row& row : rows) {
        ClearItems();
        Cell* s = Signal("S");
        Connection(s, 0, 0, 1, 0);
        Column(0.5, {-row.pitch, 0, row.pitch}, row.padSize);
        PassCounts counts = RouteInlinePass(&State(row.width, row.lineToPad));
        EXPECT_EQ(counts.routed, 1) << row.pitch;
        double q = row.pitch / 2, m1 = 0.25, m2 = 0.75, half = row.bevelX / 2;
        ExpectPath(Tracks(), {{0, 0}, {m1 - half, 0}, {m1 + half, row.bevelY}, {m2 - half, q}, {m2 + half, 0}, {1, 0}});
    }
}

TEST_F(InlineRouteTest, BridgeOverThenUnder) {
    Cell* s = Signal("S");
    Cell* b = Signal("B");
    Connection(s, 0, 0, 1, 0);
    WithSignal(Pad(0.5, 0, 1, 1, 0.06), b);
    // Over: C = 0.75 w + clearance = 0.0175, H = 0.03 + C, Z halfway to the pad's top.
    double c = 0.0175, high = 0.03 + c, turn = (high + 0.03) / 2, d = high - turn;
    RouteInlinePass(&State());
    ExpectPath(Tracks(), {{0, 0}, {0, turn}, {d, high}, {1 - d, high}, {1, turn}, {1, 0}});

    // With the way over taken by another signal's track, under.
    UndoStep(window, 0);
    WithSignal(Line(0.3, high, 0.7, high, 1), b);
    WithSignal(Line(0.3, high, 0.7, high, 2), b);
    RouteInlinePass(&State());
    ExpectPath(Tracks(), {{0, 0}, {0, -turn}, {d, -high}, {1 - d, -high}, {1, -turn}, {1, 0}});
}

TEST_F(InlineRouteTest, NoDetourWhenOnlyOneEndFacesAColumn) {
    Cell* s = Signal("S");
    Connection(s, 0, 0, 1, 0);
    Column(0.3, {-0.1, 0, 0.1}, 0.06);
    WithSignal(Pad(0.7, 0, 1, 1, 0.06), Signal("B"));
    PassCounts counts = RouteInlinePass(&State());
    EXPECT_EQ(counts.processed, 1);
    EXPECT_EQ(counts.routed, 0);
    EXPECT_TRUE(Tracks().empty());
}

// The tracks are checked with the clearances too: a fill of another
// signal across the way is no obstacle to the free distance but stops the
// straight track, and the bridge goes round it.
TEST_F(InlineRouteTest, FillsAreKeptClearOf) {
    Cell* s = Signal("S");
    Connection(s, 0, 0, 1, 0);
    WithSignal(Fill({{0.45, -0.01}, {0.55, -0.01}, {0.55, 0.01}, {0.45, 0.01}}, 1), Signal("B"));
    WithSignal(Fill({{0.45, -0.01}, {0.55, -0.01}, {0.55, 0.01}, {0.45, 0.01}}, 2), Signal("B"));
    PassCounts counts = RouteInlinePass(&State());
    EXPECT_EQ(counts.routed, 0);
    EXPECT_TRUE(Tracks().empty());
}

TEST_F(InlineRouteTest, OneUndoStepBringsTheRatLinesBack) {
    Cell* s = Signal("S");
    Connection(s, 0, 0, 1, 0);
    Connection(s, 0, 1, 0, 2);
    std::string before = Text();
    PassCounts counts = RouteInlinePass(&State());
    EXPECT_EQ(counts.routed, 2);
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(Text(), before);
}

}  // namespace
