// The item property dialogs without their controls: fields shown from a
// default record, stored back on confirm with the checks that refuse
// impossible items, the edit result word, the matching filters, and the
// edit of one picked item as one undo step.
#include "dialogs/itemdialog.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/datafile.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "core/undo.h"
#include "dialogs/fieldtext.h"
#include "dialogs/fillers.h"
#include "dialogs/pixeldialogs.h"
#include "format/records.h"
#include "core/editwindow.h"
#include "resources/commandcodes.rh"
#include "resources/dialogbuttons.rh"
#include "resources/dialogs.rh"
#include "resources/layercombo.rh"

namespace {

// A PCB document with the layers 0 (pad master), 1 Top and 2 hidden, shown
// in a window whose units are the inch and mm.
class ItemDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = NewEditingWindowRecord(2, 0);
        ASSERT_NE(window, nullptr);
        head = CreateDataFile(window, nullptr, 2u << 16);
        ASSERT_NE(head, nullptr);
        // Opening a dialog finds its document through the window, so without this InitItemDialog
        // returns 0.
        window->ActiveDataFile = head;
        GetLayerByName(head, kLayerCopper, 0xFF0000, 0, "Pad Master");
        GetLayerByName(head, kLayerCopper, 0x00FF00, 0, "Top");
        GetLayerByName(head, kLayerSilk, 0x1000000, 0, "Hidden");
    }
    void TearDown() override {
        ReleaseCellTree(head->link);
        FreeEditingWindowRecord(window);
    }
    // Opens the template and selects the layer by number in the layer combo.
    void Open(int command, int pickFlags = 0) { ASSERT_EQ(InitItemDialog(&d, window, command, pickFlags), 1); }
    // Refills the combo as if this layer were asked for, which also selects it. A hidden layer
    // gets an entry this way too, so layer numbers can be used here without knowing their list
    // position.
    void SelectLayer(int layer) {
        ListFill& f = d.fields.layer.list;
        LayerComboEntries(head, layer, &f);
    }
    void Select(ListFill& combo, int index) { combo.selection = index; }
    // Finds the header record in which the open dialog keeps its defaults. The form is set by
    // InitItemDialog, so Open must come first.
    Cell* Record() { return FindHeaderRecord(head, d.form->recordKey); }
    EditingWindow* window = nullptr;
    Cell* head = nullptr;
    ItemDialog d;
};

TEST_F(ItemDialogTest, UnknownCommandsAndWindowsWithoutADocumentOpenNothing) {
    EXPECT_EQ(InitItemDialog(&d, window, 12345, 0), 0);
    window->ActiveDataFile = nullptr;
    EXPECT_EQ(InitItemDialog(&d, window, 20560, 0), 0);
}

TEST_F(ItemDialogTest, PlacePadStoresPinsAsNumbersOrRecordsAndReopensThem) {
    // A pin that is a plain number is stored in the cell itself, while "A1" needs a text record
    // hanging from b.cell. An empty pin is stored as 0 and comes back as 1 when the dialog
    // reopens.
    struct { const char* typed; int number; const char* record; const char* reopened; } cases[] = {
        {"12", 12, nullptr, "12"},
        {"A1", 0, "A1", "A1"},
        {"", 0, nullptr, "1"},
        {"99999999999", INT32_MAX, nullptr, "2147483647"},   // clamped, not wrapped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Open(20560);
        SelectLayer(1);
        Select(d.fields.padType.list, 1);
        // Pad type 1 is a through pad, so it needs a drill above 0 to pass the checks. The 0.03
        // hole also fits inside the 0.06 pad.
        d.fields.padSizeX.text = "0.06";
        d.fields.padSizeY.text = "0.06";
        d.fields.padDrill.text = "0.03";
        d.fields.pin.text = c.typed;
        uint32_t result = 0;
        ASSERT_EQ(ConfirmItemDialog(&d, 2930, &result), c.typed[0] ? 1 : 1) << (d.message ? d.message : "");
        EXPECT_EQ(result, 1u);
        Cell* pin = FindSubCell(Record(), kPadPin);
        ASSERT_NE(pin, nullptr);
        // The two forms exclude each other: a numbered pin must leave b.cell null, or it would be
        // read as a named one.
        if (c.record) {
            char name[32];
            CopyRecordText(name, sizeof name, pin->b.cell);
            EXPECT_STREQ(name, c.record);
        } else {
            EXPECT_EQ(pin->a.i, c.number);
            EXPECT_EQ(pin->b.cell, nullptr);
        }
        // Opening again fills the fields from the record just stored, which checks the way back
        // from cell to text.
        Open(20560);
        EXPECT_EQ(d.fields.pin.text, c.reopened);
    }
}

