// The pad and text appliers of the Edit menu: the anchor shift that keeps a
// text's letters in place, the working record of "this item only", the
// global modes with their one undo step, and a schematic pin's label.
#include "tests/commands/commandscript.h"

#include "commands/editapply.h"
#include "commands/edittext.h"
#include "commands/grab.h"
#include "core/measure.h"
#include "core/undo.h"
#include "render/strokefont.h"

using namespace commandscript;

namespace {

// The edit tests share one path: CopyItemToWorkingRecord() copies the picked item, the test
// changes the record as the dialog would, and an applier gets the picked item with an answer word
// from Answer(). The window and the document head come from CommandTest.
class EditTextTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        ASSERT_EQ(BuildLegacyStrokeFont(), 1);   // texts are measured with its advances
    }
    void TearDown() override {
        ReleaseFont(kLegacyFont);   // other suites expect the fonts unbuilt
        CommandTest::TearDown();
    }
    Cell* Text(double x, double y, uint32_t anchor, const char* text, double rotation = 0, uint16_t layer = 1) {
        Cell* item = NewTextItem(head, layer, 0, kCoordinateSubType, 1.0, 0.1, anchor, x, y, rotation, text);
        MeasureTextLength(item);
        return item;
    }
    static uint32_t Answer(int mode, uint32_t modify, uint32_t scrutinize = 0) {
        // Packs the word the appliers read: the mode from bit 24 up, the scrutinize bits from
        // kEditScrutinizeShift, the modify bits from bit 0. Shifts bind tighter than |, so no
        // brackets are needed.
        return uint32_t(mode) << 24 | scrutinize << kEditScrutinizeShift | modify;
    }
    // The Text() that makes an item hides the base class's Text(), which writes out the document
    // for comparison, so the latter gets a name of its own here.
    std::string Document() { return CommandTest::Text(); }
};

// Two texts with the same letters and position differ only in their anchor. The shift must move
// the second by the distance between the two anchor points, so that its letters cover those of the
// first.
TEST_F(EditTextTest, AnchorShiftKeepsTheLettersInPlace) {
    // Anchor codes: horizontal in bits 0-1, vertical in bits 2-3.
    struct Case {
        const char* name;
        uint32_t from, to;
        double rotation;
        double dx, dy;   // in L and H
    } cases[] = {
        {"centre to right", 1, 2, 0, 0.5, 0},
        {"left to centre", 0, 1, 0, 0.5, 0},
        {"right to left", 2, 0, 0, -1, 0},
        {"bottom left to top right", 0, 2 | 2 << 2, 0, 1, 1},
        {"left to offset", 0, 3, 0, 0, 0},   // -H/3 checked below
        {"bottom left to top right, quarter turn", 0, 2 | 2 << 2, 0.25, -1, 1},
    };
    for (const Case& c : cases) {
        Cell* old = Text(1, 1, c.from, "ABC", c.rotation);
        double L = CellDouble(FindSubCell(old, kTextLength)), H = 0.1;
        // With the length greater than the height, a shift by L cannot pass for a shift by H.
        ASSERT_GT(L, H) << c.name;
        Cell* moved = Text(1, 1, c.to, "ABC", c.rotation);
        EXPECT_EQ(ShiftTextForAnchor(old, moved), 1) << c.name;
        // A quarter turn takes the shift (L, H) to (-H, L), so the turned case is worked out here
        // and does not read the row's dx and dy.
        double dx = c.rotation ? -H : c.dx * L, dy = c.rotation ? L : c.dy * H;
        // Anchor code 3 lies a third of the height off the left end: with H = 0.1 the text moves
        // by -0.0333.
        if (c.to == 3) dx = -H / 3;
        EXPECT_NEAR(X(moved, kTextX) - 1, dx, 1e-12) << c.name;
        EXPECT_NEAR(X(moved, kTextY) - 1, dy, 1e-12) << c.name;
        // An unchanged anchor needs no shift, which is reported as 0.
        EXPECT_EQ(ShiftTextForAnchor(old, old), 0) << c.name;
    }
}

