// Tests of the clearance checks after a scan: which items are tested on
// which layers, the first violation in stop mode, every one in the log with
// its columns, the search for a broken net's missing pad, and pin labels.
#include "tests/nets/netfixture.h"

#include "core/textbuild.h"
#include "nets/clearance.h"
#include "nets/highlight.h"

using namespace netfixture;

namespace {

class ClearanceTest : public NetTest {
protected:
    void SetClearances(double lineToLine, double lineToPad, double padToPad) {
        for (auto [code, v] : {std::pair{kNetScanLineToLine, lineToLine}, {kNetScanLineToPad, lineToPad},
                               {kNetScanPadToPad, padToPad}})
            SetCellDouble(GetHeaderSubCell(head, kHeaderKeyNetScan, MakeItemTagWord(code, 3, 0)), v);
    }
    std::vector<std::string> log;
};

TEST_F(ClearanceTest, LayersOfTheTestedItems) {
    SetClearances(0.1, 0.1, 0.1);
    Cell* a = Signal("A");
    Cell* via = WithSignal(Pad(0, 0, 3, 1, 0.05), a);      // a reached through pad ...
    Cell* bottom = Line(0.1, -1, 0.1, 1, 2);                // ... is tested against every copper layer
    Cell* silk = Line(-0.1, -1, -0.1, 1, 4);                // ... but not silk
    Cell* smtOther = Pad(0, 0.1, 6, 2, 0.05);               // a surface pad on another layer: tested
    NetScanState& s = Scan();
    ASSERT_EQ(RunNetScan(&s, via, 0, 0, 0, 0), kNetScanDone);
    EXPECT_EQ(CheckNetClearances(&s, kClearanceLog, &log), 2);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find("Clearance from pad (0.000,0.000) to line (0.100,-1.000),(0.100,1.000)"), std::string::npos);
    EXPECT_NE(log[1].find("to pad (0.000,0.100)"), std::string::npos);
    (void)bottom;
    (void)silk;
    (void)smtOther;
}

TEST_F(ClearanceTest, SurfaceTrackKeepsToItsLayer) {
    SetClearances(0.1, 0.1, 0.1);
    Cell* track = WithSignal(Line(0, 0, 1, 0, 1), Signal("A"));
    Line(0, 0.05, 1, 0.05, 2);                       // another layer: not tested
    Pad(0.5, 0.08, 6, 2, 0.02);                      // a surface pad on another layer: not tested
    Pad(0.7, 0.08, 1, 2, 0.02);                      // a through pad: tested
    Cell* near = Line(0, 0.06, 1, 0.06, 1);          // same layer, too near
    NetScanState& s = Scan();
    ASSERT_EQ(RunNetScan(&s, track, 0, 0, 0, 0), kNetScanDone);
    EXPECT_EQ(CheckNetClearances(&s, kClearanceLog, &log), 2);
    EXPECT_EQ(CheckNetClearances(&s, kClearanceStop, nullptr), 1);   // the first in document order
    EXPECT_EQ(ItemMarks(near), 0);   // the through pad came first
}

TEST_F(ClearanceTest, StopModeMarksOnlyTheFirst) {
    SetClearances(0.1, 0.1, 0.1);
    Cell* track = Line(0, 0, 1, 0, 1);
    Cell* first = Line(0, 0.05, 0.2, 0.05, 1);
    Cell* second = Line(0.5, 0.05, 0.7, 0.05, 1);
    Cell* third = Pad(0.9, 0.05, 3, 1, 0.02);
    NetScanState& s = Scan();
    ASSERT_EQ(RunNetScan(&s, track, 0, 0, 0, 0), kNetScanDone);
    EXPECT_EQ(CheckNetClearances(&s, kClearanceStop, nullptr), 1);
    EXPECT_EQ(ItemMarks(first), kItemMarkAttention);
    EXPECT_EQ(ItemMarks(second), 0);
    first->tag = kItemLine;   // as the next command clears it
    EXPECT_EQ(CheckLineClearance(&s, track, kClearanceLog, &log), 3);   // every one of them, in order
    ASSERT_EQ(log.size(), 3u);
    EXPECT_NE(log[2].find("to pad (0.900,0.050)"), std::string::npos);
    (void)third;
}

