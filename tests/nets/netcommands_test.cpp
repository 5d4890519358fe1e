// Tests of the Net menu and its status-bar scans: nothing under the cursor,
// a sound net with a clearance violation, the rat lines of one net on and
// off, clearing highlights and iso-islands. The scans whose message in the
// status bar tells the result (a crosslinked net, a net in two pieces joined
// by a rat line and undone in one step, stepping through the signals):
// tests/shell/netcommands_test.cpp.
#include "tests/nets/netfixture.h"

#include "core/undo.h"
#include "nets/netcommands.h"
#include "nets/ratnest.h"
#include "resources/commandcodes.rh"
#include "graphic/capture.h"
#include "nets/posix/netscanpoll_fake.h"
#include "platform/messagebox.h"

using namespace netfixture;

namespace {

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
