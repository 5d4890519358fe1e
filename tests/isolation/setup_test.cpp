// The run's set-up from the FloodFill record, the progress bar's figures and
// the refusals that keep every run finite.
#include <gtest/gtest.h>

#include "core/datafile.h"
#include "core/items.h"
#include "isolation/isolation.h"
#include "tests/isolation/isofixture.h"

namespace {

using isofixture::IsolationTest;
using namespace testitems;

// The fixture's work is read first, with no tool or grid set, so the reader has to fill in both
// and store them. The same record is then changed by hand and read into a second work.
TEST_F(IsolationTest, FloodFillSetupWritesDefaultsAndReadsRatiosSignalsAndHighLayers) {
    // No tool, no grid: 0.002 and 0.008 go into the record with 3 decimals.
    ASSERT_EQ(ReadFloodFillSetup(&work), 1);
    Cell* record = FindHeaderRecord(head, kHeaderKeyFloodFill);
    EXPECT_DOUBLE_EQ(work.tool, 0.002);
    EXPECT_DOUBLE_EQ(work.hatchGrid, 0.008);
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(record, kFloodLine)), 0.002);
    EXPECT_EQ(ValuePrecision(FindSubCell(record, kFloodLine)), 3);
    EXPECT_EQ(ValuePrecision(FindSubCell(record, kFloodHatchGrid)), 3);
    // The overlap follows from the tool: one eleventh of 0.002, about 0.00018.
    EXPECT_DOUBLE_EQ(work.overlap, 0.002 / 11);

    // A ratio tool 1/500, both signals, layer 300 among the sources.
    IsolationWork again;
    again.window = window;
    again.dataFile = head;
    Cell* line = FindSubCell(record, kFloodLine);
    // This subtype turns the cell into a ratio, with the numerator in word a and the denominator
    // in word b, both as floats: 1 / 500 = 0.002. The check below allows 1e-9 for single
    // precision.
    line->subType = kRatioPrecision;
    line->a = WordOfFloat(1.0f);
    line->b = WordOfFloat(500.0f);
    CellWord none = {}, hot = {}, cold = {}, layer = {};
    // A signal goes into the second word of its cell and a source layer number into the first,
    // which is why the empty word changes sides in the calls below.
    hot.cell = Signal("GND");
    cold.cell = Signal("VCC");
    // 300 does not fit into 8 bits; cut to a byte it would become 44, and the source layer check
    // below would fail.
    layer.i = 300;
    ChainAppendValue(record, kFloodHotSignal, 0, none, hot);
    ChainAppendValue(record, kFloodColdSignal, 0, none, cold);
    ChainAppendValue(record, kFloodSourceLayer, 0, layer, none);
    ASSERT_EQ(ReadFloodFillSetup(&again), 1);
    EXPECT_NEAR(again.tool, 0.002, 1e-9);
    EXPECT_EQ(again.outputSignal, hot.cell) << "the hot signal wins";
    EXPECT_TRUE(IsSourceLayer(&again, 300));
    EXPECT_FALSE(IsSourceLayer(&again, 299));
}

// With a positive total the bar shows a percentage, so 37 of 100 fills 74 of 200 pixels. With a
// total of zero or less it shows the elapsed milliseconds as seconds and fills nothing: 1250 gives
// 1.250.
TEST(IsolationProgress, BarTextAndFill) {
    struct Case {
        int64_t value, total;
        uint32_t elapsed;
        const char* text;
        int filled;   // of 200 pixels
    } cases[] = {
        {37, 100, 0, "37%", 74},
        {0, 100, 0, "0%", 0},
        {150, 100, 0, "100%", 200},   // clamped
        {5, 0, 1250, "1.250", 0},     // the time form
        {5, -1, 0, "0.000", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProgressBarText(c.value, c.total, c.elapsed), c.text) << c.value << "/" << c.total;
        EXPECT_EQ(ProgressBarFilled(c.value, c.total, 200), c.filled) << c.value << "/" << c.total;
    }
}

TEST_F(IsolationTest, RunsThatCouldNotEndAreRefused) {
    std::string reason;
    EXPECT_EQ(FloodFillSetupError(window, kFloodHorizontal, &reason), 1) << "no block";
    // A double click repeats a vertex: two distinct vertices are no block.
    Block({{0, 0}, {1, 0}, {1, 0}, {0, 0}});
    EXPECT_EQ(FloodFillSetupError(window, kFloodHorizontal, &reason), 1);
    Square(0, 0, 1, 1);
    EXPECT_EQ(FloodFillSetupError(window, kFloodHorizontal | kFloodDiagonal, &reason), 0) << reason;

    Cell* record = GetHeaderRecord(head, kHeaderKeyFloodFill);
    // The Get calls are used because the cells may not exist yet.
    auto set = [&](uint8_t tag, double v) { SetCellDouble(GetSubCell(record, tag), v); };
    // On the unit square a tool of 1e-7 means strokes in the order of ten million. The grid
    // matters only to the diagonal command, so the same tiny grid is refused in one row and
    // accepted in the next.
    struct Case {
        double tool, grid;
        uint32_t command;
        int refused;
    } cases[] = {
        {-0.01, 0.0, kFloodHorizontal, 1},   // no step
        {1e-7, 0.01, kFloodHorizontal, 1},   // more strokes than the limit
        {0.01, -0.04, kFloodDiagonal, 1},    // a negative grid
        {0.01, 1e-7, kFloodDiagonal, 1},
        {0.01, 1e-7, kFloodHorizontal, 0},   // the grid is not used
        {0.01, 0.04, kFloodDiagonal, 0},
    };
    // Each row writes both cells, so no row depends on the one before it.
    for (const Case& c : cases) {
        set(kFloodLine, c.tool);
        set(kFloodHatchGrid, c.grid);
        EXPECT_EQ(FloodFillSetupError(window, c.command, &reason), c.refused) << c.tool << " " << c.grid;
    }

    Cell* top = GetHeaderRecord(head, kHeaderKeyTopIsolation);
    EXPECT_EQ(TrackIsolationSetupError(window, kIsolateTop, &reason), 1) << "no target layer";
    EXPECT_EQ(reason, "Choose a target layer other than layer 0 for the top side.");
    // Until now the target read as layer 0, which is refused.
    GetSubCell(top, kIsoTargetLayer)->a.i = 3;
    SetCellDouble(GetSubCell(top, kIsoFloodTool), 0.01);
    SetCellDouble(GetSubCell(top, kIsoFloodOverlap), 0.01);   // the strokes would not advance
    EXPECT_EQ(TrackIsolationSetupError(window, kIsolateTop, &reason), 1);
    EXPECT_EQ(TrackIsolationSetupError(window, kIsolateBottom, &reason), 0) << "only the side run counts";
    // The tool less the overlap is the step between strokes: 0.01 - 0.01 gave 0, now 0.01 - 0.002
    // gives 0.008.
    SetCellDouble(GetSubCell(top, kIsoFloodOverlap), 0.002);
    EXPECT_EQ(TrackIsolationSetupError(window, kIsolateTop, &reason), 0) << reason;
}

}  // namespace
