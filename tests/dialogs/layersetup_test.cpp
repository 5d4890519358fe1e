// The layer table: its rows and row commands, Confirm's name checks, and
// PlotLayerSetup renumbering layers and items; the saved placement.
#include "dialogs/layersetup.h"

#include <gtest/gtest.h>

#include "core/datafile.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/undo.h"
#include "platform/messagebox.h"
#include "platform/posix/messagebox_fake.h"
#include "tests/core/test_items.h"
#include "tests/testfiles.h"

using namespace testitems;

namespace {

// Drives the layer table without a dialog: a test reads rows from the document, edits them in
// memory, and PlotLayerSetup writes them back to the Layer records and items. The message box fake
// is global state, so it is reset on both sides of a test to keep queued answers and recorded
// boxes from leaking into the next one.
class SetupLayers : public ::testing::Test {
protected:
    void SetUp() override { ResetMessageBoxFake(); }
    void TearDown() override { ResetMessageBoxFake(); }
    // Layers 0 to n-1 named L0.., copper.
    void Layers(int n) {
        for (int i = 0; i < n; i++) testfiles::AddLayer(head, uint16_t(i), kLayerCopper, ("L" + std::to_string(i)).c_str());
    }
    // The returned cell stays linked in the document, so a test can read its value after setup to
    // see which layer number the item now carries.
    Cell* Item(uint16_t layer) { return ListAppendTagged(head, MakeItemTagWord(kItemLine, 0, layer)); }
    // "number name" of every Layer record, in record order.
    std::vector<std::string> LayerNames() {
        std::vector<std::string> out;
        for (const LayerRow& row : ReadLayerRows(head)) out.push_back(row.seq + " " + row.name);
        return out;
    }
    // Caption and text are joined so that one comparison also catches a missing or an extra box.
    std::vector<std::string> Boxes() {
        std::vector<std::string> out;
        for (const ShownMessageBox& b : TheMessageBoxFake().shown) out.push_back(b.caption + ": " + b.text);
        return out;
    }
    // Must stay declared before window and head, because members are initialised in declaration
    // order and both are copied from it.
    testfiles::TestDocument document{kEditorPcb, "C:\\board.pcb", 0x4336};
    EditingWindow* window = document.window;
    Cell* head = document.head;
};

}  // namespace

TEST_F(SetupLayers, RowsShowEveryLayerAndInsertNamesTheNextNumber) {
    Layers(8);
    Cell* hidden = FindSubCell(FindLayer(head, 3), kLayerCodeScreen);
    // The top byte is the hidden flag and the lower three bytes are the colour, so this is hidden
    // FF0000. The row shows it as eight digits, with the leading zero kept.
    hidden->a.u32[0] = 0x1FF0000;
    std::vector<LayerRow> rows = ReadLayerRows(head);
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[3].screen, "01FF0000");
    EXPECT_EQ(rows[2].type, "Copper");
    EXPECT_EQ(rows[2].side, "Top");
    // Index 8 is the end of the eight rows. The new row takes number 8, one past the highest in
    // use, and its name is spelled from that number.
    int at = InsertLayerRow(head, rows, 8);
    ASSERT_EQ(at, 8);
    const LayerRow& added = rows[8];
    EXPECT_EQ(added.seq, "8");
    EXPECT_EQ(added.name, "Eighth Layer");
    EXPECT_EQ(added.type, "Drawing");
    EXPECT_EQ(added.side, "Top");
    EXPECT_EQ(added.screen, "00FFFFFF");
    EXPECT_EQ(added.print, "00000000");
    // The number comes from the rows present and not from the position: the row lands at index 1
    // yet gets 9, since 8 went to the row added before.
    EXPECT_EQ(InsertLayerRow(head, rows, 0), 1) << "never above row 0";
    EXPECT_EQ(rows[1].seq, "9");
}

