// The GrabList: grabbing marks and copies, commit as one undo step (moved,
// new, degenerate and unchanged nodes), undo and redo giving back the whole
// document byte for byte, drop leaving it as it was, and the copies of
// component texts.
#include "graphic/grablist.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/datafile.h"
#include "core/items.h"
#include "core/textchain.h"
#include "core/undo.h"
#include "tests/graphic/graphicdoc.h"

using graphicdoc::GraphicDocument;
using graphicdoc::PcbHead;

namespace {

// Runs the grab cycle on a small board: items are copied into the window's GrabList, the test
// edits the copies' cells, and CommitGrab writes them back as an undo step or DropGrab discards
// them. Results are judged mainly by writing the whole document to text and comparing or searching
// it. Tests address items by position, so the order of this text matters: layers are not counted,
// the two lines are items 0 and 1, the pad is 2, the fill 3 and the label 4. An item inserted
// between them would shift those indices.
const char* const kBoard =
    "Layer:: Type:2 Screen:+FF0000 Print:-000000 Name:Top\r\n"
    "Layer:: Type:2 Screen:+0000FF Print:-000000 Name:Bottom\r\n"
    "Line:: Layer:\"Top\" Width:.010\" Vertices:0,0;1,0\r\n"
    "Line:: Layer:\"Top\" Width:.010\" Vertices:1,0;1,1 Signal:GND\r\n"
    "Pad:: Layer:\"Top\" Type:S2 Center:2,2 Size:.06\",.03\" Pin:3\r\n"
    "Fill:: Layer:\"Bottom\" Width:.005\" Bounds:0,0;1,1 Vertices:0,0;1,0;1,1;0,1\r\n"
    "Text:: Layer:\"Top\" InsertionPoint:3,3 Height:.1\" Length:.3 Data:label\r\n";

// Gives each test a freshly read board and the text it writes back before anything is grabbed; the
// document's window owns the GrabList the helpers look at.
class GrabListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The baseline is the writer's own output, not the text that was read, so later
        // comparisons don't depend on the reader and writer agreeing on formatting. A failed read
        // stops here and the test body is not run.
        ASSERT_NE(doc.Read(PcbHead() + kBoard + "END OF FILE\r\n"), 0xDEADu);
        original = doc.Write();
    }
    // A test that stops at a failed ASSERT can leave nodes behind; on an empty list the drop does
    // nothing and returns 0.
    void TearDown() override { DropGrab(doc.window); }

    // Moves the x cells (codes 4 to 7) and y cells (8 to 11) of a node.
    static void MoveNode(Cell* node, double dx, double dy) {
        for (Cell* sub = node->link; sub; sub = sub->link) {
            // The low four bits tell which coordinate a cell holds. Masking off the rest lets a
            // cell that also carries a mark, such as a vertex with 0x10 set, move with the others.
            int code = sub->tag & 0x0F;
            if (code >= 4 && code <= 7) sub->a.d += dx;
            if (code >= 8 && code <= 11) sub->a.d += dy;
        }
    }
    // The list is a ring whose head sits in the window, and new nodes go in at the end, so the
    // member before the head is the latest grab.
    Cell* LastNode() { return PrevMember(&doc.window->GrabList); }
    bool ListEmpty() { return NextMember(&doc.window->GrabList) == &doc.window->GrabList; }

    GraphicDocument doc;
    std::string original;
};

