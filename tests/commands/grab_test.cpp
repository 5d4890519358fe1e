// The nearest item point finder and the Grab menu: what a pick puts on the
// cursor, what follows it, and putting it down as one undo step.
#include "tests/commands/commandscript.h"

#include "commands/finditem.h"
#include "commands/grab.h"
#include "dialogs/posix/commanddialogs_fake.h"
#include "core/undo.h"

using namespace commandscript;

namespace {

// The tests drive the menu as a user would, with MoveTo(), Command() and Click(). A carried item
// has a mark in its own tag, which IsCarried() reads, while the nodes in the window's GrabList
// hold the geometry that rotating and scaling change.
class GrabTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        window->CrossHairState = kCrossHairTracking;
    }
    bool IsCarried(Cell* item) { return item->tag & kItemMarkGrabbed; }
};

// Squared distances are compared, and an item off the current layer has its distance counted four
// times. The line's nearer end, 10 away, gives 100, and the pad must come out strictly below that
// to win.
TEST_F(GrabTest, NearestPointPrefersTheCurrentLayerUnlessTwiceAsNear) {
    struct Case {
        const char* name;
        double padDistance;
        bool padWins;
    } cases[] = {
        {"4 x 25 = 100 is not below 100: the line end", 5.0, false},
        {"4 x 24.01 = 96.04 < 100: the pad", 4.9, true},
    };
    for (const Case& c : cases) {
        Cell* line = Line(10, 0, 20, 0, 1);
        Cell* pad = Pad(0, c.padDistance, 1, 2);
        window->CursorPoint = {0, 0};
        Cell* found = FindItemAtCursor(window, 1, 0);
        EXPECT_EQ(found, c.padWins ? pad : line) << c.name;
        // Finding an item also moves the cursor onto the point found, here up to the pad or along
        // the axis to the line's end.
        EXPECT_DOUBLE_EQ(window->CursorPoint.y, c.padWins ? c.padDistance : 0.0) << c.name;
        // Takes both items out again so that the next case finds only its own line and pad; the
        // two deletions form one undo step.
        JournalDeleted(head, line, kUndoNewStep);
        JournalDeleted(head, pad, kUndoJoinStep);
    }
}

TEST_F(GrabTest, NearestPointSkipsHiddenLayersArcsInVertexModeAndCarriedItems) {
    Cell* far = Line(10, 0, 20, 0, 1);
    // Begins only 0.1 from the cursor, far nearer than the line at 10, so it would win if its
    // layer were not hidden.
    Cell* hidden = Line(0.1, 0, 5, 5, 3);
    testfiles::AddLayer(head, 3, kLayerSilk, "Hidden");
    FindSubCell(FindLayer(head, 3), kLayerCodeScreen)->a.u = 0x1000000;
    // Angles count in full turns: 0.75 points straight down from the centre (0, 1), so with radius
    // 1 the arc starts exactly at (0, 0).
    AddItem(head, MakeItemTagWord(kItemArc, 0, 1), {{kArcCenterX, 0}, {kArcCenterY, 1}, {kArcRadius, 1}, {kArcStart, 0.75}, {kArcSweep, 0.25}});
    window->CursorPoint = {0, 0};
    EXPECT_EQ(FindItemAtCursor(window, 1, 1), far);   // the arc starts at the cursor, but only lines count
    // Set back before each search, because the one before moved the cursor to the point it found.
    window->CursorPoint = {0, 0};
    Cell* nearest = FindItemAtCursor(window, 1, 0);    // with every kind the arc's start wins
    ASSERT_NE(nearest, nullptr);
    EXPECT_EQ(ItemKind(nearest), kItemArc);
    window->CursorPoint = {0, 0};
    far->tag |= kItemMarkGrabbed;
    // The visible line is now marked as carried and the other one is hidden, so no line is left to
    // find.
    EXPECT_EQ(FindItemAtCursor(window, 1, 1), nullptr);
    // Keeps only the kind bits, which takes the grab mark off again.
    far->tag &= kItemKindMask;
    (void)hidden;
}

// The line is picked in its middle, and what touches its ends comes along: one track at (1, 1),
// another track and the via at (3, 1).
TEST_F(GrabTest, GrabLineBringsTheTouchingTracksAndTheVia) {
    Cell* line = Line(1, 1, 3, 1);
    Cell* left = Line(0, 0, 1, 1);
    Cell* right = Line(3, 1, 4, 2);
    Cell* via = Pad(3, 1, 3);
    Cell* other = Line(1, 1, 1, 5, 2);   // another layer, no via: stays
    Cell* apart = Line(5, 5, 6, 6);
    MoveTo(2, 1);
    EXPECT_EQ(Command(18252, kSourceKey), 1);
    EXPECT_TRUE(IsCarried(line));
    EXPECT_TRUE(IsCarried(left));
    EXPECT_TRUE(IsCarried(right));
    EXPECT_TRUE(IsCarried(via));
    EXPECT_FALSE(IsCarried(other));
    EXPECT_FALSE(IsCarried(apart));
    // Taken after the pick and before the click, so the undo is measured against the state in
    // which the items were still carried.
    std::string before = Text();
    Click(2, 3);   // put down two units higher: one undo step
    EXPECT_EQ(Carried(), 0);
    EXPECT_NE(Text(), before);
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(Text(), before);
}

