// The Block menu: defining the block by rectangle and polyline, what counts
// as inside, Block Move and Copy, Delete Inside and Outside, Build and Nest
// Component, each checked against the document text and its undo.
#include "tests/commands/commandscript.h"

#include <cmath>

#include "commands/block.h"
#include "commands/blockclip.h"
#include "commands/placecells.h"
#include "commands/posix/blockdialog_fake.h"
#include "core/undo.h"
#include "platform/messagebox.h"
#include "resources/commandcodes.rh"

using namespace commandscript;

namespace {

// Drives the Block menu through commands, clicks and faked dialogs, and checks the document
// afterwards. Most tests place items, define a block with DefineRectangle, run one command, and
// compare the text before and after undo. The defined region is itself a record in the document
// with its own undo step, so a text taken before the definition differs from one taken after it.
class BlockTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        window->OptionFlags &= ~0x2u;   // the block drawn filled
        // Components and through-hole pads count by layer 0.
        testfiles::AddLayer(head, 0, kLayerSilk, "Pad Master");
        // The fake is global, so answers left over and codes recorded by an earlier test have to
        // be dropped.
        TheBlockDialogFake() = BlockDialogFake{};
    }
    // A rectangle block from (x0, y0) to (x1, y1) with its reference point.
    void DefineRectangle(double x0, double y0, double x1, double y1, double rx, double ry) {
        ASSERT_EQ(Command(CMD_BLOCK_RECTANGLE, kSourceKey), 1);
        Click(x0, y0);
        Click(x1, y1);
        Click(rx, ry);
    }
    // Reads the region from its header record rather than from the window, and gives an empty list
    // when no block is defined.
    std::vector<WorldPoint> Vertices() {
        std::vector<WorldPoint> v;
        Cell* region = FindHeaderRecord(head, kHeaderKeyBlockRegion);
        for (Cell* x = region ? FirstFillVertex(region) : nullptr; x; x = NextFillVertex(x))
            v.push_back({CellDouble(x), CellDouble(x->link)});
        return v;
    }
    // Compares addresses only, so it may be asked about an item that has left the ring.
    bool Present(Cell* item) {
        for (Cell* m = NextMember(head); m != head; m = NextMember(m))
            if (m == item) return true;
        return false;
    }
    // The item lines of the document text, header records left out.
    std::string Items() {
        std::string text = Text(), out;
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find("\r\n", at);
            // The last line may lack its line end. Setting the end to the text's size then puts
            // the next start beyond it, which finishes the loop.
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(at, end - at);
            for (const char* k : {"Line::", "Arc::", "Pad::", "Text::", "Component::", "EndComp::", "PixelArray::", "|"})
                if (line.rfind(k, 0) == 0) out += line + "\n";
            at = end + 2;
        }
        return out;
    }
};

TEST_F(BlockTest, RectangleCornersInAnyOrderAndTheVisibleLayers) {
    // Sets the bit that hides the layer directly in its screen code. Layer 2 must then be missing
    // from the block's layer entries.
    FindSubCell(FindLayer(head, 2), kLayerCodeScreen)->a.u = 0x1000000;   // Bottom hidden
    // The corners (3, 1) and (1, 2) are neither lowest nor highest. The stored outline is put in
    // order: vertex 0 is the minimum (1, 1) and vertex 2 the maximum (3, 2).
    DefineRectangle(3, 1, 1, 2, 0.5, 0.25);
    std::vector<WorldPoint> v = Vertices();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_DOUBLE_EQ(v[0].x, 1);
    EXPECT_DOUBLE_EQ(v[0].y, 1);
    EXPECT_DOUBLE_EQ(v[2].x, 3);
    EXPECT_DOUBLE_EQ(v[2].y, 2);
    Cell* region = FindHeaderRecord(head, kHeaderKeyBlockRegion);
    EXPECT_EQ(window->DefinedBlock, region);
    EXPECT_EQ(region->value, kBlockOutlineFilled);
    EXPECT_DOUBLE_EQ(window->SourceReferencePoint.x, 0.5);
    EXPECT_DOUBLE_EQ(window->SourceReferencePoint.y, 0.25);
    std::vector<int> layers;
    // The layer entries stand next to each other in the region, so the walk stops at the first
    // cell with another tag.
    for (Cell* s = FindSubCell(region, kBlockLayerEntry); s && s->tag == kBlockLayerEntry; s = s->link)
        layers.push_back(s->value);
    EXPECT_EQ(layers, (std::vector<int>{0, 1}));
    EXPECT_FALSE(NeedsSaving(head)) << "defining a block does not modify the document";
    // The reference click was the last one the command waited for, so no click handler may remain.
    EXPECT_EQ(window->ClickStep, nullptr);

    EXPECT_EQ(Command(CMD_BLOCK_RELEASE, kSourceKey), 1);
    EXPECT_EQ(FindHeaderRecord(head, kHeaderKeyBlockRegion), nullptr);
    EXPECT_EQ(window->DefinedBlock, nullptr);
    // Without a block the command is refused with 0 and one beep. As the list of sounds holds
    // nothing else, defining and releasing were silent.
    EXPECT_EQ(Command(CMD_BLOCK_MOVE, kSourceKey), 0);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beop"});
}

