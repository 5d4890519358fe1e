// Tests of the autorouter run: the statistics lines and their columns,
// which passes write which lines on boards and schematics, the parameters
// and their defaults, and one undo step for a whole run. A stop request
// through the shell's worker: tests/shell/autoroute_test.cpp.
#include "tests/nets/autoroutefixture.h"

#include <algorithm>
#include <map>

#include "core/undo.h"
#include "nets/ratnest.h"
#include "resources/commandcodes.rh"
#include "nets/autoroutechoice.h"
#include "nets/router/autoroute.h"
#include "nets/router/inlineroutes.h"
#include "render/backbuffer.h"
#include "render/posix/screendevice_fake.h"
#include "render/raster.h"

using namespace netfixture;

namespace {

TEST(RouteStatistics, HeaderAndColumns) {
    std::vector<std::string> header = RouteStatHeader();
    ASSERT_EQ(header.size(), 5u);
    EXPECT_EQ(header[0], std::string(80, '-'));
    EXPECT_EQ(header[1], "ALGORITHM                       TRACKS   TRACKS     HIT    PERCENTAGE    ELAPSED");
    EXPECT_EQ(header[2], "DESCRIPTION                   PROCESSED  ROUTED    RATIO    OF TOTAL       TIME");
    EXPECT_EQ(header[3], header[0]);
    EXPECT_EQ(header[4], "");
    struct Row {
        const char* label;
        int64_t processed, routed, total, milliseconds;
        bool full;
        const char* expected;
    };
    const Row rows[] = {
        {"Inline routes:", 10, 7, 20, 1234, true,
         "Inline routes:                     10        7     0.700     35.00%        1.234"},
        {"Nothing examined:", 0, 0, 0, 0, true,
         "Nothing examined:                   0        0     0.000      0.00%        0.000"},
        {"Deleting pre-routes:", 12, 0, 0, 5, false,
         "Deleting pre-routes:               12                                      0.005"},
        {"A label longer than twenty-eight characters", 1, 1, 1, 0, true,
         "A label longer than twenty-e        1        1     1.000    100.00%        0.000"},
        // Counts past 65,536 and a percentage past 32,768 routed stay whole.
        {"Totals:", 70000, 70000, 70000, 60000, true,
         "Totals:                         70000    70000     1.000    100.00%       60.000"},
        {"Long:", 1234567890123, 0, 0, 0, false,
         "Long:                       567890123                                      0.000"},
    };
    for (const Row& row : rows) {
        PassCounts counts;
        counts.processed = row.processed;
        counts.routed = row.routed;
        std::string line = RouteStatLine(row.label, counts, row.total, row.milliseconds, row.full);
        EXPECT_EQ(line, row.expected) << row.label;
        EXPECT_EQ(line.size(), 80u) << row.label;
    }
}

TEST_F(AutorouteTest, PassesOfABoard) {
    struct Row {
        uint32_t passes;
        std::vector<std::string> labels;
    };
    const std::vector<std::string> every = {
        "Deleting pre-routes:", "SMT Power & Ground Pins:", "Creating ratnest lines:", "Assigning estimated costs:",
        "Sorting ratnest lines:", "Inline routes:", "Offset routes:", "One-via \"L\" routes:", "Two-via \"Z\" routes:",
        "Two-via \"C\" routes:", "Multi-via \"S\" routes:", "", "Totals:"};
    const Row rows[] = {
        {0, every},
        {kRouteDeleteAll | kRouteDeleteAuto, {"Deleting pre-routes:", "", "Totals:"}},
        {kRouteDeleteAuto, {"Deleting auto-routes:", "", "Totals:"}},
        {kRouteL | kRouteS, {"One-via \"L\" routes:", "Multi-via \"S\" routes:", "", "Totals:"}},
    };
    for (const Row& row : rows) {
        Choose(row.passes);
        EXPECT_EQ(Labels(), row.labels) << row.passes;
    }
}

TEST_F(AutorouteTest, PassesOfASchematic) {
    MakeSchematicDocument();
    Choose(0);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Deleting pre-routes:", "SCH Power & Ground Pins:",
                                                   "Creating ratnest lines:", "Assigning estimated costs:",
                                                   "Sorting ratnest lines:", "Schematic routes:", "", "Totals:"}));
    Choose(kRouteOffset | kRouteL | kRouteZ | kRouteC | kRouteS);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"", "Totals:"}));
}