TEST_F(ItemDialogTest, PadsThatCannotBeMadeAreRefusedAndTheRecordStaysAsItWas) {
    // Each row breaks one rule, and badField names the control that should get the focus. Surface
    // pads may not lie on the master layer or have a hole, through pads need one, sizes must be
    // above 0, and a hole may not be negative.
    struct { const char* name; int layer; int type; const char* x; const char* y; const char* hole; const char* pin;
             int badField; const char* caption; } cases[] = {
        {"surface pad on the master layer", 0, 5, "1", "1", "0", "1", LAYER_COMBO, "Pad layer/type conflict"},
        {"surface pad with a hole", 1, 6, "1", "1", "0.1", "1", 2330, "Pad type/drill conflict"},
        {"through pad without a hole", 1, 1, "1", "1", "0", "1", 2330, "Pad type/drill conflict"},
        {"zero width", 1, 6, "0", "1", "0", "1", 2310, "Pad XY size error"},
        {"negative height", 1, 6, "1", "-1", "0", "1", 2320, "Pad XY size error"},
        {"negative hole", 1, 0, "1", "1", "-0.1", "", 2330, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(20560);
        // The record is emptied and given a single cell of 0.5. After the refusal that cell must
        // still be the first and the last of the chain, which shows that the checks run before
        // anything is stored. It has to follow Open, since Record needs the form.
        FreeChain(Record());
        ChainAppendFields(Record(), kPadSizeX, 2, 0, WordOf(0.5), WordOfInt(0));
        SelectLayer(c.layer);
        Select(d.fields.padType.list, c.type);
        d.fields.padSizeX.text = c.x;
        d.fields.padSizeY.text = c.y;
        d.fields.padDrill.text = c.hole;
        d.fields.pin.text = c.pin;
        // The odd start value shows that a refused confirm leaves the caller's result word alone.
        uint32_t result = 77;
        EXPECT_EQ(ConfirmItemDialog(&d, 2930, &result), 0);
        EXPECT_EQ(result, 77u);
        EXPECT_EQ(d.badField, c.badField);
        if (c.caption) EXPECT_STREQ(d.caption, c.caption);
        else EXPECT_EQ(d.message, nullptr);   // the Beep alone
        ASSERT_NE(Record()->link, nullptr);
        EXPECT_EQ(Record()->link->a.d, 0.5);   // untouched
        EXPECT_EQ(Record()->link->link, nullptr);
    }
}

TEST_F(ItemDialogTest, AnglesEccentricityAndColoursAreStoredAsTheRecordKeepsThem) {
    Open(20545);   // PlaceArc
    SelectLayer(1);
    d.fields.arcWidth.text = "10mm";
    d.fields.arcRadius.text = "1";
    // Angles are stored in turns whatever unit the combo shows: 90 degrees becomes 0.25 and the
    // rotation of -90 wraps to 0.75.
    d.fields.arcStart.text = "90";
    Select(d.fields.arcStart.unit, kAngleUnitDegrees);
    d.fields.arcSweep.text = "1";
    Select(d.fields.arcSweep.unit, kAngleUnitTurns);
    // An eccentricity above 1 is stored as its reciprocal, so 2 gives 0.5.
    d.fields.eccentricity.text = "2";
    d.fields.arcRotation.text = "-90";
    Select(d.fields.arcRotation.unit, kAngleUnitDegrees);
    // Only the low 24 bits are kept, so 1FF00FF is stored as FF00FF. The bit above them is the one
    // that hides a layer in layer colours.
    d.fields.colour.text = "1FF00FF";   // more than 24 bits
    uint32_t result = 0;
    ASSERT_EQ(ConfirmItemDialog(&d, 2920, &result), 1);
    Cell* r = Record();
    EXPECT_EQ(r->value, 1);
    // The value is held in inches, 10 / 25.4, while the cell's unit stays 1 so that the dialog can
    // show mm again.
    EXPECT_NEAR(GetCellValue(FindSubCell(r, kArcWidth)), 10 / 25.4, 1e-12);
    EXPECT_EQ(ValueUnit(FindSubCell(r, kArcWidth)), 1);
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(r, kArcStart)), 0.25);
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(r, kArcSweep)), 0.0);   // a full turn stores 0
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(r, kArcRotation)), 0.75);
    Cell* e = FindSubCell(r, kArcEccentricity);
    EXPECT_DOUBLE_EQ(e->a.d, 0.5);
    EXPECT_EQ(ValuePrecision(e), 4);
    EXPECT_EQ(FindSubCell(r, kArcColor)->a.i, 0xFF00FF);

    // A value of 1 is stored as 0 and one below 1 as typed. 0.5 and 2 therefore end up as the same
    // stored 0.5.
    struct { const char* typed; double stored; } eccentricities[] = {{"1", 0.0}, {"0.5", 0.5}, {"4", 0.25}};
    for (const auto& c : eccentricities) {
        Open(20545);
        d.fields.arcRadius.text = "1";
        d.fields.eccentricity.text = c.typed;
        ASSERT_EQ(ConfirmItemDialog(&d, 2920, &result), 1);
        EXPECT_DOUBLE_EQ(FindSubCell(Record(), kArcEccentricity)->a.d, c.stored) << c.typed;
    }
    // The sweep of 0 is shown as a full turn again.
    Open(20545);
    EXPECT_EQ(d.fields.arcSweep.text, "1");
}

