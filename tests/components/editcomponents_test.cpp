// The Edit Components values: rows from the document, cells marking their
// row only when the text changes, and a confirmation that writes Flags,
// rotation and fields as one undo step, keeps what was not shown, and
// re-sorts and re-measures.
#include "components/editcomponents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/undo.h"
#include "format/records.h"
#include "core/componentfields.h"

namespace {

class EditComponentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = NewEditingWindowRecord(kEditorPcb, 0);
        doc = CreateDataFile(window, "board.pcb", 2u << 16);
        window->ActiveDataFile = doc;
        Cell* cursor = doc;
        for (const char* line : {
                 "Component:: Flags:49 Bounds:0,0;1,1 Rotation:30.4\xB0 Name:\"7400a\" P1:\"U1a\" P2:\"Quad\tNAND\"",
                 "Text:: Layer:1 Height:.1 InsertionPoint:0,0 Data:&1", "EndComp:: InsertionPoint:.5,.5",
                 "Component:: Bounds:2,0;3,1 Name:\"R\" P1:\"R5\"", "EndComp:: InsertionPoint:2.5,.5"})
            cursor = ParseNativeRecord(doc, cursor, line, 0, 0, 1, 0);
    }
    void TearDown() override {
        ReleaseCellTree(WindowRing(window));
        FreeEditingWindowRecord(window);
    }
    std::vector<Cell*> Components() {
        std::vector<Cell*> found;
        for (Cell* m = NextMember(doc); m != doc; m = NextMember(m))
            if (ItemKind(m) == kItemComponent) found.push_back(m);
        return found;
    }
    std::string Field(Cell* c, int n) {
        char text[128];
        GetComponentField(c, text, sizeof text, n, -1);
        return text;
    }
    double Rotation(Cell* c) {
        ComponentCells cells;
        IndexComponentCells(&cells, c);
        return GetCellValue(cells.rotation) * 360;
    }
    EditingWindow* window = nullptr;
    Cell* doc = nullptr;
};

TEST_F(EditComponentsTest, RowsShowFieldsRotationAndFlags) {
    std::vector<EditComponentRow> rows = EditComponentRows(doc);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].cell[0], "1");
    EXPECT_EQ(rows[0].cell[1], "7400a");
    EXPECT_EQ(rows[0].cell[2], "U1a");
    EXPECT_EQ(rows[0].cell[3], "Quad\\tNAND");   // a tab shown escaped
    EXPECT_EQ(rows[0].cell[11], "30\xB0");
    EXPECT_EQ(rows[0].cell[12], "01");            // Flags 49 = 0x31: bits 2-3 0, bits 0-1 1
    EXPECT_EQ(rows[1].cell[12], "00");
    EXPECT_TRUE(EditComponentRows(nullptr).empty());
}

TEST_F(EditComponentsTest, OnlyAChangedTextMarksTheRow) {
    std::vector<EditComponentRow> rows = EditComponentRows(doc);
    EXPECT_EQ(SetEditComponentCell(&rows[0], 2, "U1a"), 0);
    EXPECT_FALSE(IsEditComponentRowChanged(rows[0]));
    EXPECT_EQ(SetEditComponentCell(&rows[0], 0, "9"), 0);
    EXPECT_EQ(ConfirmEditComponents(doc, rows), 0);   // nothing changed: the document untouched
    EXPECT_FALSE(NeedsSaving(doc));
    EXPECT_EQ(SetEditComponentCell(&rows[0], 2, "u1a"), 1);   // a case change counts
    EXPECT_EQ(rows[0].cell[0], "1*");
    EXPECT_EQ(SetEditComponentCell(&rows[0], 2, "U1a"), 1);
    EXPECT_EQ(rows[0].cell[0], "1*");                 // marked once
}

