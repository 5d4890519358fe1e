// Tests of the Net menu and its status-bar scans: nothing under the cursor,
// a sound net, a crosslinked net, a net in two pieces joined by a rat line
// and undone in one step, a clearance violation, stepping through the
// signals, the rat lines of one net on and off, and clearing highlights.
#include "tests/nets/netfixture.h"

#include "core/undo.h"
#include "nets/netcommands.h"
#include "nets/ratnest.h"
#include "resources/commandcodes.rh"
#include "graphic/capture.h"
#include "nets/posix/netscanpoll_fake.h"
#include "platform/messagebox.h"
#include "shell/posix/statusbar_fake.h"

using namespace netfixture;

namespace {

class NetCommandTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        window->StatusBar = reinterpret_cast<WindowHandle>(uintptr_t(0x900));
        ResetStatusBarFake();
        RatLineWidthCell(head);   // the default width every scan stores first
    }
    void TearDown() override {
        ResetStatusBarFake();
        NetTest::TearDown();
    }
    // The texts drawn into the status bar since the last call.
    std::string Status() {
        std::string all;
        for (const StatusDrawing& d : TheStatusBarFake().drawings) all += d.text + "|";
        TheStatusBarFake().drawings.clear();
        return all;
    }
    int RatLineCount() {
        int n = 0;
        for (Cell* m = NextMember(head); m != head; m = NextMember(m)) n += m->tag == kItemLine && m->value == kRatnestLayer;
        return n;
    }
};

TEST_F(NetCommandTest, NothingUnderTheCursor) {
    Cell* track = Line(0, 0, 1, 0, 1);
    track->tag |= kItemMarkHighlighted;
    std::string before = Text();
    EXPECT_EQ(ScanSignalNet(window, 0, 5, 5, 0.01), 0);
    EXPECT_EQ(ItemMarks(track), 0);   // only the highlights went
    track->tag |= kItemMarkHighlighted;
    EXPECT_EQ(Text(), before);
}

TEST_F(NetCommandTest, SoundNetsAndAClearanceViolation) {
    Cell* a = Signal("A");
    Part("U1", 0, 0, {{{0, 0}, a}, {{1, 0}, a}});
    Line(0, 0, 1, 0, 1);
    EXPECT_EQ(ScanSignalNet(window, 1, 0.5, 0, 0.01), 0);
    SetCellDouble(GetHeaderSubCell(head, kHeaderKeyNetScan, MakeItemTagWord(kNetScanLineToLine, 3, 0)), 0.1);
    Cell* near = Line(0, 0.05, 1, 0.05, 1);
    Sounds();
    EXPECT_EQ(ScanSignalNet(window, 1, 0.5, 0, 0.01), 1);
    EXPECT_EQ(ItemMarks(near), kItemMarkAttention);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beop"});
}

TEST_F(NetCommandTest, CrosslinkedNet) {
    Part("U1", 0, 0, {{{0, 0}, Signal("A")}, {{1, 0}, Signal("B")}});
    Line(0, 0, 1, 0, 1);
    EXPECT_EQ(ScanSignalNet(window, 1, 0.5, 0, 0.01), 1);
    EXPECT_NE(Status().find("Signal <A> is crosslinked to signal <B>."), std::string::npos);
}

TEST_F(NetCommandTest, NetInTwoPiecesGetsARatLineUndoneWithTheSignals) {
    Cell* a = Signal("A");
    Part("U1", 0, 0, {{{0, 0}, a}, {{1, 0}, a}});
    Part("U2", 5, 0, {{{0, 0}, a}, {{1, 0}, a}});
    Cell* left = Line(0, 0, 1, 0, 1);
    Line(5, 0, 6, 0, 1);
    std::string before = Text();
    EXPECT_EQ(ScanSignalNet(window, 1, 0.5, 0, 0.01), 1);
    EXPECT_NE(Status().find("Signal <A> is not completely routed."), std::string::npos);
    EXPECT_EQ(ItemSignal(left), a);   // the scanned tracks got their signal
    ASSERT_EQ(RatLineCount(), 1);
    Cell* rat = PrevMember(head);
    EXPECT_EQ(CellDouble(FindSubCell(rat, kLineX1)), 1);   // between the nearest pads of the pieces
    EXPECT_EQ(CellDouble(FindSubCell(rat, kLineX2)), 5);
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(RatLineCount(), 0);
    EXPECT_EQ(ItemSignal(left), nullptr);
    WalkDocumentItems(head, [](Cell* item, Cell*) { item->tag &= ~kItemMarkMask; });   // marks are not saved anyway
    EXPECT_EQ(Text(), before);
}

