// The Edit menu's value matching and the Line, Fill, Arc and Spiral
// appliers: which items a mode and its scrutinize boxes reach, what each
// replacement takes from the working record, and one undo for all of it.
#include "tests/commands/commandscript.h"

#include "commands/editapply.h"
#include "commands/editmatch.h"
#include "core/undo.h"

using namespace commandscript;

namespace {

// Makes a loose cell, in no file, whose subType packs the number of decimals and the unit it is
// shown in. The value is passed as stored, so a length shown in mm still has to be given in
// inches.
Cell Value(double v, int precision, int unit) {
    Cell c{};
    c.tag = kLineWidth;
    c.subType = ValueSubType(precision, unit);
    c.a = WordOf(v);
    return c;
}

// Units per inch: an inch value times the entry gives the shown one, so 0.1 at index 1 reads 2.54.
UnitEntry kUnits[kUnitCount] = {{1.0, "\""}, {25.4, "mm"}};

TEST(EditMatch, ValuesCompareWithinHalfTheFinerLastDecimal) {
    // Values are equal when they differ by less than half the last decimal of the finer one. At 3
    // decimals that is 0.0005, so 0.1004 equals 0.1; at 4 it is 0.00005, so it does not. In mm at
    // 3 decimals, 2.5402 is 0.0002 from 2.54 and equal, 2.541 is 0.001 away and not. In the last
    // length, 2 mm is about 0.0787 inch, 0.0013 from 0.08: within half a millimetre, but outside
    // the inch side's 0.0005.
    struct Case {
        const char* name;
        Cell a, b;
        int equal;
    } cases[] = {
        {"0.1004 and 0.1 at 3 decimals", Value(0.1004, 3, 0), Value(0.1, 3, 0), 1},
        {"0.1004 and 0.1 at 4 decimals", Value(0.1004, 4, 0), Value(0.1, 4, 0), 0},
        {"the finer of 3 and 4 decimals", Value(0.1004, 3, 0), Value(0.1, 4, 0), 0},
        // Both stored in inches; the mm cell's 3 decimals are 0.0005 mm.
        {"0.1 inch against 2.54 mm", Value(0.1, 3, 0), Value(2.54 / 25.4, 3, 1), 1},
        {"0.1 inch against 2.5402 mm", Value(0.1, 3, 0), Value(2.5402 / 25.4, 3, 1), 1},
        {"0.1 inch against 2.541 mm", Value(0.1, 3, 0), Value(2.541 / 25.4, 3, 1), 0},
        {"mm at 0 decimals against inch", Value(2.0 / 25.4, 0, 1), Value(0.08, 3, 0), 0},
        {"90 degrees at 1 decimal against a quarter turn", Value(0.25, 1, 1), Value(0.25, 6, 0), 1},
    };
    for (const Case& c : cases) {
        // Angles read their unit nibble as an angle unit, lengths from the table.
        const UnitEntry* units = std::string(c.name).find("degree") != std::string::npos ? nullptr : kUnits;
        EXPECT_EQ(CompareValues(&c.a, &c.b, units) == 0, c.equal == 1) << c.name;
        // The finer cell may stand on either side, so swapping the two must not change the answer.
        EXPECT_EQ(CompareValues(&c.b, &c.a, units) == 0, c.equal == 1) << c.name << " (swapped)";
    }
    // A missing cell and a zero cell count as the same value, zero, and the sign of the result
    // tells which side is larger.
    Cell zero = Value(0.0, 3, 0), some = Value(0.1, 3, 0);
    EXPECT_EQ(CompareValues(nullptr, nullptr, kUnits), 0);
    EXPECT_EQ(CompareValues(nullptr, &zero, kUnits), 0);
    EXPECT_EQ(CompareValues(&ZeroCell, &zero, kUnits), 0);
    EXPECT_EQ(CompareValues(nullptr, &some, kUnits), -1);
    EXPECT_EQ(CompareValues(&some, nullptr, kUnits), 1);
}

TEST(EditMatch, SignalsAndColours) {
    Cell black{}, red{}, named{}, none{};
    black.a = WordOfInt(0);
    red.a = WordOfInt(0xFF0000);
    named.b = WordOfPtr(&none);
    EXPECT_NE(CompareColours(nullptr, &black), 0);   // no colour is not black
    EXPECT_EQ(CompareColours(nullptr, nullptr), 0);
    EXPECT_NE(CompareColours(&red, &black), 0);
    EXPECT_EQ(CompareColours(&red, &red), 0);
    EXPECT_EQ(CompareSignals(nullptr, &none), 0);    // a cell naming no signal
    EXPECT_NE(CompareSignals(nullptr, &named), 0);
    EXPECT_EQ(CompareSignals(&named, &named), 0);
}

// Calls the appliers directly, with no dialog. A test picks an item, copies it to the working
// record, changes that as the dialog would, and passes an answer word saying which items to reach
// and which properties to take. Reached items are replaced by new cells, so they are looked up
// again after an edit.
class EditApplyTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        window->UnitsTable[0] = {1.0, "\""};
        window->UnitsTable[1] = {25.4, "mm"};
    }
    // Angles are fractions of a turn, so the sweep of 0.25 is a quarter circle.
    Cell* Arc(double x, double y, double r, uint8_t type, uint16_t layer = 1, double width = 0.01) {
        return AddItem(head, MakeItemTagWord(kItemArc, type, layer),
                       {{kArcWidth, width}, {kArcCenterX, x}, {kArcCenterY, y}, {kArcRadius, r}, {kArcStart, 0},
                        {kArcSweep, 0.25}});
    }
    // The working record as the dialog leaves it: the picked item's copy
    // with the width changed.
    Cell* Working(Cell* picked, double width) {
        Cell* record = CopyItemToWorkingRecord(head, picked);
        SetCellDouble(FindSubCell(record, kLineWidth), width);
        return record;
    }
    // Lists widths in file order. A fill is also an item of line kind, so it would add an entry of
    // its own.
    std::vector<double> Widths() {
        std::vector<double> w;
        for (Cell* m = NextMember(head); m != head; m = NextMember(m))
            if (ItemKind(m) == kItemLine || ItemKind(m) == kItemArc) w.push_back(X(m, kLineWidth));
        return w;
    }
    // Packs the word for the line and arc appliers: mode from bit 28, property bits to modify at
    // the bottom, and the properties that must match the picked item shifted above them. In the
    // line tests bit 0 is the layer and bit 1 the width. The cast comes before the shift so that a
    // large mode cannot overflow a signed int.
    static uint32_t LineAnswer(int mode, uint32_t modify, uint32_t scrutinize = 0, uint32_t filters = 0) {
        return uint32_t(mode) << 28 | filters | scrutinize << kEditScrutinizeShift | modify;
    }
};