TEST_F(ItemDialogTest, TextSizeAndStringAreChecked) {
    Open(20564);   // PlaceText
    d.fields.textSize.text = "0";
    uint32_t result = 0;
    EXPECT_EQ(ConfirmItemDialog(&d, 2940, &result), 0);
    EXPECT_STREQ(d.caption, "Place Text Error");
    d.fields.textSize.text = "0.1";
    // One format cell carries all these choices: the anchor in a.i, the style in the upper half
    // word of b, and the mirror in the sub type.
    Select(d.fields.anchor.list, 3);
    Select(d.fields.textStyle.list, 5);
    Select(d.fields.mirror.list, 1);
    ASSERT_EQ(ConfirmItemDialog(&d, 2940, &result), 1);
    Cell* format = FindSubCell(Record(), kTextFormat);
    EXPECT_EQ(format->a.i, 3);
    EXPECT_EQ(format->b.u >> 16, 5u);
    EXPECT_EQ(format->subType, 1);

    Open(17752);   // EditText
    // A text of blanks alone counts as empty and is refused, but blanks in front of other
    // characters belong to the text and are kept.
    d.fields.dataString.text = "   ";
    EXPECT_EQ(ConfirmItemDialog(&d, 2941, &result), 0);
    EXPECT_EQ(d.badField, ITEM_DATA_STRING);
    d.fields.dataString.text = "  \xB5" "F \"quoted\"";
    Select(d.fields.mirror.list, 1);
    ASSERT_EQ(ConfirmItemDialog(&d, 2941, &result), 1);
    // In this dialog the mirror choice is stored as the sign of the text length, hence -1.
    EXPECT_EQ(FindSubCell(Record(), kTextLength)->a.d, -1.0);
    char text[64];
    CopyCellText(text, sizeof text, FindSubCell(Record(), kCodeText));
    EXPECT_STREQ(text, "  \xB5" "F \"quoted\"") << "leading blanks kept";
}

TEST_F(ItemDialogTest, AReadOnlyDocumentRefusesEveryConfirm) {
    Open(20556);
    d.fields.lineWidth.text = "0.01";
    // Comparing the pointer to the first cell is enough to notice a rebuilt chain, even one with
    // equal values.
    Cell* before = Record()->link;
    // The document turns read-only after the dialog is open, so confirm has to check by itself.
    // The bad field is then the pressed button, as no typed value is to blame.
    SetReadOnly(head, 1);
    uint32_t result = 0;
    EXPECT_EQ(ConfirmItemDialog(&d, 2910, &result), 0);
    EXPECT_EQ(d.badField, 2910);
    EXPECT_EQ(Record()->link, before);
}

