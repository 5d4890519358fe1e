// Tests of the schematic routes pass: the straight case and its limit, the
// costs of steps and turns, chains that never revisit a point, the side a
// search leaves a pin by, and whole connections routed round a pin and
// taken back by one Undo.
#include "tests/nets/netfixture.h"

#include <cmath>
#include <map>

#include "core/undo.h"
#include "platform/posix/pause_fake.h"
#include "render/backbuffer.h"
#include "render/posix/screendevice_fake.h"
#include "nets/router/schematicroutes.h"

using namespace netfixture;

namespace {

class SchematicRouteTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        MakeSchematic();
        head->subType = uint8_t((head->subType & ~kEditorKindMask) | kEditorSchematic);
    }
    void TearDown() override {
        if (state) FreeSearchLists(state.get());
        if (widthCell) FreeCell(widthCell);
        NetTest::TearDown();
    }
    RouterState& State() {
        state = std::make_unique<RouterState>();
        EXPECT_EQ(StartRouterState(state.get(), window), 1);
        if (!widthCell) widthCell = AllocCell();
        widthCell->subType = ValueSubType(3, 0);
        SetCellDouble(widthCell, 0.01);
        state->lineWidthCell = widthCell;
        state->gridStep = 0.1;
        return *state;
    }
    // A Component with the box and one pin of the signal at (x, y).
    Cell* Symbol(double x1, double y1, double x2, double y2, double x, double y, Cell* signal) {
        Component c = AddComponent(head, "SYM", x1, y1);
        SetCellDouble(FindSubCell(c.header, kCompX1), x1);
        SetCellDouble(FindSubCell(c.header, kCompY1), y1);
        SetCellDouble(FindSubCell(c.header, kCompX2), x2);
        SetCellDouble(FindSubCell(c.header, kCompY2), y2);
        WithSignal(SizedPad(c.head, x, y, 0, 2, 0.02, 0.02), signal);
        return c.item;
    }
    Cell* Rat(double x1, double y1, double x2, double y2, Cell* signal) {
        Cell* rat = WithSignal(Line(x1, y1, x2, y2, kRatnestLayer, 0.011), signal);
        ChainAppendValue(rat, kLineCost, 0, WordOfInt(0), WordOfInt(0));
        return rat;
    }
    struct Wire {
        double x1, y1, x2, y2;
    };
    std::vector<Wire> Wires() {
        std::vector<Wire> w;
        for (Cell* m = NextMember(head); m != head; m = NextMember(m))
            if (m->tag == kItemLine && m->subType == kRoutedTrackSubType)
                w.push_back({X(m, kLineX1), X(m, kLineY1), X(m, kLineX2), X(m, kLineY2)});
        return w;
    }
    // The wires join a to b as one chain of horizontal and vertical pieces.
    static void ExpectChain(const std::vector<Wire>& wires, double ax, double ay, double bx, double by) {
        std::map<std::pair<long, long>, int> ends;
        auto key = [](double x, double y) { return std::pair{std::lround(x * 1e6), std::lround(y * 1e6)}; };
        for (const Wire& w : wires) {
            EXPECT_TRUE(std::fabs(w.x1 - w.x2) < 1e-9 || std::fabs(w.y1 - w.y2) < 1e-9) << "a slanted wire";
            ends[key(w.x1, w.y1)]++;
            ends[key(w.x2, w.y2)]++;
        }
        EXPECT_EQ(ends[key(ax, ay)], 1);
        EXPECT_EQ(ends[key(bx, by)], 1);
        for (const auto& [point, count] : ends)
            if (point != key(ax, ay) && point != key(bx, by)) EXPECT_EQ(count, 2) << "a loose end";
    }
    std::unique_ptr<RouterState> state;
    Cell* widthCell = nullptr;
};

TEST_F(SchematicRouteTest, StraightUpToOneAndAHalfSteps) {
    Cell* s = Signal("S");
    Cell* b = Signal("B");
    // A pin of another signal sits between the ends of both rat lines.
    WithSignal(SizedPad(head, 0, 0.08, 0, 2, 0.02, 0.02), b);
    WithSignal(SizedPad(head, 1, 0.08, 0, 2, 0.02, 0.02), b);
    Rat(0, 0, 0.005, 0.15, s);   // ends share x within the wire width
    Rat(1, 0, 1, 0.16, s);
    PassCounts counts = RouteSchematicPass(&State());
    EXPECT_EQ(counts.processed, 2);
    EXPECT_EQ(counts.routed, 2);
    std::vector<Wire> wires = Wires();
    ASSERT_GE(wires.size(), 2u);
    EXPECT_DOUBLE_EQ(wires[0].x1, 0);
    EXPECT_DOUBLE_EQ(wires[0].y2, 0.15);
    EXPECT_DOUBLE_EQ(wires[0].x2, 0.005);
    std::vector<Wire> searched(wires.begin() + 1, wires.end());
    EXPECT_GT(searched.size(), 1u) << "searched round the pin";
    ExpectChain(searched, 1, 0, 1, 0.16);
    for (const Wire& w : searched)   // never through the pin at (1, 0.08)
        EXPECT_FALSE(std::fabs(w.x1 - 1) < 0.02 && std::fabs(w.x2 - 1) < 0.02);
}