// In a schematic the power and ground line counts the symbols hung on
// supply pins, and the routed ones count towards the total.
TEST_F(AutorouteTest, SchematicPowerAndGroundLine) {
    MakeSchematicDocument();
    Component c = AddComponent(head, "R", 0, 0);
    SetCellDouble(FindSubCell(c.header, kCompX1), -0.1);
    SetCellDouble(FindSubCell(c.header, kCompY1), -0.2);
    SetCellDouble(FindSubCell(c.header, kCompX2), 0.1);
    SetCellDouble(FindSubCell(c.header, kCompY2), 0.2);
    WithSignal(SizedPad(c.head, 0, -0.2, 0, 0, 0.02, 0.02), Signal("GND"));
    WithSignal(SizedPad(c.head, 0, 0.2, 0, 0, 0.02, 0.02), Signal("VCC"));
    WithSignal(SizedPad(c.head, 0.1, 0, 0, 0, 0.02, 0.02), Signal("CLK"));
    Choose(kRoutePowerGround);
    std::string before = Text();
    std::vector<std::string> lines;
    EXPECT_EQ(AutorouteRun(window, &lines), 2);
    ASSERT_EQ(lines.size(), RouteStatHeader().size() + 3);
    EXPECT_EQ(lines[5].substr(0, 46), "SCH Power & Ground Pins:            2        2");
    EXPECT_EQ(lines[7].substr(0, 67), "Totals:                             2        2     1.000    100.00%");
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(Text(), before);
}

TEST_F(AutorouteTest, ParametersAndTheirDefaults) {
    Choose(kRouteInline, {2, 0xFFFF, 1});
    RouterState state;
    ASSERT_EQ(StartRouterState(&state, window), 1);
    ASSERT_EQ(ReadRouterParameters(&state, window), 1);
    EXPECT_EQ(state.passBits, kRouteInline);
    EXPECT_EQ(state.displayFlags, kRouteLiveDisplay) << "the Ratnest layer turns the live display on";
    EXPECT_TRUE(state.routingLayers.test(1) && state.routingLayers.test(2));
    EXPECT_EQ(state.routingLayers.count(), 2u);
    const struct {
        uint16_t key;
        uint8_t code;
        double value;
    } defaults[] = {{kHeaderKeyNetScan, kNetScanRatLine, 0.011},
                    {kHeaderKeyDefaultLine, kLineWidth, 0.009},
                    {kHeaderKeyDefaultVia, kPadSizeX, 0.04},
                    {kHeaderKeyDefaultVia, kPadHole, 0.028}};
    for (const auto& d : defaults) {
        Cell* cell = FindHeaderSubCell(head, d.key, d.code);
        ASSERT_TRUE(cell);
        EXPECT_DOUBLE_EQ(GetCellValue(cell), d.value);
        EXPECT_EQ(ValuePrecision(cell), 3);
    }
    EXPECT_EQ(state.lineWidthCell, FindHeaderSubCell(head, kHeaderKeyDefaultLine, kLineWidth));
    // A schematic's clearances are fixed.
    MakeSchematicDocument();
    ASSERT_EQ(StartRouterState(&state, window), 1);
    ReadRouterParameters(&state, window);
    EXPECT_DOUBLE_EQ(state.queries.lineToLine, 0.01);
    EXPECT_DOUBLE_EQ(state.queries.lineToPad, 0.04);
}

// A run that deletes a pre-route, rebuilds the rat nest and routes it is
// taken back whole by one Undo.
TEST_F(AutorouteTest, OneUndoGivesTheBoardBack) {
    Cell* a = Signal("A");
    Cell* b = Signal("B");
    Part("U1", 0, 0, {{{0, 0}, a}, {{0, 0.5}, b}}, 0.1);
    Part("U2", 1, 0, {{{0, 0}, a}, {{0, 0.5}, b}}, 0.1);
    WithSignal(Line(0, 0.5, 0.4, 0.5, 1), b);   // a hand-made pre-route
    testfiles::AddLayer(head, kRatnestLayer, kLayerDrawing, "Ratnest");   // the board has had rat lines
    Choose(0xFF);
    RouterState state;
    StartRouterState(&state, window);
    ReadRouterParameters(&state, window);   // the records exist before the run
    std::string before = Text();
    int64_t routed = 0;
    std::vector<std::string> labels = Labels(&routed);
    EXPECT_EQ(routed, 2);
    EXPECT_NE(Text(), before);
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(Text(), before);
}

// The defaults the run writes and the Ratnest layer the rat-nest makes are
// part of the run's step too: a board that had none of them gets back to
// its saved text exactly.
TEST_F(AutorouteTest, OneUndoAlsoTakesBackDefaultsAndTheRatnestLayer) {
    Cell* a = Signal("A");
    Part("U1", 0, 0, {{{0, 0}, a}}, 0.1);
    Part("U2", 0.5, 0.1, {{{0, 0}, a}}, 0.1);
    Choose(kRouteRatNest | kRouteOffset);
    ASSERT_FALSE(FindHeaderRecord(head, kHeaderKeyNetScan));
    ASSERT_FALSE(FindHeaderRecord(head, kHeaderKeyDefaultLine));
    ASSERT_FALSE(FindLayer(head, kRatnestLayer));
    std::string before = Text();
    int64_t routed = 0;
    Labels(&routed);
    EXPECT_EQ(routed, 1);
    EXPECT_TRUE(FindLayer(head, kRatnestLayer));
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(Text(), before);
    EXPECT_FALSE(FindHeaderRecord(head, kHeaderKeyNetScan));
    EXPECT_FALSE(FindLayer(head, kRatnestLayer));
    // A record that was there keeps its other cells; only the default goes.
    SetCellDouble(GetHeaderSubCell(head, kHeaderKeyNetScan, kNetScanLineToLine), 0.012);
    before = Text();
    Labels();
    EXPECT_DOUBLE_EQ(Value(head, kHeaderKeyNetScan, kNetScanRatLine), 0.011);
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(Text(), before);
}