// A click is compared with the previous and the first point before it is added. In the third case
// (0, 0), (2, 0), (2, 0) leaves only (0, 0), and the next two clicks make it a triangle again.
// Escape closes the outline with the points clicked so far, leaving out the cursor at (5, 5), and
// needs at least three of them.
TEST_F(BlockTest, PolylineTakeBackRules) {
    struct Step {
        char what;   // 'c' click, 'e' escape
        double x, y;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<WorldPoint> vertices;   // empty: no block
    } cases[] = {
        {"three points make a triangle without the cursor", {{'c', 0, 0}, {'c', 2, 0}, {'c', 2, 2}, {'e', 5, 5}},
         {{0, 0}, {2, 0}, {2, 2}}},
        {"a click on the previous point takes it back",
         {{'c', 0, 0}, {'c', 2, 0}, {'c', 2, 2}, {'c', 2, 2}, {'c', 1, 3}, {'e', 5, 5}}, {{0, 0}, {2, 0}, {1, 3}}},
        {"after the second point the closing edge goes too",
         {{'c', 0, 0}, {'c', 2, 0}, {'c', 2, 0}, {'c', 0, 2}, {'c', 3, 3}, {'e', 5, 5}}, {{0, 0}, {0, 2}, {3, 3}}},
        {"a click on the first point adds nothing",
         {{'c', 0, 0}, {'c', 2, 0}, {'c', 0, 0}, {'c', 2, 2}, {'e', 5, 5}}, {{0, 0}, {2, 0}, {2, 2}}},
        {"escape after two points abandons it", {{'c', 0, 0}, {'c', 2, 0}, {'e', 5, 5}}, {}},
    };
    for (const Case& c : cases) {
        // Removes the block of the previous case. The answer is not checked, because the first
        // pass has no block to release.
        Command(CMD_BLOCK_RELEASE, kSourceKey);
        ASSERT_EQ(Command(CMD_BLOCK_POLYLINE, kSourceKey), 1) << c.name;
        for (const Step& s : c.steps) {
            if (s.what == 'c') Click(s.x, s.y);
            else {
                MoveTo(s.x, s.y);
                // Calls the handler that the command installed for Escape, after the cursor was
                // moved away from the last point.
                window->CancelStep(window);
            }
        }
        std::vector<WorldPoint> v = Vertices();
        ASSERT_EQ(v.size(), c.vertices.size()) << c.name;
        for (size_t i = 0; i < v.size(); i++) {
            EXPECT_DOUBLE_EQ(v[i].x, c.vertices[i].x) << c.name << " vertex " << i;
            EXPECT_DOUBLE_EQ(v[i].y, c.vertices[i].y) << c.name << " vertex " << i;
        }
        EXPECT_EQ(Carried(), 0) << c.name << ": the preview edges are gone";
        // Closing the outline does not end the command: the next click still has to give the
        // reference point.
        if (!c.vertices.empty()) EXPECT_EQ(window->ClickStep, BlockReferenceStep) << c.name;
    }
}