TEST_F(GrabListTest, GrabCopiesMarksAndMergesRepeatedGrabs) {
    Cell* line = doc.Item(0);
    ASSERT_EQ(AddGrabbedItem(doc.window, line, 1), 1);
    // The two sides carry different marks: the document item gets 0x80 as grabbed, while the copy
    // records in 0x10 which point is carried.
    EXPECT_EQ(line->tag, kItemLine | 0x80);
    Cell* node = LastNode();
    EXPECT_EQ(node->tag, kItemLine | 0x10);
    EXPECT_EQ(node->value, line->value);
    EXPECT_EQ(GrabbedDocumentItem(node), line);
    EXPECT_DOUBLE_EQ(FindSubCell(node, kLineX2)->a.d, 1.0);
    // Grabbing the same item by its other point adds no second node. The new mark joins the old
    // one, 0x10 | 0x20 = 0x30, and the earlier node pointer stays valid.
    ASSERT_EQ(AddGrabbedItem(doc.window, line, 2), 1);
    EXPECT_EQ(GrabNodeCount(doc.window), 1);
    EXPECT_EQ(node->tag, kItemLine | 0x30);

    Cell* pad = doc.Item(2);
    AddGrabbedItem(doc.window, pad, 12);   // connected: attention, preview only
    EXPECT_EQ(pad->tag, kItemPad | 0x20);
    EXPECT_EQ(LastNode()->tag, kItemPad | 0xC0);
    Cell* text = doc.Item(4);
    AddGrabbedItem(doc.window, text, 131);   // a copy: the document item unmarked
    EXPECT_EQ(text->tag, kItemText);
    // One drop removes both kinds of mark from the document, 0x80 on the line and 0x20 on the pad,
    // leaving the bare item kinds.
    EXPECT_EQ(DropGrab(doc.window), 1);
    EXPECT_EQ(line->tag, kItemLine);
    EXPECT_EQ(pad->tag, kItemPad);
    EXPECT_EQ(doc.Write(), original);
}

TEST_F(GrabListTest, TwoLinesAndANewPadAreOneUndoStep) {
    Cell* list = &doc.window->GrabList;
    AddGrabbedItem(doc.window, doc.Item(0), 3);
    // Both ends shift, so 0,0;1,0 becomes .5,.25;1.5,.25. Only the copy changes here; the document
    // keeps its coordinates until the commit.
    MoveNode(LastNode(), 0.5, 0.25);
    AddGrabbedItem(doc.window, doc.Item(1), 1);   // only the first end follows
    FindSubCell(LastNode(), kLineX1)->a.d += 0.5;
    // Built straight into the GrabList, this node has no document item behind it, so the commit
    // has to add a pad rather than overwrite one.
    ASSERT_NE(NewPadItem(list, 1, 1, 0x26, 0.05, 0.05, 0.025, 4.0, 4.0, 0.0, 7, nullptr, nullptr), nullptr);
    ASSERT_EQ(CommitGrab(doc.window), 1);
    EXPECT_TRUE(ListEmpty());
    std::string committed = doc.Write();
    EXPECT_NE(committed, original);
    EXPECT_NE(committed.find("Vertices:.5,.25;1.5,.25"), std::string::npos) << committed;
    EXPECT_NE(committed.find("Vertices:1.5,0;1,1"), std::string::npos) << committed;
    EXPECT_NE(committed.find("Center:4,4"), std::string::npos) << committed;
    EXPECT_TRUE(doc.Modified());

    ASSERT_EQ(UndoStep(doc.window, 0), 1);
    EXPECT_EQ(doc.Write(), original);
    // The first undo took back both line changes and the added pad together, so nothing is left to
    // undo and the call returns 0.
    EXPECT_EQ(UndoStep(doc.window, 0), 0);   // it was a single step
    EXPECT_FALSE(doc.Modified());
    ASSERT_EQ(RedoStep(doc.window, 0), 1);
    EXPECT_EQ(doc.Write(), committed);
}

TEST_F(GrabListTest, ALineShrunkToAPointIsDeletedAndComesBackWithTheSameUndo) {
    AddGrabbedItem(doc.window, doc.Item(0), 1);
    // The copy now runs from 1,0 to 1,0. Commit treats such a line as a deletion instead of
    // writing a line of no length.
    FindSubCell(LastNode(), kLineX1)->a.d = 1.0;   // the first end onto the second
    AddGrabbedItem(doc.window, doc.Item(2), 3);
    MoveNode(LastNode(), 1, 0);
    ASSERT_EQ(CommitGrab(doc.window), 1);
    std::string committed = doc.Write();
    // The width is part of the search because the fill also contains "Vertices:0,0;1,0"; without
    // it the check would find the fill and fail.
    EXPECT_EQ(committed.find("Width:.010\" Vertices:0,0;1,0"), std::string::npos);
    EXPECT_EQ(committed.find("Vertices:1,0;1,0"), std::string::npos);
    EXPECT_NE(committed.find("Center:3,2"), std::string::npos) << committed;
    ASSERT_EQ(UndoStep(doc.window, 0), 1);
    EXPECT_EQ(doc.Write(), original);
    EXPECT_EQ(UndoStep(doc.window, 0), 0);
}

