// The view of a graphic window: world-to-screen and back with the painters'
// unrounded mapping and scrolling, the grid step from the Gridsnaps record
// and snapping, the settings copied from a document into the window (units,
// zero point, display, block region, current layer) and the three document
// tests.
#include "graphic/view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/datafile.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "core/units.h"
#include "tests/core/test_items.h"
#include "tests/testfiles.h"

using namespace testitems;

namespace {

// Stands in for damaged stored numbers. NaN is unequal even to itself, so the tests check the
// fallback result instead of comparing with it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Gives each test a PCB window with one active document. Tests that need more documents get them
// from NewDoc, and TearDown releases those too.
class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = NewEditingWindowRecord(kEditorPcb, 0);
        ASSERT_NE(window, nullptr);
        doc = CreateDataFile(window, "C:\\work\\board.pcb", uint32_t(kEditorPcb) << 16 | 0x4336);
        ASSERT_NE(doc, nullptr);
        window->ActiveDataFile = doc;
        // The rectangle does not start at 0,0, so a mapping that forgets to add left or bottom
        // gives wrong results. At zoom 100 the 400 x 300 pixels show 4 x 3 world units, from (1,
        // 2) at the bottom left to (5, 5) at the top right.
        window->WindowRect = {100, 50, 500, 350};   // 400 x 300 pixels
        window->Zoom = 100.0;
        window->ViewOrigin = {1.0, 2.0};
    }
    void TearDown() override {
        // Documents are released through the fixture's own pointers, since several tests set the
        // window's ActiveDataFile to null before they end.
        for (Cell* head : others) ReleaseCellTree(head->link);
        ReleaseCellTree(doc->link);
        FreeEditingWindowRecord(window);
    }
    // Another document, released at the end.
    Cell* NewDoc(const char* path, int kind) {
        // The editor kind goes into the upper 16 bits of the type word. The document is created
        // without a window, so the fixture's window and active document stay as they are.
        Cell* head = CreateDataFile(nullptr, path, uint32_t(kind) << 16 | 0x4336);
        others.push_back(head);
        return head;
    }
    // The Gridsnaps record of the document with one grid value.
    void SetGrid(uint8_t tag, uint8_t subType, CellWord a, CellWord b) {
        Cell* record = GetHeaderRecord(doc, kHeaderKeyGridsnaps);
        // The old grid cells go first, so the record holds just the new one and each table row
        // starts fresh; the record itself stays in the document.
        FreeChain(record);
        ChainAppendValue(record, tag, subType, a, b);
    }
    EditingWindow* window = nullptr;
    Cell* doc = nullptr;
    std::vector<Cell*> others;
};

// A unit pair of the Units record: factor cell and name cell of index i.
void AddUnit(Cell* head, int index, double factor, int precision, const char* name) {
    // GetHeaderRecord makes the Units record if it is missing, so the first unit added to a
    // document needs no preparation.
    testfiles::AddUnit(GetHeaderRecord(head, kHeaderKeyUnits), uint16_t(index), factor, precision, name);
}

}  // namespace

// ---- The transform