TEST_F(BlockTest, WhatCountsAsInside) {
    DefineRectangle(0, 0, 4, 4, 0, 0);
    struct Case {
        const char* name;
        Cell* item;
        // Bit 1 stands for the first end, 2 for the second, and 4 for the item lying wholly
        // inside. A line inside has all three, 7; a pad has one point, so 1 + 4 = 5. The fill is
        // tested by its bounds, (3, 3) to (6, 6), of which only the low corner is inside.
        int bits;
    } cases[] = {
        {"line wholly inside", Line(1, 1, 2, 2), 7},
        {"line by its first end", Line(1, 1, 6, 6), 1},
        {"line by its second end", Line(6, 6, 1, 1), 2},
        {"line outside", Line(5, 5, 6, 6), 0},
        {"fill with one bounds corner inside", Fill({{3, 3}, {6, 3}, {6, 6}}), 1},
        {"SMT pad by its own layer", Pad(1, 1, 0x4, 1), 5},
        {"pad outside", Pad(5, 1, 0x4, 1), 0},
    };
    BlockShape shape;
    // The shape is a copy with its own storage, which the caller has to give back with
    // ReleaseBlockShape.
    ASSERT_EQ(CaptureBlockShape(&shape, window->DefinedBlock), 1);
    for (const Case& c : cases) EXPECT_EQ(ClassifyItemInBlock(&shape, c.item, &shape.layers), c.bits) << c.name;
    // A layer outside the set and a through-hole pad tested by layer 0.
    BlockLayerSet onlyTop = {};
    // Bit n stands for layer n, so 0x2 is layer 1 alone. The through-hole pad lies on layer 1 and
    // is still refused; it is accepted once 0x3 adds layer 0.
    onlyTop.bits[0] = 0x2;
    EXPECT_EQ(ClassifyItemInBlock(&shape, Line(1, 1, 2, 2, 2), &onlyTop), 0);
    EXPECT_EQ(ClassifyItemInBlock(&shape, Pad(1, 1, 0x1, 1), &onlyTop), 0);
    onlyTop.bits[0] = 0x3;
    EXPECT_EQ(ClassifyItemInBlock(&shape, Pad(1, 1, 0x1, 1), &onlyTop), 5);

    // The copy stays usable after the block is released and the undo
    // history that kept the region is purged.
    Command(CMD_BLOCK_RELEASE, kSourceKey);
    PurgeUndoStack(head, 0);
    EXPECT_EQ(PointInBlockShape(&shape, 2, 2), 1);
    EXPECT_EQ(PointInBlockShape(&shape, 5, 2), 0);
    // Has to come after the last point test, since the shape is used right up to here.
    ReleaseBlockShape(&shape);
}