TEST_F(EditApplyTest, AllLinesInFileWidthOnlyIsOneUndoStep) {
    Cell* picked = Line(0, 0, 1, 0, 1, 0.01);
    Line(1, 0, 1, 1, 2, 0.02)->subType = 0x12;   // origin 1, style 2 on the other layer
    Fill({{0, 2}, {1, 2}, {1, 3}});
    Working(picked, 0.05);   // the working record keeps what the dialog wrote
    // Taken after the working record was changed, because undo gives back the items and not that
    // record.
    std::string before = Text();
    ApplyLineEdit(window, picked, LineAnswer(kEditLinesInFile, 1u << 1));
    std::vector<Cell*> lines;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m))
        if (ItemKind(m) == kItemLine) lines.push_back(m);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_DOUBLE_EQ(X(lines[0], kLineWidth), 0.05);
    EXPECT_DOUBLE_EQ(X(lines[1], kLineWidth), 0.05);
    EXPECT_EQ(ItemLayer(lines[1]), 2);
    EXPECT_EQ(lines[1]->subType, 0x12);
    EXPECT_EQ(FindSubCell(lines[1], kLineWidth)->value, 0);   // the style stays out of the width cell
    EXPECT_DOUBLE_EQ(X(lines[2], kLineWidth), 0.0);           // the fill is no line
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(Text(), before);
    // One undo emptied the stack, so the whole edit was a single step.
    EXPECT_EQ(PurgeUndoStack(head, 1), 0);
}

