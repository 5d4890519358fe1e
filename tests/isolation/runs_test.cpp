// Whole flood fill and track isolation runs on the window: what they add,
// their pass signals and labels, stroke directions per side, and one undo
// step for the whole run (on the shell's worker: tests/shell/isolationworker_test.cpp).
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "core/datafile.h"
#include "core/items.h"
#include "core/undo.h"
#include "isolation/isolation.h"
#include "platform/messagebox.h"
#include "platform/posix/messagebox_fake.h"
#include "render/backbuffer.h"
#include "render/posix/screendevice_fake.h"
#include "tests/isolation/isofixture.h"

namespace {

using isofixture::IsoRunTest;
using isofixture::Produced;
using namespace testitems;

TEST_F(IsoRunTest, FloodFillIsOneUndoStep) {
    Square(0, 0, 1, 1);
    FloodSetup(0.01, 0.01);
    Line(0.2, 0.5, 0.8, 0.5, 0.01);
    Pad(0.5, 0.2, 1, 0.06, 0.06);
    std::string before = doc.Write();
    Run(FloodFillThread, kFloodHorizontal | kFloodDiagonal);
    std::string after = doc.Write();
    size_t made = Made().size();
    ASSERT_GT(made, 100u);
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(doc.Write(), before) << "one undo takes the whole run back";
    ASSERT_EQ(RedoStep(window, 0), 1);
    EXPECT_EQ(doc.Write(), after);
}

TEST_F(IsoRunTest, IsolationPassesGrowByTheStepAndCarryTheirSignals) {
    Square(-1, -1, 2, 2);
    Side(kHeaderKeyTopIsolation, 3, 0.01, 0.002, 0.0);
    Line(0, 0, 1, 0, 0.01);
    Run(TrackIsolationThread, kIsolateTop);
    // The long sides of each pass: at w/2 + 0.005, + 0.013, + 0.021.
    std::set<std::pair<std::string, long>> sides;
    for (const Produced& p : Made())
        if (p.kind == kItemLine && std::fabs(p.y1 - p.y2) < 1e-12)
            sides.insert({p.signal, std::lround(std::fabs(p.y1) * 1e6)});
    std::set<std::pair<std::string, long>> want = {{"$ISO_1", 10000}, {"$ISO_2", 18000}, {"$ISO_3", 26000}};
    EXPECT_EQ(sides, want);
    for (const Produced& p : Made()) EXPECT_EQ(p.layer, 1);
}

TEST_F(IsoRunTest, AreaFloodDirectionFollowsAngleAndSide) {
    struct Case {
        double angle;     // turns
        bool topVertical; // the bottom side runs the other way
    } cases[] = {{0.25, true}, {0.0, false}, {0.125, true}, {0.375, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        for (Cell* m = NextMember(head); m != head;) m = m->tag == kTagHeaderRecord ? NextMember(m) : DeleteRecord(m);
        Square(0, 0, 0.2, 0.2);
        Side(kHeaderKeyTopIsolation, 0, 0.01, 0.002, 0.01, 0.02, c.angle);
        Side(kHeaderKeyBottomIsolation, 0, 0.01, 0.002, 0.01, 0.02, c.angle);
        Run(TrackIsolationThread, kIsolateTop | kIsolateBottom);
        int topVertical = 0, topHorizontal = 0, bottomVertical = 0, bottomHorizontal = 0;
        for (const Produced& p : Made()) {
            EXPECT_EQ(p.signal, "$FLOOD");
            bool vertical = std::fabs(p.x1 - p.x2) < 1e-12;
            (p.layer == 1 ? (vertical ? topVertical : topHorizontal) : (vertical ? bottomVertical : bottomHorizontal))++;
        }
        EXPECT_GT(topVertical + topHorizontal, 0);
        EXPECT_EQ(topVertical > 0, c.topVertical);
        EXPECT_EQ(topHorizontal > 0, !c.topVertical);
        EXPECT_EQ(bottomVertical > 0, !c.topVertical);
        EXPECT_EQ(bottomHorizontal > 0, c.topVertical);
    }
}

// Cancel at the question about a pad no spoke reaches ends the run before
// the hatching; OK goes on to hatch.
TEST_F(IsoRunTest, CancelAtAnUnconnectedPadSkipsTheHatching) {
    Square(0, 0, 1, 1);
    FloodSetup(0.01, 0.01);
    // Through pads count as copper of layer 0; the pad is on the hot signal.
    Cell* record = GetHeaderRecord(head, kHeaderKeyFloodFill);
    CellWord none = {}, hot = {};
    hot.cell = Signal("GND");
    ChainAppendValue(record, kFloodSourceLayer, 0, none, none);
    ChainAppendValue(record, kFloodHotSignal, 0, none, hot);
    WithSignal(Pad(0.5, 0.5, 2, 0.06, 0.06), "GND");
    // A ring of track around the pad blocks every spoke.
    Line(0.45, 0.45, 0.55, 0.45, 0.01), Line(0.55, 0.45, 0.55, 0.55, 0.01);
    Line(0.55, 0.55, 0.45, 0.55, 0.01), Line(0.45, 0.55, 0.45, 0.45, 0.01);
    auto madeBy = [&](uint32_t command, int answer) {
        TheMessageBoxFake().answers = {answer};
        TheMessageBoxFake().shown.clear();
        Run(FloodFillThread, command);
        EXPECT_EQ(TheMessageBoxFake().shown.size(), 1u);
        size_t made = Made().size();
        EXPECT_EQ(UndoStep(window, 0), 1);
        return made;
    };
    const size_t outlines = madeBy(0, kMessageAnswerOk);   // no hatching asked for
    ASSERT_GT(outlines, 0u);
    EXPECT_EQ(madeBy(kFloodHorizontal, kMessageAnswerCancel), outlines);
    EXPECT_GT(madeBy(kFloodHorizontal, kMessageAnswerOk), outlines + 50);
}

// A copper pour of thousands of sides, shown in a view: both passes run to
// their end, and the items reach the screen in batches, each copy covering
// many of them, not with a copy of the whole view for every outline piece
// (which took minutes under a slow window system).
TEST_F(IsoRunTest, APourOfThousandsOfSidesIsIsolatedAndDrawnInBatches) {
    ZoneBoard(3000);
    Cell* record = Side(kHeaderKeyBottomIsolation, 2, 0.008, 0.002, 0.0);
    CellWord pads = {}, none = {};
    ChainAppendValue(record, kIsoSourceLayer, 0, pads, none);   // through pads: layer 0
    ResetScreenDeviceFake();
    window->WindowRect = {0, 0, 800, 500};
    ASSERT_EQ(RebuildBackBuffer(window->WindowRect), 1);
    SetFakeScreen(window->WindowRect, 0);
    window->View = AddFakeWindow(1, window->WindowRect, 0);
    window->Zoom = 400;
    window->ViewOrigin = {-0.1, -0.1};
    Run(TrackIsolationThread, kIsolateBottom);
    const int copies = TheScreenDeviceFake().copies;
    const int open = TheScreenDeviceFake().devicesOpen;
    window->View = nullptr;
    FreeBackBuffer();
    ResetScreenDeviceFake();
    size_t first = 0, second = 0;
    for (const Produced& p : Made()) {
        EXPECT_EQ(p.layer, 2);
        (p.signal == "$ISO_1" ? first : second)++;
    }
    EXPECT_GT(first, 1000u);
    EXPECT_GT(second, 1000u);
    EXPECT_GT(copies, 0) << "the items were shown";
    EXPECT_LE(size_t(copies) * 8, first + second);
    EXPECT_EQ(open, 0);
}

}  // namespace