// The step is the target minus the reference point, here (1, 2). The whole line (1, 1)-(2, 1)
// becomes (2, 3)-(3, 3). The half line keeps its outer end (6, 6) while the inner one goes from
// (3, 3) to (4, 5). A fill cannot be stretched like this, so one that is half inside stays put.
TEST_F(BlockTest, MoveCarriesWholeItemsStretchesHalfInsideLinesAndUndoesInOneStep) {
    Cell* inside = Line(1, 1, 2, 1);
    Cell* half = Line(3, 3, 6, 6);
    Cell* fillHalf = Fill({{3, 0}, {6, 0}, {6, 1}});
    Cell* outside = Line(5, 5, 6, 5);
    DefineRectangle(0, 0, 4, 4, 0, 0);
    // Taken after the block was defined, so the undo below has to bring back the region's old
    // place as well as the items.
    std::string before = Text();
    ASSERT_EQ(Command(CMD_BLOCK_MOVE, kSourceKey), 1);
    EXPECT_EQ(window->ClickStep, PasteTargetStep);
    Click(1, 2);   // the reference point (0, 0) goes to (1, 2)
    ASSERT_FALSE(Present(inside));   // replaced by the moved copy
    Cell* moved = nullptr;
    Cell* stretched = nullptr;
    // The moved line is a new item, so the results are looked up by their coordinates. Fills are
    // skipped because they have the same item kind as lines and differ only in having vertices.
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if (ItemKind(m) != kItemLine || FirstFillVertex(m)) continue;
        if (X(m, kLineX2) == 3 && X(m, kLineY2) == 3) moved = m;
        if (X(m, kLineX1) == 4 && X(m, kLineY1) == 5) stretched = m;
    }
    ASSERT_NE(moved, nullptr);
    EXPECT_DOUBLE_EQ(X(moved, kLineX1), 2);
    ASSERT_NE(stretched, nullptr) << "the inside end moved";
    EXPECT_DOUBLE_EQ(X(stretched, kLineX2), 6) << "the outside end stayed";
    EXPECT_TRUE(Present(fillHalf)) << "a fill half inside stays";
    EXPECT_TRUE(Present(outside));
    (void)half;
    // The block moved along, with its reference point.
    std::vector<WorldPoint> v = Vertices();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_DOUBLE_EQ(v[0].x, 1);
    EXPECT_DOUBLE_EQ(v[0].y, 2);
    // The window's pointer has to follow the region that is now in the document, or later block
    // commands would work on an outdated one.
    EXPECT_EQ(window->DefinedBlock, FindHeaderRecord(head, kHeaderKeyBlockRegion));

    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(Text(), before);
}

// Only the number inside P1 changes. Letters after it stay, as in R3A to R13A, the number may grow
// a digit, as in C9 to C10, and quotes and a lower-case key are kept as written. A value without
// digits, an increment of 0, or a record without P1 comes back unchanged.
TEST_F(BlockTest, ReferenceIdIncrement) {
    struct Case {
        const char* record;
        int increment;
        const char* expected;
    } cases[] = {
        {"Component:: Name:\"DIP8\" P1:U12 P2:x", 10, "Component:: Name:\"DIP8\" P1:U22 P2:x"},
        {"Component:: P1:R3A", 10, "Component:: P1:R13A"},
        {"Component:: p1:\"C9\"", 1, "Component:: p1:\"C10\""},
        {"Component:: P1:REF", 10, "Component:: P1:REF"},
        {"Component:: P1:U12", 0, "Component:: P1:U12"},
        {"Component:: Name:x", 10, "Component:: Name:x"},
    };
    for (const Case& c : cases) EXPECT_EQ(IncrementReferenceId(c.record, c.increment), c.expected) << c.record;
}

TEST_F(BlockTest, CopyRenumbersNamedComponentsByTheIncrement) {
    Component c = AddComponent(head, "DIP8", 1, 1);
    AddPinLabel(c, 1, "U12");
    AddItem(c.head, MakeItemTagWord(kItemLine, 0, 1),
            {{kLineWidth, 0.01}, {kLineX1, 1}, {kLineY1, 1}, {kLineX2, 2}, {kLineY2, 1}});
    // The line was put into the component directly, so the bounds have to be worked out again
    // before the block tests them.
    ComponentExtents(c.item, nullptr, 0);
    Cell* loose = Line(0.5, 0.5, 0.5, 1.5);
    DefineRectangle(0, 0, 4, 4, 0, 0);
    // The number in the answer is the increment for reference names: U12 + 10 gives U22. The text
    // is not needed for a copy.
    TheBlockDialogFake().answers.push_back({10, ""});
    ASSERT_EQ(Command(CMD_BLOCK_COPY, kSourceKey), 1);
    EXPECT_EQ(TheBlockDialogFake().opened, std::vector<uint32_t>{CMD_BLOCK_COPY});
    // The component counts as one carried item and the loose line as the other.
    EXPECT_EQ(Carried(), 2);
    Click(10, 0);
    EXPECT_TRUE(Present(loose)) << "the original stays";
    std::string items = Items();
    EXPECT_NE(items.find("P1:\"U12\""), std::string::npos) << items;
    // The line from (1, 1) to (2, 1) is 0.01 wide, so the bounds reach half of that beyond it:
    // .995 to 2.005 in x. Moved by 10 they read 10.995 to 12.005.
    EXPECT_NE(items.find("Bounds:10.995,.995;12.005,1.005 Name:\"DIP8\" P1:\"U22\""), std::string::npos) << items;
    EXPECT_NE(items.find("Vertices:10.5,.5;10.5,1.5"), std::string::npos) << items;
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(Items().find("U22"), std::string::npos);
}

