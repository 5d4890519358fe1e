// The Delete menu: single items, a vertex between two lines, a connected
// track through vias, carried and highlighted items; each one undo step.
#include "tests/commands/commandscript.h"

#include "commands/delete.h"
#include "core/undo.h"

using namespace commandscript;

namespace {

// Starts each test with the cross hair already tracking, so that MoveTo sets the point a typed
// command acts on.
class DeleteTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        window->CrossHairState = kCrossHairTracking;
    }
    // Walks the member ring until it comes back to the head, comparing addresses without reading
    // the item, so a pointer to a deleted item may be passed. An item restored as a new cell would
    // count as absent.
    bool Present(Cell* item) {
        for (Cell* m = NextMember(head); m != head; m = NextMember(m))
            if (m == item) return true;
        return false;
    }
};

TEST_F(DeleteTest, SingleItemsGoOneUndoStepEach) {
    // Each code is two letters: 17484 is 0x444C, D and L.
    struct Case {
        const char* name;
        uint32_t code;
    } cases[] = {{"Line", 17484}, {"Pad", 17488}, {"Filled Solid", 17478}};
    for (const Case& c : cases) {
        // All three shapes are laid under the point (1, 0); for the fill it lies on the sloping
        // edge from (0, -1) to (2, 1).
        Cell* item = c.code == 17484 ? Line(0, 0, 2, 0) : c.code == 17488 ? Pad(1, 0, 1) : Fill({{0, -1}, {2, -1}, {2, 1}});
        std::string before = Text();
        MoveTo(1, 0);
        EXPECT_EQ(Command(c.code, kSourceKey), 1) << c.name;
        EXPECT_FALSE(Present(item)) << c.name;
        EXPECT_EQ(window->PendingCommand, int32_t(c.code)) << c.name;
        ASSERT_EQ(UndoStep(window, 0), 1) << c.name;
        EXPECT_EQ(Text(), before) << c.name;
        // The undo put the item back, and at (1, 0) it would compete with the next case's. Both
        // stacks are emptied first, then it is removed again and the step for that is dropped too.
        PurgeUndoStack(head, 0);
        PurgeRedoStack(head, 0);
        if (Present(item)) JournalDeleted(head, item, kUndoNewStep);
        PurgeUndoStack(head, 0);
    }
    MoveTo(9, 9);
    EXPECT_EQ(Command(17484, kSourceRepeat), 1);   // nothing there: beeps, still pending
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"});
}

TEST_F(DeleteTest, VertexBetweenTwoTracksKeepsTheLongerOne) {
    Cell* shortLine = Line(0, 0, 2, 0, 1, 0.01);
    Cell* longLine = Line(2, 0, 2, 5, 1, 0.05);
    std::string before = Text();
    // The point is 0.1 off the shared corner (2, 0) in both directions, so the corner is found by
    // nearness, not by equal coordinates.
    MoveTo(2.1, 0.1);
    EXPECT_EQ(Command(17477, kSourceKey), 1);
    EXPECT_FALSE(Present(shortLine));
    ASSERT_TRUE(Present(longLine));
    // The track of length 5 outlasts the one of length 2 and keeps its own width; its near end
    // moves from (2, 0) to the other's far end (0, 0).
    EXPECT_DOUBLE_EQ(X(longLine, kLineWidth), 0.05);
    EXPECT_DOUBLE_EQ(X(longLine, kLineX1), 0);
    EXPECT_DOUBLE_EQ(X(longLine, kLineY1), 0);
    EXPECT_DOUBLE_EQ(X(longLine, kLineX2), 2);
    EXPECT_DOUBLE_EQ(X(longLine, kLineY2), 5);
    ASSERT_EQ(UndoStep(window, 0), 1);   // one undo restores both
    EXPECT_EQ(Text(), before);
}

TEST_F(DeleteTest, VertexWhereThreeTracksMeetBeeps) {
    Line(0, 0, 2, 0);
    Line(2, 0, 2, 5);
    Line(2, 0, 4, 0);
    std::string before = Text();
    MoveTo(2, 0);
    Command(17477, kSourceKey);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"});
    EXPECT_EQ(Text(), before);
}

TEST_F(DeleteTest, MultiLineFollowsViasAcrossLayersAndStopsAtPads) {
    Cell* a = Line(0, 0, 1, 0, 1);
    Cell* b = Line(1, 0, 2, 0, 1);
    Cell* via = Pad(2, 0, 3);
    Cell* c = Line(2, 0, 3, 0, 2);          // on the other side, from the via
    Cell* pad = Pad(3, 0, 1);               // a through pad ends the walk
    Cell* beyond = Line(3, 0, 4, 0, 2);
    Cell* hairline = Line(1, 0, 1, 1, 1, 0);   // no width: not followed
    std::string before = Text();
    MoveTo(0.5, 0);
    EXPECT_EQ(Command(17485, kSourceKey), 1);
    // The walk goes from a to b at (1, 0), to the via at (2, 0) and on to c on layer 2. The pad at
    // (3, 0) stops it, which leaves the line beyond in place.
    for (Cell* gone : {a, b, via, c}) EXPECT_FALSE(Present(gone));
    for (Cell* kept : {pad, beyond, hairline}) EXPECT_TRUE(Present(kept));
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(Text(), before);
}

TEST_F(DeleteTest, GrabbedAndHighlightedItems) {
    EXPECT_EQ(Command(17479, kSourceKey), 1);   // nothing carried
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"});
    Cell* a = Line(0, 0, 1, 0);
    Cell* b = Line(5, 5, 6, 6);
    Cell* c = Line(7, 7, 8, 8);
    AddGrabbedItem(window, a, 3);
    Command(17479, kSourceKey);
    EXPECT_FALSE(Present(a));
    EXPECT_EQ(Carried(), 0);
    b->tag |= 0x10;
    c->tag |= 0x20;
    std::string before = Text();
    int items = Items();
    Command(17480, kSourceKey);
    EXPECT_EQ(Items(), items - 2);
    ASSERT_EQ(UndoStep(window, 0), 1);   // both in one step
    EXPECT_EQ(Items(), items);
}

TEST_F(DeleteTest, TearDropsAndFloodLines) {
    Cell* drop = Fill({{0, 0}, {1, 0}, {0, 1}});
    Cell* square = Fill({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    testfiles::AddLayer(head, 3, kLayerSilk, "Silk");
    Cell* silkDrop = Fill({{0, 0}, {1, 0}, {0, 1}}, 3);
    // Only the three-cornered fill on layer 1 goes: four corners or a silk layer keep a fill.
    EXPECT_EQ(DeleteTearDrops(window), 1);
    EXPECT_FALSE(Present(drop));
    EXPECT_TRUE(Present(square));
    EXPECT_TRUE(Present(silkDrop));
    EXPECT_EQ(DeleteFloodLines(window), 0);
    Cell* flood = Line(0, 0, 1, 1);
    // The 0x10 bit of subType is what makes a plain line count as a flood line.
    flood->subType |= 0x10;
    EXPECT_EQ(DeleteFloodLines(window), 1);
    EXPECT_FALSE(Present(flood));
}

TEST_F(DeleteTest, ReadOnlyDocumentsAreRefused) {
    Cell* a = Line(0, 0, 1, 0);
    SetReadOnly(head, 1);
    MoveTo(0.5, 0);
    // A refusal answers 0, whereas a delete that finds nothing beeps and still answers 1.
    EXPECT_EQ(Command(17484, kSourceKey), 0);
    EXPECT_TRUE(Present(a));
    SetReadOnly(head, 0);
}

}  // namespace
