// Outline pieces cut where others cross them, kept only inside the flood
// boundary and clear of the obstacles; spokes and hatch strokes; whole runs
// as one undo step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/datafile.h"
#include "core/items.h"
#include "core/undo.h"
#include "isolation/isolation.h"
#include "platform/messagebox.h"
#include "platform/posix/messagebox_fake.h"
#include "tests/isolation/isofixture.h"

namespace {

using isofixture::IsolationTest;
using isofixture::Produced;
using namespace testitems;

// Tests place copper and a boundary square in the item list, run the outline pass and read the
// added items back through Made(). With tool and clearances at 0.01 a path runs tool / 2 +
// clearance = 0.015 off the copper edge, and the expected radii and distances rest on that sum.
class IsoClipTest : public IsolationTest {
public:
    void SetUp() override {
        IsolationTest::SetUp();
        ResetMessageBoxFake();
        work.tool = 0.01;
        work.lineClearance = work.padClearance = 0.01;
    }
    // The outline pass must fill work before its pieces can be cut and kept. The default mode
    // leaves the flood boundary out of the result.
    void Emit(int mode = kEmitItemsOnly) {
        Outline();
        EmitOutlineItems(&work, mode);
    }
};

TEST_F(IsoClipTest, LonePadGivesOneWholeCircle) {
    Square(0, 0, 1, 1);
    Pad(0.5, 0.5, 1, 0.06, 0.06);
    Emit();
    std::vector<Produced> made = Made();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].kind, kItemArc);
    // Half the pad, 0.03, plus the 0.015 offset; the sweep counts turns, so 1.0 is a closed
    // circle.
    EXPECT_NEAR(made[0].r, 0.045, 1e-12);
    EXPECT_NEAR(made[0].sweep, 1.0, 1e-12);
    EXPECT_EQ(made[0].layer, 1);
}

TEST_F(IsoClipTest, CloseTracksLeaveNothingBetweenThem) {
    // Copper 0.02 apart, less than tool + 2 x clearance = 0.03.
    Square(-1, -1, 2, 2);
    Line(0, 0, 1, 0, 0.01);
    Line(0, 0.03, 1, 0.03, 0.01);
    Emit();
    std::vector<Produced> made = Made();
    ASSERT_FALSE(made.empty());
    bool below = false, above = false;
    for (const Produced& p : made) {
        if (p.kind == kItemLine) {
            EXPECT_FALSE(p.y1 > 0 && p.y1 < 0.03 && p.x1 > 0 && p.x1 < 1) << p.x1 << "," << p.y1;
            // Paths lie 0.005 + 0.015 = 0.02 from each centre line: at -0.02 and 0.05 outside, at
            // 0.02 and 0.01 inside, where each comes too near the other track.
            below |= std::fabs(p.y1 + 0.02) < 1e-12 && std::fabs(p.x1 - p.x2) > 0.99;
            above |= std::fabs(p.y1 - 0.05) < 1e-12 && std::fabs(p.x1 - p.x2) > 0.99;
        }
    }
    EXPECT_TRUE(below && above) << "the outer sides run whole";
}

TEST_F(IsoClipTest, OutlinesCutAtCrossingsKeepClearOfCopper) {
    // Two tracks crossing: no kept piece comes nearer either than O.
    Square(-1, -1, 2, 2);
    Line(0, 0, 1, 0, 0.01);
    Line(0.5, -0.5, 0.5, 0.5, 0.01);
    Emit();
    std::vector<Produced> made = Made();
    ASSERT_GT(made.size(), 4u);
    for (const Produced& p : made) {
        if (p.kind != kItemLine) continue;
        for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
            double x = p.x1 + t * (p.x2 - p.x1), y = p.y1 + t * (p.y2 - p.y1);
            // Distance to a finite track: straight across while the point lies beside it,
            // otherwise to the nearer end.
            double d1 = std::fabs(y) > 0 && x >= 0 && x <= 1 ? std::fabs(y) : std::hypot(x - std::clamp(x, 0.0, 1.0), y);
            double d2 = y >= -0.5 && y <= 0.5 ? std::fabs(x - 0.5) : std::hypot(x - 0.5, std::fabs(y) - 0.5);
            EXPECT_GE(std::min(d1, d2), 0.02 - 1e-9) << x << "," << y;
        }
    }
}

TEST_F(IsoClipTest, BoundaryDecidesWhatIsEmitted) {
    // A track outside the inset block: nothing; a flood fill emits the
    // boundary itself, an isolation pass does not.
    Square(0, 0, 1, 1);
    Line(3, 3, 4, 3, 0.01);
    Emit(kEmitItemsOnly);
    EXPECT_TRUE(Made().empty());
    // Emit runs the outline pass again, so the first run's lists go first. That run added no
    // items, so the count below is the boundary's four sides alone.
    ReleaseIsolationLists(&work);
    Emit(kEmitAll);
    EXPECT_EQ(Made().size(), 4u);
}