TEST_F(EditApplyTest, ScrutinizedWidthMatchesInEitherUnit) {
    Cell* picked = Line(0, 0, 1, 0, 1, 0.1);
    Cell* inMm = Line(0, 1, 1, 1, 1, 2.54 / 25.4);
    FindSubCell(inMm, kLineWidth)->subType = ValueSubType(3, 1);
    Line(0, 2, 1, 2, 1, 0.2);
    Working(picked, 0.3);
    // The same bit in both fields: change the width, and only where the old width matches. The
    // picked line and the mm one do; the 0.2 one does not.
    ApplyLineEdit(window, picked, LineAnswer(kEditLinesInFile, 1u << 1, 1u << 1));
    EXPECT_EQ(Widths(), (std::vector<double>{0.3, 0.3, 0.2}));
}

TEST_F(EditApplyTest, ThisLineOnlyTakesTheWorkingRecord) {
    Cell* picked = Line(0, 0, 1, 0, 1, 0.01);
    Cell* other = Line(0, 1, 1, 1, 1, 0.01);
    Cell* record = Working(picked, 0.04);
    // In a record, value holds the layer; in its width cell, value holds the style byte, which
    // ends up as the new line's subType.
    record->value = 2;
    FindSubCell(record, kLineWidth)->value = 0x13;
    picked->tag |= kItemMarkGrabbed;
    // This mode takes layer, style and width from the record even with no modify bit set.
    ApplyLineEdit(window, picked, LineAnswer(kEditThisItem, 0));
    Cell* replaced = PrevMember(other);
    EXPECT_NE(replaced, picked);
    EXPECT_EQ(replaced->tag, kItemLine);   // the carried mark is gone
    EXPECT_EQ(ItemLayer(replaced), 2);
    EXPECT_EQ(replaced->subType, 0x13);
    EXPECT_DOUBLE_EQ(X(replaced, kLineWidth), 0.04);
    EXPECT_DOUBLE_EQ(X(replaced, kLineX2), 1.0);
    EXPECT_DOUBLE_EQ(X(other, kLineWidth), 0.01);
}

TEST_F(EditApplyTest, ComponentFilterKeepsTheSideThePickedLineIsOn) {
    Cell* top = Line(0, 0, 1, 0);
    testitems::Component part = testitems::AddComponent(head, "U1");
    Cell* inner = AddItem(part.head, MakeItemTagWord(kItemLine, 0, 1),
                          {{kLineWidth, 0.01}, {kLineX1, 0}, {kLineY1, 1}, {kLineX2, 1}, {kLineY2, 1}});
    struct Case {
        const char* name;
        bool pickInner;
        std::vector<double> widths;   // top line, then the inner one
    } cases[] = {{"picked at the top level", false, {0.05, 0.01}}, {"picked inside a component", true, {0.01, 0.05}}};
    for (const Case& c : cases) {
        Cell* picked = c.pickInner ? inner : top;
        Working(picked, 0.05);
        ApplyLineEdit(window, picked, LineAnswer(kEditLinesInFile, 1u << 1, 0, kEditFilterComponent));
        // A changed line is a new cell, so both pointers are read again here and once more after
        // the undo, before the next case picks from them.
        top = NextMember(head);
        while (ItemKind(top) != kItemLine) top = NextMember(top);
        inner = NextMember(part.header);
        EXPECT_DOUBLE_EQ(X(top, kLineWidth), c.widths[0]) << c.name;
        EXPECT_DOUBLE_EQ(X(inner, kLineWidth), c.widths[1]) << c.name;
        ASSERT_EQ(UndoStep(window, 0), 1) << c.name;
        top = NextMember(head);
        while (ItemKind(top) != kItemLine) top = NextMember(top);
        inner = NextMember(part.header);
    }
}

TEST_F(EditApplyTest, ContiguousFollowsTheTrackOnItsLayer) {
    // A closed loop of three on layer 1, a branch from its corner, a line
    // on layer 2 touching it and one far away.
    Cell* picked = Line(0, 0, 1, 0, 1, 0.04);
    Line(1, 0, 1, 1, 1, 0.04);
    Line(0, 0, 1, 1, 1, 0.04);
    Line(1, 1, 2, 1, 1, 0.04);      // branch
    Line(2, 1, 3, 1, 2, 0.04);      // other layer
    Line(5, 5, 6, 5, 1, 0.04);      // apart
    Working(picked, 0.08);
    std::string before = Text();
    // The modify bit is the width, the scrutinized bit the layer. From the picked line the walk
    // goes round the loop, which must not keep it going for ever, and out to the branch ending at
    // (2, 1); there the line on layer 2 fails the layer match.
    ApplyLineEdit(window, picked, LineAnswer(kEditContiguous, 1u << 1, 1u << 0));
    EXPECT_EQ(Widths(), (std::vector<double>{0.08, 0.08, 0.08, 0.08, 0.04, 0.04}));
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) EXPECT_EQ(ItemMarks(m), 0);
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(Text(), before);
}