TEST_F(NetCommandTest, NetScanPlusAndMinus) {
    const char* names[] = {"A", "B", "C", "D"};
    Cell* tracks[4];
    for (int i = 0; i < 4; i++) {
        Cell* s = Signal(names[i]);
        if (i == 1) continue;   // no pad carries B: stepped over
        Part("U", 0, 2.0 * i, {{{0, 0}, s}, {{1, 0}, s}});
        tracks[i] = Line(0, 2.0 * i, i == 2 ? 0.5 : 1, 2.0 * i, 1);   // C is broken
    }
    EXPECT_EQ(Command(CMD_NET_SCAN_NEXT, kSourceKey), 1);   // A sound, B skipped, C stops
    EXPECT_NE(Status().find("Signal <C> is not completely routed."), std::string::npos);
    EXPECT_EQ(ItemMarks(tracks[2]), kItemMarkHighlighted);
    EXPECT_EQ(Command(CMD_NET_SCAN_NEXT, kSourceKey), 1);   // D sound, then past the last: cleared
    EXPECT_EQ(ItemMarks(tracks[3]), 0);
    EXPECT_EQ(Command(CMD_NET_SCAN_PREVIOUS, kSourceKey), 1);   // from the last: D sound, C stops
    EXPECT_EQ(ItemMarks(tracks[2]), kItemMarkHighlighted);
}

TEST_F(NetCommandTest, RatLineOnAndOffAndClearHighlight) {
    Cell* a = Signal("A");
    Part("U1", 0, 0, {{{0, 0}, a}, {{1, 0}, a}, {{3, 0}, a}});
    MoveTo(0, 0);
    EXPECT_EQ(Command(CMD_NET_RAT_LINE, kSourceKey), 1);
    EXPECT_EQ(RatLineCount(), 2);
    EXPECT_EQ(Command(CMD_NET_RAT_LINE, kSourceKey), 1);
    EXPECT_EQ(RatLineCount(), 0);
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(RatLineCount(), 2);
    MoveTo(9, 9);
    Sounds();
    EXPECT_EQ(Command(CMD_NET_RAT_LINE, kSourceKey), 1);   // nothing there
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"});
    EXPECT_EQ(Command(CMD_NET_UNRATNEST, kSourceKey), 1);
    EXPECT_EQ(RatLineCount(), 0);
    EXPECT_EQ(Command(CMD_NET_RATNEST, kSourceKey), 1);
    EXPECT_EQ(RatLineCount(), 2);

    MoveTo(0, 0);
    EXPECT_EQ(Command(CMD_NET_HIGHLIGHT, kSourceKey), 1);
    EXPECT_EQ(ReachedCount(), 3 + 2);   // the pads and the rat lines of A
    EXPECT_EQ(Command(CMD_NET_CLEAR_HIGHLIGHT, kSourceKey), 1);
    EXPECT_EQ(ReachedCount(), 0);
}

}  // namespace

namespace {

TEST_F(NetCommandTest, IsoIslandsGoAndComeBackWithTheirRatLines) {
    Cell* a = Signal("A");
    Part("U1", 0, 0, {{{0, 0}, a}, {{1, 0}, a}});
    Part("U2", 0, 3, {{{0, 0}, a}});
    Cell* connected = Line(0, 0, 1, 0, 1);
    Cell* island1 = Line(5, 5, 6, 5, 1);
    Cell* island2 = Line(6, 5, 6, 6, 2);          // touches island1 through no pad: still an island
    Cell* island3 = Fill({{8, 8}, {9, 8}, {9, 9}}, 1);
    Cell* silk = Line(5, 0, 6, 0, 4);             // not copper: stays
    EXPECT_EQ(Command(CMD_NET_RATNEST, kSourceKey), 1);
    ASSERT_EQ(RatLineCount(), 1);
    PurgeUndoStack(head, 0);
    std::string before = Text();
    EXPECT_EQ(Command(CMD_DELETE_ISLANDS, kSourceKey), 1);
    auto present = [&](Cell* item) {
        for (Cell* m = NextMember(head); m != head; m = NextMember(m))
            if (m == item) return true;
        return false;
    };
    EXPECT_TRUE(present(connected));
    EXPECT_TRUE(present(silk));
    EXPECT_FALSE(present(island1));
    EXPECT_FALSE(present(island2));
    EXPECT_FALSE(present(island3));
    EXPECT_EQ(RatLineCount(), 0);
    EXPECT_EQ(ReachedCount(), 0);
    ASSERT_EQ(UndoStep(window, 0), 1);   // one step takes back the islands and the rat lines
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(UndoStep(window, 0), 0);
}

TEST_F(NetCommandTest, IsoIslandsStoppedDeletesNothing) {
    Cell* a = Signal("A");
    Part("U1", 0, 0, {{{0, 0}, a}, {{1, 0}, a}});
    Line(0, 0, 1, 0, 1);
    Line(5, 5, 6, 5, 1);
    EXPECT_EQ(Command(CMD_NET_RATNEST, kSourceKey), 1);
    PurgeUndoStack(head, 0);
    std::string before = Text();
    FakeNetScanPolls = 0;
    FakeNetScanKeyAfterPolls = 0;   // a key waits at once
    ResetMessageBoxFake();
    TheMessageBoxFake().answers.push_back(kMessageAnswerCancel);
    EXPECT_EQ(Command(CMD_DELETE_ISLANDS, kSourceKey), 1);
    SuspendCursor(window, 0);
    EXPECT_EQ(Text(), before);   // the rat lines are back, nothing deleted
    EXPECT_EQ(ReachedCount(), 0);
    EXPECT_EQ(UndoStep(window, 0), 0);
}

}  // namespace