// Of the four lines, deleting inside takes only the first and leaves 3. Deleting outside takes the
// far one and the one on layer 2 and leaves 2. The line that is half inside survives both, so the
// two commands together do not empty the document.
TEST_F(BlockTest, DeleteInsideAndOutsideAreOneUndoStepEach) {
    Line(1, 1, 2, 2);
    Line(1, 1, 6, 6);
    Line(5, 5, 6, 6);
    Line(1, 2, 2, 2, 2);
    DefineRectangle(0, 0, 4, 4, 0, 0);
    Cell* region = window->DefinedBlock;
    Cell* last = FindLayer(head, 2);
    (void)last;
    // Only layer 1 in the block: the line on layer 2 counts as outside.
    for (Cell* s = region->link; s; s = s->link)
        if (s->tag == kBlockLayerEntry && s->value == 2) s->value = 1;
    // The layer entry was changed by hand, without an undo record. The text is therefore taken
    // afterwards, as undo returns to this state and not to the original set.
    std::string before = Text();
    struct Case {
        uint32_t code;
        int left;
    } cases[] = {{CMD_BLOCK_DELETE_INSIDE, 3}, {CMD_BLOCK_DELETE_OUTSIDE, 2}};
    for (const Case& c : cases) {
        ASSERT_EQ(Command(c.code, kSourceKey), 1);
        // The qualified name picks the inherited count instead of the text filter of this fixture.
        EXPECT_EQ(CommandTest::Items(), c.left) << c.code;
        ASSERT_EQ(UndoStep(window, 0), 1);
        EXPECT_EQ(Text(), before) << c.code;
    }
}

// Undo records point at cells, so building a component must not replace the cells it takes in by
// copies that older steps know nothing of. The test makes such an older step first, then goes back
// past the build, forward again, and back through all three steps.
TEST_F(BlockTest, BuildComponentUndoesAndRedoesSafely) {
    Cell* a = Line(1, 1, 2, 1);
    Line(5, 5, 6, 6);
    Component old = AddComponent(head, "OLD", 3, 3);
    AddItem(old.head, MakeItemTagWord(kItemLine, 0, 1),
            {{kLineWidth, 0.01}, {kLineX1, 3}, {kLineY1, 3}, {kLineX2, 3.5}, {kLineY2, 3}});
    ComponentExtents(old.item, nullptr, 0);
    // An older step that names an item the build takes in.
    MoveTo(1, 1);
    // The record has to be made before the value changes, since it keeps the old coordinate 1 that
    // the last undo brings back.
    JournalModified(head, a, kUndoNewStep);
    FindSubCell(a, kLineX1)->a.d = 1.5;
    std::string first = Text();
    DefineRectangle(0, 0, 4, 4, 0.5, 0.5);
    std::string defined = Text();

    TheMessageBoxFake().answers.push_back(kMessageAnswerOk);
    // The text is split at the bars: NEW becomes the component's name and U1 its P1 label, as the
    // checks below show.
    TheBlockDialogFake().answers.push_back({1, "|NEW|U1"});
    ASSERT_EQ(Command(CMD_BLOCK_BUILD_COMPONENT, kSourceKey), 1);
    ASSERT_EQ(TheMessageBoxFake().shown.size(), 1u);
    EXPECT_EQ(TheMessageBoxFake().shown[0].caption, "Build Component Warning");
    EXPECT_EQ(window->DefinedBlock, nullptr) << "the block is consumed";
    std::string built = Items();
    EXPECT_NE(built.find("Name:\"NEW\""), std::string::npos) << built;
    EXPECT_NE(built.find("P1:\"U1\""), std::string::npos) << built;
    EXPECT_EQ(built.find("OLD"), std::string::npos) << "the old component was dissolved";
    EXPECT_EQ(CommandTest::Items(), 2) << "the new component and the line outside";

    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(Text(), defined);
    ASSERT_EQ(RedoStep(window, 0), 1);
    EXPECT_EQ(Items(), built);
    // Undoing a second time after the redo shows that the redo left records that can be undone
    // again.
    ASSERT_EQ(UndoStep(window, 0), 1);
    ASSERT_EQ(UndoStep(window, 0), 1);   // the block definition
    ASSERT_EQ(UndoStep(window, 0), 1);   // the older change, on the very line
    // Going from 1.5 back to 1 in this very cell proves that the build and its undo kept the
    // original line.
    EXPECT_DOUBLE_EQ(X(a, kLineX1), 1);
    EXPECT_TRUE(Present(a));
    // All three steps are on the redo stack by now. Purging it exercises the release of the built
    // component while the line it had taken in is back in the document.
    PurgeRedoStack(head, 0);
}

