// Component dissolve and move, Fill to Lines and Lines to Fill: what each
// leaves in the document, and that one undo puts it back.
#include "tests/commands/commandscript.h"

#include <array>

#include "commands/component.h"
#include "core/undo.h"
#include "platform/messagebox.h"

using namespace commandscript;

namespace {

// Runs the conversions of fills, lines and components on a small document and checks the members
// they leave. Each test writes the document to text beforehand, performs the operation, then
// undoes one step and expects the same text again. Fills and plain lines share one item kind and
// differ only in having vertices, so the tests tell them apart by the first vertex. Sounds and
// message box answers come from fakes whose records carry over between calls within a test.
class ComponentConversionTest : public CommandTest {
protected:
    // Walks only the document's own ring, so items inside a component are not found. The whole tag
    // must equal the kind, which leaves out members with further tag bits. Returning a separate
    // list lets callers delete items while they go through it.
    std::vector<Cell*> Members(uint8_t kind) {
        std::vector<Cell*> found;
        for (Cell* m = NextMember(head); m != head; m = NextMember(m))
            if (m->tag == kind) found.push_back(m);
        return found;
    }
    // A vertex takes two linked cells, x in the first and y in the next. An item without vertices
    // gives an empty list.
    static std::vector<WorldPoint> Outline(Cell* fill) {
        std::vector<WorldPoint> v;
        for (Cell* x = FirstFillVertex(fill); x; x = NextFillVertex(x)) v.push_back({CellDouble(x), CellDouble(x->link)});
        return v;
    }
    // Order and starting vertex count, so the same shape begun at another corner fails. The size
    // check returns early, which keeps the indexing in range.
    static void ExpectOutline(Cell* fill, std::vector<WorldPoint> expected, const char* name) {
        std::vector<WorldPoint> v = Outline(fill);
        ASSERT_EQ(v.size(), expected.size()) << name;
        for (size_t i = 0; i < v.size(); i++) {
            EXPECT_NEAR(v[i].x, expected[i].x, 1e-12) << name << " vertex " << i;
            EXPECT_NEAR(v[i].y, expected[i].y, 1e-12) << name << " vertex " << i;
        }
    }
};

TEST_F(ComponentConversionTest, FillBecomesOneLinePerEdge) {
    Cell* fill = Fill({{0, 0}, {2, 0}, {2, 1}, {0, 1}});
    std::string before = Text();
    ASSERT_EQ(FillToLines(window, fill), 1);
    std::vector<Cell*> lines = Members(kItemLine);
    // Four vertices give four edges, the closing one included. The ASSERT also guards the use of
    // lines[3] below.
    ASSERT_EQ(lines.size(), 4u);
    for (Cell* l : lines) EXPECT_EQ(FirstFillVertex(l), nullptr);
    // The last edge runs from the fourth vertex back to the first.
    EXPECT_DOUBLE_EQ(X(lines[3], kLineX1), 0);
    EXPECT_DOUBLE_EQ(X(lines[3], kLineY1), 1);
    EXPECT_DOUBLE_EQ(X(lines[3], kLineX2), 0);
    EXPECT_DOUBLE_EQ(X(lines[3], kLineY2), 0);
    // A stored width of 0 is kept as it is; only a missing width cell brings in the default tested
    // further down.
    EXPECT_DOUBLE_EQ(X(lines[0], kLineWidth), 0) << "the fill's own width";
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(Text(), before);

    // Without a width the lines get 0.001.
    Cell* bare = AddItem(head, MakeItemTagWord(kItemLine, 0, 1), {{kLineX1, 0}, {kLineY1, 0}, {kLineX2, 1}, {kLineY2, 1}});
    testitems::AddVertices(bare, {{0, 0}, {1, 0}, {1, 1}});
    ASSERT_EQ(FillToLines(window, bare), 1);
    // The undo above brought the first fill back, and it is of the same kind, so items with
    // vertices are skipped.
    for (Cell* l : Members(kItemLine))
        if (!FirstFillVertex(l)) EXPECT_DOUBLE_EQ(X(l, kLineWidth), 0.001);
}

TEST_F(ComponentConversionTest, LinesBecomeOneFill) {
    struct Case {
        const char* name;
        // Each entry is x1, y1, x2, y2. Some lines are given end to start, so the chain has to be
        // joined by whichever end touches.
        std::vector<std::array<double, 4>> lines;   // the first is the grabbed one
        std::vector<WorldPoint> outline;            // empty: too few lines, put back
        size_t linesLeft;
    } cases[] = {
        {"a closed triangle", {{0, 0, 2, 0}, {2, 1, 2, 0}, {2, 1, 0, 0}}, {{2, 0}, {2, 1}, {0, 0}}, 0},
        {"an open chain starts at the grabbed line's first end",
         {{0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 0, 2}}, {{0, 0}, {1, 0}, {1, 1}, {0, 2}}, 0},
        {"two lines are put back", {{0, 0, 1, 0}, {1, 0, 1, 1}}, {}, 2},
        {"a line on another layer stays out", {{0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 0, 0}}, {}, 3},
    };
    for (const Case& c : cases) {
        // The lines of the previous case are back in the document by now. Left there, they would
        // upset the counts and could join the next chain.
        for (Cell* m : Members(kItemLine)) JournalDeleted(head, m, kUndoNewStep);
        PurgeUndoStack(head, 0);
        std::vector<Cell*> made;
        for (size_t i = 0; i < c.lines.size(); i++) {
            // The word "another" in the case name puts the third line on layer 2, so renaming that
            // case changes its data. Only two lines are then left to join, too few for a fill.
            uint16_t layer = std::string(c.name).find("another") != std::string::npos && i == 2 ? 2 : 1;
            made.push_back(Line(c.lines[i][0], c.lines[i][1], c.lines[i][2], c.lines[i][3], layer, 0.01));
        }
        std::string before = Text();
        // Empties the sound record, so that the check below sees only what the conversion plays.
        Sounds();
        // The result is 1 even when the lines are put back, so success has to be read from the
        // members.
        ASSERT_EQ(LinesToFill(window, made[0]), 1) << c.name;
        std::vector<Cell*> fills, lines;
        for (Cell* m : Members(kItemLine)) (FirstFillVertex(m) ? fills : lines).push_back(m);
        EXPECT_EQ(lines.size(), c.linesLeft) << c.name;
        if (c.outline.empty()) {
            EXPECT_TRUE(fills.empty()) << c.name;
            EXPECT_EQ(Sounds(), std::vector<std::string>{"Beop"}) << c.name;
            EXPECT_EQ(Text(), before) << c.name;
            continue;
        }
        ASSERT_EQ(fills.size(), 1u) << c.name;
        // In the triangle the walk starts at the grabbed line's second end (2,0), takes the next
        // line backwards to (2,1) and ends at (0,0). Three lines give three vertices with no
        // repeated closing point, while the open chain of three lines gives four.
        ExpectOutline(fills[0], c.outline, c.name);
        ASSERT_EQ(UndoStep(window, 0), 1) << c.name;
        EXPECT_EQ(Text(), before) << c.name;
    }
}

TEST_F(ComponentConversionTest, DissolveLeavesNestedComponentsAtTheTopAndUndoes) {
    Component outer = AddComponent(head, "OUTER", 1, 1);
    AddPinLabel(outer, 1, "U7");
    AddItem(outer.head, MakeItemTagWord(kItemLine, 0, 1),
            {{kLineWidth, 0.01}, {kLineX1, 1}, {kLineY1, 1}, {kLineX2, 2}, {kLineY2, 1}});
    Component nested = AddComponent(outer.head, "NESTED", 1.5, 1.5);
    AddItem(nested.head, MakeItemTagWord(kItemPad, 0x4, 1), {{kPadCenterX, 1.5}, {kPadCenterY, 1.5}, {kPadSizeX, 0.1}, {kPadSizeY, 0.1}});
    ComponentExtents(nested.item, nullptr, 0);
    ComponentExtents(outer.item, nullptr, 0);
    std::string before = Text();

    // The answer has to be queued before the call, because the question is asked inside it. Cancel
    // must leave the document untouched.
    TheMessageBoxFake().answers.push_back(kMessageAnswerCancel);
    EXPECT_EQ(DissolveComponent(window, outer.item), 0);
    EXPECT_EQ(Text(), before);
    ASSERT_EQ(TheMessageBoxFake().shown.size(), 1u);
    EXPECT_EQ(TheMessageBoxFake().shown[0].caption, "Dissolve Component Warning");

    TheMessageBoxFake().answers.push_back(kMessageAnswerOk);
    ASSERT_EQ(DissolveComponent(window, outer.item), 1);
    std::string after = Text();
    EXPECT_EQ(after.find("OUTER"), std::string::npos) << "the name and parameters are gone";
    EXPECT_EQ(after.find("U7"), std::string::npos);
    EXPECT_NE(after.find("Name:\"NESTED\""), std::string::npos) << after;
    // The single line is the one that was inside the outer component, now a member of the
    // document. The single component is the nested one, which is not dissolved along with it.
    EXPECT_EQ(Members(kItemLine).size(), 1u);
    EXPECT_EQ(Members(kItemComponent).size(), 1u);
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(Text(), before);
}

TEST_F(ComponentConversionTest, MovingAnItemIntoAComponentIsUndone) {
    Component c = AddComponent(head, "BOX", 0, 0);
    // This diagonal stretches the component from (0,0) to (2,2), so the cursor at (0.5,0.5) falls
    // inside it.
    AddItem(c.head, MakeItemTagWord(kItemLine, 0, 1),
            {{kLineWidth, 0.01}, {kLineX1, 0}, {kLineY1, 0}, {kLineX2, 2}, {kLineY2, 2}});
    ComponentExtents(c.item, nullptr, 0);
    Cell* line = Line(0.5, 0.5, 1, 0.5);
    std::string before = Text();
    MoveTo(0.5, 0.5);
    AddGrabbedItem(window, line, 3);
    ASSERT_EQ(MoveItemIntoComponent(window, NextMember(&window->GrabList)), 1);
    DropGrab(window);
    EXPECT_EQ(Members(kItemLine).size(), 0u);
    int inside = 0;
    for (Cell* m = NextMember(c.head); m != c.head; m = NextMember(m)) inside += ItemKind(m) == kItemLine;
    // One is the component's own diagonal, the other the line moved in.
    EXPECT_EQ(inside, 2);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Peep"});
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(Text(), before);
    // Comparing pointers proves that undo restores the same cell and not a copy. The steps below
    // rely on it, since they grab the line again.
    EXPECT_EQ(Members(kItemLine), std::vector<Cell*>{line}) << "the very item is back";

    // The last item of the document moved to the document's end, away from
    // any component, comes back to its place too.
    MoveTo(8, 3);
    AddGrabbedItem(window, line, 3);
    ASSERT_EQ(MoveItemIntoComponent(window, NextMember(&window->GrabList)), 1);
    DropGrab(window);
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(Text(), before);
    Sounds();

    // A node with no item behind it moves nothing.
    Cell* loose = ListAppendTagged(&window->GrabList, kItemLine);
    // The node carries the tag of a line but was added to the grab list directly, without
    // AddGrabbedItem. TearDown drops the grab list and this node with it.
    EXPECT_EQ(MoveItemIntoComponent(window, loose), 0);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beop"});
}

}  // namespace