TEST_F(ItemDialogTest, EnterEscapesUntilAValueChangesAndAChangeMarksItsRow) {
    Open(17740);   // EditLine
    // Until something changes, Enter leaves the dialog without an edit. The first change moves it
    // to confirm button 2911.
    EXPECT_EQ(d.enterTarget, DLG_ESCAPE);
    EXPECT_TRUE(d.fields.lineWidth.scrutinize);   // width compared from the start
    EXPECT_FALSE(d.fields.lineWidth.modify);
    EXPECT_FALSE(d.fields.bulge.scrutinize);
    // A change sets two marks on its row: scrutinize, so that the value is compared, and modify,
    // so that it is written to the items.
    NoteItemDialogChange(&d, &d.fields.bulge);    // e.g. the bulge's unit combo
    EXPECT_EQ(d.enterTarget, 2911);
    EXPECT_TRUE(d.fields.bulge.scrutinize);
    EXPECT_TRUE(d.fields.bulge.modify);
    EXPECT_FALSE(d.fields.lineWidth.modify) << "only the changed row";
    EXPECT_TRUE(d.fields.scopeDisabled[1]) << "Entire Component without a component pick";
}

TEST_F(ItemDialogTest, TheEditLineResultWordCarriesScopeFiltersAndRows) {
    // One Component, one marked item and one arc, so that every filter applies.
    Cell* comp = ListAppendTagged(head, MakeItemTagWord(kItemComponent, 0, 0));
    Cell* inner = AllocCell();
    MakeRingOfOne(inner);
    inner->link = comp;
    comp->link = inner;
    Cell* arc = NewArcItem(head, 1, 0, 2, 0.01, 0, 0, 2, 1, 0, 0.5, 0, 0, nullptr);
    arc->tag |= 0x10;
    Cell block{};
    // The block lives on this test's stack. The window points to it just while the dialog opens
    // and decides which filters apply, and must not keep the pointer afterwards.
    window->DefinedBlock = &block;
    Open(17740);
    window->DefinedBlock = nullptr;
    for (int i = 0; i < 4; i++) EXPECT_TRUE(d.fields.filters[i].checked) << i;
    EXPECT_EQ(d.fields.filters[0].text, "Exclude component lines");
    EXPECT_EQ(d.fields.filters[3].text, "Edit matching arcs");
    // The flag is set directly, without NoteItemDialogChange, so the width is the one row marked
    // as changed.
    d.fields.lineWidth.modify = true;
    uint32_t result = 0;
    ASSERT_EQ(ConfirmItemDialog(&d, 2913, &result), 1);
    // The scope sits in the top four bits, 3 for button 2913, where 2911 gives 1. The four filters
    // follow in bits 24 to 27, in the order used by EditFilterTakes, and bit 1 says that the width
    // changes.
    EXPECT_EQ(result, (3u << 28) | (0xFu << 24) | (1u << 12) | (1u << 13) | (1u << 1));
    // The member and the component point to each other. Both links are cut before the member is
    // freed, because TearDown releases the document's tree and would otherwise follow the
    // component into a freed cell.
    inner->link = nullptr;
    comp->link = nullptr;
    FreeCell(inner);
}

