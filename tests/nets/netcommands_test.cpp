// Tests of the Net menu and its status-bar scans: nothing under the cursor,
// a sound net with a clearance violation, the rat lines of one net on and
// off, clearing highlights, iso-islands and naming nets. The scans whose
// message in the status bar tells the result (a crosslinked net, a net in
// two pieces joined by a rat line and undone in one step, stepping through
// the signals): tests/shell/netcommands_test.cpp.
#include "tests/nets/netfixture.h"

#include "core/undo.h"
#include "dialogs/posix/commanddialogs_fake.h"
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

namespace {

// Name Net: the highlighted items get the name typed, in one undo step; a
// name that only changes the letter case renames the signal itself.
class NameNetTest : public NetCommandTest {
protected:
    void SetUp() override {
        NetCommandTest::SetUp();
        ResetCommandDialogFake();
        clk = Signal("clk");
        Part("U1", 0, 0, {{{0, 0}, clk}, {{1, 0}, clk}});
        track = WithSignal(Line(0, 0, 1, 0, 1), clk);
        label = Label(0.5, 0, "clk", 1);
        other = WithSignal(Line(0, 3, 1, 3, 1), clk);   // the same signal, not highlighted
        MoveTo(0, 0);
        EXPECT_EQ(Command(CMD_NET_HIGHLIGHT, kSourceKey), 1);
        other->tag &= kItemKindMask;
        label->tag |= kItemMarkHighlighted;
        PurgeUndoStack(head, 0);
        before = Text();
        Sounds();
    }
    // Name Net answered in the dialog with `typed` (escaped when `confirm` is 0).
    int NameAs(const std::string& typed, intptr_t confirm = 1) {
        TheCommandDialogFake().script.push_back({"PlaceSignalName", confirm, confirm ? typed : ""});
        return Command(CMD_NET_NAME, kSourceKey);
    }
    std::string Name(Cell* item) {
        char text[64] = "";
        if (Cell* signal = ItemSignal(item)) CopyRecordText(text, sizeof text, signal);
        return text;
    }
    std::string LabelText() {
        char text[64] = "";
        CopyCellText(text, sizeof text, FirstTextCell(label));
        return text;
    }
    int SignalRecords() {
        int n = 0;
        for (Cell* m = NextMember(head); m != head && m->tag == kTagHeaderRecord; m = NextMember(m))
            n += CellKey(m) == kHeaderKeySignal;
        return n;
    }
    Cell* clk = nullptr;
    Cell* track = nullptr;
    Cell* label = nullptr;
    Cell* other = nullptr;
    std::string before;
};

TEST_F(NameNetTest, NewNameForTheHighlightedItemsOnly) {
    ASSERT_TRUE(Reached(track));
    EXPECT_EQ(NameAs("DATA"), 1);
    EXPECT_EQ(TheCommandDialogFake().opened, std::vector<std::string>{"PlaceSignalName 20558"});
    EXPECT_EQ(Name(track), "DATA");
    EXPECT_EQ(LabelText(), "DATA");
    EXPECT_EQ(Name(other), "clk") << "an item not highlighted keeps its signal";
    int pads = 0;
    WalkDocumentItems(head, [&](Cell* item, Cell*) {
        if (ItemKind(item) == kItemPad) pads += Name(item) == "DATA";
    });
    EXPECT_EQ(pads, 2);
    EXPECT_EQ(SignalRecords(), 2);
    ASSERT_EQ(UndoStep(window, 0), 1);   // one step: the record made and every item
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(SignalRecords(), 1);
    EXPECT_EQ(UndoStep(window, 0), 0);
}

TEST_F(NameNetTest, LetterCaseOnlyRenamesTheSignalRecord) {
    EXPECT_EQ(NameAs("CLK"), 1);
    EXPECT_EQ(Name(track), "CLK");
    EXPECT_EQ(ItemSignal(track), clk) << "the record itself, not a new one";
    EXPECT_EQ(Name(other), "CLK") << "every item of the record follows";
    EXPECT_EQ(LabelText(), "CLK");
    EXPECT_EQ(SignalRecords(), 1);
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(Name(other), "clk");
    EXPECT_EQ(Text(), before);
}

TEST_F(NameNetTest, AnExistingNameJoinsThatSignal) {
    Cell* data = Signal("DATA");
    Cell* elsewhere = WithSignal(Line(0, 5, 1, 5, 1), data);
    PurgeUndoStack(head, 0);
    before = Text();
    EXPECT_EQ(NameAs("data"), 1);   // found letters folded; its spelling stays
    EXPECT_EQ(ItemSignal(track), data);
    EXPECT_EQ(Name(elsewhere), "DATA");
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(Text(), before);
}

TEST_F(NameNetTest, RefusedOrEscapedChangesNothing) {
    struct Case {
        const char* name;
        bool highlighted;
        std::string typed;
        intptr_t confirm;
        std::vector<std::string> sounds;
        size_t dialogs;
    };
    const Case cases[] = {
        {"escaped", true, "", 0, {}, 1},
        {"a blank name beeps", true, " ", 1, {"Beep"}, 1},
        {"nothing highlighted beeps", false, "DATA", 1, {"Beep"}, 0},   // last: the highlight goes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCommandDialogFake();
        if (!c.highlighted) {
            EXPECT_EQ(Command(CMD_NET_CLEAR_HIGHLIGHT, kSourceKey), 1);
            label->tag &= kItemKindMask;
        }
        std::string start = Text();
        Sounds();
        EXPECT_EQ(NameAs(c.typed, c.confirm), 1);
        EXPECT_EQ(Sounds(), c.sounds);
        EXPECT_EQ(TheCommandDialogFake().opened.size(), c.dialogs);
        EXPECT_EQ(Text(), start);
        EXPECT_EQ(UndoStep(window, 0), 0);
        TheCommandDialogFake().script.clear();
    }
}

TEST_F(NameNetTest, TheDialogStartsWithTheHighlightedSignal) {
    EXPECT_EQ(NameAs("", 0), 1);
    EXPECT_STREQ(window->SignalNameText, "clk");
}

}  // namespace