TEST_F(SetupLayers, RowZeroIsNeitherDeletedNorDraggedButTakesDrops) {
    Layers(4);
    std::vector<LayerRow> rows = ReadLayerRows(head);
    EXPECT_EQ(DeleteLayerRow(rows, 0, nullptr), 0);
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "Setup Layers Error: Layer zero cannot be deleted.\n\nPlease select a different layer."});
    // Row 0 as the source is refused with 0, which can't be mistaken for success because a
    // completed drop returns 1.
    EXPECT_EQ(DropLayerRow(rows, 0, 2), 0);
    ASSERT_EQ(DropLayerRow(rows, 3, 0), 1);   // dropped on row 0: lands at index 1
    EXPECT_EQ(rows[1].name, "L3");
    // The order was L0, L3, L1, L2. Dropping index 1 on index 2 puts L3 after L1, giving L0, L1,
    // L3, L2.
    ASSERT_EQ(DropLayerRow(rows, 1, 2), 1);   // moved down: below the target
    EXPECT_EQ(rows[2].name, "L3");
    EXPECT_EQ(rows[0].name, "L0");
    // A copy, so the flips below leave the table's own row alone.
    LayerRow row = rows[1];
    FlipLayerSide(row);
    EXPECT_EQ(row.side, "Bottom");
    // Only the leading pair of digits is the switch between shown and hidden; flipping twice
    // brings back 00.
    FlipLayerColour(row.screen);
    EXPECT_EQ(row.screen.substr(0, 2), "01");
    FlipLayerColour(row.screen);
    EXPECT_EQ(row.screen.substr(0, 2), "00");
}

TEST_F(SetupLayers, RepeatedNamesAreRefusedOnRowZeroAndMergedAfterTheWarning) {
    testfiles::AddLayer(head, 0, kLayerSilk, "Board");
    testfiles::AddLayer(head, 1, kLayerCopper, "Top");
    // Differs from the layer above only in case, which is enough to count as a repeated name.
    testfiles::AddLayer(head, 2, kLayerCopper, "top");
    Cell* a = Item(1);
    Cell* b = Item(2);
    std::vector<LayerRow> rows = ReadLayerRows(head);
    // Answers are used up in order: No makes the first check return 0, Yes lets the second return
    // 1 with the same rows.
    TheMessageBoxFake().answers = {kMessageAnswerNo, kMessageAnswerYes};
    EXPECT_EQ(CheckLayerRowNames(rows, nullptr), 0);
    EXPECT_EQ(CheckLayerRowNames(rows, nullptr), 1);
    ASSERT_EQ(TheMessageBoxFake().shown.size(), 2u);
    EXPECT_EQ(TheMessageBoxFake().shown[0].caption, "Setup Layers Warning");
    EXPECT_NE(TheMessageBoxFake().shown[0].text.find("The name \"Top\" appears on more than one layer."), std::string::npos);
    // The first row of the repeated name survives as number 1, and the items of the second are
    // moved onto it, so both lines end on layer 1.
    ASSERT_EQ(PlotLayerSetup(window, rows, nullptr), 1);
    EXPECT_EQ(LayerNames(), (std::vector<std::string>{"0 Board", "1 Top"}));
    EXPECT_EQ(a->value, 1);
    EXPECT_EQ(b->value, 1);

    rows = ReadLayerRows(head);
    // Matches row 0's "Board" without regard to case. Here the check fails outright with an error
    // box; no answer is queued because there is no choice to offer.
    rows[1].name = "BOARD";
    ResetMessageBoxFake();
    EXPECT_EQ(CheckLayerRowNames(rows, nullptr), 0);
    ASSERT_EQ(TheMessageBoxFake().shown.size(), 1u);
    EXPECT_EQ(TheMessageBoxFake().shown[0].caption, "Setup Layers Error");
}