// The offset pass counts on its line; the via passes have nothing behind
// theirs and show 0 examined, 0 routed.
TEST_F(AutorouteTest, OffsetRoutesAreCountedOnTheirLine) {
    Cell* a = Signal("A");
    Cell* b = Signal("B");
    Part("U1", 0, 0, {{{0, 0}, a}, {{0, 1}, b}}, 0.1);
    Part("U2", 0.5, 0.1, {{{0, 0}, a}, {{0, 0.9}, b}}, 0.1);
    Choose(kRouteRatNest | kRouteOffset | kRouteL);
    std::vector<std::string> lines;
    EXPECT_EQ(AutorouteRun(window, &lines), 2);
    std::map<std::string, std::pair<std::string, std::string>> counts;
    for (const std::string& line : lines) {
        if (line.size() < 46) continue;
        std::string label = line.substr(0, 28);
        label.erase(label.find_last_not_of(' ') + 1);
        auto trim = [](std::string t) { return t.erase(0, t.find_first_not_of(' ')); };
        counts[label] = {trim(line.substr(28, 9)), trim(line.substr(37, 9))};
    }
    EXPECT_EQ(counts["Creating ratnest lines:"].first, "2");
    EXPECT_EQ(counts["Offset routes:"], (std::pair<std::string, std::string>{"2", "2"}));
    EXPECT_EQ(counts["One-via \"L\" routes:"], (std::pair<std::string, std::string>{"0", "0"}));
    EXPECT_EQ(counts["Totals:"], (std::pair<std::string, std::string>{"2", "2"}));
}

// The run takes the cross-hair off the picture while it works and puts it
// back at its end: afterwards the cross-hair shows where it did.
TEST_F(AutorouteTest, TheCrossHairIsBackAfterARun) {
    Cell* a = Signal("A");
    Part("U1", 0, 0, {{{0, 0}, a}}, 0.1);
    Part("U2", 0.5, 0.1, {{{0, 0}, a}}, 0.1);
    int counter = 0;
    ASSERT_EQ(BuildRatNest(window, kRatNestAllSignals, &counter), 1);
    Choose(kRouteOffset);
    // A screen for the window's view.
    ResetScreenDeviceFake();
    ASSERT_EQ(RebuildBackBuffer(window->WindowRect), 1);
    SetFakeScreen(window->WindowRect, 0);
    window->View = AddFakeWindow(1, window->WindowRect, 0);
    uint32_t savedXor = XorColour;
    XorColour = kXorOverlayColour;
    MoveTo(0.25, 0.5);
    int32_t state = window->CrossHairState;
    size_t size = size_t(BackBufferSize.width) * size_t(BackBufferSize.height);
    std::vector<uint32_t> shown(BackBufferPixels, BackBufferPixels + size);
    EXPECT_NE(std::count(shown.begin(), shown.end(), 0u), std::ptrdiff_t(size)) << "the cross-hair shows";
    std::vector<std::string> lines;
    EXPECT_EQ(AutorouteRun(window, &lines), 1);
    EXPECT_EQ(window->CrossHairState, state);
    int changed = 0;
    for (size_t i = 0; i < size; i++) changed += shown[i] != BackBufferPixels[i];
    EXPECT_EQ(changed, 0);
    XorColour = savedXor;
    window->View = nullptr;
    FreeBackBuffer();
    ResetScreenDeviceFake();
}

}  // namespace

namespace {

// While a run works its window takes no edits (nor a second run or a net
// scan log): the Beep, and the document stays as it is; views go on.
TEST_F(AutorouteTest, EditsAreRefusedWhileARunWorks) {
    Line(0, 0, 1, 0, 1);
    int undoCounter = 0;
    BuildRatNest(window, kRatNestAllSignals, &undoCounter);
    Line(0, 1, 1, 1, 1);
    std::string before = Text();
    int fakeWorker = 0;
    window->WorkerThread = reinterpret_cast<ThreadHandle>(&fakeWorker);
    window->WorkerCommand = (1u << 16) + CMD_NET_AUTO_ROUTE;
    Sounds();
    for (uint32_t command : {uint32_t(CMD_UNDO_EVENT), uint32_t(CMD_DELETE_LINE), uint32_t(CMD_NET_AUTO_ROUTE),
                             uint32_t(CMD_NET_SCAN_LOG)}) {
        EXPECT_EQ(Command(command, kSourceKey), 0) << command;
        EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"}) << command;
    }
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(Command(CMD_ZOOM_IN_SECOND, kSourceKey), 1);
    window->WorkerThread = nullptr;
    window->WorkerCommand = 0;
}

}  // namespace