TEST_F(EditComponentsTest, ConfirmWritesOneUndoStepAndKeepsWhatWasNotShown) {
    Cell* gate = Components()[0];
    std::vector<EditComponentRow> rows = EditComponentRows(doc);
    SetEditComponentCell(&rows[0], 12, "12");       // Flags digits 1, 2
    SetEditComponentCell(&rows[0], 2, "U12345a");   // a new, longer reference id
    SetEditComponentCell(&rows[0], 6, "SN74");      // P5, missing until now
    SetEditComponentCell(&rows[0], 7, "");          // P6 missing and empty: not made
    int records = ConfirmEditComponents(doc, rows);
    EXPECT_GT(records, 0);
    EXPECT_TRUE(NeedsSaving(doc));
    EXPECT_EQ(gate->value, 0x30 | 6);               // 12 stores 6; the bits above kept
    EXPECT_NEAR(Rotation(gate), 30.4, 1e-9);        // its cell did not change: not rounded
    EXPECT_EQ(Field(gate, 1), "U12345a");
    EXPECT_EQ(Field(gate, 5), "SN74");
    EXPECT_EQ(Field(gate, 2), "Quad\tNAND");        // unchanged, unescaped as it was
    // The Component moved behind R5 in the sorted order (U after R).
    EXPECT_EQ(Components()[1], gate);

    ASSERT_EQ(UndoStep(window, 0), 1);              // one Undo reverts the confirmation
    EXPECT_EQ(gate->value, 49);
    EXPECT_EQ(Field(gate, 1), "U1a");
    EXPECT_EQ(Field(gate, 5), "");
    EXPECT_FALSE(NeedsSaving(doc));

    rows = EditComponentRows(doc);
    for (EditComponentRow& row : rows)
        if (row.cell[2] == "R5") SetEditComponentCell(&row, 11, "90\xB0");
    EXPECT_GT(ConfirmEditComponents(doc, rows), 0);
    Cell* r = nullptr;
    for (Cell* c : Components())
        if (Field(c, 1) == "R5") r = c;
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(Rotation(r), 90, 1e-9);             // a rotation made where there was none
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_NEAR(Rotation(r), 0, 1e-9);
}

}  // namespace

namespace {

EditComponentRow RowOf(const char* name, const char* reference, const char* value = "") {
    EditComponentRow row{0, {}, {}};
    row.cell[kEditColumnName] = name;
    row.cell[kEditColumnName + 1] = reference;
    row.cell[kEditColumnName + 2] = value;
    return row;
}

TEST(EditComponentsList, RowIconsFollowTheReferenceLetterOrTheName) {
    struct Case { const char* name; const char* reference; const char* value; const char* code; } cases[] = {
        {"7400", "U1a", "", "U"},
        {"R", "R5", "4K7", "R"},
        {"TO92", "Q1", "2N2222 npn", "NPN"},
        {"TO92", "Q2", "BC557 PNP", "PNP"},
        {"TO220", "Q3", "IRF9540 Pch", "PCH"},
        {"TO220-GDS", "Q4", "", "NCH"},
        {"TO92", "Q5", "", "Q"},
        {"$$gnd", "", "", "GND"},
        {"$$ttlx", "", "", "TTL"},
        {"$$", "", "", ""},
        {"CON", "W1", "", ""},   // a letter without an icon
        {"X", "", "", ""},
    };
    for (const Case& c : cases) {
        const int index = EditComponentIconIndex(RowOf(c.name, c.reference, c.value));
        const std::string code = index < kEditComponentIconCount ? kEditComponentIconCodes[index] : "";
        EXPECT_EQ(code, c.code) << c.name << " " << c.reference;
    }
}

TEST(EditComponentsList, RowsSortByNumberRotationReferenceAndText) {
    EditComponentRow a = RowOf("7400", "U9"), b = RowOf("74138", "U10");
    a.cell[0] = "10*", b.cell[0] = "9";
    a.cell[kEditColumnRotation] = "90\xB0", b.cell[kEditColumnRotation] = "270\xB0";
    EXPECT_GT(CompareEditComponentRows(a, b, 0, 0), 0);
    EXPECT_LT(CompareEditComponentRows(a, b, kEditColumnRotation, 0), 0);
    EXPECT_LT(CompareEditComponentRows(a, b, kEditColumnName + 1, 0), 0);
    EXPECT_GT(CompareEditComponentRows(a, b, kEditColumnName + 1, 1), 0);
    EXPECT_LT(CompareEditComponentRows(a, b, kEditColumnName, 0), 0);   // 7400 before 74138
    // Only the first 31 characters count.
    EditComponentRow c = RowOf(std::string(31, 'A').append("B").c_str(), ""),
                     d = RowOf(std::string(31, 'A').append("A").c_str(), "");
    EXPECT_EQ(CompareEditComponentRows(c, d, kEditColumnName, 0), 0);
}

TEST(EditComponentsList, VisibleColumnsAndTheColumnUnderAClick) {
    const int widths[kEditComponentColumns] = {20, 50, 40, 60, 60, 60, 60, 60, 40, 100, 50, 40, 30};
    int first = 0, last = 0;
    VisibleEditColumns(widths, kEditComponentColumns, 0, 300, &first, &last);
    EXPECT_EQ(first, 1);   // never column 0
    EXPECT_EQ(last, 5);    // column 5 ends at 290 (286 inside), column 6 at 350
    VisibleEditColumns(widths, kEditComponentColumns, 60, 300, &first, &last);
    EXPECT_EQ(first, 2);   // column 1 starts 40 pixels left of the view
    EXPECT_EQ(last, 6);
    VisibleEditColumns(widths, kEditComponentColumns, 0, 10, &first, &last);
    EXPECT_EQ(last, first);   // not even column 1 fits: the cursor still has a column
    struct Click { int x, column; } clicks[] = {{10, 1}, {70, 1}, {71, 2}, {669, 12}, {670, 12}, {671, -1}};
    for (const Click& c : clicks) EXPECT_EQ(EditColumnAt(widths, kEditComponentColumns, c.x), c.column) << c.x;
}

TEST(EditComponentsList, TheCellCursorWalksRowsAndWrapsAtTheVisibleColumns) {
    // Three rows; columns 2 to 6 in view.
    struct Case { const char* name; EditCellKey key; int row, column, moved, toRow, toColumn; } cases[] = {
        {"down", kCellDown, 0, 3, 1, 1, 3},
        {"down from the last row", kCellDown, 2, 3, 0, 2, 3},
        {"up from row 0", kCellUp, 0, 3, 0, 0, 3},
        {"up onto column 0 of row 1 takes the first column", kCellUp, 2, 0, 1, 1, 2},
        {"up onto column 0 of row 0 stays (no cell)", kCellUp, 1, 0, 1, 0, 0},
        {"space", kCellRight, 1, 4, 1, 1, 5},
        {"space at the last column wraps down", kCellRight, 1, 6, 1, 2, 2},
        {"space at the last column of the last row", kCellRight, 2, 6, 0, 2, 6},
        {"backspace", kCellLeft, 1, 4, 1, 1, 3},
        {"backspace at the first column wraps up", kCellLeft, 1, 2, 1, 0, 6},
        {"backspace at the first column of row 0", kCellLeft, 0, 2, 0, 0, 2},
    };
    for (const Case& c : cases) {
        int row = c.row, column = c.column;
        EXPECT_EQ(MoveEditCell(c.key, 3, 2, 6, &row, &column), c.moved) << c.name;
        EXPECT_EQ(row, c.toRow) << c.name;
        EXPECT_EQ(column, c.toColumn) << c.name;
    }
}

}  // namespace