TEST_F(GrabListTest, ALoneLineWithoutPointMarksIsWrittenBackAndUnchangedNodesAreNot) {
    // Mode 0 sets no point marks. A node that is alone in the list is written back all the same,
    // so the second end's new x turns 1,0;1,1 into 1,0;2,1.
    AddGrabbedItem(doc.window, doc.Item(1), 0);   // carried without points, then turned
    Cell* node = LastNode();
    FindSubCell(node, kLineX2)->a.d = 2.0;
    ASSERT_EQ(CommitGrab(doc.window), 1);
    EXPECT_NE(doc.Write().find("Vertices:1,0;2,1"), std::string::npos);
    ASSERT_EQ(UndoStep(doc.window, 0), 1);

    // Two nodes without marks: nothing is written, nothing journalled.
    AddGrabbedItem(doc.window, doc.Item(0), 0);
    AddGrabbedItem(doc.window, doc.Item(1), 0);
    // This move is lost on purpose: with two nodes in the list, an unmarked one counts as
    // unchanged. Commit still returns 1, because it had a list to empty.
    MoveNode(LastNode(), 5, 5);
    ASSERT_EQ(CommitGrab(doc.window), 1);
    EXPECT_EQ(doc.Write(), original);
    EXPECT_EQ(doc.Item(0)->tag, kItemLine);
}

TEST_F(GrabListTest, AFillWithOneMovedVertexIsWrittenBackWhole) {
    Cell* fill = doc.Item(3);
    AddGrabbedItem(doc.window, fill, 0);
    AddGrabbedItem(doc.window, doc.Item(0), 0);   // a second node: no lone-item rule
    // The fill was grabbed first, so it is the node before the last one.
    Cell* node = PrevMember(LastNode());
    Cell* third = FirstFillVertex(node);
    for (int i = 0; i < 2; i++) third = NextFillVertex(third);
    // The mark sits on the vertex's x cell, with the y cell linked right after it. The fill node
    // itself has no point mark, so this one vertex mark is what gets the fill written.
    third->tag |= 0x10;   // the vertex grab's mark on (1, 1)
    third->a.d = 2.0;
    third->link->a.d = 3.0;
    ASSERT_EQ(CommitGrab(doc.window), 1);
    std::string committed = doc.Write();
    // The bounds follow the vertices: moving 1,1 to 2,3 stretches them from 0,0;1,1 to 0,0;2,3,
    // while the other three vertices keep their places.
    EXPECT_NE(committed.find("Bounds:0,0;2,3 Vertices:0,0;1,0;2,3;0,1"), std::string::npos) << committed;
    // The vertex mark belongs to the grab and must not reach the document, so after the commit
    // each x cell has its plain tag again.
    for (Cell* v = FirstFillVertex(doc.Item(3)); v; v = NextFillVertex(v)) EXPECT_EQ(v->tag, kLineVertexX);
    ASSERT_EQ(UndoStep(doc.window, 0), 1);
    EXPECT_EQ(doc.Write(), original);
}

