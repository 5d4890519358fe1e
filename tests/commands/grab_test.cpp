// The nearest item point finder and the Grab menu: what a pick puts on the
// cursor, what follows it, and putting it down as one undo step.
#include "tests/commands/commandscript.h"

#include "commands/finditem.h"
#include "core/undo.h"

using namespace commandscript;

namespace {

class GrabTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        window->CrossHairState = kCrossHairTracking;
    }
    bool IsCarried(Cell* item) { return item->tag & kItemMarkGrabbed; }
};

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
        EXPECT_DOUBLE_EQ(window->CursorPoint.y, c.padWins ? c.padDistance : 0.0) << c.name;
        JournalDeleted(head, line, 0);
        JournalDeleted(head, pad, 1);
    }
}

TEST_F(GrabTest, NearestPointSkipsHiddenLayersArcsInVertexModeAndCarriedItems) {
    Cell* far = Line(10, 0, 20, 0, 1);
    Cell* hidden = Line(0.1, 0, 5, 5, 3);
    testfiles::AddLayer(head, 3, kLayerSilk, "Hidden");
    FindSubCell(FindLayer(head, 3), kLayerCodeScreen)->a.u = 0x1000000;
    AddItem(head, MakeItemTagWord(kItemArc, 0, 1), {{kArcCenterX, 0}, {kArcCenterY, 1}, {kArcRadius, 1}, {kArcStart, 0.75}, {kArcSweep, 0.25}});
    window->CursorPoint = {0, 0};
    EXPECT_EQ(FindItemAtCursor(window, 1, 1), far);   // the arc starts at the cursor, but only lines count
    window->CursorPoint = {0, 0};
    Cell* nearest = FindItemAtCursor(window, 1, 0);    // with every kind the arc's start wins
    ASSERT_NE(nearest, nullptr);
    EXPECT_EQ(ItemKind(nearest), kItemArc);
    window->CursorPoint = {0, 0};
    far->tag |= kItemMarkGrabbed;
    EXPECT_EQ(FindItemAtCursor(window, 1, 1), nullptr);
    far->tag &= kItemKindMask;
    (void)hidden;
}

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
    Click(-1, 1);
    std::vector<WorldPoint> v;
    Cell* moved = NextMember(head);
    while (moved != head && (moved->tag != kItemLine || !FirstFillVertex(moved))) moved = NextMember(moved);
    ASSERT_NE(moved, head);
    for (Cell* c = FirstFillVertex(moved); c; c = NextFillVertex(c)) v.push_back({CellDouble(c), CellDouble(c->link)});
    ASSERT_EQ(v.size(), 4u);
    EXPECT_DOUBLE_EQ(v[0].x, -1);
    EXPECT_DOUBLE_EQ(v[1].x, 2);
    EXPECT_DOUBLE_EQ(v[2].x, 2);
    EXPECT_DOUBLE_EQ(v[3].x, -1);
    (void)fill;
}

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
    EXPECT_EQ(Command(18245, kSourceKey), 1);   // Grab Vertex: the corner where both meet
    EXPECT_DOUBLE_EQ(window->CursorPoint.x, 1);
    EXPECT_DOUBLE_EQ(window->CursorPoint.y, 0);
    EXPECT_TRUE(IsCarried(a));
    EXPECT_TRUE(IsCarried(b));
    EXPECT_EQ(Command(18258, kSourceAtCursor), 1);
}

TEST_F(GrabTest, NothingUnderTheCursorBeepsAndStaysPending) {
    MoveTo(7, 7);
    EXPECT_EQ(Command(18256, kSourceKey), 0);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"});
    EXPECT_EQ(window->FunctionCode, 18256);
    EXPECT_STREQ(window->CommandPrompt, "Grab: Pad");
}

}  // namespace
