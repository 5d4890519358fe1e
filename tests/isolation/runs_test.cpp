// Whole flood fill and track isolation runs on the window: what they add,
// their pass signals and labels, stroke directions per side, and one undo
// step for the whole run.
#include <gtest/gtest.h>

#include <cmath>
#include <chrono>
#include <set>
#include <thread>

#include "core/datafile.h"
#include "core/items.h"
#include "core/undo.h"
#include "isolation/isolation.h"
#include "shell/posix/frame_fake.h"
#include "shell/worker.h"
#include "tests/isolation/isofixture.h"

namespace {

using isofixture::IsolationTest;
using isofixture::Produced;
using namespace testitems;

class IsoRunTest : public IsolationTest {
public:
    // A FloodFill record with every value set, so the run writes no default.
    void FloodSetup(double tool, double clearance) {
        Cell* record = GetHeaderRecord(head, kHeaderKeyFloodFill);
        SetCellDouble(GetSubCell(record, kFloodToLine), clearance);
        SetCellDouble(GetSubCell(record, kFloodToPad), clearance);
        SetCellDouble(GetSubCell(record, kFloodLine), tool);
        SetCellDouble(GetSubCell(record, kFloodHatchGrid), 4 * tool);
        CellWord layer = {}, none = {};
        layer.i = 1;
        ChainAppendValue(record, kFloodTargetLayer, 0, layer, none);
        ChainAppendValue(record, kFloodSourceLayer, 0, layer, none);
    }
    // A TopIsolation or BottomIsolation record.
    Cell* Side(uint16_t key, int passes, double tool, double overlap, double clearance, double floodTool = 0,
               double floodAngle = 0) {
        Cell* record = GetHeaderRecord(head, key);
        GetSubCell(record, kIsoPassCount)->a.i = passes;
        SetCellDouble(GetSubCell(record, kIsoTool), tool);
        SetCellDouble(GetSubCell(record, kIsoOverlap), overlap);
        SetCellDouble(GetSubCell(record, kIsoClearance), clearance);
        SetCellDouble(GetSubCell(record, kIsoFloodTool), floodTool);
        SetCellDouble(GetSubCell(record, kIsoFloodAngle), floodAngle);
        SetCellDouble(GetSubCell(record, kIsoFloodOverlap), floodTool / 10);
        SetCellDouble(GetSubCell(record, kIsoFloodClearance), clearance);
        GetSubCell(record, kIsoTargetLayer)->a.i = key == kHeaderKeyTopIsolation ? 1 : 2;
        CellWord layer = {}, none = {};
        layer.i = key == kHeaderKeyTopIsolation ? 1 : 2;
        ChainAppendValue(record, kIsoSourceLayer, 0, layer, none);
        return record;
    }
    uint32_t Run(uint32_t (*thread)(EditingWindow*), uint32_t command) {
        window->WorkerCommand = command;
        return thread(window);
    }
};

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

TEST_F(IsoRunTest, FloodFillOnTheWorkerShowsItsRowsAndRefusesASecondStart) {
    Square(0, 0, 1, 1);
    FloodSetup(0.01, 0.01);
    Line(0.2, 0.5, 0.8, 0.5, 0.01);
    ResetFrameFake();
    window->Frame = reinterpret_cast<WindowHandle>(0x1234);
    window->ProgressWindow = reinterpret_cast<WindowHandle>(1);
    ASSERT_EQ(StartWorkerThread(window, FloodFillThread, kFloodHorizontal), 1);
    EXPECT_EQ(StartWorkerThread(window, FloodFillThread, kFloodHorizontal), 0) << "a second start beeps";
    bool finished = false;
    for (int i = 0; i < 20000 && !finished; i++) {
        for (auto& posted : PostedFrameMessages()) finished |= posted.second == kWorkerFinishedMessage;
        if (!finished) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(finished);
    WorkerProgress progress;
    ASSERT_EQ(TakeWorkerProgress(window, &progress), 1);
    StopWorkerThread(window);
    window->ProgressWindow = nullptr;
    EXPECT_EQ(progress.caption, "Flood Fill");
    const char* labels[5] = {"Creating Source Item List", "Creating Clearance Vectors", "Drawing Item Outlines",
                             "Constructing Thermal Grounds", "Drawing Flood Lines"};
    for (int row = 0; row < 5; row++) EXPECT_EQ(progress.labels[row], labels[row]);
    EXPECT_EQ(progress.labels[5], "");
    EXPECT_EQ(progress.position, progress.range) << "the last step ran to its end";
    EXPECT_GT(Made().size(), 10u);
}

}  // namespace