#include "core/textchain.h"
#include "graphic/view.h"
#include "resources/commandcodes.rh"
#include "graphic/commanddispatch.h"
#include "tests/commands/commandscript.h"

namespace {

class EditPlacedComponentTest : public commandscript::CommandTest {};

// A part placed with the Place command, then its value (P2) and modifier
// (P3) changed in the dialog: the first Undo takes both back, Redo does
// them again, and a second Undo takes back the placing. P2 and P3 records
// share their keys with the document's undo and redo stacks.
TEST_F(EditPlacedComponentTest, UndoTakesBackTheEditBeforeThePlacing) {
    Cell* ring = GetDefaultComponentText(head);
    for (const char* l : {"Component:: Bounds:-.1,-.1;.1,.1 Name:\"DIP14\" P1:\"U1\" P2:\"DIP14\" P3:\"HC\"",
                          "Pad:: Layer:1 Type:T1 Center:0,0 Size:.06\"", "EndComp:: InsertionPoint:0,0"}) {
        Cell* line = AllocTaggedCell(kTagTextLine);
        StoreCellText(line, l);
        ListInsertBefore(line, ring);
    }
    MoveTo(2, 3);
    ASSERT_EQ(Command(CMD_PLACE_COMPONENT, kSourceKey), 1);
    Click(4, 3);
    std::vector<EditComponentRow> rows = EditComponentRows(head);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].cell[3], "DIP14");
    SetEditComponentCell(&rows[0], 3, "74HC04");
    SetEditComponentCell(&rows[0], 4, "LS");
    EXPECT_GT(ConfirmEditComponents(head, rows), 0);
    EXPECT_EQ(EditComponentRows(head)[0].cell[3], "74HC04");
    ASSERT_EQ(UndoStep(window, 0), 1);
    rows = EditComponentRows(head);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].cell[3], "DIP14");
    EXPECT_EQ(rows[0].cell[4], "HC");
    ASSERT_EQ(RedoStep(window, 0), 1);
    rows = EditComponentRows(head);
    EXPECT_EQ(rows[0].cell[3], "74HC04");
    EXPECT_EQ(rows[0].cell[4], "LS");
    ASSERT_EQ(UndoStep(window, 0), 1);
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_TRUE(EditComponentRows(head).empty());
}

}  // namespace