TEST_F(EditApplyTest, LineEditReachesMatchingArcsWithTypeNibbleCleared) {
    Cell* picked = Line(0, 0, 1, 0);
    Arc(3, 3, 1, 0x2);
    Working(picked, 0.02);
    FindSubCell(GetHeaderRecord(head, kHeaderKeyDefaultLine), kLineWidth)->value = 0x13;
    // With bit 9 set next to the width bit, the style byte 0x13 reaches the arc as 0x10: its high
    // nibble is kept, and the low nibble, where an arc has its type, is cleared. kEditOtherKind is
    // what lets a line edit reach arcs.
    ApplyLineEdit(window, picked, LineAnswer(kEditLinesInFile, 1u << 1 | 1u << 9, 0, kEditOtherKind));
    Cell* arc = PrevMember(head);
    ASSERT_EQ(ItemKind(arc), kItemArc);
    EXPECT_EQ(arc->subType, 0x10);
    EXPECT_DOUBLE_EQ(X(arc, kArcWidth), 0.02);
    EXPECT_DOUBLE_EQ(X(arc, kArcRadius), 1.0);
}

TEST_F(EditApplyTest, ArcsOfTheSameRadiusAndTheirMatchingLinesButNoFill) {
    Cell* picked = Arc(0, 0, 1, 0);
    Arc(3, 0, 1, 0);
    Arc(6, 0, 2, 0);                       // another radius
    Line(0, 5, 1, 5);
    Cell* fill = Fill({{0, 7}, {1, 7}, {1, 8}});
    Cell* record = CopyItemToWorkingRecord(head, picked);
    SetCellDouble(FindSubCell(record, kArcSweep), 0.5);
    SetCellDouble(FindSubCell(record, kArcWidth), 0.03);
    std::string before = Text();
    // Sweep and width from the record, radius scrutinized, lines matched too.
    ApplyArcEdit(window, picked, LineAnswer(kEditLinesInFile, 1u << 4 | 1u << 1, 1u << 2, kEditOtherKind));
    std::vector<double> sweeps, widths;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if (ItemKind(m) == kItemArc) sweeps.push_back(X(m, kArcSweep));
        if (ItemKind(m) == kItemLine) widths.push_back(X(m, kLineWidth));
    }
    // Bit 2 scrutinizes the radius, so the arc of radius 2 keeps its quarter sweep.
    EXPECT_EQ(sweeps, (std::vector<double>{0.5, 0.5, 0.25}));
    EXPECT_EQ(widths, (std::vector<double>{0.03, 0.0}));   // the line takes the width, the fill does not
    // The fill is still the same cell, so it was passed over and not replaced by an equal copy.
    EXPECT_EQ(PrevMember(head), fill);
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(Text(), before);
}

TEST_F(EditApplyTest, ThisArcOnlyTakesTheWorkingShapeAtThePickedCentre) {
    Cell* picked = Arc(2, 3, 1, 0);
    Cell* record = CopyItemToWorkingRecord(head, picked);
    SetCellDouble(FindSubCell(record, kArcCenterX), 9);   // the record's centre is not the item's
    SetCellDouble(FindSubCell(record, kArcCenterY), 9);
    SetCellDouble(FindSubCell(record, kArcRadius), 1.5);
    SetCellDouble(FindSubCell(record, kArcStart), 0.125);
    SetCellDouble(FindSubCell(record, kArcSweep), 0.5);
    // Radius, start and sweep come from the record, but the centre (2, 3) from the picked arc, so
    // the 9, 9 in the record must not move it.
    ApplyArcEdit(window, picked, LineAnswer(kEditThisItem, 0));
    std::vector<Cell*> arcs;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m))
        if (ItemKind(m) == kItemArc) arcs.push_back(m);
    ASSERT_EQ(arcs.size(), 1u);
    Cell* arc = arcs[0];
    EXPECT_DOUBLE_EQ(X(arc, kArcCenterX), 2.0);
    EXPECT_DOUBLE_EQ(X(arc, kArcCenterY), 3.0);
    EXPECT_DOUBLE_EQ(X(arc, kArcRadius), 1.5);
    EXPECT_DOUBLE_EQ(X(arc, kArcStart), 0.125);
    EXPECT_DOUBLE_EQ(X(arc, kArcSweep), 0.5);
}