// Old numbers map to new ones by the final row order L0, L1, L5, L2, L4: 2 becomes 3, 5 becomes 2,
// and 4 stays. Items of the deleted layer 3 go to a collecting layer appended as number 5. The
// mapping has to be applied once per item, since a second pass would send an item from 5 to 2 and
// on to 3.
TEST_F(SetupLayers, ItemsFollowTheirLayersAndDeletedLayersItemsAreCollected) {
    Layers(6);
    Cell* on0 = Item(0);
    Cell* on2 = Item(2);
    Cell* on5 = Item(5);
    Cell* on3 = Item(3);
    Component c = AddComponent(head, "U1");
    // The pad lives in the component's own list, not in the document's, so a walk over the top
    // level alone would leave it on 3.
    Cell* inner = ListAppendTagged(c.head, MakeItemTagWord(kItemPad, 0, 3));
    Cell* gerber = GetHeaderRecord(head, kHeaderKeyGerberFile);
    Cell* ref5 = ChainAppendValue(gerber, 2, 0, WordOfInt(5), WordOfInt(0));
    // Refers to the layer about to be deleted, while ref5 refers to one that only moves.
    Cell* ref3 = ChainAppendValue(ref5, 2, 0, WordOfInt(3), WordOfInt(0));
    JournalDeleted(head, Item(1), kUndoNewStep);   // a journal that names old numbers
    std::vector<LayerRow> rows = ReadLayerRows(head);
    rows.erase(rows.begin() + 3);       // layer 3 deleted
    DropLayerRow(rows, 4, 1);           // layer 5 moved up to index 2
    int moved = 0;
    ASSERT_EQ(PlotLayerSetup(window, rows, nullptr, &moved), 1);
    EXPECT_EQ(LayerNames(), (std::vector<std::string>{"0 L0", "1 L1", "2 L5", "3 L2", "4 L4", "5 Deleted elements"}));
    EXPECT_EQ(on0->value, 0);
    EXPECT_EQ(on2->value, 3);
    EXPECT_EQ(on5->value, 2);
    EXPECT_EQ(on3->value, 5);
    EXPECT_EQ(inner->value, 5) << "components are entered";
    // Counts just the items collected from the deleted layer, on3 and inner; on2 and on5 were
    // renumbered too but are not included.
    EXPECT_EQ(moved, 2);
    EXPECT_EQ(ref5->a.u, 2u);
    // A reference to a deleted layer is not pointed at the collecting layer as items are: its tag
    // changes from 2 to 15 and its number is cleared.
    EXPECT_EQ(ref3->tag, 15);
    EXPECT_EQ(ref3->a.u, 0u);
    EXPECT_EQ(PurgeUndoStack(head, 1), 0) << "the journal named the old numbers";
}

TEST_F(SetupLayers, DeletedElementsGetARecordEvenWithOnlyLayerZeroAndRatnestLeft) {
    Layers(3);
    // 0xFFFF is the ratsnest's fixed number, outside the consecutive numbering of the other
    // layers.
    testfiles::AddLayer(head, 0xFFFF, kLayerDrawing, "Ratnest");
    Cell* on2 = Item(2);
    Cell* rat = Item(0xFFFF);
    std::vector<LayerRow> rows = ReadLayerRows(head);
    rows.erase(rows.begin() + 1, rows.begin() + 3);   // only L0 and Ratnest
    ASSERT_EQ(PlotLayerSetup(window, rows, nullptr), 1);
    // The collecting layer gets 1, the next number after L0. Counting on from 65535 would not fit
    // in a 16-bit layer number.
    EXPECT_EQ(LayerNames(), (std::vector<std::string>{"0 L0", "1 Deleted elements", "65535 Ratnest"}));
    EXPECT_EQ(on2->value, 1);
    EXPECT_EQ(rat->value, 0xFFFF);

    // A row renamed "Ratnest" becomes 0xFFFF with the fixed colours; the
    // old ratsnest's items, their row gone, are collected.
    rows = ReadLayerRows(head);
    // Drops the old Ratnest row, so the renamed one below is the only row with that name.
    rows.pop_back();
    rows[1].name = "Ratnest";
    ASSERT_EQ(PlotLayerSetup(window, rows, nullptr), 1);
    EXPECT_EQ(LayerNames(), (std::vector<std::string>{"0 L0", "1 Deleted elements", "65535 Ratnest"}));
    EXPECT_EQ(ReadLayerRows(head)[2].screen, "00FFFF00");
    // Items follow the row they were on, not the name: on2 was on layer 1, whose row became the
    // ratsnest, while rat lost its row and is collected on the new layer 1.
    EXPECT_EQ(on2->value, 0xFFFF);
    EXPECT_EQ(rat->value, 1);
}