TEST_F(ViewTest, WorldToScreenAndBack) {
    // The offset from the origin is scaled and rounded first, then added to left or subtracted
    // from bottom. For 1.125 the offset is 12.5 pixels, which becomes 13: column 100 + 13 = 113
    // and row 350 - 13 = 337. For 0.993 the offset is -0.7; adding a half and truncating gives 0,
    // so the column stays 100.
    struct Case {
        const char* name;
        double x, y;
        int32_t column, row;
    } const cases[] = {
        {"the origin is the bottom-left pixel", 1.0, 2.0, 100, 350},
        {"one inch right and up", 2.0, 3.0, 200, 250},
        {"half a pixel rounds away from the origin", 1.125, 2.125, 113, 337},
        {"less than half a pixel rounds back", 1.12, 2.12, 112, 338},
        {"left of the origin truncates toward zero", 0.993, 2.0, 100, 350},
        {"the top-right corner", 5.0, 5.0, 500, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenPoint p = WorldToScreenPoint(window, c.x, c.y);
        EXPECT_EQ(p.x, c.column);
        EXPECT_EQ(p.y, c.row);
    }
    // The painters' mapping is the same without the rounding.
    EXPECT_DOUBLE_EQ(WorldToScreenX(window, 1.125), 112.5);
    EXPECT_DOUBLE_EQ(WorldToScreenY(window, 2.125), 337.5);
    // A client pixel maps back onto the world point drawn there.
    WorldPoint w = ClientToWorld(window, 150.0, 300.0);
    // Client pixels count from the window's own top-left corner. Column 150 is 1.5 units right of
    // the origin, 1 + 1.5 = 2.5, and row 300 is the bottom edge of the 300 pixel high window, so y
    // is the origin's 2.0.
    EXPECT_DOUBLE_EQ(w.x, 2.5);
    EXPECT_DOUBLE_EQ(w.y, 2.0);
    ScreenPoint back = WorldToScreenPoint(window, w.x, w.y);
    // The way back yields screen pixels, not client pixels, so the window's left and top have to
    // be added before comparing.
    EXPECT_EQ(back.x, window->WindowRect.left + 150);
    EXPECT_EQ(back.y, window->WindowRect.top + 300);
}

TEST_F(ViewTest, DegenerateViewsStayBounded) {
    // Converting a double outside the int range is undefined in C++, so huge coordinates must be
    // bounded first. The result still has to lie far off screen on the correct side: a y far below
    // the view gives a large positive row.
    ScreenPoint far = WorldToScreenPoint(window, 1e300, -1e300);
    EXPECT_GT(far.x, 1 << 29);
    EXPECT_GT(far.y, 1 << 29);
    // A NaN coordinate counts as no offset, which puts the point on the view origin's pixel, (100,
    // 350).
    ScreenPoint nan = WorldToScreenPoint(window, kNaN, kNaN);
    EXPECT_EQ(nan.x, 100);
    EXPECT_EQ(nan.y, 350);

    // Zoom is the divisor when going from pixels to world units. With 0 the mapping returns the
    // view origin, and scrolling reports 0 and leaves the origin alone.
    window->Zoom = 0.0;
    WorldPoint w = ClientToWorld(window, 10.0, 10.0);
    EXPECT_EQ(w.x, 1.0);
    EXPECT_EQ(w.y, 2.0);
    EXPECT_EQ(ScrollView(window, 5, 5), 0);
    EXPECT_EQ(window->ViewOrigin.x, 1.0);
}

TEST_F(ViewTest, ScrollingMovesThePictureByThePixels) {
    ScreenPoint before = WorldToScreenPoint(window, 3.0, 3.0);
    // The arguments are the picture's movement in screen pixels, with rows growing downward, so
    // -40 moves it up.
    ASSERT_EQ(ScrollView(window, 25, -40), 1);   // right and up
    ScreenPoint after = WorldToScreenPoint(window, 3.0, 3.0);
    EXPECT_EQ(after.x, before.x + 25);
    EXPECT_EQ(after.y, before.y - 40);
    // The origin moves against the picture in x: 1 - 25 / 100 = 0.75. World y points up while rows
    // point down, so there the signs agree: 2 - 40 / 100 = 1.6.
    EXPECT_DOUBLE_EQ(window->ViewOrigin.x, 0.75);
    EXPECT_DOUBLE_EQ(window->ViewOrigin.y, 1.6);
}

// ---- Grid and snapping

TEST_F(ViewTest, GridUnitFromTheGridsnapsRecord) {
    AddUnit(doc, 1, 25.4, 3, "mm");
    AddUnit(doc, 2, 0.0, 3, "zero");
    ASSERT_EQ(LoadUnitsTable(window), 1);
    // Written after loading, so the 0 is in the table whatever LoadUnitsTable made of the record's
    // value.
    window->UnitsTable[2].factor = 0.0;   // a damaged table: repaired when met
    // The second argument of ValueSubType picks the unit, whose factor divides the stored value:
    // 1.27 / 25.4 = 0.05. Tag 8 holds a ratio as two floats, so 1 and 40 in millimetres give 0.025
    // / 25.4. A ratio lacking its denominator becomes 0.001 of its unit and keeps its format,
    // while an unusable length or another tag gives plain 0.001 and format 3.
    struct Case {
        const char* name;
        uint8_t tag, subType;
        CellWord a, b;
        double step;
        uint32_t format;
    } const cases[] = {
        {"a length in inches", 4, ValueSubType(4, 0), WordOf(0.05), WordOfInt(0), 0.05, ValueSubType(4, 0)},
        {"a length in millimetres", 4, ValueSubType(2, 1), WordOf(1.27), WordOfInt(0), 0.05, ValueSubType(2, 1)},
        {"a ratio in millimetres", 8, ValueSubType(15, 1), WordOfFloat(1.0f), WordOfFloat(40.0f), 0.025 / 25.4,
         ValueSubType(15, 1)},
        {"a ratio without numerator counts 1", 8, ValueSubType(15, 0), WordOfFloat(0.0f), WordOfFloat(8.0f), 0.125,
         ValueSubType(15, 0)},
        {"a ratio without denominator", 8, ValueSubType(15, 1), WordOfFloat(3.0f), WordOfFloat(0.0f), 0.001 / 25.4,
         ValueSubType(15, 1)},
        {"a unit of factor 0 is taken as 1", 4, ValueSubType(3, 2), WordOf(0.2), WordOfInt(0), 0.2,
         ValueSubType(3, 2)},
        {"a step of 0 falls back", 4, ValueSubType(4, 1), WordOf(0.0), WordOfInt(0), 0.001, 3},
        {"a negative step falls back", 4, ValueSubType(4, 0), WordOf(-0.1), WordOfInt(0), 0.001, 3},
        {"a NaN step falls back", 4, ValueSubType(4, 0), WordOf(kNaN), WordOfInt(0), 0.001, 3},
        {"another kind of cell", 5, ValueSubType(4, 0), WordOf(0.5), WordOfInt(0), 0.001, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetGrid(c.tag, c.subType, c.a, c.b);
        // Cleared so that a step left by the previous row cannot pass for this row's result.
        window->GridStep = 0.0;
        EXPECT_DOUBLE_EQ(GridUnit(window), c.step);
        EXPECT_DOUBLE_EQ(window->GridStep, c.step);
        EXPECT_EQ(window->GridFormat, c.format);
    }
    // GridUnit writes the repair into the window's table, so later users of unit 2 also divide by
    // 1.
    EXPECT_EQ(window->UnitsTable[2].factor, 1.0);

    // Without a record, and without a document.
    DeleteRecord(FindHeaderRecord(doc, kHeaderKeyGridsnaps));
    // A missing record and a missing document both end in the default step, so callers always get
    // a positive number to divide by.
    EXPECT_DOUBLE_EQ(GridUnit(window), 0.001);
    window->ActiveDataFile = nullptr;
    EXPECT_DOUBLE_EQ(GridUnit(window), 0.001);
    EXPECT_EQ(window->GridFormat, 3u);
}

TEST_F(ViewTest, SnappingToTheNearestGridPoint) {
    // The arguments are value, step and zero point; the grid runs through the zero point, not
    // through 0. (0.12 - 0.05) / 0.1 = 0.7 rounds to 1, giving 0.15, while 0.09 gives 0.4, rounds
    // to 0 and lands on 0.05.
    EXPECT_NEAR(SnapToGrid(0.12, 0.1, 0.05), 0.15, 1e-12);
    EXPECT_NEAR(SnapToGrid(0.09, 0.1, 0.05), 0.05, 1e-12);
    // Negative values must also go to the nearest point: -2.6 steps becomes -3 and -2.4 becomes
    // -2. Plain truncation would turn both into -2.
    EXPECT_NEAR(SnapToGrid(-0.26, 0.1, 0.0), -0.3, 1e-12);
    EXPECT_NEAR(SnapToGrid(-0.24, 0.1, 0.0), -0.2, 1e-12);

    // Axis bit 1 selects x and bit 2 selects y; 0 means both, like 3. The remainder is the
    // cursor's old place minus the snapped one: 0.12 - 0.15 = -0.03 and 0.09 - 0.05 = 0.04.
    struct Case {
        const char* name;
        int axes;
        double x, y, remainderX, remainderY;
    } const cases[] = {
        {"both axes", 0, 0.15, 0.05, -0.03, 0.04},
        {"both axes, flags 3", 3, 0.15, 0.05, -0.03, 0.04},
        {"x only", 1, 0.15, 0.09, -0.03, 9.0},
        {"y only", 2, 0.12, 0.05, 9.0, 0.04},
    };
    SetGrid(4, ValueSubType(1, 0), WordOf(0.1), WordOfInt(0));
    window->ZeroPoint = {0.05, 0.05};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->GridStep = 0.0;   // taken from the record on the way
        window->CursorPoint = {0.12, 0.09};
        // 9.0 is a marker no snap here can produce. Finding it afterwards shows that an axis left
        // out keeps its remainder as well as its coordinate.
        window->SnapRemainder = {9.0, 9.0};
        EXPECT_EQ(SnapCursorPoint(window, c.axes), 1);
        EXPECT_DOUBLE_EQ(window->GridStep, 0.1);
        EXPECT_NEAR(window->CursorPoint.x, c.x, 1e-12);
        EXPECT_NEAR(window->CursorPoint.y, c.y, 1e-12);
        EXPECT_NEAR(window->SnapRemainder.x, c.remainderX, 1e-12);
        EXPECT_NEAR(window->SnapRemainder.y, c.remainderY, 1e-12);
    }
}

// ---- Settings copied from the document

TEST_F(ViewTest, UnitsTableTakesTheDefaultPrecisionFromTheBasicUnit) {
    // A value neither expected result uses, so the 5 below must have been written by the call even
    // though it returns 0.
    window->UnitDecimals = 9;
    EXPECT_EQ(LoadUnitsTable(window), 0);
    EXPECT_EQ(window->UnitDecimals, 5);   // no Units record
    AddUnit(doc, 0, 1.0, 3, "\"");
    AddUnit(doc, 1, 25.4, 2, "mm");
    EXPECT_EQ(LoadUnitsTable(window), 1);
    EXPECT_EQ(window->UnitDecimals, 3);   // entry 0's precision, not entry 1's
    EXPECT_EQ(window->UnitsTable[1].factor, 25.4);
}

TEST_F(ViewTest, CurrentLayerLivesInTheDisplayRecord) {
    EXPECT_EQ(CurrentLayer(window), 0);
    EXPECT_EQ(FindHeaderRecord(doc, kHeaderKeyDisplay), nullptr);   // reading makes nothing
    // Setting a layer creates the Display record when needed and stores the number in the record
    // cell's own value, not in a sub cell. The result tells whether anything changed, so 0 covers
    // both the same layer again and no document.
    EXPECT_EQ(SetCurrentLayer(window, 7), 1);
    EXPECT_EQ(CurrentLayer(window), 7);
    EXPECT_EQ(FindHeaderRecord(doc, kHeaderKeyDisplay)->value, 7);
    EXPECT_EQ(SetCurrentLayer(window, 7), 0);   // no change
    window->ActiveDataFile = nullptr;
    EXPECT_EQ(SetCurrentLayer(window, 3), 0);
    EXPECT_EQ(CurrentLayer(window), 0);
}

TEST_F(ViewTest, ZeroPointIsMadeWhenMissingAndReadSafely) {
    // Starts away from zero to show that a document without the record resets the window's point.
    window->ZeroPoint = {5.0, 5.0};
    EXPECT_EQ(LoadZeroPoint(window), 1);
    EXPECT_EQ(window->ZeroPoint.x, 0.0);
    EXPECT_EQ(window->ZeroPoint.y, 0.0);
    Cell* record = FindHeaderRecord(doc, kHeaderKeyZeroPoint);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(FindSubCell(record, 4), nullptr);
    ASSERT_NE(FindSubCell(record, 8), nullptr);
    EXPECT_EQ(FindSubCell(record, 4)->subType, kCoordinateSubType);

    SetCellDouble(FindSubCell(record, 4), 1.25);
    // Each coordinate is checked by itself: the NaN in y is read as 0 while the valid x of 1.25 is
    // still taken.
    SetCellDouble(FindSubCell(record, 8), kNaN);
    EXPECT_EQ(LoadZeroPoint(window), 1);
    EXPECT_EQ(window->ZeroPoint.x, 1.25);
    EXPECT_EQ(window->ZeroPoint.y, 0.0);

    // Without a document the call fails and the window keeps its last zero point, unlike the reset
    // for a missing record.
    window->ActiveDataFile = nullptr;
    EXPECT_EQ(LoadZeroPoint(window), 0);
    EXPECT_EQ(window->ZeroPoint.x, 1.25);
}

TEST_F(ViewTest, ViewSettingsCopyTheDisplayCells) {
    window->DotColor = 0x123456;
    window->DrawModes = 0x55;
    // The result is the draw modes found in the document, not those in the window: it is 0 here
    // while the window keeps 0x55. Loading also creates the Display record.
    EXPECT_EQ(LoadViewSettings(window), 0u);   // a new, empty record
    EXPECT_NE(FindHeaderRecord(doc, kHeaderKeyDisplay), nullptr);
    EXPECT_EQ(window->DotColor, 0x123456u);    // nothing there: left as it was
    EXPECT_EQ(window->DrawModes, 0x55u);

    Cell* record = FindHeaderRecord(doc, kHeaderKeyDisplay);
    // ChainAppendValue returns the cell it added, so passing that on keeps the cells in the order
    // written.
    Cell* last = record;
    last = ChainAppendValue(last, 0x21, 0, WordOfInt(0x00030607), WordOfInt(0));
    last = ChainAppendValue(last, 0x22, ValueSubType(3, 0), WordOf(0.1), WordOfInt(0));
    last = ChainAppendValue(last, 0x23, 0, WordOfInt(0xFFFFFF), WordOfInt(0));
    last = ChainAppendValue(last, 0x24, 0, WordOfInt(0x909090), WordOfInt(0));
    last = ChainAppendValue(last, 0x25, 0, WordOfInt(0xFFFFFE), WordOfInt(0));
    last = ChainAppendValue(last, 0x26, 0, WordOfInt(0xFFFF00), WordOfInt(0));
    last = ChainAppendValue(last, 0x27, 0, WordOfInt(0x00FF00), WordOfInt(0));   // ratsnest: not copied
    EXPECT_EQ(LoadViewSettings(window), 0x00030607u);
    EXPECT_EQ(window->DrawModes, 0x00030607u);
    EXPECT_EQ(window->DotSpacing, 0.1);
    EXPECT_EQ(window->DotColor, 0xFFFFFFu);
    EXPECT_EQ(window->BackgroundColor, 0x909090u);
    EXPECT_EQ(window->HighlightColor, 0xFFFFFEu);
    EXPECT_EQ(window->AttentionColor, 0xFFFF00u);

    // An infinite dot spacing is stored as 0, so drawing code never gets a non-finite step.
    SetCellDouble(FindSubCell(record, 0x22), std::numeric_limits<double>::infinity());
    LoadViewSettings(window);
    EXPECT_EQ(window->DotSpacing, 0.0);
}

TEST_F(ViewTest, BlockRegionAndItsReferencePoint) {
    // Both fields start with stale values. A document without a block region must clear them, or
    // the window would keep pointing at a record that is not its block.
    window->DefinedBlock = doc;
    window->SourceReferencePoint = {3.0, 3.0};
    EXPECT_EQ(LoadBlockRegion(window), 0);
    EXPECT_EQ(window->DefinedBlock, nullptr);
    EXPECT_EQ(window->SourceReferencePoint.x, 0.0);

    GetHeaderRecord(doc, kHeaderKeyDisplay);   // records before and after it
    GetHeaderRecord(doc, kHeaderKeyNetScan);
    Cell* block = GetHeaderRecord(doc, kHeaderKeyBlockRegion);
    // The reference point comes from tags 4 and 8. They are placed last here to show that cells
    // are found by tag, not by position.
    AppendDoubles(block, {{5, 0.0}, {9, 0.0}, {6, 2.0}, {10, 2.0}, {4, 0.5}, {8, 1.5}});
    EXPECT_EQ(LoadBlockRegion(window), 1);
    EXPECT_EQ(window->DefinedBlock, block);
    EXPECT_EQ(window->SourceReferencePoint.x, 0.5);
    EXPECT_EQ(window->SourceReferencePoint.y, 1.5);
}

// ---- Document tests

TEST_F(ViewTest, DefaultComponentTextRing) {
    EXPECT_EQ(GetDefaultComponentText(nullptr), nullptr);
    Cell* ring = GetDefaultComponentText(doc);
    ASSERT_NE(ring, nullptr);
    Cell* record = FindHeaderRecord(doc, kHeaderKeyDefaultComponent);
    // The record and the ring's head link to each other, so the record's chain closes on itself. A
    // ring whose next member is itself is empty, which is how the first state is told from the one
    // after AppendTextLine.
    EXPECT_EQ(record->link, ring);
    EXPECT_EQ(ring->link, record);
    EXPECT_EQ(NextMember(ring), ring);
    AppendTextLine(ring, "R1 10k");
    EXPECT_EQ(GetDefaultComponentText(doc), ring);   // the same ring again
    EXPECT_NE(NextMember(ring), ring);
    // Released with the document in TearDown; the sanitizer build checks it.
}

TEST_F(ViewTest, SchematicDocumentsByTheirLayerSet) {
    struct Layer {
        const char* name;
        uint8_t type;
    };
    // Layers 0, 1 and 2 must have the types drawing, symbols and schematic, in that order; names
    // and further layers do not matter.
    struct Case {
        const char* name;
        std::vector<Layer> layers;   // numbered 0, 1, 2 ...
        int expected;
    } const cases[] = {
        {"the schematic set", {{"Frame", kLayerDrawing}, {"Symbols", kLayerSymbols}, {"Wires", kLayerSchematic}}, 1},
        {"more layers after it", {{"F", kLayerDrawing}, {"S", kLayerSymbols}, {"W", kLayerSchematic}, {"X", 0}}, 1},
        {"a board", {{"Top", kLayerCopper}, {"Bottom", kLayerCopper}, {"Silk", kLayerSilk}}, 0},
        {"types the other way round", {{"F", kLayerDrawing}, {"W", kLayerSchematic}, {"S", kLayerSymbols}}, 0},
        {"no layer 2", {{"F", kLayerDrawing}, {"S", kLayerSymbols}}, 0},
        {"no layers", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows use the schematic editor kind, so the rows expecting 0 show that the layers
        // decide and not the document's kind.
        Cell* head = NewDoc(nullptr, kEditorSchematic);
        for (const Layer& layer : c.layers) ASSERT_NE(GetLayerByName(head, layer.type, 0, 0, layer.name), nullptr);
        EXPECT_EQ(IsSchematicDocument(head), c.expected);
    }
    EXPECT_EQ(IsSchematicDocument(nullptr), 0);
}

TEST_F(ViewTest, DocumentsOfOneDesign) {
    // The path without its extension is compared, ignoring case. An extension starts at a dot
    // after the last backslash, so "C:\a.b\x" is compared whole and differs from "C:\a.c\x". Two
    // documents without a path do not match, although their names are equally empty.
    struct Case {
        const char* name;
        const char* pathA;
        int kindA;
        const char* pathB;
        int kindB;
        int expected;
    } const cases[] = {
        {"extension and case differ", "C:\\Work\\Amp.PCB", kEditorPcb, "c:\\work\\amp.sch", kEditorSchematic, 1},
        {"two boards", "C:\\a\\x.pcb", kEditorPcb, "C:\\a\\x.bak", kEditorPcb, 1},
        {"other names", "C:\\a\\x.pcb", kEditorPcb, "C:\\a\\y.sch", kEditorSchematic, 0},
        {"other folders", "C:\\a\\x.pcb", kEditorPcb, "C:\\b\\x.sch", kEditorSchematic, 0},
        {"a drawing does not count", "C:\\a\\x.pcb", kEditorPcb, "C:\\a\\x.dwg", kEditorDrawing, 0},
        {"no extension: compared whole", "C:\\a\\x", kEditorPcb, "C:\\a\\x", kEditorSchematic, 1},
        {"no extension, other names", "C:\\a\\x", kEditorPcb, "C:\\a\\y", kEditorSchematic, 0},
        {"a dot in a folder is no extension", "C:\\a.b\\x", kEditorPcb, "C:\\a.c\\x", kEditorSchematic, 0},
        {"no file name", nullptr, kEditorPcb, nullptr, kEditorSchematic, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cell* a = NewDoc(c.pathA, c.kindA);
        Cell* b = NewDoc(c.pathB, c.kindB);
        // Asked both ways round, since the answer must not depend on which document comes first.
        EXPECT_EQ(SameDocumentStem(a, b), c.expected);
        EXPECT_EQ(SameDocumentStem(b, a), c.expected);
    }
    EXPECT_EQ(SameDocumentStem(doc, nullptr), 0);
}

// The count packs two numbers: the low 16 bits hold the pictures and each changed picture adds
// 65536. The sign is separate: negative means the document is more than a plain pixel document.
TEST_F(ViewTest, CountingPixelArrays) {
    Cell* pixel = NewDoc(nullptr, kEditorPixel);
    EXPECT_EQ(CountPixelArrays(pixel), 0);
    Cell* first = AddPixelArray(pixel, 4, 3, 0, 0, 0, 0.01);
    EXPECT_EQ(CountPixelArrays(pixel), 1);
    AddPixelArray(pixel, 4, 3, 0, 0, 0, 0.01);
    static_cast<PixelBuffer*>(FindSubCell(first, kSlotCurrentImage)->b.ptr)->state = 0;   // changed
    // Two pictures, one of them changed: 2 + 1 * 65536 = 65538.
    EXPECT_EQ(CountPixelArrays(pixel), 2 + 65536);
    // A flood fill is not the user's content; a line is.
    AddItem(pixel, MakeItemTagWord(kItemLine, kOriginFloodFill << 4, 1), {{kLineX2, 1.0}});
    EXPECT_EQ(CountPixelArrays(pixel), 2 + 65536);
    // The same kind of line with origin 0 counts as drawn content. It turns the sign and leaves
    // the size of the number alone, so callers can still read both counts from the absolute value.
    AddItem(pixel, MakeItemTagWord(kItemLine, 0, 1), {{kLineX2, 1.0}});
    EXPECT_EQ(CountPixelArrays(pixel), -(2 + 65536));

    // In a board the same picture counts negative.
    AddPixelArray(doc, 4, 3, 0, 0, 0, 0.01);
    EXPECT_EQ(CountPixelArrays(doc), -1);
    EXPECT_EQ(CountPixelArrays(nullptr), 0);
}
