// Tests of the net scan: schematic wires joined only at their ends, net
// labels, plane layers pulling in their pads, surface pads keeping to their
// layer, a net far larger than any fixed queue, and the question a key
// press brings up.
#include "tests/nets/netfixture.h"

#include "graphic/capture.h"
#include "nets/posix/netscanpoll_fake.h"
#include "platform/messagebox.h"

using namespace netfixture;

namespace {

using NetScanTest = NetTest;

TEST_F(NetScanTest, SchematicWiresJoinAtTheirEndsAndLabelsNameTheNet) {
    MakeSchematic();
    Cell* wire = Line(0, 0, 2, 0, 2, 0.01);
    Cell* crossing = Line(1, -1, 1, 1, 2, 0.01);       // crosses the wire without an end on it
    Cell* tee = Line(1.5, 0, 1.5, 1, 2, 0.01);         // ends on it
    Cell* near = Label(0.5, 0.0095, "clk", 2);         // within 0.005 plus half the wire's width
    Cell* far = Label(0.25, 0.0105, "other", 2);
    ASSERT_TRUE(IsSchematicDocument(head));
    NetScanState& s = Scan();
    EXPECT_EQ(RunNetScan(&s, wire, 0, 0, 0, 0), kNetScanDone);
    EXPECT_TRUE(Reached(tee));
    EXPECT_FALSE(Reached(crossing));
    EXPECT_TRUE(Reached(near));
    EXPECT_FALSE(Reached(far));
    ASSERT_NE(s.currentSignal, nullptr);
    char name[32];
    CopyRecordText(name, sizeof name, s.currentSignal);
    EXPECT_STREQ(name, "clk");
}

TEST_F(NetScanTest, SchematicPinsOfTheSignalPullEachOtherIn) {
    MakeSchematic();
    Cell* a = Signal("A");
    Cell* wire = Line(0, 0, 1, 0, 2, 0.01);
    Cell* pin = WithSignal(SizedPad(head, 1, 0, kPadSchematicPin, 2, 0.02, 0.02), a);
    Cell* other = WithSignal(SizedPad(head, 5, 5, kPadSchematicPin, 2, 0.02, 0.02), a);
    Cell* unnamed = SizedPad(head, 6, 6, kPadSchematicPin, 2, 0.02, 0.02);
    Cell* foreign = WithSignal(SizedPad(head, 7, 7, kPadSchematicPin, 2, 0.02, 0.02), Signal("B"));
    NetScanState& s = Scan();
    EXPECT_EQ(RunNetScan(&s, wire, 0, 0, 0, 0), kNetScanDone);
    EXPECT_TRUE(Reached(pin));
    EXPECT_TRUE(Reached(other));
    EXPECT_FALSE(Reached(unnamed));
    EXPECT_FALSE(Reached(foreign));
}

TEST_F(NetScanTest, LayerRulesOfPadsAndTracks) {
    Cell* track = Line(0, 0, 1, 0, 1);
    Cell* planePad = Pad(1, 0, 1, 3);                   // a thru pad on the GND plane
    Cell* planeFar = Pad(9, 9, 2, 3);                   // pulled in with its plane
    Cell* planeFarSmt = Pad(8, 9, 6, 3);
    Cell* copperPad = Pad(0, 0, 1, 1);                  // a thru pad on copper pulls nothing
    Cell* copperFar = Pad(7, 7, 1, 1);
    Cell* smtUnder = Pad(0.5, 0.5, 6, 1);               // a surface pad on Top ...
    Cell* bottomTrack = Line(0.5, 0.4, 0.5, 0.6, 2);    // ... misses a Bottom track over it
    Cell* thruUnder = Pad(0.25, 0.5, 1, 1);             // a thru pad ...
    Cell* bottomTrack2 = Line(0.25, 0.4, 0.25, 0.6, 2); // ... reaches a Bottom track
    Cell* bridge = Line(0.25, 0, 0.25, 0.5, 1);
    Cell* bridge2 = Line(0.5, 0, 0.5, 0.5, 1);
    Cell* silk = Line(0, 0, 1, 1, 4);                   // never reached
    NetScanState& s = Scan();
    EXPECT_EQ(RunNetScan(&s, track, 0, 0, 0, 0), kNetScanDone);
    for (Cell* item : {track, planePad, planeFar, planeFarSmt, copperPad, smtUnder, thruUnder, bottomTrack2, bridge, bridge2})
        EXPECT_TRUE(Reached(item)) << item->value;
    EXPECT_FALSE(Reached(copperFar));
    EXPECT_FALSE(Reached(bottomTrack));
    EXPECT_FALSE(Reached(silk));
}

TEST_F(NetScanTest, ScanFromAPointAndNothingThere) {
    Cell* track = Line(0, 0, 1, 0, 1);
    Cell* bottom = Line(0, 0, 1, 0, 2);
    NetScanState& s = Scan();
    EXPECT_EQ(RunNetScan(&s, nullptr, 2, 0.5, 0.002, 0.01), kNetScanDone);
    EXPECT_TRUE(Reached(bottom));
    EXPECT_FALSE(Reached(track));
    EXPECT_EQ(RunNetScan(&s, nullptr, 0, 5, 5, 0.01), kNetScanNothing);
}

TEST_F(NetScanTest, SignalsCrosslinksAndUnknownPins) {
    Cell* a = Signal("A");
    Cell* track = Line(0, 0, 3, 0, 1);
    Component u1 = Part("U1", 0, 0, {{{0, 0}, a}, {{1, 0}, Signal("B")}, {{2, 0}, nullptr}});
    NetScanState& s = Scan();
    EXPECT_EQ(RunNetScan(&s, track, 0, 0, 0, 0), kNetScanDone);
    EXPECT_EQ(s.currentSignal, a);
    ASSERT_NE(s.crosslinkedPad, nullptr);
    EXPECT_EQ(ItemSignal(s.crosslinkedPad), Signal("B"));
    ASSERT_NE(s.unknownPinPad, nullptr);
    EXPECT_EQ(ItemSignal(s.unknownPinPad), nullptr);
    (void)u1;
}

// A net of 20,000 vias on one track, each with a stub only it reaches: a
// fixed ring of pending items would drop vias and so their stubs.
TEST_F(NetScanTest, EveryReachedItemIsScanned) {
    constexpr int kVias = 20000;
    Cell* spine = Line(0, 0, kVias, 0, 1);
    std::vector<Cell*> stubs;
    for (int i = 0; i < kVias; i++) {
        Pad(i + 0.5, 0, 3, 1);
        stubs.push_back(Line(i + 0.5, 0.02, i + 0.5, 0.4, 2));
    }
    NetScanState& s = Scan();
    EXPECT_EQ(RunNetScan(&s, spine, 0, 0, 0, 0), kNetScanDone);
    int reached = 0;
    for (Cell* stub : stubs) reached += Reached(stub);
    EXPECT_EQ(reached, kVias);
    EXPECT_EQ(s.queue.size(), size_t(2 * kVias + 1));
}

TEST_F(NetScanTest, AKeyPressAsksAtTheNext128thItem) {
    for (int answer : {kMessageAnswerCancel, kMessageAnswerOk}) {
        SCOPED_TRACE(answer);
        ClearItems();   // a new board each time
        Cell* spine = Line(0, 0, 1000, 0, 1);
        for (int i = 0; i < 300; i++) Pad(i + 0.5, 0, 3, 1);
        NetScanState& s = Scan();
        FakeNetScanPolls = 0;
        FakeNetScanKeyAfterPolls = 1;   // a key arrives while the first 128 items are scanned
        ResetMessageBoxFake();
        TheMessageBoxFake().answers.push_back(answer);
        int result = RunNetScan(&s, spine, 0, 0, 0, 0);
        ASSERT_EQ(TheMessageBoxFake().shown.size(), 1u);
        EXPECT_EQ(TheMessageBoxFake().shown[0].caption, "Net Scan Interruption");
        EXPECT_EQ(Sounds(), std::vector<std::string>{"Beop"});
        if (answer == kMessageAnswerCancel) {
            EXPECT_EQ(result, kNetScanStopped);
            EXPECT_EQ(s.readIndex, size_t(kNetScanPollSteps));   // asked before the 129th
            EXPECT_TRUE(Reached(spine));                          // the marks stay
            SuspendCursor(window, 0);
        } else {
            EXPECT_EQ(result, kNetScanDone);
            EXPECT_EQ(ReachedCount(), Items());
        }
        EXPECT_EQ(FakeNetScanKeyAfterPolls, -1);   // the waiting keys were taken
    }
}

}  // namespace