TEST_F(SchematicRouteTest, StepsAndTurnsCost) {
    RouterState& s = State();
    s.frontier1 = AllocCell();
    s.frontier2 = AllocCell();
    MakeRingOfOne(s.frontier1);
    MakeRingOfOne(s.frontier2);
    s.frontier1->link = s.frontier2;
    s.frontier2->link = s.frontier1;
    struct Row {
        uint8_t directions;   // of the node expanded at (5, 5), cost 1
        std::vector<std::pair<uint8_t, float>> added;
    };
    const Row rows[] = {
        {0, {{kSearchPlusX, 1.1f}, {kSearchPlusY, 1.1f}, {kSearchMinusX, 1.1f}, {kSearchMinusY, 1.1f}}},
        {kSearchPlusX, {{kSearchPlusX, 1.1f}, {kSearchPlusY, 1.15f}, {kSearchMinusY, 1.15f}}},
        {kSearchPlusY << 4 | kSearchPlusX, {{kSearchPlusX, 1.1f}, {kSearchPlusY, 1.3f}, {kSearchMinusY, 1.3f}}},
        {kSearchPlusX << 4 | kSearchPlusX, {{kSearchPlusX, 1.1f}, {kSearchPlusY, 1.15f}, {kSearchMinusY, 1.15f}}},
    };
    for (const Row& row : rows) {
        ReleaseCellTree(s.frontier1);
        ASSERT_EQ(AddSearchNode(s.frontier1, nullptr, row.directions, 5.03, 5, 1.0f), 1);
        Cell* node = PrevMember(s.frontier1);
        EXPECT_EQ(ExpandSearchNode(&s, s.frontier1), int(row.added.size()));
        EXPECT_EQ(node->tag, kSearchNodeTag | kSearchNodeExpanded);
        size_t i = 0;
        for (Cell* n = NextMember(node); n != s.frontier1 && i < row.added.size(); n = NextMember(n), i++) {
            Cell* cost = FindSubCell(n, kSearchCostCode);
            EXPECT_EQ(cost->subType & 0x0F, row.added[i].first) << int(row.directions);
            EXPECT_EQ(cost->subType >> 4, row.directions & 0x0F);
            EXPECT_NEAR(cost->b.f[0], row.added[i].second, 1e-6) << int(row.directions);
            EXPECT_EQ(FindSubCell(n, kSearchParentCode)->b.cell, node);
            if (row.added[i].first == kSearchPlusX) EXPECT_NEAR(X(n, kSearchXCode), 5.1, 1e-9) << "snapped";
        }
    }
    // A point of the node's own chain is never added again.
    Cell* first = PrevMember(s.frontier1);
    ASSERT_EQ(AddSearchNode(s.frontier1, first, kSearchPlusX, 5.13, 5, 2.0f), 1);
    Cell* second = PrevMember(s.frontier1);
    EXPECT_EQ(AddSearchNode(s.frontier1, second, kSearchMinusX, 5.03, 5, 3.0f), 0);
    EXPECT_EQ(AddSearchNode(s.frontier1, second, kSearchPlusY, 5.13, 5.1, 3.0f), 1);
}

TEST_F(SchematicRouteTest, SearchesLeaveAPinByItsSide) {
    Cell* s = Signal("S");
    struct Row {
        const char* name;
        double x1, y1, x2, y2;   // the box
        double px, py;           // the pin
        uint8_t expected;
    };
    const Row rows[] = {
        {"left edge", 0, 0, 0.4, 0.6, 0, 0.3, kSearchMinusX},
        {"right edge", 0, 0, 0.4, 0.6, 0.4, 0.2, kSearchPlusX},
        {"top edge", 0, 0, 0.4, 0.6, 0.1, 0.6, kSearchPlusY},
        {"bottom edge", 0, 0, 0.4, 0.6, 0.3, 0, kSearchMinusY},
        {"corner", 0, 0, 0.4, 0.6, 0.4, 0.6, kSearchNone},
        {"box without width", 0, 0, 0, 0.6, 0.1, 0.3, kSearchNone},
    };
    for (size_t i = 0; i < std::size(rows); i++) {
        const Row& r = rows[i];
        double dx = 10.0 * i;
        Symbol(r.x1 + dx, r.y1, r.x2 + dx, r.y2, r.px + dx, r.py, s);
        Cell* rat = Rat(r.px + dx, r.py, dx + 5, 5, s);
        StartSchematicSearch(&State(), rat);
        Cell* start = PrevMember(state->frontier1);
        EXPECT_EQ(FindSubCell(start, kSearchCostCode)->subType, r.expected) << r.name;
        EXPECT_EQ(FindSubCell(PrevMember(state->frontier2), kSearchCostCode)->subType, kSearchNone) << r.name;
        FreeSearchLists(state.get());
    }
}