TEST(EditFilterTest, WhichItemsTheFiltersTake) {
    // These bits lie where the dialog's result word keeps the four filters, so a word from
    // ConfirmItemDialog can be tested against the same masks.
    const uint32_t component = 1u << 24, block = 1u << 25, highlight = 1u << 26, matching = 1u << 27;
    // A candidate gives its kind (1 line, 3 arc, 5 pad) and whether it is in a component, in the
    // block and highlighted. For a filter that is on, the pick bits 1, 2 and 4 turn "exclude" into
    // "take these alone". Lines and arcs mix just with the matching bit. In the last row all three
    // filters demand membership, and the item fails because it is not highlighted.
    struct { const char* name; EditCandidate item; uint32_t filters; int pick; int editKind; int takes; } cases[] = {
        {"no filter takes any line", {1, true, true, true}, 0, 0, 1, 1},
        {"no filter leaves arcs out", {3, false, false, false}, 0, 0, 1, 0},
        {"matching arcs", {3, false, false, false}, matching, 0, 1, 1},
        {"matching lines from an arc", {1, false, false, false}, matching, 0, 3, 1},
        {"pads never match", {5, false, false, false}, matching, 0, 1, 0},
        {"exclude component lines", {1, true, false, false}, component, 0, 1, 0},
        {"exclude keeps free lines", {1, false, false, false}, component, 0, 1, 1},
        {"component lines only", {1, true, false, false}, component, 1, 1, 1},
        {"component only drops free lines", {1, false, false, false}, component, 1, 1, 0},
        {"blocked only", {1, false, true, false}, block, 2, 1, 1},
        {"exclude blocked", {1, false, true, false}, block, 0, 1, 0},
        {"highlighted only", {1, false, false, false}, highlight, 4, 1, 0},
        {"exclude highlighted", {1, false, false, false}, highlight, 0, 1, 1},
        {"all three must hold", {1, true, true, false}, component | block | highlight, 1 | 2 | 4, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EditFilterTakes(c.item, c.filters, c.pick, c.editKind), c.takes) << c.name;
}

TEST_F(ItemDialogTest, AnEditChangesThePickedItemInOneUndoStep) {
    Cell* line = NewLineItem(head, 1, 0, 2, 0.01, 0, 0, 1, 1, nullptr);
    ASSERT_NE(line, nullptr);
    // What the Edit menu does: the item's attributes into DefaultLine.
    Cell* record = GetHeaderRecord(head, kHeaderKeyDefaultLine);
    record->value = line->value;
    ChainAppendFields(record, kLineWidth, 2, 0, WordOf(0.01), WordOfInt(0));
    Open(17740);
    d.fields.lineWidth.text = "0.025";
    // Setting the text alone is not enough. This call marks the row, which puts its bit into the
    // result word, and moves enterTarget from escape to the confirm button used below.
    NoteItemDialogChange(&d, &d.fields.lineWidth);
    uint32_t result = 0;
    ASSERT_EQ(ConfirmItemDialog(&d, d.enterTarget, &result), 1);
    // Scope 1 comes from the first confirm button, and bit 1 is the mark of the changed width.
    // These two parts of the word tell the edit what to write.
    EXPECT_EQ(result >> 28, 1u);
    EXPECT_TRUE(result & 2);
    // The edit hands back the item as it now stands in the document. Further reads go through this
    // pointer, because undo below brings back the old cell, still 0.01 wide.
    Cell* changed = ApplyItemEditToItem(head, line, Record(), result);
    ASSERT_NE(changed, nullptr);
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(changed, kLineWidth)), 0.025);
    EXPECT_EQ(GetCellValue(FindSubCell(changed, kLineX2)), 1.0);   // the rest kept
    EXPECT_TRUE(head->subType & kDocModified);
    ASSERT_EQ(UndoStep(window, 0), 1);
    // The document's ring holds its header records as well as its items, so they are skipped to
    // reach the first item.
    Cell* back = NextMember(head);
    while (back->tag == kTagHeaderRecord) back = NextMember(back);
    EXPECT_EQ(back, line);
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(line, kLineWidth)), 0.01);
    EXPECT_EQ(PurgeUndoStack(head, 1), 0) << "one step only";
    // The edit checks the read-only mark itself and returns null, even with a result word
    // confirmed earlier.
    SetReadOnly(head, 1);
    EXPECT_EQ(ApplyItemEditToItem(head, line, Record(), result), nullptr);
}