// Unlike Build, Nest takes a component into the new one as it is. An empty block is refused with
// an error box before any dialog opens, so no dialog answer is prepared for it.
TEST_F(BlockTest, NestComponentKeepsComponentsInsideAndEmptyBlockIsRefused) {
    DefineRectangle(0, 0, 4, 4, 0, 0);
    ASSERT_EQ(Command(CMD_BLOCK_NEST_COMPONENT, kSourceKey), 0);
    ASSERT_EQ(TheMessageBoxFake().shown.size(), 1u);
    EXPECT_EQ(TheMessageBoxFake().shown[0].caption, "Build Component Error");
    EXPECT_NE(window->DefinedBlock, nullptr) << "the block stays";

    Component inner = AddComponent(head, "IN", 1, 1);
    AddItem(inner.head, MakeItemTagWord(kItemLine, 0, 1),
            {{kLineWidth, 0.01}, {kLineX1, 1}, {kLineY1, 1}, {kLineX2, 2}, {kLineY2, 1}});
    ComponentExtents(inner.item, nullptr, 0);
    Line(2, 2, 3, 3);
    TheBlockDialogFake().answers.push_back({1, "OUT"});
    ASSERT_EQ(Command(CMD_BLOCK_NEST_COMPONENT, kSourceKey), 1);
    EXPECT_EQ(CommandTest::Items(), 1);
    // The new component is put at the end of the ring, so it is the member just before the head.
    Cell* outer = PrevMember(head);
    ASSERT_EQ(ItemKind(outer), kItemComponent);
    int nested = 0;
    // A component's members form a ring of their own, whose head is linked from the item. The walk
    // covers this level only and finds the inner component once.
    for (Cell* m = NextMember(outer->link); m != outer->link; m = NextMember(m))
        if (ItemKind(m) == kItemComponent) nested++;
    EXPECT_EQ(nested, 1);
    // Escape in the dialog changes nothing.
    Line(1, 1, 2, 2);
    DefineRectangle(0, 0, 4, 4, 0, 0);
    std::string before = Text();
    // No answer is waiting in the dialog fake, and it then behaves as if the dialog had been left
    // with Escape.
    EXPECT_EQ(Command(CMD_BLOCK_NEST_COMPONENT, kSourceKey), 0);
    EXPECT_EQ(Text(), before);
}