TEST_F(EditTextTest, ThisTextOnlyMovesAndKeepsTheCharactersWithoutWorkingText) {
    Cell* picked = Text(2, 1, 1, "R12");
    // Taken before the edit, at height 0.1, because the shift expected below depends on the old
    // length and not on the one measured afterwards.
    double L = CellDouble(FindSubCell(picked, kTextLength));
    Cell* record = CopyItemToWorkingRecord(head, picked);
    FindSubCell(record, kTextFormat)->a = WordOfInt(2);   // centre to right
    SetCellDouble(FindSubCell(record, kTextHeight), 0.2);
    // With the characters gone from the record, the applier has to take "R12" from the picked text
    // itself.
    DropChainText(record);
    ApplyTextEdit(window, picked, Answer(kEditThisItem, 0));
    // The picked text was the last member of the ring, and its replacement is looked for in the
    // same place. ASSERT_NE shows that it is a new cell.
    Cell* text = PrevMember(head);
    ASSERT_NE(text, picked);
    char chars[16];
    CopyCellText(chars, sizeof chars, FindSubCell(text, kCodeText));
    EXPECT_STREQ(chars, "R12");
    // The old text was centred on x = 2, so its right end lay at 2 + L / 2, and that is where the
    // right-hand anchor belongs.
    EXPECT_NEAR(X(text, kTextX), 2 + L / 2, 1e-12);
    EXPECT_DOUBLE_EQ(X(text, kTextHeight), 0.2);
    EXPECT_GT(X(text, kTextLength), L);   // measured at the new height
}

TEST_F(EditTextTest, AllTextsInFileWithTheSameStringOneUndo) {
    Cell* picked = Text(0, 0, 0, "GND");
    Text(0, 1, 0, "GND", 0, 2);
    Text(0, 2, 0, "gnd");
    Text(0, 3, 0, "VCC");
    Cell* record = CopyItemToWorkingRecord(head, picked);
    SetCellDouble(FindSubCell(record, kTextHeight), 0.3);
    std::string before = Document();
    // Modify bit 1 asks for the height and scrutinize bit 7 for the same string. The second "GND"
    // lies on layer 2 and is changed as well, so the layer does not restrict the edit.
    ApplyTextEdit(window, picked, Answer(kEditInFile, 1u << 1, 1u << 7));
    std::vector<double> heights;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m))
        if (ItemKind(m) == kItemText) heights.push_back(X(m, kTextHeight));
    // The changed texts still come first, so each replacement keeps its place in the ring.
    EXPECT_EQ(heights, (std::vector<double>{0.3, 0.3, 0.1, 0.1}));   // the text compared case-sensitively
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(Document(), before);
}

TEST_F(EditTextTest, AllPadsInFileTakeTheXSizeAndThePickedColour) {
    Cell* picked = Pad(0, 0, 1);
    // Put on the picked pad before the record is copied from it, so the record has the colour too.
    ChainAppendValue(FindSubCell(picked, kPadSizeY), kPadColor, 0, WordOfInt(0x00FF00), WordOfInt(-1));
    // Differs from the picked pad in type and layer and has no colour, yet it has to take both the
    // new size and the colour.
    Cell* other = Pad(1, 0, 2, 2);
    Cell* record = CopyItemToWorkingRecord(head, picked);
    SetCellDouble(FindSubCell(record, kPadSizeX), 0.1);
    // Bit 2 is the only one set. The X size and the colour have to change with it, while the Y
    // size has to stay at 0.06.
    ApplyPadEdit(window, picked, Answer(kEditInFile, 1u << 2));
    int pads = 0;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if (ItemKind(m) != kItemPad) continue;
        pads++;
        EXPECT_DOUBLE_EQ(X(m, kPadSizeX), 0.1);
        EXPECT_DOUBLE_EQ(X(m, kPadSizeY), 0.06);
        ASSERT_NE(FindSubCell(m, kPadColor), nullptr);
        EXPECT_EQ(FindSubCell(m, kPadColor)->a.u32[0], 0x00FF00u);
    }
    EXPECT_EQ(pads, 2);
    (void)other;
}

TEST_F(EditTextTest, ThisPadOnlyTakesTheWorkingType) {
    Cell* picked = Pad(0, 0, 1);
    Cell* record = CopyItemToWorkingRecord(head, picked);
    EXPECT_EQ(FindSubCell(record, kPadType)->subType, 1);
    // In the working record the pad's type sits in the subType of the kPadType cell; in the
    // finished pad it is the subType of the item itself.
    FindSubCell(record, kPadType)->subType = 0x16;
    SetCellDouble(FindSubCell(record, kPadSizeY), 0.2);
    // The modify word is 0, yet type and size are applied: for a single item the record is taken
    // without modify bits asking for them.
    ApplyPadEdit(window, picked, Answer(kEditThisItem, 0));
    Cell* pad = PrevMember(head);
    EXPECT_EQ(pad->subType, 0x16);
    EXPECT_DOUBLE_EQ(X(pad, kPadSizeY), 0.2);
    EXPECT_DOUBLE_EQ(X(pad, kPadCenterX), 0.0);
}