TEST_F(EditApplyTest, EntireComponentReachesOnlyTheComponentsFills) {
    testitems::Component part = testitems::AddComponent(head, "U1");
    // Makes a fill inside the Component: a line item of zero width whose ends are the first and
    // last of the three vertices that follow.
    auto innerFill = [&](double y) {
        Cell* f = AddItem(part.head, MakeItemTagWord(kItemLine, 0, 1),
                          {{kLineWidth, 0.0}, {kLineX1, 0}, {kLineY1, y}, {kLineX2, 1}, {kLineY2, y + 1}});
        AppendDoubles(LastNumberCell(f), {{kLineVertexX, 0}, {kLineVertexY, y}, {kLineVertexX, 1}, {kLineVertexY, y},
                                          {kLineVertexX, 1}, {kLineVertexY, y + 1}});
        return f;
    };
    Cell* picked = innerFill(0);
    innerFill(2);
    Cell* outside = Fill({{5, 0}, {6, 0}, {6, 1}});
    Cell* record = CopyItemToWorkingRecord(head, picked);
    record->value = 2;
    // The fill and spiral appliers take the mode from bit 24, not from bit 28 as the line and arc
    // ones do. Bit 0 is the layer, which the record's value has set to 2.
    ApplyFillEdit(window, picked, uint32_t(kEditComponent) << 24 | 1u << 0);
    for (Cell* m = NextMember(part.head); m != part.head; m = NextMember(m))
        if (ItemKind(m) == kItemLine) EXPECT_EQ(ItemLayer(m), 2);
    EXPECT_EQ(ItemLayer(outside), 1);
}

TEST_F(EditApplyTest, FillsInFileAndSpiralByItsEnds) {
    Cell* fill = Fill({{0, 0}, {1, 0}, {1, 1}});
    Cell* other = Fill({{3, 0}, {4, 0}, {4, 1}}, 2);
    Line(5, 5, 6, 6);
    Cell* record = CopyItemToWorkingRecord(head, fill);
    EXPECT_EQ(record->tag | record->subType << 8, 0x520E);
    record->value = 2;
    ApplyFillEdit(window, fill, uint32_t(kEditInFile) << 24 | 1u << 0);
    int onTwo = 0, vertices = 0;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if (ItemKind(m) != kItemLine) continue;
        if (FirstFillVertex(m)) {
            onTwo += ItemLayer(m) == 2;
            for (Cell* v = FirstFillVertex(m); v; v = NextFillVertex(v)) vertices++;
        } else {
            EXPECT_EQ(ItemLayer(m), 1);   // the line is no fill
        }
    }
    EXPECT_EQ(onTwo, 2);
    // Two fills of three vertices each, so none was lost or doubled in replacing them.
    EXPECT_EQ(vertices, 6);
    (void)other;

    Cell* spiral = AddItem(head, MakeItemTagWord(kItemSpiral, 0, 1),
                           {{kSpiralWidth, 0.01}, {kSpiralCenterX, 0}, {kSpiralCenterY, 0}, {kSpiralX1, 1},
                            {kSpiralY1, 0}, {kSpiralX2, 0}, {kSpiralY2, 2}});
    record = CopyItemToWorkingRecord(head, spiral);
    // Adds the radii, which are the distances of the ends from the centre: (1, 0) gives 1 and (0,
    // 2) gives 2. They stay in the working record, and the new spiral must keep its ends without
    // them.
    AppendDoubles(FindSubCell(record, kSpiralWidth), {{kSpiralRadius1, 1}, {kSpiralRadius2, 2}});
    ApplySpiralEdit(window, spiral, uint32_t(kEditThisItem) << 24);
    Cell* replaced = PrevMember(head);
    EXPECT_EQ(FindSubCell(replaced, kSpiralRadius1), nullptr);
    EXPECT_DOUBLE_EQ(X(replaced, kSpiralY2), 2.0);
}

}  // namespace
