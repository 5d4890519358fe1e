// The Query Sequence window's portable side: the lines and arcs of a layer
// numbered in document order (every layer for layer 0, never pads nor what
// Components hold), stepping past either end, the item under the resting
// cursor with Ctrl or Alt and nothing without them, and the highlights.
#include "tests/commands/commandscript.h"

#include "core/keys.h"
#include "dialogs/querysequence.h"

using namespace commandscript;

namespace {

class QuerySequenceTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        a = Line(0, 0, 1, 0, 1);
        Pad(5, 5, 1, 1);
        b = Line(0, 1, 1, 1, 2);
        arc = AddItem(head, MakeItemTagWord(kItemArc, 0, 1),
                      {{kArcWidth, 0.01}, {kArcCenterX, 3.0}, {kArcCenterY, 3.0}, {kArcRadius, 1.0}, {kArcSweep, 0.5}});
        Component part = AddComponent(head, "U1");
        AddItem(part.head, MakeItemTagWord(kItemLine, 0, 1),
                {{kLineWidth, 0.01}, {kLineX1, 0.0}, {kLineY1, 2.0}, {kLineX2, 1.0}, {kLineY2, 2.0}});
        c = Line(0, 3, 2, 3, 1);
        savedModifiers = ModifierKeyState;
    }
    void TearDown() override {
        ModifierKeyState = savedModifiers;
        CommandTest::TearDown();
    }
    static bool Highlighted(const Cell* item) { return item->tag & kItemMarkHighlighted; }
    Cell *a = nullptr, *b = nullptr, *arc = nullptr, *c = nullptr;
    uint8_t savedModifiers = 0;
};

TEST_F(QuerySequenceTest, TheSequenceOfALayerAndOfEveryLayer) {
    EXPECT_EQ(QuerySequenceCount(head, 1), 3);   // a, the arc, c: no pad, nothing of the component
    EXPECT_EQ(QuerySequenceCount(head, 2), 1);
    EXPECT_EQ(QuerySequenceCount(head, 0), 4);
    EXPECT_EQ(QuerySequenceCount(head, -1), 0);
    EXPECT_EQ(QuerySequenceItem(head, 1, 2), arc);
    EXPECT_EQ(QuerySequenceItem(head, 0, 2), b);
    EXPECT_EQ(QuerySequenceItem(head, 1, 4), nullptr);
}

TEST_F(QuerySequenceTest, SteppingJumpsHighlightsAndBeepsAtTheEnds) {
    QuerySequenceState s;
    ChooseQuerySequenceLayer(window, s, 1);
    EXPECT_EQ(s.count, 3);
    EXPECT_FALSE(s.numberShown);
    StepQuerySequence(window, s, -1);   // below 1
    EXPECT_EQ(s.number, 0);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"});
    StepQuerySequence(window, s, 1);
    EXPECT_EQ(s.type, "Line");
    EXPECT_DOUBLE_EQ(window->CursorPoint.x, 0.5);
    StepQuerySequence(window, s, 1);
    EXPECT_EQ(s.type, "Arc");
    // The middle of a half circle from angle 0: its top.
    EXPECT_NEAR(window->CursorPoint.x, 3, 1e-9);
    EXPECT_NEAR(window->CursorPoint.y, 4, 1e-9);
    EXPECT_TRUE(Highlighted(a) && Highlighted(arc));   // earlier highlights kept
    StepQuerySequence(window, s, 1);
    StepQuerySequence(window, s, 1);   // past the last
    EXPECT_EQ(s.number, 3);
    EXPECT_EQ(s.type, "");
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"});
    // Choosing a layer clears the highlights.
    ChooseQuerySequenceLayer(window, s, 0);
    EXPECT_EQ(s.count, 4);
    EXPECT_FALSE(Highlighted(a) || Highlighted(arc) || Highlighted(c));
    EXPECT_EQ(CurrentLayer(window), 0);
}

TEST_F(QuerySequenceTest, TheRestingCursorWithCtrlOrAlt) {
    struct Case {
        const char* name;
        uint8_t modifiers;
        WorldPoint at;
        int layer, number, count;
        const char* type;
    };
    const Case cases[] = {
        {"nothing held: nothing changes", 0, {0.5, 1}, -1, 0, 0, ""},
        {"Ctrl: the current layer", kKeyCtrl, {1, 3}, 1, 3, 3, "Line"},
        {"Alt: the layer of the item found", kKeyAlt, {0.5, 1}, 2, 1, 1, "Line"},
        {"Alt on a pad: its layer, no number", kKeyAlt, {5, 5}, 1, 0, 3, ""},
        {"nothing found", kKeyAlt, {9, 9}, -1, 0, 0, ""},
    };
    for (const Case& k : cases) {
        QuerySequenceState s;
        ModifierKeyState = k.modifiers;
        window->CursorPoint = k.at;
        UpdateQuerySequence(window, s);
        EXPECT_EQ(s.layer, k.layer) << k.name;
        EXPECT_EQ(s.number, k.number) << k.name;
        EXPECT_EQ(s.count, k.count) << k.name;
        EXPECT_EQ(s.type, k.type) << k.name;
    }
    EXPECT_TRUE(Highlighted(c) && Highlighted(b));
    CloseQuerySequence(window);
    EXPECT_FALSE(Highlighted(c) || Highlighted(b));
}

}  // namespace