// A schematic: layer 1 Symbols, layer 2 Schematic, layer 5 for pin labels.
TEST_F(EditTextTest, SchematicPinNumberLabelFollowsThePinInOneUndo) {
    testfiles::AddLayer(head, 0, kLayerDrawing, "Board");
    testfiles::AddLayer(head, 1, kLayerSymbols, "Symbols");
    testfiles::AddLayer(head, 2, kLayerSchematic, "Schematic");
    testfiles::AddLayer(head, 5, kLayerDrawing, "Pins");
    // A precondition of everything below, since the number label of a pin is looked for only in a
    // schematic.
    ASSERT_EQ(IsSchematicDocument(head), 1);
    Cell* pin = NewPadItem(head, 2, kPadSchematicPin, 6, 0.05, 0.05, 0, 1.0, 1.0, 0, 3, nullptr, nullptr);
    // Stands 0.02 left of and below the pin at (1, 1), near enough to be taken as its label; the
    // other "3" is two units away.
    Cell* label = Text(0.98, 0.98, 0, "3", 0, 5);
    Text(3, 3, 0, "3", 0, 5);   // the same number far away
    EXPECT_EQ(FindPinNumberText(window, pin), label);
    Cell* record = CopyItemToWorkingRecord(head, pin);
    FindSubCell(record, kPadPin)->a = WordOfInt(7);
    std::string before = Document();
    // Bit 6 is set here because the label has to follow the pin's new number.
    ApplyPadEdit(window, pin, Answer(kEditThisItem, 1u << 6));
    char text[16];
    CopyCellText(text, sizeof text, FindSubCell(label, kCodeText));
    // Read through the old pointer: the label's own cell gets the new text, while the pin is
    // replaced by a new one.
    EXPECT_STREQ(text, "7");
    EXPECT_EQ(FindSubCell(PrevMember(label), kPadPin)->a.u32[0], 7u);   // the new pin stands where the old one stood
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(Document(), before);

    testfiles::AddLayer(head, 1, kLayerCopper, "Top");   // a board again: no label is looked for
    EXPECT_EQ(FindPinNumberText(window, pin), nullptr);
}

}  // namespace

namespace {

TEST_F(EditTextTest, ComponentFieldsRotationAndNameInOneUndo) {
    testitems::Component a = testitems::AddComponent(head, "U5");
    testitems::Component b = testitems::AddComponent(head, "U7");
    testitems::AddPinLabel(a, 1, "10k");   // components sort by P1 first, then by name
    testitems::AddPinLabel(b, 1, "10k");
    Cell* ref = NewTextItem(a.head, 1, 0, kCoordinateSubType, 1.0, 0.1, 0, 0, 0, 0, "&3");
    EXPECT_EQ(ApplyComponentEdit(window, a.item, 0), 0);   // no line to apply
    // The line leaves out P2 and brings a P3 the component does not have yet. Its P3 value holds a
    // backslash and a quote, which have to be read as a plain quote inside the value.
    Cell* line = AppendTextLine(GetDefaultComponentText(head),
                                "Component:: Origin:0,0 Rotation:0.25\xB0 Name:\"U1\" P1:\"10k\" P3:\"S\\\"MD\"");
    std::string before = Document();
    ASSERT_EQ(ApplyComponentEdit(window, a.item, 0), 1);
    Cell* p1 = NextMember(a.header);
    Cell* p3 = NextMember(p1);
    // Tag and subType are joined into one number: 0x0E in the low byte is the tag, 3 in the high
    // byte is the field's key.
    ASSERT_EQ(p3->tag | p3->subType << 8, 0x030Eu);   // inserted in key order
    char text[32];
    CopyCellText(text, sizeof text, FindSubCell(p3, kCodeText));
    EXPECT_STREQ(text, "S\"MD");
    CopyCellText(text, sizeof text, FindSubCell(a.header, kCodeText));
    EXPECT_STREQ(text, "U1");
    // P3 has to go in behind P1 but before the component's items, so the header's fields stay
    // together at the front of the ring.
    EXPECT_EQ(NextMember(p3), ref);
    EXPECT_DOUBLE_EQ(X(a.header, kCompRotation), 0.25);
    EXPECT_GT(X(ref, kTextLength), 0.0);   // "&3" measured as the new field
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(Document(), before);

    // Renaming U7 to U1 sorts it before U5.
    ASSERT_EQ(ApplyComponentEdit(window, b.item, 0), 1);
    // Both components have "10k" in P1, so the name decides: "U1" sorts before "U5", and b has to
    // stand directly in front of a.
    EXPECT_EQ(NextMember(b.item), a.item);
    (void)line;
}

}  // namespace