// The tip of a teardrop lies 0.866 pad sizes from the pad centre along the track. For a pad of
// 0.06 that is about 0.052: a track of 0.04 is too short for it, and on the diagonal the x of the
// tip is 0.052 * 0.707 = 0.037. A hole of 0.08 is larger than the pad, and no teardrop is made
// there.
TEST_F(BlockTest, TeardropsWhereTracksLeavePads) {
    // The first layer record is a copper layer: its tracks get teardrops too.
    DeleteRecord(FindLayer(head, 0));
    struct Case {
        const char* name;
        double lineX2, lineY2, padSize, hole;
        uint8_t padType;
        bool expected;
    } cases[] = {
        {"along a round pad", 1, 0, 0.06, 0, 0x4, true},
        {"any direction from a round pad", 0.7, 0.7, 0.06, 0, 0x4, true},
        {"a hole larger than the pad", 1, 0, 0.06, 0.08, 0x1, false},
        {"a track shorter than the teardrop", 0.04, 0, 0.06, 0, 0x4, false},
    };
    for (const Case& c : cases) {
        for (Cell* m = NextMember(head); m != head;) {
            // The successor is read before the record is deleted, as the deleted one can no longer
            // lead to it. Header records stay, because layers and settings live there.
            Cell* next = NextMember(m);
            if (m->tag != kTagHeaderRecord) DeleteRecord(m);
            m = next;
        }
        Command(CMD_BLOCK_RELEASE, kSourceKey);
        // Comes after the deletions and the release, which leave undo steps of their own. The undo
        // counts further down rely on an empty history.
        PurgeUndoStack(head, 0);
        Cell* pad = Pad(0, 0, c.padType, 1, c.padSize);
        if (c.hole) AppendDoubles(ChainEnd(pad), {{kPadHole, c.hole}});
        Line(0, 0, c.lineX2, c.lineY2, 1, 0.01);
        // One of two texts to return to: this one without a block, the later one with it. Which of
        // them undo reaches depends on whether a teardrop was made.
        std::string withoutBlock = Text();
        DefineRectangle(-1, -1, 1, 1, 0, 0);
        std::string before = Text();
        TheMessageBoxFake().answers.push_back(kMessageAnswerOk);
        // Answers 1 even if no pad qualifies, and the block is used up in that case too.
        ASSERT_EQ(Command(CMD_BLOCK_TEAR_DROP, kSourceKey), 1) << c.name;
        EXPECT_EQ(window->DefinedBlock, nullptr) << c.name << ": the block is consumed";
        std::vector<Cell*> fills;
        for (Cell* m = NextMember(head); m != head; m = NextMember(m))
            if (ItemKind(m) == kItemLine && FirstFillVertex(m)) fills.push_back(m);
        ASSERT_EQ(fills.size(), c.expected ? 1u : 0u) << c.name;
        if (c.expected) {
            Cell* apex = FirstFillVertex(fills[0]);
            double length = std::hypot(c.lineX2, c.lineY2);
            // The first vertex of the fill is the tip. Only its x is compared, with a small
            // tolerance because the expected factor is rounded.
            EXPECT_NEAR(CellDouble(apex), 0.866 * c.padSize * c.lineX2 / length, 1e-5) << c.name;
            // The teardrop is told apart from a drawn fill by its origin mark.
            EXPECT_EQ(ItemOrigin(fills[0]), kOriginFloodFill) << c.name;
            // Again over the same pad: nothing more.
            DefineRectangle(-1, -1, 1, 1, 0, 0);
            TheMessageBoxFake().answers.push_back(kMessageAnswerOk);
            Command(CMD_BLOCK_TEAR_DROP, kSourceKey);
            int again = 0;
            for (Cell* m = NextMember(head); m != head; m = NextMember(m))
                again += ItemKind(m) == kItemLine && FirstFillVertex(m) != nullptr;
            EXPECT_EQ(again, 1) << c.name;
            // The second block goes with the release it was joined to; then
            // the teardrop goes and the first block is back.
            ASSERT_EQ(UndoStep(window, 0), 1);
            ASSERT_EQ(UndoStep(window, 0), 1);
            EXPECT_EQ(Text(), before) << c.name;
            continue;
        }
        // Nothing added: the release joined the block's definition.
        ASSERT_EQ(UndoStep(window, 0), 1) << c.name;
        EXPECT_EQ(Text(), withoutBlock) << c.name;
    }
    // Cancel in the warning box changes nothing.
    DefineRectangle(-1, -1, 1, 1, 0, 0);
    std::string before = Text();
    TheMessageBoxFake().answers.push_back(kMessageAnswerCancel);
    Command(CMD_BLOCK_TEAR_DROP, kSourceKey);
    EXPECT_EQ(Text(), before);
    // After Cancel the block is kept, so the command can be given again without defining it anew.
    EXPECT_NE(window->DefinedBlock, nullptr);
}

}  // namespace