// Spinning a pad size while both sizes hold one length keeps them equal,
// however the two texts write it.
TEST_F(ItemDialogTest, ASquarePadStaysSquareWhileASizeSpins) {
    // A case names the spun row by a pointer to member, so one loop can turn either size or
    // another field.
    struct Case {
        const char* name;
        const char* x;
        const char* y;
        int yUnit;
        ItemRow ItemFields::* spun;
        int step;
        int square;
        const char* newX;
        const char* newY;
    } cases[] = {
        {"the same text", "0.5", "0.5", 0, &ItemFields::padSizeX, 1, 1, "0.6", "0.6"},
        {"more decimals in y", "0.5", "0.50", 0, &ItemFields::padSizeY, 1, 1, "0.51", "0.51"},
        {"y in millimetres", "0.5", "12.7", 1, &ItemFields::padSizeX, -1, 1, "0.4", "10.16"},
        {"unequal sizes spin alone", "0.5", "0.6", 0, &ItemFields::padSizeX, 1, 0, "0.5", "0.6"},
        {"another field's bar", "0.5", "0.5", 0, &ItemFields::padDrill, 1, 0, "0.5", "0.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(20560);
        d.fields.padSizeX.text = c.x;
        d.fields.padSizeY.text = c.y;
        Select(d.fields.padSizeX.unit, 0);
        Select(d.fields.padSizeY.unit, c.yUnit);
        // A return of 0 means that nothing was done and both texts are as before, which leaves the
        // plain spin of one field to the caller.
        EXPECT_EQ(StepSquarePadSize(&d, &(d.fields.*c.spun), c.step), c.square);
        EXPECT_EQ(d.fields.padSizeX.text, c.newX);
        EXPECT_EQ(d.fields.padSizeY.text, c.newY);
    }
}

TEST_F(ItemDialogTest, AUnitChangeConvertsTheFieldsNumber) {
    Open(20556);
    d.fields.lineWidth.text = "1";
    // The conversion starts from the unit now selected, so that has to be known first: 1 inch
    // becomes 25.4 mm, and going back restores the text "1".
    Select(d.fields.lineWidth.unit, 0);
    ASSERT_EQ(ChangeItemDialogUnit(&d, &d.fields.lineWidth, 1), 1);
    EXPECT_EQ(d.fields.lineWidth.text, "25.4");
    ASSERT_EQ(ChangeItemDialogUnit(&d, &d.fields.lineWidth, 0), 1);
    EXPECT_EQ(d.fields.lineWidth.text, "1");
}

}  // namespace

namespace {

// A quote (the inch mark) or a separator typed into a field stays inside
// its field when the item is written as a record line and read back.
TEST_F(ItemDialogTest, TypedQuotesAndSeparatorsStayInTheirFieldOfTheRecordLine) {
    Cell* text = NewTextItem(head, 1, 0, 3, 0.5, 0.1, 0, 0.2, 0.2, 0.0, "old");
    Cell* record = GetHeaderRecord(head, kHeaderKeyDefaultText);
    record->value = 1;
    Open(17752);
    // Unescaped, the quote would end the text field early and the semicolon and "Layer: 7" would
    // then be read as a field of their own. The backslash checks that the escape sign is escaped
    // too.
    const char* typed = "12\" x 3\"; Layer: 7, \\end";
    d.fields.dataString.text = typed;
    d.fields.textSize.text = "0.1";
    // The row is marked by hand so that the edit takes over the new string.
    d.fields.dataString.modify = true;
    uint32_t result = 0;
    ASSERT_EQ(ConfirmItemDialog(&d, 2941, &result), 1);
    Cell* changed = ApplyItemEditToItem(head, text, Record(), result);
    ASSERT_NE(changed, nullptr);
    std::string line;
    // The item goes out as a line and is parsed into a second document, so the comparison rests on
    // the line and not on cells that are still in memory.
    ASSERT_GT(WriteElementString(head->link, changed, line, 0, 0, 2), 0);
    Cell* other = CreateDataFile(nullptr, nullptr, 2u << 16);
    ParseNativeRecord(other, other, line.c_str(), 0, 0, 0, 0);
    // The ring ends at its own head, so if the line gave no item the search stops at other and the
    // assertion prints the line.
    Cell* read = NextMember(other);
    while (read != other && read->tag == kTagHeaderRecord) read = NextMember(read);
    ASSERT_NE(read, other) << line;
    char back[64];
    CopyCellText(back, sizeof back, FindSubCell(read, kCodeText));
    EXPECT_STREQ(back, typed) << line;
    std::string layer;
    LayerNameOf(FindLayer(other, read->value), layer);
    EXPECT_EQ(layer, "Top") << "the layer field was not shifted: " << line;
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(read, kTextHeight)), 0.1);
    ReleaseCellTree(other->link);
}

}  // namespace

