// The alignments of the Edit menu: texts and components onto the grid,
// insertion points to the middle of their surface pads, and track ends to
// the centres of their pads; the warning before each, one undo step for
// each run, and what none of them may touch.
#include "tests/commands/commandscript.h"

#include <cmath>
#include <limits>

#include "commands/align.h"
#include "core/undo.h"
#include "platform/messagebox.h"
#include "resources/commandcodes.rh"

using namespace commandscript;

namespace {

// Runs the alignment functions on a small document built through CommandTest and compares
// coordinates, undo records and the whole document text with what is expected. The tests build
// items straight into a ring, mostly call the functions without the menu, and then let one undo
// prove that a run was a single step. Only the last test goes through the menu commands and their
// message boxes. Return values and undo record counts are checked separately, because a run can
// answer 1 without having changed anything.
class AlignTest : public CommandTest {
protected:
    // The base SetUp has to run first, since it supplies the head and window used here. With a
    // step of 10 and the zero point at the origin, grid points are the multiples of ten. Layers 3
    // and 4 give the track test its non-copper layers.
    void SetUp() override {
        CommandTest::SetUp();
        testfiles::AddLayer(head, 3, kLayerSilk, "Silk");
        testfiles::AddLayer(head, 4, kLayerMask, "Mask");
        window->GridStep = 10;
        window->ZeroPoint = {0, 0};
    }
    Cell* TextAt(Cell* ring, double x, double y) {
        return AddItem(ring, MakeItemTagWord(kItemText, 0, 1), {{kTextHeight, 1.0}, {kTextX, x}, {kTextY, y}}, "T");
    }
    // A pin of 0 adds no pin cell at all, which is how the tests make a pad that the centring must
    // not count. The size applies to both axes.
    Cell* PadIn(Cell* ring, double x, double y, uint8_t type, int pin, double size = 2) {
        Cell* pad = AddItem(ring, MakeItemTagWord(kItemPad, type, 1),
                            {{kPadCenterX, x}, {kPadCenterY, y}, {kPadSizeX, size}, {kPadSizeY, size}});
        if (pin) {
            // The pin goes behind the last cell of the chain, so the chain is walked to its end
            // first.
            Cell* last = pad;
            while (last->link) last = last->link;
            ChainAppendValue(last, kPadPin, 0, WordOfInt(pin), WordOfInt(0));
        }
        return pad;
    }
    static WorldPoint At(Cell* item, uint8_t xCode, uint8_t yCode) { return {X(item, xCode), X(item, yCode)}; }
    int UndoRecords() {
        int n = 0;
        // Counts the cells linked behind the undo stack's header record. A document without that
        // record has no history and counts as 0.
        for (Cell* r = FindHeaderRecord(head, kHeaderKeyUndoStack) ? FindHeaderRecord(head, kHeaderKeyUndoStack)->link
                                                                 : nullptr;
             r; r = r->link)
            n++;
        return n;
    }
    // Undoes one step and answers whether that brought the document back to `before`.
    bool OneUndoRestores(const std::string& before) {
        // This expectation does not stop the helper, so the text is still compared after a failed
        // undo and the caller reports its own case as well.
        EXPECT_EQ(UndoStep(window, 0), 1);
        return Text() == before;
    }
};

// A coordinate is rounded relative to the zero point, and a half goes up: 15 becomes 20, but -15
// becomes -10 and -5 becomes 0. With the zero point at x = 5, a text at 12 lies 7 from it, rounds
// to 10, and lands on 15.
TEST_F(AlignTest, TextsGoToTheNearestGridPoint) {
    struct Case {
        WorldPoint zero;
        WorldPoint from, to;
        // Serves both as the expected answer of the run and as the number of undo records. A text
        // already on the grid gives 0 for both.
        int records;
    };
    const Case cases[] = {
        {{0, 0}, {15, 30}, {20, 30}, 1},  {{0, 0}, {-15, 30}, {-10, 30}, 1}, {{0, 0}, {14, 30}, {10, 30}, 1},
        {{0, 0}, {20, 30}, {20, 30}, 0},  {{5, 0}, {12, 30}, {15, 30}, 1},   {{0, 0}, {20, 26}, {20, 30}, 1},
        {{0, 0}, {-5, -5}, {0, 0}, 1},
    };
    for (const Case& c : cases) {
        // The record count below is absolute, so the history of the previous case has to go first.
        PurgeUndoStack(head, 0);
        window->ZeroPoint = c.zero;
        Cell* text = TextAt(head, c.from.x, c.from.y);
        EXPECT_EQ(GridAlignTexts(window), c.records) << c.from.x << "," << c.from.y;
        EXPECT_DOUBLE_EQ(X(text, kTextX), c.to.x) << c.from.x;
        EXPECT_DOUBLE_EQ(X(text, kTextY), c.to.y) << c.from.y;
        EXPECT_EQ(UndoRecords(), c.records);
        // The text is taken away before the next case, which may use another zero point and would
        // otherwise move this one too.
        ReleaseCellTree(text);
    }
    // Texts in an unmarked component are aligned one by one; those in a
    // marked one are not visited.
    Component open = AddComponent(head, "U1", 0, 0);
    Component marked = AddComponent(head, "U2", 0, 0);
    // The mark is set on the component's item cell in the outer ring, not on its header or on the
    // texts inside.
    marked.item->tag |= kItemMarkHighlighted;
    Cell* inside = TextAt(open.head, 3, 3);
    Cell* hidden = TextAt(marked.head, 3, 3);
    window->ZeroPoint = {0, 0};
    // Both texts start at 3, which rounds to 0. Only the one in the unmarked component gets there,
    // so the mark protects the contents as well.
    EXPECT_EQ(GridAlignTexts(window), 1);
    EXPECT_DOUBLE_EQ(X(inside, kTextX), 0);
    EXPECT_DOUBLE_EQ(X(hidden, kTextX), 3);
}

// Zero, negative, NaN and infinite steps must be turned away before any rounding, since dividing
// by them would put useless coordinates into the document. The text and the component lie off a
// grid of ten, so accepting -10 as 10 would show up as a move.
TEST_F(AlignTest, AGridStepThatIsNoStepMovesNothing) {
    Cell* text = TextAt(head, 15, 15);
    Component part = AddComponent(head, "U1", 13, 13);
    for (double step : {0.0, -10.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        window->GridStep = step;
        EXPECT_EQ(GridAlignTexts(window), 0) << step;
        // The component alignment answers 1 even though it moved nothing, unlike the text
        // alignment. The coordinates and the empty undo stack are the real evidence here.
        EXPECT_EQ(GridAlignComponents(window), 1) << step;
        EXPECT_DOUBLE_EQ(X(text, kTextX), 15) << step;
        EXPECT_DOUBLE_EQ(X(part.header, kCompX), 13) << step;
        EXPECT_EQ(UndoRecords(), 0) << step;
    }
}

TEST_F(AlignTest, AComponentMovesWithAllItHoldsButANestedOne) {
    Component part = AddComponent(head, "U1", 12, 13);
    Cell* header = part.header;
    Cell* bounds = FindSubCell(header, kCompX2);
    // Gives the bounds a corner that differs from the insertion point, so that the shift of the
    // bounds shows by itself: 30 - 2 = 28.
    SetCellDouble(bounds, 30);
    Cell* line = AddItem(part.head, MakeItemTagWord(kItemLine, 0, 1),
                         {{kLineWidth, 0.1}, {kLineX1, 1.0}, {kLineY1, 2.0}, {kLineX2, 3.0}, {kLineY2, 4.0}});
    Cell* fill = AddItem(part.head, MakeItemTagWord(kItemLine, 0, 1),
                         {{kLineWidth, 0.0}, {kLineX1, 0.0}, {kLineY1, 0.0}, {kLineX2, 1.0}, {kLineY2, 1.0}});
    AddVertices(fill, {{0, 0}, {1, 0}, {1, 1}});
    Cell* arc = AddItem(part.head, MakeItemTagWord(kItemArc, 0, 1), {{kArcCenterX, 5.0}, {kArcCenterY, 5.0}, {kArcRadius, 1.0}});
    Cell* pad = PadIn(part.head, 7, 7, 1, 1);
    Cell* text = TextAt(part.head, 8, 8);
    Component nested = AddComponent(part.head, "N", 1, 1);
    // The insertion point (20, 30) is on the grid, so the offset is zero. The text inside at (21,
    // 31) is off the grid and must still not be aligned for its own sake.
    Component onGrid = AddComponent(head, "U2", 20, 30);
    Cell* offGridInside = TextAt(onGrid.head, 21, 31);
    // Taken only after every item has been added, because those additions are not part of the step
    // that is undone below.
    const std::string before = Text();

    EXPECT_EQ(GridAlignComponents(window), 1);
    // (12, 13) goes to (10, 10): everything by (-2, -3).
    EXPECT_DOUBLE_EQ(X(header, kCompX), 10);
    EXPECT_DOUBLE_EQ(X(header, kCompY), 10);
    EXPECT_DOUBLE_EQ(X(header, kCompX2), 28);
    EXPECT_DOUBLE_EQ(X(header, kCompY1), -3);
    EXPECT_DOUBLE_EQ(X(line, kLineX1), -1);
    EXPECT_DOUBLE_EQ(X(line, kLineY2), 1);
    std::vector<double> vertices;
    // A fill vertex is a pair of cells: x in the vertex cell and y in the one linked behind it.
    for (Cell* v = FirstFillVertex(fill); v; v = NextFillVertex(v)) vertices.push_back(CellDouble(v)), vertices.push_back(CellDouble(v->link));
    EXPECT_EQ(vertices, (std::vector<double>{-2, -3, -1, -3, -1, -2}));
    EXPECT_DOUBLE_EQ(X(arc, kArcCenterX), 3);
    EXPECT_DOUBLE_EQ(X(pad, kPadCenterY), 4);
    EXPECT_DOUBLE_EQ(X(text, kTextX), 6);
    EXPECT_DOUBLE_EQ(X(nested.header, kCompX), 1);     // a nested component stays
    EXPECT_DOUBLE_EQ(X(offGridInside, kTextX), 21);    // its insertion point is on the grid
    EXPECT_TRUE(OneUndoRestores(before));
}

// The middle is that of the box around the counted pad centres, not their average. Centres (0, 0),
// (10, 0) and (10, 4) give (5, 2), where an average would give x = 6.67. Counting the pinless pad
// at (90, 90) or the through-hole pad at x = -50 would shift the result visibly.
TEST_F(AlignTest, InsertionPointsGoToTheMiddleOfTheSurfacePadsWithPins) {
    Component smt = AddComponent(head, "U1", 40, 40);
    PadIn(smt.head, 0, 0, kPadSurface | 2, 1);
    PadIn(smt.head, 10, 0, kPadSurface | 1, 2);
    PadIn(smt.head, 10, 4, kPadSurface, 3);
    PadIn(smt.head, 90, 90, kPadSurface, 0);   // no pin: not counted
    PadIn(smt.head, -50, 0, 1, 4);             // through-hole: not counted
    Component hole = AddComponent(head, "U2", 7, 7);
    PadIn(hole.head, 0, 0, 1, 1);
    Component pinless = AddComponent(head, "U3", 7, 7);
    PadIn(pinless.head, 0, 0, kPadSurface, 0);
    EXPECT_EQ(CenterSmtInsertionPoints(window), 1);
    EXPECT_DOUBLE_EQ(X(smt.header, kCompX), 5);
    EXPECT_DOUBLE_EQ(X(smt.header, kCompY), 2);
    // With no pad that counts there is no middle to go to, so these insertion points stay at 7.
    for (const Component* c : {&hole, &pinless}) EXPECT_DOUBLE_EQ(X(c->header, kCompX), 7);
    EXPECT_EQ(UndoRecords(), 1);
    const std::string once = Text();
    // A second run finds the point already in place. It still answers 1, but adds no undo record,
    // so repeating the command does not bury earlier steps under empty ones.
    EXPECT_EQ(CenterSmtInsertionPoints(window), 1);
    EXPECT_EQ(Text(), once);
    EXPECT_EQ(UndoRecords(), 1);
}

TEST_F(AlignTest, TrackEndsOnPadsMoveToTheirCentres) {
    struct Case {
        const char* name;
        uint8_t padType;
        uint16_t padLayer;
        uint16_t lineLayer;
        WorldPoint a, b;
        WorldPoint wantA, wantB;   // (99, 99): the track is gone
        int records;
    };
    // A marker outside the range of the coordinates used in the cases. The check below looks only
    // at wantA.x to decide whether the track should be gone.
    const WorldPoint kGone = {99, 99};
    const Case cases[] = {
        {"one end in a through-hole pad", 1, 1, 1, {0.5, 0.3}, {5, 5}, {0, 0}, {5, 5}, 1},
        {"the second end", 1, 1, 2, {5, 5}, {-0.5, 0.3}, {5, 5}, {0, 0}, 1},
        {"wholly inside: deleted", 2, 1, 1, {0.5, 0.3}, {-0.5, -0.3}, kGone, kGone, 1},
        {"already at the centre", 1, 1, 1, {0, 0}, {5, 5}, {0, 0}, {5, 5}, 0},
        {"a surface pad pulls its own layer", kPadSurface | 2, 1, 1, {0.5, 0.3}, {5, 5}, {0, 0}, {5, 5}, 1},
        {"but not another", kPadSurface | 2, 1, 2, {0.5, 0.3}, {5, 5}, {0.5, 0.3}, {5, 5}, 0},
        {"a through-hole pad pulls every copper layer", 1, 3, 2, {0.5, 0.3}, {5, 5}, {0, 0}, {5, 5}, 1},
        {"never a silk track", 1, 1, 3, {0.5, 0.3}, {5, 5}, {0.5, 0.3}, {5, 5}, 0},
        {"nor one on layer 0", 1, 1, 0, {0.5, 0.3}, {5, 5}, {0.5, 0.3}, {5, 5}, 0},
        {"a surface pad on a mask layer is ignored", kPadSurface | 2, 4, 4, {0.5, 0.3}, {5, 5}, {0.5, 0.3}, {5, 5}, 0},
        {"an end outside the round pad's shape", 1, 1, 1, {0.9, 0.9}, {5, 5}, {0.9, 0.9}, {5, 5}, 0},
    };
    for (const Case& c : cases) {
        PurgeUndoStack(head, 0);
        // These pads carry no pin and still pull tracks; the pin rule belongs to the centring of
        // insertion points only. The pad is 2 wide, so an end at (0.9, 0.9) is within its square
        // but 1.27 from the centre, outside the circle of radius 1.
        Cell* pad = AddItem(head, MakeItemTagWord(kItemPad, c.padType, c.padLayer),
                            {{kPadCenterX, 0.0}, {kPadCenterY, 0.0}, {kPadSizeX, 2.0}, {kPadSizeY, 2.0}});
        Cell* line = Line(c.a.x, c.a.y, c.b.x, c.b.y, c.lineLayer);
        const std::string before = Text();
        EXPECT_EQ(AlignTracksToPads(window), c.records) << c.name;
        bool gone = c.wantA.x == kGone.x;
        bool linked = false;
        // Looks for the line by address while walking the ring, so a line that was removed is
        // never read. Its coordinates are compared only when it is expected to remain.
        for (Cell* m = NextMember(head); m != head; m = NextMember(m)) linked = linked || m == line;
        EXPECT_EQ(linked, !gone) << c.name;
        if (!gone) {
            EXPECT_DOUBLE_EQ(X(line, kLineX1), c.wantA.x) << c.name;
            EXPECT_DOUBLE_EQ(X(line, kLineY1), c.wantA.y) << c.name;
            EXPECT_DOUBLE_EQ(X(line, kLineX2), c.wantB.x) << c.name;
            EXPECT_DOUBLE_EQ(X(line, kLineY2), c.wantB.y) << c.name;
        }
        // For the deleted track this also proves that undo puts the line back into the document,
        // not only that it restores moved ends.
        if (c.records) EXPECT_TRUE(OneUndoRestores(before)) << c.name;
        ReleaseCellTree(line);
        ReleaseCellTree(pad);
    }
}

TEST_F(AlignTest, FillsAndComponentsInTheTrackAlignment) {
    Pad(0, 0, 1, 1, 2);
    // A fill with a corner in the pad stays whole.
    Cell* fill = Fill({{0.5, 0.5}, {5, 0.5}, {5, 5}});
    // A pad in an unmarked component pulls; one in a marked component does not;
    // lines inside a component never move.
    Component open = AddComponent(head, "U1", 0, 0);
    PadIn(open.head, 10, 0, 1, 1);
    Cell* innerLine = AddItem(open.head, MakeItemTagWord(kItemLine, 0, 1),
                              {{kLineWidth, 0.1}, {kLineX1, 10.5}, {kLineY1, 0.0}, {kLineX2, 15.0}, {kLineY2, 0.0}});
    Component marked = AddComponent(head, "U2", 0, 0);
    marked.item->tag |= kItemMarkHighlighted;
    PadIn(marked.head, 20, 0, 1, 1);
    // Both tracks start equally far from a pad centre, (10, 0) and (20, 0). Only the first snaps,
    // so the difference can come from the component's mark alone.
    Cell* toOpen = Line(10.5, 0.5, 12, 5);
    Cell* toMarked = Line(20.5, 0.5, 22, 5);
    EXPECT_EQ(AlignTracksToPads(window), 1);
    EXPECT_DOUBLE_EQ(X(fill, kLineX1), 0.5);
    EXPECT_DOUBLE_EQ(CellDouble(FirstFillVertex(fill)), 0.5);
    EXPECT_DOUBLE_EQ(X(toOpen, kLineX1), 10);
    EXPECT_DOUBLE_EQ(X(toMarked, kLineX1), 20.5);
    EXPECT_DOUBLE_EQ(X(innerLine, kLineX1), 10.5);
}

TEST_F(AlignTest, TheMenuWarnsFirstAndCancelChangesNothing) {
    struct Case {
        uint32_t code;
        const char* caption;
    };
    const Case cases[] = {
        {CMD_EDIT_GRID_ALIGN_COMPONENTS, "Component Grid Snap Warning"},
        {CMD_EDIT_GRID_ALIGN_TEXT, "Text Grid Snap Warning"},
        {CMD_EDIT_PAD_ALIGN_TRACKS, "Track Pad Snap Warning"},
        {CMD_EDIT_CENTER_SMT, "Component Centroid Warning"},
    };
    // Each command gets something to change: a component off the grid with a pinned surface pad
    // away from its insertion point, a text off the grid, and a track end half a unit from the
    // centre of a through-hole pad.
    Component part = AddComponent(head, "U1", 12, 12);
    PadIn(part.head, 1, 1, kPadSurface, 1);
    TextAt(head, 14, 14);
    Pad(30, 30, 1, 1, 2);
    Line(30.5, 30, 40, 40);
    for (const Case& c : cases) {
        const std::string before = Text();
        // Clears the boxes shown so far, so that exactly one box belongs to this command and index
        // 0 is its own.
        ResetMessageBoxFake();
        TheMessageBoxFake().answers = {kMessageAnswerCancel};
        // A cancelled command still answers 1: it was handled, it just changed nothing.
        EXPECT_EQ(Command(c.code, kSourceMouse), 1);
        ASSERT_EQ(TheMessageBoxFake().shown.size(), 1u);
        EXPECT_EQ(TheMessageBoxFake().shown[0].caption, c.caption);
        // The second button, Cancel, is the default, so a hasty Enter does not move anything.
        EXPECT_EQ(TheMessageBoxFake().shown[0].style, kMessageBoxOkCancel | kMessageBoxDefaultSecond);
        EXPECT_EQ(Text(), before) << c.caption;
        TheMessageBoxFake().answers = {kMessageAnswerOk};
        EXPECT_EQ(Command(c.code, kSourceMouse), 1);
        EXPECT_NE(Text(), before) << c.caption;
        EXPECT_TRUE(OneUndoRestores(before)) << c.caption;
        // Puts the change back, so the next command works on a document that is already partly
        // aligned. After the first case the component is at (10, 10) and its pad at (-1, -1),
        // which leaves the centring something to do.
        RedoStep(window, 0);
    }
    EXPECT_EQ(Sounds(), std::vector<std::string>{});
    // The boxes were reset in each pass, so index 0 is the warning of the last case. This text
    // check therefore depends on the centring command standing last in the table.
    EXPECT_EQ(TheMessageBoxFake().shown[0].text,
              "This function will move all SMT component\ninsertion points to the centroid point of\nthe component.\n\n"
              "Do you wish to proceed?");
}

}  // namespace