TEST_F(SchematicRouteTest, RoutesAroundSymbolsAndUndoesAsOneStep) {
    Cell* s = Signal("S");
    Symbol(-0.4, -0.2, 0, 0.2, 0, 0, s);        // pin on its right edge
    Symbol(1, 0.3, 1.4, 0.7, 1, 0.5, s);        // pin on its left edge
    Symbol(0.4, -0.1, 0.6, 0.9, 0.5, 0.9, Signal("B"));   // a symbol standing between them
    Rat(0, 0, 1, 0.5, s);
    std::string before = Text();
    PassCounts counts = RouteSchematicPass(&State());
    EXPECT_EQ(counts.routed, 1);
    std::vector<Wire> wires = Wires();
    ExpectChain(wires, 0, 0, 1, 0.5);
    for (const Wire& w : wires)   // round the middle symbol, never through its box
        EXPECT_FALSE(std::max(w.x1, w.x2) > 0.4 && std::min(w.x1, w.x2) < 0.6 && std::max(w.y1, w.y2) > -0.1 &&
                     std::min(w.y1, w.y2) < 0.9);
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(Text(), before);
}

}  // namespace

namespace {

// With the live display the search shows its chains while it works, waits
// between steps, and leaves the picture as it found it; the wires are the
// same as without.
TEST_F(SchematicRouteTest, LiveDisplayShowsTheSearchAndCleansUp) {
    Cell* s = Signal("S");
    Symbol(-0.4, -0.2, 0, 0.2, 0, 0, s);
    Symbol(1, 0.3, 1.4, 0.7, 1, 0.5, s);
    Symbol(0.4, -0.1, 0.6, 0.9, 0.5, 0.9, Signal("B"));
    Rat(0, 0, 1, 0.5, s);
    RouteSchematicPass(&State());
    std::vector<Wire> quiet = Wires();
    ASSERT_EQ(UndoStep(window, 0), 1);

    // A screen to draw on.
    ResetScreenDeviceFake();
    ASSERT_EQ(RebuildBackBuffer({0, 0, 800, 400}), 1);
    SetFakeScreen({0, 0, 800, 400}, 0);
    WindowHandle savedView = window->View;
    window->View = AddFakeWindow(1, {0, 0, 800, 400}, 0);
    window->WindowRect = {0, 0, 800, 400};
    window->Zoom = 200.0;
    window->ViewOrigin = {-0.5, -1.0};
    size_t pixels = size_t(800) * 400;
    std::fill_n(BackBufferPixels, pixels, 0u);
    std::vector<uint32_t> picture(BackBufferPixels, BackBufferPixels + pixels);
    int changedMidway = 0;
    ResetPauseFake();
    ThePauseFake().action = [&](int count) {
        if (count == 6)
            for (size_t i = 0; i < pixels; i++) changedMidway += BackBufferPixels[i] != picture[i];
    };
    RouterState& st = State();
    st.displayFlags = 0x8000;
    RouteSchematicPass(&st);
    std::vector<int> pauses = ThePauseFake().pauses;
    int probes = TheScreenDeviceFake().pointQueries;
    ResetPauseFake();
    ASSERT_GE(pauses.size(), 6u);
    EXPECT_EQ(pauses[0], 25);
    EXPECT_EQ(pauses[1], 25);
    EXPECT_EQ(pauses[2], 25);
    EXPECT_GT(changedMidway, 0) << "the chains are shown";
    EXPECT_TRUE(std::equal(picture.begin(), picture.end(), BackBufferPixels)) << "and erased again";
    // Each step looks for the visible parts of the view only where its
    // chains are, not over the whole view (50 by 25 probes 16 pixels apart).
    EXPECT_LT(probes, int(pauses.size()) * 50 * 25 / 4);
    window->View = savedView;
    FreeBackBuffer();
    ResetScreenDeviceFake();
    std::vector<Wire> shown = Wires();
    ASSERT_EQ(shown.size(), quiet.size());
    for (size_t i = 0; i < shown.size(); i++) {
        EXPECT_DOUBLE_EQ(shown[i].x1, quiet[i].x1);
        EXPECT_DOUBLE_EQ(shown[i].y2, quiet[i].y2);
    }
}

}  // namespace
