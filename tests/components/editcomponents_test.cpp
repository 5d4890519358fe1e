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