TEST_F(SetupLayers, AHiddenRowZeroIsToldAndShown) {
    Layers(2);
    std::vector<LayerRow> rows = ReadLayerRows(head);
    // Leading 01 hides the row. Setup still succeeds, clears only that flag and keeps the colour
    // 123456.
    rows[0].screen = "01123456";
    ASSERT_EQ(PlotLayerSetup(window, rows, nullptr), 1);
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "Setup Layers Error: Layer zero (\"L0\") is a reserved\nlayer and may not be disabled."});
    EXPECT_EQ(ReadLayerRows(head)[0].screen, "00123456");
}

TEST_F(SetupLayers, ThePlacementIsWrittenAndReadBack) {
    // Twelve numbers in all: four for the rectangle, two single values, then six column widths.
    LayerTablePlacement p{{10, 20, 610, 420}, 3, 17, {0, 98, 49, 49, 77, 77}};
    std::string text = FormatLayerPlacement(p);
    EXPECT_EQ(text, "10,20,610,420;3,17:0,98,49,49,77,77");
    LayerTablePlacement back{};
    ASSERT_EQ(ParseLayerPlacement(text.c_str(), &back), 1);
    EXPECT_EQ(FormatLayerPlacement(back), text);
    EXPECT_EQ(LayerWidthsUnusable(back), 0);
    // Three of the twelve numbers are not enough, so parsing fails.
    EXPECT_EQ(ParseLayerPlacement("10,20,610", &back), 0);
    EXPECT_EQ(ParseLayerPlacement("1;2;3;4;5;6;7;1;1;1;1;1", &back), 1) << "any one separator";
    // Parsing checks the form only. These widths read as 7,1,1,1,1,1 and are turned down by this
    // separate test, so a caller needs both.
    EXPECT_EQ(LayerWidthsUnusable(back), 1);
}

// The sort word holds the column in its low bits and the direction in 0x10. Clicking the current
// column toggles that bit, 2 to 0x12 and back; another column starts with it clear. The opening
// word 0 already means column 0, so a first click there reverses it.
TEST_F(SetupLayers, HeaderClicksChooseTheColumnThenFlipTheDirection) {
    struct Case {
        const char* name;
        int word, column, expected;
    } cases[] = {
        {"first click on a column", 0, 2, 2},
        {"the same column again", 2, 2, 0x12},
        {"and once more", 0x12, 2, 2},
        {"another column drops the direction", 0x12, 4, 4},
        {"column 0 from the opening word", 0, 0, 0x10},
    };
    for (const Case& c : cases) EXPECT_EQ(NextLayerSortWord(c.word, c.column), c.expected) << c.name;
}

// Screen cells hold RGB and print cells hold CMY, so a print swatch is the complement: FFFFFF
// minus 00FFFF gives FF0000. A leading 01 adds the hidden flag to the swatch but does not change
// the colour or the six digits shown.
TEST_F(SetupLayers, ColourCellsShowTheirSwatchAndLastSixDigits) {
    struct Case {
        const char* name;
        const char* cell;
        bool print;
        uint32_t swatch;
    } cases[] = {
        {"a shown screen colour", "00FF8000", false, 0xFF8000},
        {"a hidden screen colour", "01FF8000", false, 0xFF8000 | kLayerSwatchHidden},
        {"a print colour in CMY", "0000FFFF", true, 0xFF0000},
        {"white printed as nothing", "00000000", true, 0xFFFFFF},
        {"a print colour left out", "01FFFFFF", true, 0x000000 | kLayerSwatchHidden},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LayerSwatchColour(c.cell, c.print), c.swatch) << c.name;
        EXPECT_EQ(LayerColourDigits(c.cell), std::string(c.cell).substr(2)) << c.name;
    }
    // The digits sit in pairs after the swatch: 2c + 32, one character
    // apart, a further pixel between the pairs.
    std::vector<int> centres;
    // With a character width of 7 the first centre is 2 * 7 + 32 = 46; the steps then alternate
    // between 8 inside a pair and 10 to the next pair.
    for (int k = 0; k < 6; k++) centres.push_back(LayerColourDigitCentre(7, k));
    EXPECT_EQ(centres, (std::vector<int>{46, 54, 64, 72, 82, 90}));
}