namespace {

TEST_F(ItemDialogTest, AChosenFontBecomesADocumentFontAndIsSelected) {
    // The flags are bold, then italic, and they become a suffix behind the font's name. The name
    // with its suffix identifies the font, so bold Arial and plain Arial are separate entries.
    EXPECT_EQ(FontChoiceName("Arial", 1, 1), "Arial /BI");
    EXPECT_EQ(FontChoiceName("Arial", 0, 1), "Arial /I");
    EXPECT_EQ(FontChoiceName("Arial", 0, 0), "Arial");
    Open(20564);
    size_t before = d.fields.font.list.entries.size();
    int number = AddChosenFont(&d, "Lucida Console", 1, 0);
    // The returned value is the font's number in the document, 16 or higher here, and not its
    // position in the combo.
    EXPECT_GE(number, 16);
    const ListFill& fill = d.fields.font.list;
    ASSERT_EQ(fill.entries.size(), before + 1);
    EXPECT_EQ(fill.entries[size_t(fill.selection)].text, "Lucida Console /B");
    EXPECT_EQ(fill.entries.back().data, -1) << "<select new font> stays last";
    // Choosing a font the document already has returns its number and leaves the list as long as
    // it was.
    EXPECT_EQ(AddChosenFont(&d, "Lucida Console", 1, 0), number) << "the same font again";
    EXPECT_EQ(d.fields.font.list.entries.size(), before + 1);
    d.fields.textSize.text = "0.1";
    uint32_t result = 0;
    ASSERT_EQ(ConfirmItemDialog(&d, 2940, &result), 1);
    // The font number fills the low half word of b, below the text style in the upper one.
    EXPECT_EQ(FindSubCell(Record(), kTextFormat)->b.u & 0xFFFF, uint64_t(number));
}

}  // namespace


namespace {

TEST_F(ItemDialogTest, RectangularizationStartsFromItsDefaultsAndIsRemembered) {
    // The memory is global and outlives both window and dialog. It is cleared here and at the end,
    // so that neither this test nor a later one depends on the order in which they run.
    QuadTargetMemory = QuadTarget{};
    Open(CMD_EDIT_RECTANGULARIZE);
    EXPECT_EQ(d.fields.quad.width, "3.000");
    EXPECT_EQ(d.fields.quad.height, "2.000");
    EXPECT_EQ(d.fields.quad.resolution, "1/300\"");
    EXPECT_EQ(d.fields.quad.margin, "30");
    EXPECT_FALSE(d.fields.quad.crop);
    EXPECT_TRUE(d.fields.quad.marginDisabled);
    EXPECT_EQ(d.enterTarget, 2907);
    // A target width of 0 is refused, and the window's own target values must not change by then.
    d.fields.quad.width = "0";
    uint32_t result = 0;
    EXPECT_EQ(ConfirmItemDialog(&d, 2907, &result), 0);
    EXPECT_STREQ(d.caption, "Pix rectangle error");
    EXPECT_EQ(window->QuadTargetWidth, 0.0) << "nothing stored";
    d.fields.quad.width = "4";
    // Unlike the width, a resolution of 0 or less is not refused but replaced by 1/300 inch, and a
    // margin that is too large is held at 65535.
    d.fields.quad.resolution = "-1";
    d.fields.quad.crop = true;
    d.fields.quad.margin = "99999999";
    ASSERT_EQ(ConfirmItemDialog(&d, 2907, &result), 1);
    EXPECT_EQ(window->QuadTargetWidth, 4.0);
    EXPECT_DOUBLE_EQ(window->QuadTargetResolution, 1.0 / 300.0) << "a resolution of 0 or less";
    EXPECT_EQ(window->QuadTargetFlags, 1);
    EXPECT_EQ(window->QuadTargetMargin, 65535);
    // Another dialog, even in another window, starts from what was confirmed.
    Open(CMD_EDIT_RECTANGULARIZE);
    EXPECT_EQ(d.fields.quad.width, "4.000");
    // Shown in mm: the fields converted, the resolution still a fraction.
    ChangePixelDialogUnit(&d, &d.fields.quad.unit, 1);
    // The new unit multiplies by 25.4: 4 inches give 101.600, and 1/300 inch gives 25.4 / 300 =
    // 0.084667.
    EXPECT_EQ(d.fields.quad.width, "101.600");
    EXPECT_EQ(d.fields.quad.resolution, "0.084667mm");
    QuadTargetMemory = QuadTarget{};
}

TEST_F(ItemDialogTest, ACropConstraintTypedInMillimetresReopensSo) {
    Open(CMD_EDIT_CROP);
    EXPECT_TRUE(d.fields.crop.unconstrained);
    EXPECT_TRUE(d.fields.crop.sizeDisabled);
    // The kinds of constraint are separate flags, so unconstrained has to be taken off before the
    // fixed size can count.
    d.fields.crop.unconstrained = false;
    d.fields.crop.fixedSize = true;
    d.fields.crop.remember = true;
    d.fields.crop.sizeUnit.selection = 1;
    d.fields.crop.sizeX = "10";
    d.fields.crop.sizeY = "5";
    d.fields.crop.ringRadius = "2";
    uint32_t result = 0;
    ASSERT_EQ(ConfirmItemDialog(&d, 2908, &result), 1);
    EXPECT_EQ(window->CropMemoryFlags, 3 | 0x80);
    // The window remembers the width in inches, 10 / 25.4, although mm were typed.
    EXPECT_NEAR(window->CropMemoryX, 10 / 25.4, 1e-12);
    Cell* k = FindSubCell(GetHeaderRecord(head, kHeaderKeyDefaultFill), kLineConstraint);
    ASSERT_NE(k, nullptr);
    // The constraint cell holds the same 3 that stands in the low bits of the window's flags.
    EXPECT_EQ(k->value, 3);
    // Without the memory the constraint cell is shown in its own unit.
    window->CropMemoryFlags = 0;
    Open(CMD_EDIT_CROP);
    EXPECT_EQ(d.fields.crop.sizeX, "10.000");
    EXPECT_EQ(d.fields.crop.sizeY, "5.000");
    EXPECT_EQ(d.fields.crop.sizeUnit.selection, 1);
    EXPECT_TRUE(d.fields.crop.fixedSize);
    // A fixed size without a height is refused before anything changes.
    d.fields.crop.sizeY = "0";
    EXPECT_EQ(ConfirmItemDialog(&d, 2908, &result), 0);
    EXPECT_STREQ(d.caption, "Pix constraint error");
    // The height is kept as a float in inches. It is still the earlier 5 mm, so the refused 0 did
    // not reach the cell.
    EXPECT_EQ(FindSubCell(GetHeaderRecord(head, kHeaderKeyDefaultFill), kLineConstraint)->b.f[0], float(5 / 25.4));
}

}  // namespace