// No gap asked for, or copper of the item's own signal: no fault. A
// reached Fill is tested by its outline, not by its bounds.
TEST_F(ClearanceTest, WhatIsNoFault) {
    struct Case {
        const char* name;
        double clearance;
        bool ownSignal;            // the other item carries the tested net's signal
        int fill;                  // 0: the tested item is a via; 1: a triangle Fill
        WorldPoint from, to;       // the other item, a track on layer 0 or 1
        uint16_t layer;
        int faults;
    };
    const Case cases[] = {
        // A track on layer 0 touching a through pad: the scan keeps to the
        // copper layers, the checks do not; no gap asked for, none found.
        {"a clearance of 0", 0.0, false, 0, {0, 0}, {0, 1}, 0, 0},
        {"the same with a gap asked for", 0.1, false, 0, {0, 0}, {0, 1}, 0, 1},
        {"a piece of its own net", 0.1, true, 0, {0.05, -1}, {0.05, 1}, 1, 0},
        {"another net as near", 0.1, false, 0, {0.05, -1}, {0.05, 1}, 1, 1},
        {"inside the Fill's bounds, far from its edges", 0.1, false, 1, {1.7, 1.7}, {1.8, 1.8}, 1, 0},
        {"near the Fill's edge", 0.1, false, 1, {1.2, 0.85}, {1.5, 0.55}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearItems();
        log.clear();
        SetClearances(c.clearance, c.clearance, c.clearance);
        Cell* a = Signal("A");
        Cell* tested = c.fill ? WithSignal(Fill({{0, 0}, {2, 0}, {0, 2}}, 1), a) : WithSignal(Pad(0, 0, 3, 1, 0.05), a);
        Cell* other = Line(c.from.x, c.from.y, c.to.x, c.to.y, c.layer);
        if (c.ownSignal) WithSignal(other, a);
        NetScanState& s = Scan();
        ASSERT_EQ(RunNetScan(&s, tested, 0, 0, 0, 0), kNetScanDone);
        ASSERT_EQ(ItemMarks(other), 0) << "not reached";
        EXPECT_EQ(CheckNetClearances(&s, kClearanceLog, &log), c.faults);
    }
}

TEST_F(ClearanceTest, LogColumns) {
    SetClearances(0.1, 0.1, 0.1);
    const char* longName = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";   // 30 characters
    Cell* track = WithSignal(Line(0, 0, 1, 0, 1), Signal(longName));
    WithSignal(Line(0, 0.05, 1, 0.05, 1), Signal("B"));
    NetScanState& s = Scan();
    ASSERT_EQ(RunNetScan(&s, track, 0, 0, 0, 0), kNetScanDone);
    EXPECT_EQ(CheckNetClearances(&s, kClearanceLog, &log), 1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], std::string(longName) + " B" + std::string(48 - 32, ' ') +
                          "Clearance from line (0.000,0.000),(1.000,0.000) to line (0.000,0.050),(1.000,0.050)");
    log.clear();
    ClearItemHighlights(window, head);
    Cell* other = WithSignal(Line(5, 0, 6, 0, 1), Signal("C"));
    Line(5, -0.05, 6, -0.05, 1);
    ForgetNetScanIndex(&s);   // items were added
    ASSERT_EQ(RunNetScan(&s, other, 0, 0, 0, 0), kNetScanDone);
    EXPECT_EQ(CheckLineClearance(&s, other, kClearanceLog, &log), 1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].substr(0, 49), "C" + std::string(47, ' ') + "C");   // short names reach their columns
}

TEST_F(ClearanceTest, MissingPadsOfABrokenNet) {
    Cell* a = Signal("A");
    Component u1 = Part("U1", 0, 0, {{{0, 0}, a}, {{1, 0}, a}});
    Component u2 = Part("U2", 5, 0, {{{0, 0}, a}, {{0, 0}, a}}, 0.5);   // two pads on one spot
    Cell* track = Line(0, 0, 1, 0, 1);
    NetScanState& s = Scan();
    ASSERT_EQ(RunNetScan(&s, track, 0, 0, 0, 0), kNetScanDone);
    ASSERT_EQ(s.currentSignal, a);
    Cell* missing = FindUnscannedNetItem(&s);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(CellDouble(FindSubCell(missing, kPadCenterX)), 5);
    Cell* rat = PrevMember(head);   // the last item: a rat line from the nearest reached pad
    EXPECT_EQ(rat->value, kRatnestLayer);
    EXPECT_EQ(CellDouble(FindSubCell(rat, kLineX1)), 1);
    EXPECT_EQ(CellDouble(FindSubCell(rat, kLineX2)), 5);
    EXPECT_EQ(s.undoCounter, 1);
    // Scanning on from the found pad reaches it; the one on the same spot is
    // a discontinuity too, at distance 0, and gets no rat line.
    int items = Items();
    missing->tag |= kItemMarkHighlighted;
    Cell* under = FindUnscannedNetItem(&s);
    ASSERT_NE(under, nullptr);
    EXPECT_NE(under, missing);
    EXPECT_EQ(Items(), items);
    under->tag |= kItemMarkHighlighted;
    EXPECT_EQ(FindUnscannedNetItem(&s), nullptr);
    (void)u1;
    (void)u2;
}

TEST_F(ClearanceTest, PinLabels) {
    Cell* a = Signal("A");
    Component u3 = Part("U3", 0, 0, {{{0, 0}, a}});
    Cell* pin = PrevMember(u3.head);
    FindSubCell(pin, kPadPin)->a.i = 14;
    struct {
        const char* name;
        Cell* item;
        const char* label;
    } cases[] = {
        {"component pin", pin, "U3-14"},
        {"via", Pad(1.25, 0.8, 3, 1), "via (1.250,0.800)"},
        {"dot", Pad(1, -0.5, 7, 1), "dot (1.000,-0.500)"},
        {"free pad", Pad(2, 2, 1, 1), "pad (2.000,2.000)"},
        {"schematic pin", Pad(3, 3, 0, 1), "pin (3.000,3.000)"},
    };
    for (const auto& c : cases) {
        char text[64];
        OutCursor out = OutCursorOf(text, sizeof text);
        EXPECT_EQ(FormatPinLabel(window, out, c.item), 1) << c.name;
        EXPECT_STREQ(text, c.label) << c.name;
    }
    char text[8];
    OutCursor out = OutCursorOf(text, sizeof text);
    EXPECT_EQ(FormatPinLabel(window, out, Line(0, 0, 1, 1)), 0);
    EXPECT_STREQ(text, "");
}

}  // namespace
