// Tests of the offset routes pass: which rat lines it takes, the jog's run
// lengths and its second attempt between two pads of a row, the order in
// which the elbow slides its bevel, the diagonal legs and steps, the
// diagonal exit's length, and one undo step for the tracks and the rat
// lines they replace.
#include "tests/nets/routefixture.h"

#include <functional>

#include "core/undo.h"
#include "nets/router/inlineroutes.h"
#include "nets/router/offsetroutes.h"

using namespace netfixture;

namespace {

class OffsetRouteTest : public RouteTest {
protected:
    // A small square fill of another signal on layer 1: no obstacle to the
    // free distances, but no track may come near it.
    void Blob(double x, double y) {
        const double h = 0.005;
        WithSignal(Fill({{x - h, y - h}, {x + h, y - h}, {x + h, y + h}, {x - h, y + h}}, 1), Signal("B"));
    }
};

TEST_F(OffsetRouteTest, WhichRatLinesAreTaken) {
    Cell* s = Signal("S");
    Cell* cheap = Connection(s, 0, 0, 0.5, 0.1, 2.49f);
    Cell* dear = Connection(s, 0, 1, 0.5, 1.1, 2.5f);
    Cell* twoLayers = Connection(s, 0, 2, 0.5, 2.1, 0, 1, 2);
    Cell* pinned = Connection(s, 0, 3, 0.5, 3.1, 0, 0, 2);
    Cell* aligned = Connection(s, 2, 0, 3, 0, 3.0f);
    PassCounts counts = RouteOffsetPass(&State());
    EXPECT_EQ(counts.processed, 2);
    EXPECT_EQ(counts.routed, 2);
    EXPECT_FALSE(Present(cheap));
    EXPECT_TRUE(Present(dear));
    EXPECT_TRUE(Present(twoLayers));
    EXPECT_FALSE(Present(pinned));
    EXPECT_TRUE(Present(aligned));
    auto tracks = Tracks();
    ASSERT_EQ(tracks.size(), 6u);
    EXPECT_EQ(tracks[0][4], 1);
    EXPECT_EQ(tracks[3][4], 2) << "pinned to its pad's layer";
    for (Cell* m = NextMember(head); m != head; m = NextMember(m))
        if (m->subType == kRoutedTrackSubType) {
            EXPECT_EQ(ItemSignal(m), s);
            EXPECT_EQ(FindSubCell(m, kRouteMarkCode)->a.u >> 24, uint64_t(kPassOffset));
        }
    // The aligned one of cost 3 is the inline pass's.
    EXPECT_EQ(RouteInlinePass(&State()).routed, 1);
    EXPECT_FALSE(Present(aligned));
}

// Runs out of both pads, one 45 degree jog between them: the runs share
// what the rise leaves of the length, each beyond its own pad.
TEST_F(OffsetRouteTest, JogRunLengths) {
    struct Row {
        const char* name;
        double x1, y1, x2, y2, startPad, endPad;
        std::vector<std::pair<double, double>> path;
    };
    const Row rows[] = {
        {"along x", 0, 0, 0.5, 0.1, 0.06, 0.06, {{0, 0}, {0.2, 0}, {0.3, 0.1}, {0.5, 0.1}}},
        {"ends reversed", 0.5, 0.1, 0, 0, 0.06, 0.06, {{0, 0}, {0.2, 0}, {0.3, 0.1}, {0.5, 0.1}}},
        {"along y", 0, 0, 0.1, 0.5, 0.06, 0.06, {{0, 0}, {0, 0.2}, {0.1, 0.3}, {0.1, 0.5}}},
        {"unequal pads", 0, 0, 0.5, 0.1, 0.06, 0.1, {{0, 0}, {0.19, 0}, {0.29, 0.1}, {0.5, 0.1}}},
        {"no pads", 0, 0, 0.5, -0.1, 0, 0, {{0, 0}, {0.2, 0}, {0.3, -0.1}, {0.5, -0.1}}},
    };
    for (const Row& row : rows) {
        ClearItems();
        Cell* s = Signal("S");
        if (row.startPad) WithSignal(Pad(row.x1, row.y1, 1, 1, row.startPad), s);
        if (row.endPad) WithSignal(Pad(row.x2, row.y2, 1, 1, row.endPad), s);
        Connection(s, row.x1, row.y1, row.x2, row.y2, 0, 0, 0, 0);
        PassCounts counts = RouteOffsetPass(&State());
        EXPECT_EQ(counts.routed, 1) << row.name;
        ExpectPath(Tracks(), row.path);
    }
}

// When the run from the start meets a pad of the same row, the jog goes
// halfway between the two pad centres: (0.3 - 0.05) / 2 = 0.125 out.
TEST_F(OffsetRouteTest, SecondJogAttemptCentresBetweenPadsOfARow) {
    Cell* s = Signal("S");
    Cell* rat = Connection(s, 0, 0, 0.6, 0.05, 0, 0, 0, 0.06);
    WithSignal(Pad(0.3, 0, 1, 1, 0.06), Signal("B"));
    RouterState& st = State();
    st.signal = s;
    ASSERT_EQ(TryOffsetJogX(&st, rat, 1, 0, 0, 0.6, 0.05, 0.03, 0.03), 1);
    ExpectPath(Tracks(), {{0, 0}, {0.125, 0}, {0.175, 0.05}, {0.6, 0.05}});
}

// The elbow tries its bevel in the middle of its room first, then further
// out and in, the horizontal-first shape before the vertical-first one at
// each fraction. Fills on the bevels of the earlier tries push it on.
TEST_F(OffsetRouteTest, ElbowSlidesItsBevelInOrder) {
    auto acrossBevel = [](double k) { return std::pair<double, double>{0.75 + 0.25 * k, 0.25 - 0.25 * k}; };
    auto upBevel = [](double k) { return std::pair<double, double>{0.25 - 0.25 * k, 0.25 + 0.25 * k}; };
    struct Row {
        const char* name;
        std::vector<std::pair<double, double>> blobs;
        std::vector<std::pair<double, double>> path;
    };
    const Row rows[] = {
        {"0.5 across", {}, {{0, 0}, {0.75, 0}, {1, 0.25}, {1, 0.5}}},
        {"0.5 up", {acrossBevel(0.5)}, {{0, 0}, {0, 0.25}, {0.25, 0.5}, {1, 0.5}}},
        {"0.625 across", {acrossBevel(0.5), upBevel(0.5)}, {{0, 0}, {0.8125, 0}, {1, 0.1875}, {1, 0.5}}},
        {"0.625 up",
         {acrossBevel(0.5), upBevel(0.5), acrossBevel(0.625)},
         {{0, 0}, {0, 0.3125}, {0.1875, 0.5}, {1, 0.5}}},
        {"0.375 across",
         {acrossBevel(0.5), upBevel(0.5), acrossBevel(0.625), upBevel(0.625)},
         {{0, 0}, {0.6875, 0}, {1, 0.3125}, {1, 0.5}}},
    };
    for (const Row& row : rows) {
        ClearItems();
        Cell* s = Signal("S");
        Cell* rat = Connection(s, 0, 0, 1, 0.5, 0, 0, 0, 0);
        for (auto [x, y] : row.blobs) Blob(x, y);
        RouterState& st = State();
        st.signal = s;
        EXPECT_EQ(TryChamferedElbow(&st, rat, 1, 0, 0, 1, 0.5, 0, 0, 0, 0), 1) << row.name;
        SCOPED_TRACE(row.name);
        ExpectPath(Tracks(), row.path);
    }
}

TEST_F(OffsetRouteTest, NearlySquarePads) {
    EXPECT_TRUE(PadIsNearlySquare(0.03, 0.036, 0.01));
    EXPECT_FALSE(PadIsNearlySquare(0.03, 0.0375, 0.01));
    EXPECT_FALSE(PadIsNearlySquare(0, 0, 0.01));
    EXPECT_FALSE(PadIsNearlySquare(0.03, 0, 0.01));
}

// The legs, the double legs and the steps on their own, without obstacles.
TEST_F(OffsetRouteTest, LegsAndSteps) {
    using Shape = std::function<int(RouterState*, Cell*, double, double, double, double, double, double, double,
                                    double)>;
    Shape leg = [](RouterState* s, Cell* r, double x1, double y1, double x2, double y2, double hx1, double hy1,
                   double hx2, double hy2) { return TryDiagonalLegRoute(s, r, 1, x1, y1, x2, y2, hx1, hy1, hx2, hy2); };
    Shape both = [](RouterState* s, Cell* r, double x1, double y1, double x2, double y2, double hx1, double hy1,
                    double hx2, double hy2) {
        return TryDoubleDiagonalRoute(s, r, 1, x1, y1, x2, y2, hx1, hy1, hx2, hy2);
    };
    Shape stepX = [](RouterState* s, Cell* r, double x1, double y1, double x2, double y2, double hx1, double,
                     double hx2, double) { return TryStepRouteX(s, r, 1, x1, y1, x2, y2, hx1, hx2); };
    Shape stepY = [](RouterState* s, Cell* r, double x1, double y1, double x2, double y2, double, double hy1,
                     double, double hy2) { return TryStepRouteY(s, r, 1, x1, y1, x2, y2, hy1, hy2); };
    struct Row {
        const char* name;
        Shape shape;
        double x1, y1, x2, y2, hx1, hy1, hx2, hy2;
        std::vector<std::pair<double, double>> path;   // empty: the shape fails
    };
    const Row rows[] = {
        {"leg out of the start", leg, 0, 0, 1, 0.2, 0.03, 0.03, 0.03, 0.03, {{0, 0}, {0.2, 0.2}, {1, 0.2}}},
        {"leg into the end", leg, 0, 0, 1, 0.2, 0.03, 0.05, 0.03, 0.03, {{0, 0}, {0.8, 0}, {1, 0.2}}},
        {"leg upwards", leg, 0, 0, 0.2, 1, 0.03, 0.03, 0.03, 0.03, {{0, 0}, {0.2, 0.2}, {0.2, 1}}},
        {"leg without pads", leg, 0, 0, 1, 0.2, 0, 0, 0, 0, {}},
        {"leg at 45 degrees", leg, 0, 0, 0.5, 0.5, 0.03, 0.03, 0.03, 0.03, {}},
        {"double legs", both, 0, 0, 1, 0.2, 0.03, 0.03, 0.03, 0.03, {{0, 0}, {0.1, 0.1}, {0.9, 0.1}, {1, 0.2}}},
        {"double legs upwards", both, 0.2, 1, 0, 0, 0.03, 0.03, 0.03, 0.03,
         {{0, 0}, {0.1, 0.1}, {0.1, 0.9}, {0.2, 1}}},
        {"double legs, one pad missing", both, 0, 0, 1, 0.2, 0.03, 0.03, 0, 0, {}},
        {"double legs at 45 degrees", both, 0, 0, 0.5, 0.5, 0.03, 0.03, 0.03, 0.03, {}},
        {"step along x", stepX, 0, 0, 0.2, 1, 0.03, 0.03, 0.03, 0.03,
         {{0, 0}, {0.04, 0}, {0.1, 0.06}, {0.1, 0.94}, {0.16, 1}, {0.2, 1}}},
        // A rise smaller than the bevels: the middle runs back against it.
        {"step back", stepX, 0, 0, 1, 0.2, 0.03, 0.03, 0.03, 0.03,
         {{0, 0}, {0.04, 0}, {0.5, 0.46}, {0.5, -0.26}, {0.96, 0.2}, {1, 0.2}}},
        {"step without pads", stepX, 0, 0, 0.2, 1, 0, 0, 0, 0,
         {{0, 0}, {0.01, 0}, {0.1, 0.09}, {0.1, 0.91}, {0.19, 1}, {0.2, 1}}},
        {"step without a rise", stepX, 0, 0, 1, 0, 0.03, 0.03, 0.03, 0.03, {}},
        {"step along y", stepY, 0, 0, 1, 0.2, 0.03, 0.03, 0.03, 0.03,
         {{0, 0}, {0, 0.04}, {0.06, 0.1}, {0.94, 0.1}, {1, 0.16}, {1, 0.2}}},
    };
    for (const Row& row : rows) {
        ClearItems();
        Cell* s = Signal("S");
        Cell* rat = Connection(s, row.x1, row.y1, row.x2, row.y2, 0, 0, 0, 0);
        RouterState& st = State();
        st.signal = s;
        int done = row.shape(&st, rat, row.x1, row.y1, row.x2, row.y2, row.hx1, row.hy1, row.hx2, row.hy2);
        EXPECT_EQ(done, row.path.empty() ? 0 : 1) << row.name;
        SCOPED_TRACE(row.name);
        if (row.path.empty()) {
            EXPECT_TRUE(Tracks().empty());
        } else {
            ExpectPath(Tracks(), row.path);
        }
    }
}

// The exit leaves a nearly square pad at 45 degrees by its lead, or by
// half the way to a pad above when that is less than twice the lead.
TEST_F(OffsetRouteTest, DiagonalExitLength) {
    struct Row {
        const char* name;
        double obstacleY, x2, y2;
        std::vector<std::pair<double, double>> path;   // the jog's tracks, then the exit
    };
    const Row rows[] = {
        {"pad far above", 0.3, 1, 0, {{0.05, 0.05}, {0.5, 0.05}, {0.55, 0}, {1, 0}}},
        {"pad near above", 0.16, 1, 0, {{0.08, 0.08}, {0.5, 0.08}, {0.58, 0}, {1, 0}}},
        {"not mostly horizontal", 0.3, 0.5, 0.47, {}},
    };
    for (const Row& row : rows) {
        ClearItems();
        Cell* s = Signal("S");
        Cell* rat = Connection(s, 0, 0, row.x2, row.y2, 0, 0, 0, 0);
        WithSignal(Pad(0, row.obstacleY, 1, 1, 0.06), Signal("B"));
        RouterState& st = State();
        st.signal = s;
        // Lead: half the width, the pad's half-size and the clearance, 0.05.
        int done = TryDiagonalExitThenJog(&st, rat, 1, 0, 0, row.x2, row.y2, 0.035, 0.035, 0, 0);
        SCOPED_TRACE(row.name);
        if (row.path.empty()) {
            EXPECT_EQ(done, 0);
            EXPECT_TRUE(Tracks().empty());
            continue;
        }
        EXPECT_EQ(done, 1);
        auto tracks = Tracks();
        ASSERT_EQ(tracks.size(), 4u);
        ExpectPath({tracks.begin(), tracks.begin() + 3}, row.path);
        double d = row.path[0].first;
        ExpectPath({tracks[3]}, {{0, 0}, {d, d}});   // the exit comes last
    }
}

// Every track keeps its clearances: fills of another signal across the
// way stop a shape, and when all shapes fail on layer 1 the rat line goes
// to layer 2.
TEST_F(OffsetRouteTest, BlockedOnOneLayerRoutesOnTheNext) {
    Cell* s = Signal("S");
    Connection(s, 0, 0, 0.5, 0.1);
    WithSignal(Fill({{-0.1, -0.2}, {0.6, -0.2}, {0.6, 0.3}, {-0.1, 0.3}}, 1), Signal("B"));
    PassCounts counts = RouteOffsetPass(&State());
    EXPECT_EQ(counts.routed, 1);
    auto tracks = Tracks();
    ASSERT_FALSE(tracks.empty());
    for (const auto& t : tracks) EXPECT_EQ(t[4], 2);
}

TEST_F(OffsetRouteTest, OneUndoStepBringsTheRatLinesBack) {
    Cell* s = Signal("S");
    Connection(s, 0, 0, 0.5, 0.1);
    Connection(s, 1, 0, 1.1, 0.5);
    std::string before = Text();
    PassCounts counts = RouteOffsetPass(&State());
    EXPECT_EQ(counts.routed, 2);
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(Text(), before);
}

}  // namespace