namespace {

TEST_F(ItemDialogTest, NegativeSizesAreRefusedWithTheFieldToFocus) {
    // A row names the command that opens the dialog, the confirm button, the field to break and
    // the control that must be reported. Line and fill width share control 2110, since both use
    // the same row.
    struct { const char* name; int command; int button; ItemRow ItemFields::* field; const char* typed; int badField; } cases[] = {
        {"line width", 20556, 2910, &ItemFields::lineWidth, "-0.01", 2110},
        {"fill width", 20550, 2909, &ItemFields::lineWidth, "-1mm", 2110},
        {"arc radius", 20545, 2920, &ItemFields::arcRadius, "-1", 2220},
        {"arc eccentricity", 20545, 2920, &ItemFields::eccentricity, "-2", 2250},
        {"spiral end radius", 20554, 2925, &ItemFields::spiralEndRadius, "-3", 2270},
        {"text size", 20564, 2940, &ItemFields::textSize, "0", 2410},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.command);
        (d.fields.*c.field).text = c.typed;
        // The pointer is taken after Open, which may set up the record itself, so the comparison
        // covers the confirm alone.
        Cell* before = Record()->link;
        uint32_t result = 0;
        EXPECT_EQ(ConfirmItemDialog(&d, c.button, &result), 0);
        EXPECT_EQ(d.badField, c.badField);
        EXPECT_EQ(Record()->link, before) << "the record is untouched";
    }
}

TEST_F(ItemDialogTest, ACropSizeBeyondAFloatIsHeldAtItsLargestValue) {
    Open(CMD_EDIT_CROP);
    d.fields.crop.unconstrained = false;
    d.fields.crop.fixedSize = true;
    // The constraint keeps its sizes as floats, and sixty nines do not fit one. The confirm
    // succeeds all the same and stores the largest float, so that the cell never holds an
    // infinity.
    d.fields.crop.sizeX = std::string(60, '9');
    d.fields.crop.sizeY = "1";
    uint32_t result = 0;
    ASSERT_EQ(ConfirmItemDialog(&d, 2908, &result), 1);
    Cell* k = FindSubCell(GetHeaderRecord(head, kHeaderKeyDefaultFill), kLineConstraint);
    EXPECT_FLOAT_EQ(k->a.f[0], 3.40282347e38f);
}

}  // namespace