TEST_F(GrabTest, TheClosingEdgeOfAFillMovesItsLastAndFirstVertex) {
    Cell* fill = Fill({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    MoveTo(0, 1);   // on the closing edge from (0, 2) back to (0, 0)
    EXPECT_EQ(Command(18246, kSourceKey), 1);
    ASSERT_EQ(Carried(), 1);
    // The pick was at (0, 1), so this moves the edge by -1 in x. Vertices 0 and 3 go from x = 0 to
    // -1, and vertices 1 and 2 stay at x = 2.
    Click(-1, 1);
    std::vector<WorldPoint> v;
    // The moved fill is looked up afresh as the first line in the ring with fill vertices, so the
    // test does not depend on the old cell staying in use.
    Cell* moved = NextMember(head);
    while (moved != head && (moved->tag != kItemLine || !FirstFillVertex(moved))) moved = NextMember(moved);
    ASSERT_NE(moved, head);
    // A vertex takes two cells: x is in the vertex cell and y in the one linked behind it.
    for (Cell* c = FirstFillVertex(moved); c; c = NextFillVertex(c)) v.push_back({CellDouble(c), CellDouble(c->link)});
    ASSERT_EQ(v.size(), 4u);
    EXPECT_DOUBLE_EQ(v[0].x, -1);
    EXPECT_DOUBLE_EQ(v[1].x, 2);
    EXPECT_DOUBLE_EQ(v[2].x, 2);
    EXPECT_DOUBLE_EQ(v[3].x, -1);
    (void)fill;
}

// Both lines start at (0, 0), so distance cannot choose between them. A click without moving puts
// the carried one down and picks the other, and with two lines the third pick is the first line
// again.
TEST_F(GrabTest, RepeatedGrabItemAtOnePointCyclesThroughOverlappingItems) {
    Cell* a = Line(0, 0, 2, 0);
    Cell* b = Line(0, 0, 0, 2);
    MoveTo(0, 0);
    Command(18249, kSourceKey);
    ASSERT_EQ(Carried(), 1);
    Cell* first = IsCarried(a) ? a : b;
    Click(0, 0);
    ASSERT_EQ(Carried(), 1);
    Cell* second = IsCarried(a) ? a : b;
    EXPECT_NE(first, second);
    EXPECT_FALSE(IsCarried(first));
    Click(0, 0);
    EXPECT_TRUE(IsCarried(first));   // round again
}

TEST_F(GrabTest, TransformsNeedCarriedItemsAndGrabVertexSnaps) {
    EXPECT_EQ(Command(18258, kSourceKey), 0);   // Rotate 90 with nothing carried
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"});
    Cell* a = Line(0, 0, 1, 0);
    Cell* b = Line(1, 0, 1, 1);
    MoveTo(0.9, 0.2);
    // From (0.9, 0.2) the corner (1, 0) is nearest, with a squared distance of 0.05 against 0.65
    // for (1, 1). The cursor snaps to it and both lines ending there are picked.
    EXPECT_EQ(Command(18245, kSourceKey), 1);   // Grab Vertex: the corner where both meet
    EXPECT_DOUBLE_EQ(window->CursorPoint.x, 1);
    EXPECT_DOUBLE_EQ(window->CursorPoint.y, 0);
    EXPECT_TRUE(IsCarried(a));
    EXPECT_TRUE(IsCarried(b));
    // The command refused at the start is accepted now that something is carried.
    EXPECT_EQ(Command(18258, kSourceAtCursor), 1);
}

// The carried line runs from (0, 0) to (1, 0) and is held at its first end, which is the fixed
// point. 90 degrees therefore bring the second end to (0, 1), and a factor of 2 brings it to (2,
// 0). An escaped dialog changes nothing silently, while a factor of 0 is refused with a beep.
TEST_F(GrabTest, RotateAndScaleByTheNumberTyped) {
    struct Case {
        const char* name;
        uint32_t code;
        CommandDialogAnswer answer;
        WorldPoint end;       // the carried line's second end afterwards
        int beeps;
    } cases[] = {
        {"GN 90 degrees", 18254, {"RotationAngle", 1, "90"}, {0, 1}, 0},
        {"GS by 2", 18259, {"ScalingFactor", 1, "2"}, {2, 0}, 0},
        {"GN escaped", 18254, {"RotationAngle", 0, ""}, {1, 0}, 0},
        {"GS by 0 folds nothing", 18259, {"ScalingFactor", 1, "0"}, {1, 0}, 1},
    };
    for (const Case& c : cases) {
        ResetCommandDialogFake();
        TheCommandDialogFake().script.push_back(c.answer);
        Cell* line = Line(0, 0, 1, 0);
        MoveTo(0, 0);
        ASSERT_EQ(Command(18252, kSourceAtCursor), 1) << c.name;   // Grab Line at its first end
        // Called only to empty the list, so that the count below holds just the sounds of the
        // command being tested.
        Sounds();
        Command(c.code, kSourceKey);
        EXPECT_EQ(int(Sounds().size()), c.beeps) << c.name;
        Cell* node = NextMember(&window->GrabList);
        // The list is a ring closed by GrabList itself, so getting GrabList back would mean that
        // nothing is carried.
        ASSERT_NE(node, &window->GrabList) << c.name;
        EXPECT_NEAR(CellDouble(FindSubCell(node, kLineX2)), c.end.x, 1e-12) << c.name;
        EXPECT_NEAR(CellDouble(FindSubCell(node, kLineY2)), c.end.y, 1e-12) << c.name;
        // The grab is dropped before the line's record is deleted, so the list never outlives the
        // item it was taken from.
        DropGrab(window);
        DeleteRecord(line);
    }
    // Nothing carried: no dialog, a beep.
    ResetCommandDialogFake();
    EXPECT_EQ(Command(18254, kSourceKey), 0);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"});
    EXPECT_TRUE(TheCommandDialogFake().opened.empty());
}

TEST_F(GrabTest, NothingUnderTheCursorBeepsAndStaysPending) {
    MoveTo(7, 7);
    EXPECT_EQ(Command(18256, kSourceKey), 0);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"});
    // The failed pick leaves the command and its prompt in force, so the user can go on to choose
    // a pad without calling it again.
    EXPECT_EQ(window->PendingCommand, 18256);
    EXPECT_STREQ(window->CommandPrompt, "Grab: Pad");
}

}  // namespace

namespace {

TEST_F(GrabTest, ComponentAwayFromTheCursorIsFoundByItsName) {
    Component u1 = AddComponent(head, "DIP8", 1, 1);
    AddPinLabel(u1, 1, "U1");
    // Gives the component a box from 0.5 to 1.5 both ways. The cursor at (7, 7) lies outside it,
    // so the command has to ask for a name.
    FindSubCell(u1.header, kCompX1)->a.d = 0.5, FindSubCell(u1.header, kCompY1)->a.d = 0.5;
    FindSubCell(u1.header, kCompX2)->a.d = 1.5, FindSubCell(u1.header, kCompY2)->a.d = 1.5;
    MoveTo(7, 7);
    ResetCommandDialogFake();
    // The component itself is called "DIP8"; what matches is the "U1" in its field 1, and the case
    // of the letters does not count.
    TheCommandDialogFake().script.push_back({"LocateComponent", 0, "u1"});
    EXPECT_EQ(Command(18243, kSourceAtCursor), 1);
    EXPECT_EQ(TheCommandDialogFake().opened, std::vector<std::string>{"LocateComponent 17743"});
    EXPECT_TRUE(IsCarried(u1.item));
    EXPECT_DOUBLE_EQ(window->CursorPoint.x, 1);   // brought to its insertion point
    // Let go so that the second attempt starts with nothing carried.
    DropGrab(window);
    // Escaped: nothing is carried and the command beeps.
    MoveTo(7, 7);
    TheCommandDialogFake().script.push_back({"LocateComponent", 0, ""});
    // Empties the recorded sounds, so the beep expected below can only come from the escaped
    // command.
    Sounds();
    EXPECT_EQ(Command(18243, kSourceAtCursor), 0);
    EXPECT_EQ(Carried(), 0);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"});
}

TEST_F(GrabTest, ComponentBringsTheTracksOnItsPadsAndTheViasAtTheirFarEnds) {
    Component u1 = AddComponent(head, "U1", 1, 1);
    FindSubCell(u1.header, kCompX1)->a.d = 0.5, FindSubCell(u1.header, kCompY1)->a.d = 0.5;
    FindSubCell(u1.header, kCompX2)->a.d = 1.5, FindSubCell(u1.header, kCompY2)->a.d = 1.5;
    Pad(1, 1, 5, 1, 0.1);   // a surface pad of the component...
    // Pad() adds to the end of the document. Moving the new pad in front of u1.head makes it a
    // member of the component's own ring.
    ListMoveBefore(PrevMember(head), u1.head);
    Cell* track = Line(1, 1, 3, 1);          // ...a track from it to a via...
    Cell* via = Pad(3, 1, 3);
    Cell* onward = Line(3, 1, 3, 4, 2);      // ...and on from the via on the other side
    Cell* apart = Line(5, 5, 6, 6);
    // Inside the box from 0.5 to 1.5 but off the insertion point, so the component is found
    // without a dialog and the cursor still has to snap to (1, 1).
    MoveTo(1.2, 1.2);
    EXPECT_EQ(Command(18243, kSourceKey), 1);
    EXPECT_TRUE(IsCarried(u1.item));
    EXPECT_TRUE(IsCarried(track));
    EXPECT_TRUE(IsCarried(via));
    // Reached only by way of the via: pad to track, track to via, via to the track on layer 2.
    EXPECT_TRUE(IsCarried(onward));
    EXPECT_FALSE(IsCarried(apart));
    EXPECT_DOUBLE_EQ(window->CursorPoint.x, 1);   // the cross-hair on the insertion point
}

TEST_F(GrabTest, ASchematicPinBringsItsNameAndStub) {
    // The schematic layer set: Master, Symbols, Signals.
    Cell* h = head;
    testfiles::AddLayer(h, 0, kLayerDrawing, "Master");
    // AddLayer() is followed by a move so that layer 0 stands before layer 1 in the ring.
    ListMoveBefore(FindLayer(h, 0), FindLayer(h, 1));
    FindSubCell(FindLayer(h, 1), kLayerCodeScreen)->subType = kLayerSymbols;
    FindSubCell(FindLayer(h, 2), kLayerCodeScreen)->subType = kLayerSchematic;
    testfiles::AddLayer(h, 4, kLayerSymbols, "Pin names");
    ASSERT_TRUE(IsSchematicDocument(h));
    Cell* pin = Pad(1, 1, 0, 2, 0.02);
    Cell* stub = Line(1, 1, 1.3, 1, 1);
    Cell* name = AddItem(h, MakeItemTagWord(kItemText, 0, 4), {{kTextX, 1.1}, {kTextY, 1.0}, {kTextLength, 0.1}}, "CLK");
    Cell* elsewhere = Line(2, 2, 3, 3, 1);
    // Pin 7 and two labels over it on the pin-number layer: only the one
    // that reads 7 is its number.
    ChainAppendValue(LastNumberCell(pin), kPadPin, 0, WordOfInt(7), WordOfInt(0));
    testfiles::AddLayer(h, 5, kLayerSymbols, "Pin numbers");
    Cell* other = AddItem(h, MakeItemTagWord(kItemText, 0, 5), {{kTextX, 0.95}, {kTextY, 1.03}, {kTextLength, 0.05}}, "8");
    // Has the same position as the "8", so only the string can tell the two apart. The next text
    // has the right string but lies far from the pin.
    Cell* number = AddItem(h, MakeItemTagWord(kItemText, 0, 5), {{kTextX, 0.95}, {kTextY, 1.03}, {kTextLength, 0.05}}, "7");
    Cell* far = AddItem(h, MakeItemTagWord(kItemText, 0, 5), {{kTextX, 3}, {kTextY, 3}, {kTextLength, 0.05}}, "7");
    SetCurrentLayer(window, 2);
    EXPECT_EQ(FindPinNumberText(window, pin), number);
    // A line has no pin number, so there is no label to find.
    EXPECT_EQ(FindPinNumberText(window, elsewhere), nullptr);
    MoveTo(1, 1);
    EXPECT_EQ(Command(18256, kSourceKey), 1);
    EXPECT_TRUE(IsCarried(pin));
    EXPECT_TRUE(IsCarried(stub));
    EXPECT_TRUE(IsCarried(name));
    EXPECT_TRUE(IsCarried(number));
    EXPECT_FALSE(IsCarried(other));
    EXPECT_FALSE(IsCarried(far));
    EXPECT_FALSE(IsCarried(elsewhere));
}

TEST_F(GrabTest, ItemAtAComponentsInsertionPointIsMarkedWithAnX) {
    Component u1 = AddComponent(head, "U1", 2, 2);
    SetCurrentLayer(window, 0);
    MoveTo(2, 2);
    EXPECT_EQ(Command(18249, kSourceKey), 1);
    int marks = 0;
    for (Cell* n = NextMember(&window->GrabList); n != &window->GrabList; n = NextMember(n))
        if ((n->tag & 0x70) == 0x70 && ItemKind(n) == kItemLine) marks++;
    // The X is made of two line nodes in the grab list, told from the carried item by all three
    // bits of 0x70 being set in their tags.
    EXPECT_EQ(marks, 2);
    (void)u1;
}

}  // namespace
