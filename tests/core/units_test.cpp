// Units look-ups: a window's units table and a DataFile's Units record, with
// decimal and ratio factors, and the loading of the one from the other.
#include "core/units.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/datafile.h"
#include "core/editwindow.h"

namespace {

// Appends a pair of a factor cell and a name cell to the record's chain.
void AddUnit(Cell* record, uint16_t index, double factor, const char* name) {
    // The walk starts at the record itself, so a record with an empty chain works too and a new
    // pair always lands at the tail.
    Cell* last = record;
    while (last->link) last = last->link;
    // The word holds 3 in its low byte, 5 in the next and the unit's index in the upper half:
    // index 2 gives 0x00020503.
    Cell* value = AllocTaggedCell(3 | (5u << 8) | (uint32_t(index) << 16));
    value->a.d = factor;
    Cell* label = AllocTaggedCell(15 | (uint32_t(index) << 16));
    std::memcpy(&label->a, name, std::strlen(name));
    last->link = value;
    value->link = label;
}

// Appends an ordinary pair first, then turns its factor cell into a ratio of two floats.
void AddRatioUnit(Cell* record, uint16_t index, float numerator, float denominator, const char* name) {
    AddUnit(record, index, 0.0, name);
    // AddUnit has just added two cells, so link is not null here. The walk stops one short of the
    // end, at the factor cell before its name.
    Cell* value = record->link;
    while (value->link->link) value = value->link;
    value->subType = 15;
    // Clears the whole field before the numerator fills only part of it.
    value->a.u = 0;
    value->a.f[0] = numerator;
    value->b.f[0] = denominator;
}

// Gives each test a window and a document whose Units record skips index 1 and has no "mm", so the
// window's default table and the record can be told apart.
class UnitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = NewEditingWindowRecord(2, 0);
        head = CreateDataFile(window, "C:\\board.pcb", 2 << 16);
        Cell* units = GetHeaderRecord(head, kHeaderKeyUnits);
        AddUnit(units, 0, 1.0, "\"");
        AddUnit(units, 2, 25400.0, "um");
        AddRatioUnit(units, 3, 254.0f, 100.0f, "cm");
        AddRatioUnit(units, 4, 7.0f, 0.0f, "seven");
        AddUnit(units, 5, 0.0254, "metre-long");   // longer than a table name holds
    }
    void TearDown() override {
        // The ring is reached through the window, so it goes before the window is freed.
        ReleaseCellTree(WindowRing(window));
        FreeEditingWindowRecord(window);
    }
    EditingWindow* window = nullptr;
    Cell* head = nullptr;
};

}  // namespace

TEST_F(UnitsTest, LooksUpTheWindowsTable) {
    struct Case { const char* name; int index; double factor; };
    // Names match by case, and "cm" misses because only the document's record has it. A miss gives
    // index 0 and factor 1.0, the same answer as a match on the inch entry.
    const Case cases[] = {{"mm", 1, 25.4}, {"\"", 0, 1.0}, {"MM", 0, 1.0}, {"cm", 0, 1.0}, {"", 0, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from -1 shows that a miss writes the factor too.
        double factor = -1;
        EXPECT_EQ(GetUnitFactor(WindowRing(window), c.name, &factor), c.index);
        EXPECT_DOUBLE_EQ(factor, c.factor);
    }
    EXPECT_EQ(GetUnitFactor(WindowRing(window), "mm", nullptr), 1);
}

TEST_F(UnitsTest, LooksUpTheUnitsRecord) {
    struct Case { const char* name; int index; double factor; };
    const Case cases[] = {
        {"um", 2, 25400.0},
        {"cm", 3, 2.54},                 // a ratio
        {"seven", 4, 7.0},               // a ratio over 0: the numerator
        {"metre-long", 5, 0.0254},
        {"mm", 0, 1.0},                  // not in this record
        {"UM", 0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double factor = -1;
        EXPECT_EQ(GetUnitFactor(head->link, c.name, &factor), c.index);
        // The tolerance leaves room for 254/100 worked out in single precision.
        EXPECT_NEAR(factor, c.factor, 1e-6);
        EXPECT_EQ(GetUnitIndex(head, c.name), c.index);
    }
    // A document without units entries answers like a miss, and so does a null pointer below.
    Cell* bare = CreateDataFile(window, nullptr, 2 << 16);
    double factor = -1;
    EXPECT_EQ(GetUnitFactor(bare->link, "um", &factor), 0);
    EXPECT_EQ(factor, 1.0);
    EXPECT_EQ(GetUnitIndex(bare, "um"), 0);
    EXPECT_EQ(GetUnitFactor(nullptr, "um", &factor), 0);
    EXPECT_EQ(GetUnitIndex(nullptr, "um"), 0);
}

TEST_F(UnitsTest, LoadsTheTableFromTheActiveDocument) {
    // A stale factor in an entry the defaults leave at 1.0 shows that loading resets the table
    // even when it returns 0.
    window->UnitsTable[7].factor = 99.0;
    EXPECT_EQ(LoadUnitsTable(window), 0);   // nothing active: defaults only
    EXPECT_EQ(window->UnitsTable[7].factor, 1.0);
    EXPECT_STREQ(window->UnitsTable[1].name, "mm");

    window->ActiveDataFile = head;
    ASSERT_EQ(LoadUnitsTable(window), 1);
    const UnitEntry* table = window->UnitsTable;
    EXPECT_STREQ(table[0].name, "\"");
    EXPECT_EQ(table[0].factor, 1.0);
    EXPECT_STREQ(table[1].name, "mm");      // kept: the record does not name entry 1
    EXPECT_EQ(table[1].factor, 25.4);
    EXPECT_STREQ(table[2].name, "um");
    EXPECT_EQ(table[2].factor, 25400.0);
    EXPECT_NEAR(table[3].factor, 2.54, 1e-6);
    EXPECT_STREQ(table[5].name, "metre-l");  // cut to what an entry holds
    EXPECT_STREQ(table[6].name, "");
    EXPECT_EQ(table[6].factor, 1.0);
    double factor;
    // The same look-up on the window now finds a unit that came from the document.
    EXPECT_EQ(GetUnitFactor(WindowRing(window), "um", &factor), 2);
    EXPECT_EQ(factor, 25400.0);
}