TEST_F(GrabListTest, CopiesCarriedByTheirPointsAreWrittenOverTheirItemsAndUndone) {
    // A copy carried by both points brings its text along, one carried by
    // its first point does not; a copy that gained an attribute its item
    // lacks keeps it. Undo gives the document back byte for byte.
    auto moveAndRetext = [](Cell* node) {
        // Shifts x from 3 to 4 and replaces the text in the first cell with tag 0, then stops
        // there.
        for (Cell* sub = node->link; sub; sub = sub->link) {
            if (sub->tag == kTextX) sub->a.d += 1.0;
            if (sub->tag == 0) {
                ReplaceCellText(sub, "ab");
                break;
            }
        }
    };
    // Splices a new rotation cell into the copy's chain, giving it one attribute more than its
    // document item. The commit therefore can't just overwrite existing cells one for one.
    auto turn = [](Cell* node) {
        Cell* rotation = AllocTaggedCell(kTextRotation);
        ASSERT_NE(rotation, nullptr);
        rotation->subType = ValueSubType(3, 0);
        SetCellDouble(rotation, 0.25);
        rotation->link = node->link->link;   // after the first attribute
        node->link->link = rotation;
    };
    // The first two cases make the same edit and differ only in mode: with 3 the new text "ab" is
    // written, with 1 the x still moves to 4 but the document keeps "label".
    const struct {
        const char* name;
        int mode;
        std::function<void(Cell*)> change;
        const char* written;
    } cases[] = {
        {"both points", 3, moveAndRetext, "InsertionPoint:4,3 Height:.1\" Length:.3 Data:ab"},
        {"first point", 1, moveAndRetext, "InsertionPoint:4,3 Height:.1\" Length:.3 Data:label"},
        {"an attribute gained", 3, turn, "Rotation:"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(AddGrabbedItem(doc.window, doc.Item(4), c.mode), 1) << c.name;
        c.change(LastNode());
        ASSERT_EQ(CommitGrab(doc.window), 1) << c.name;
        std::string committed = doc.Write();
        EXPECT_NE(committed.find(c.written), std::string::npos) << c.name << "\n" << committed;
        ASSERT_EQ(UndoStep(doc.window, 0), 1) << c.name;
        EXPECT_EQ(doc.Write(), original) << c.name;
        ASSERT_EQ(RedoStep(doc.window, 0), 1) << c.name;
        EXPECT_EQ(doc.Write(), committed) << c.name;
        // The closing undo puts the label back at 3,3, since the next case grabs the same item and
        // expects to start from there.
        ASSERT_EQ(UndoStep(doc.window, 0), 1) << c.name;
    }
}

TEST_F(GrabListTest, DropLeavesTheDocumentAsItWas) {
    AddGrabbedItem(doc.window, doc.Item(0), 3);
    AddGrabbedItem(doc.window, doc.Item(2), 3);
    MoveNode(PrevMember(LastNode()), 1, 1);
    MoveNode(LastNode(), 1, 1);
    NewPadItem(&doc.window->GrabList, 1, 1, 0x26, 0.05, 0.05, 0.025, 4.0, 4.0, 0.0, 7, nullptr, nullptr);
    EXPECT_EQ(DropGrab(doc.window), 1);
    EXPECT_TRUE(ListEmpty());
    EXPECT_EQ(doc.Write(), original);
    // Dropping records nothing, so there is no step to undo even though two copies were moved and
    // a pad was added to the list.
    EXPECT_EQ(UndoStep(doc.window, 0), 0);
    // Both calls return 0 on an empty list, which sets this apart from the 1 they return after
    // emptying one.
    EXPECT_EQ(DropGrab(doc.window), 0);
    EXPECT_EQ(CommitGrab(doc.window), 0);
}

TEST_F(GrabListTest, PreviewNodesAndLinePreviewsAreNotCommitted) {
    Cell* list = &doc.window->GrabList;
    // Neither line has a document item. The preview flag keeps this one out of the document, while
    // the one below, marked with a point, is added to it.
    Cell* preview = NewLineItem(list, 1, 0, 0x26, 0.01, 5, 5, 6, 6, nullptr);
    preview->tag |= kGrabPreviewOnly;
    Cell* kept = NewLineItem(list, 1, 0, 0x26, 0.01, 7, 7, 8, 8, nullptr);
    kept->tag |= kGrabSecondPoint;
    ASSERT_EQ(CommitGrab(doc.window), 1);
    std::string committed = doc.Write();
    EXPECT_EQ(committed.find("Vertices:5,5;6,6"), std::string::npos);
    EXPECT_NE(committed.find("Vertices:7,7;8,8"), std::string::npos);

    Cell* placed = NewLineItem(list, 1, 0, 0x26, 0.01, 9, 9, 9, 9, nullptr);
    // Assigned rather than or-ed in, so this replaces the whole tag. Both ends are still at 9,9,
    // and the commit empties the list without changing the document.
    placed->tag = 0x61;   // a line whose second point was never placed
    EXPECT_EQ(CommitGrab(doc.window), 1);
    EXPECT_TRUE(ListEmpty());
    EXPECT_EQ(doc.Write(), committed);

    doc.window->ActiveDataFile = nullptr;   // no document: commit drops
    NewLineItem(list, 1, 0, 0x26, 0.01, 1, 1, 2, 2, nullptr);
    EXPECT_EQ(CommitGrab(doc.window), 1);
    EXPECT_TRUE(ListEmpty());
    // The fixture's document becomes the active one again before teardown runs.
    doc.window->ActiveDataFile = doc.head;
}

TEST_F(GrabListTest, ComponentTextsShowTheirLabelsButKeepTheirReference) {
    // Uses a document of its own with a component after the five plain items, which makes the
    // component item 5. Its texts hold references: &3 shows the component's P3, "0805", and &@
    // shows the pad's signal, VCC.
    GraphicDocument board;
    ASSERT_NE(board.Read(PcbHead() + kBoard +
                         "Component:: Bounds:0,0;1,1 Name:\"R1\" P1:\"R1\" P2:\"10k\" P3:\"0805\"\r\n"
                         "Pad:: Type:T1 Center:0,0 Size:.05\" Hole:.025\" Pin:1 Signal:VCC\r\n"
                         "Text:: Layer:\"Top\" InsertionPoint:.5,.8 Height:.05\" Length:.2 Data:&3\r\n"
                         "Text:: Layer:\"Top\" InsertionPoint:.5,.2 Height:.05\" Length:.2 Data:&@\r\n"
                         "EndComp:: InsertionPoint:.5,.5\r\n"
                         "END OF FILE\r\n"),
              0xDEADu);
    std::string before = board.Write();
    Cell* component = board.Item(5);
    ASSERT_EQ(component->tag, kItemComponent);
    Cell* listHead = component->link;
    Cell* value = nullptr;
    Cell* net = nullptr;
    // The conditional picks the variable to assign: the first text in the component's ring fills
    // value, and the next one fills net. The pad is passed over.
    for (Cell* m = NextMember(listHead); m != listHead; m = NextMember(m))
        if (ItemKind(m) == kItemText) (value ? net : value) = m;
    ASSERT_TRUE(value && net);
    char text[64];
    ASSERT_EQ(AddGrabbedText(board.window, value, listHead, 131), 1);
    Cell* node = PrevMember(&board.window->GrabList);
    Cell* first = node->link;
    while (first && first->tag != 0) first = first->link;
    // The copy holds the resolved label, while the document's own text cell still holds the
    // reference.
    CopyCellText(text, sizeof text, first);
    EXPECT_STREQ(text, "0805");
    EXPECT_EQ(GrabbedDocumentItem(node), value);
    ASSERT_EQ(AddGrabbedText(board.window, net, listHead, 131), 1);
    node = PrevMember(&board.window->GrabList);
    first = node->link;
    while (first && first->tag != 0) first = first->link;
    CopyCellText(text, sizeof text, first);
    EXPECT_STREQ(text, "VCC");

    // Carried whole and committed: the texts move, the references stay.
    for (Cell* n = NextMember(&board.window->GrabList); n != &board.window->GrabList; n = NextMember(n))
        for (Cell* sub = n->link; sub; sub = sub->link)
            if ((sub->tag & 0x0F) == kTextX) sub->a.d += 1.0;
    // The copies now contain "0805" and "VCC", yet only their position may be written back: x goes
    // from .5 to 1.5 and Data stays &3 and &@. Writing the shown label would cut the text loose
    // from its component.
    ASSERT_EQ(CommitGrab(board.window), 1);
    std::string committed = board.Write();
    EXPECT_NE(committed.find("InsertionPoint:1.5,.8 Height:.05\" Length:.2 Data:&3"), std::string::npos)
        << committed;
    EXPECT_NE(committed.find("Data:&@"), std::string::npos);
    // Both texts moved in one commit, so a single undo restores the board.
    ASSERT_EQ(UndoStep(board.window, 0), 1);
    EXPECT_EQ(board.Write(), before);
}

}  // namespace