TEST_F(IsoClipTest, ThermalSpokesReachAlongThePadAxes) {
    Square(0, 0, 1, 1);
    work.hotSignal = work.outputSignal = Signal("GND");
    WithSignal(Pad(0.3, 0.5, 2, 0.06, 0.06), "GND");
    WithSignal(Pad(0.7, 0.5, 1, 0.06, 0.06), "GND");
    Outline();
    ASSERT_EQ(ConnectThermalPads(&work), 1);
    // EmitOutlineItems was not called, so these are spokes only, in the order the pads were
    // placed.
    std::vector<Produced> made = Made();
    ASSERT_EQ(made.size(), 8u);
    double reach = 0.045;   // (size + tool) / 2 + clearance
    const double square[4][2] = {{reach, 0}, {0, reach}, {-reach, 0}, {0, -reach}};
    // The round pad's spokes are as long but turned an eighth: 0.045 / sqrt(2) = 0.0318 along each
    // axis.
    double d = reach / std::sqrt(2.0);
    const double round[4][2] = {{d, d}, {-d, d}, {-d, -d}, {d, -d}};
    for (int k = 0; k < 4; k++) {
        EXPECT_NEAR(made[k].x2 - made[k].x1, square[k][0], 1e-12);
        EXPECT_NEAR(made[k].y2 - made[k].y1, square[k][1], 1e-12);
        EXPECT_NEAR(made[4 + k].x2 - made[4 + k].x1, round[k][0], 1e-12);
        EXPECT_NEAR(made[4 + k].y2 - made[4 + k].y1, round[k][1], 1e-12);
        EXPECT_EQ(made[k].signal, "GND");
    }
}

TEST_F(IsoClipTest, UnconnectablePadAsksOnceAndCancelStops) {
    Square(0, 0, 1, 1);
    work.hotSignal = Signal("GND");
    WithSignal(Pad(0.5, 0.5, 2, 0.06, 0.06), "GND");
    WithSignal(Pad(0.5, 0.2, 2, 0.06, 0.06), "GND");
    // A ring of track around the first pad blocks every spoke.
    Line(0.45, 0.45, 0.55, 0.45, 0.01), Line(0.55, 0.45, 0.55, 0.55, 0.01);
    // A spoke would end 0.045 from the pad's centre, 0.005 short of the ring's centre line, while
    // a path needs 0.02.
    Line(0.55, 0.55, 0.45, 0.55, 0.01), Line(0.45, 0.55, 0.45, 0.45, 0.01);
    WithSignal(Pad(0.5, 0.8, 3, 0.03, 0.03), "GND");
    Outline();
    TheMessageBoxFake().answers = {kMessageAnswerCancel};
    EXPECT_EQ(ConnectThermalPads(&work), -1);
    ASSERT_EQ(TheMessageBoxFake().shown.size(), 1u);
    EXPECT_EQ(TheMessageBoxFake().shown[0].caption, "Flood Fill Unconnection");
    EXPECT_EQ(TheMessageBoxFake().shown[0].text,
              "The power/ground pad at location:\n   X = .5\"   Y = .5\"\ncannot be connected to the flood plane.\n\n"
              "Do you wish to continue?");
    EXPECT_TRUE(Made().empty()) << "the second pad is never reached";
    TheMessageBoxFake().answers = {kMessageAnswerOk};
    EXPECT_EQ(ConnectThermalPads(&work), 1);
    EXPECT_EQ(Made().size(), 4u) << "the second pad's spokes; the via gets none";
}

TEST_F(IsoClipTest, HatchStrokesAndTheirSpacing) {
    struct Case {
        double height;
        int strokes;
    } cases[] = {{0.1, 8}, {0.011 + 0.01 - 1e-9, 0}};
    // The step is tool - overlap = 0.01 and the boundary lies 0.0055 inside the square. At height
    // 0.1 strokes run from 0.0155 to 0.0855, as 0.0955 would pass the top at 0.0945: eight. In the
    // second case the top sits 1e-9 below the first stroke, so none fits.
    for (const Case& c : cases) {
        // Empties the list but for its header record; DeleteRecord returns the next member, so the
        // loop does not step on from a deleted one.
        for (Cell* m = NextMember(head); m != head;) m = m->tag == kTagHeaderRecord ? NextMember(m) : DeleteRecord(m);
        ReleaseIsolationLists(&work);
        Square(0, 0, 1, c.height);
        work.tool = 0.011;
        work.overlap = work.tool / 11;
        work.lineClearance = work.padClearance = 0;
        Outline();
        HatchHorizontal(&work);
        std::vector<Produced> made = Made();
        ASSERT_EQ(int(made.size()), c.strokes) << c.height;
        for (size_t k = 0; k < made.size(); k++) {
            EXPECT_NEAR(made[k].y1, 0.0055 + 0.01 * (k + 1), 1e-12);
            EXPECT_NEAR(made[k].x1, 0.0055, 1e-12);
            EXPECT_NEAR(made[k].x2, 1 - 0.0055, 1e-12);
        }
    }
}

}  // namespace
