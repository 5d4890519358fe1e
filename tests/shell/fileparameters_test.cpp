// The file parameters dialog: the DrawModes word and its controls, the
// units table with its presets and the document's conversion, what Confirm
// refuses, and the tabs a document gets.
#include "dialogs/fileparameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/units.h"
#include "shell/posix/documents_fake.h"
#include "tests/core/test_items.h"
#include "tests/testfiles.h"
#include "resources/setupdialogs.rh"

using namespace testitems;

namespace {

// Runs the file parameters dialog's logic without showing a dialog. ReadFileParameters fills a
// FileParamFields from the window's document, a test edits some of its texts, and
// ConfirmFileParameters parses them and either stores the result or answers 0 with the id of the
// refused control. The fixture gives the tests a board with two layers; those that work with units
// call InchUnits before Opened, since the texts are made from the table loaded at that moment.
// Results are then checked in the document's own cells as well as in the returned values.
class FileParameters : public ::testing::Test {
protected:
    void SetUp() override {
        testfiles::AddLayer(head, 0, kLayerSilk, "Board");
        testfiles::AddLayer(head, 1, kLayerCopper, "Top");
    }
    // The inch preset: ", µm, mm, cm, m.
    void InchUnits() {
        // Entry 0 is the basic unit with factor 1, and each other factor says how many of that
        // unit make one inch. The number after the factor is the count of decimals shown: 5 gives
        // 1.00000" and 0 gives 25400µm.
        Cell* units = GetHeaderRecord(head, kHeaderKeyUnits);
        testfiles::AddUnit(units, 0, 1.0, 5, "\"");
        testfiles::AddUnit(units, 1, 25400, 0, "\xB5m");
        testfiles::AddUnit(units, 2, 25.4, 1, "mm");
        testfiles::AddUnit(units, 3, 2.54, 2, "cm");
        testfiles::AddUnit(units, 4, 0.0254, 4, "m");
        // The entries were written to the header record only; the window works from its own loaded
        // table, so this has to follow the last AddUnit.
        LoadUnitsTable(window);
    }
    FileParamFields Opened() {
        FileParamFields v;
        ReadFileParameters(window, &v);
        return v;
    }
    // For tests that need no outcome. The bad field starts at 0, so a caller that passes badField
    // gets 0 when Confirm names no control.
    int Confirm(const FileParamFields& v, int* badField = nullptr) {
        FileParamsOutcome outcome;
        int bad = 0;
        int answer = ConfirmFileParameters(window, v, &outcome, &bad);
        if (badField) *badField = bad;
        return answer;
    }
    // Must stay ahead of window and head: members are initialised in the order they are declared,
    // and both pointers are taken out of document.
    testfiles::TestDocument document{kEditorPcb, "C:\\board.pcb", 0x4336};
    EditingWindow* window = document.window;
    Cell* head = document.head;
};

}  // namespace

TEST_F(FileParameters, DrawModesComeFromEveryControl) {
    using D = DrawModeFields;
    // Each case turns on a single control and names the whole word expected from it. The four
    // groups hold a number from 0 to 3 at their own place: pads 3 gives 3 << 8 = 0x300 and fills 2
    // gives 2 << 24 = 0x2000000.
    struct Case {
        const char* name;
        void (*choose)(D&);
        uint32_t bits;
    } cases[] = {
        {"lines outline", [](D& d) { d.lines = 1; }, 0x1},
        {"lines dense", [](D& d) { d.lines = 3; }, 0x3},
        {"fills sparse", [](D& d) { d.fills = 2; }, 0x2000000},
        {"pads dense no hole", [](D& d) { d.pads = 3; }, 0x300},
        {"text filled", [](D& d) { d.text = 3; }, 0x30000},
        {"track names", [](D& d) { d.trackSignalNames = true; }, 0x4},
        {"endpoints", [](D& d) { d.trackEndpoints = true; }, 0x8},
        {"arc centres", [](D& d) { d.arcCenterPoints = true; }, 0x10},
        {"pin numbers", [](D& d) { d.padPinNumbers = true; }, 0x400},
        {"pad signals", [](D& d) { d.padSignalNames = true; }, 0x800},
        {"text points", [](D& d) { d.textReferencePoints = true; }, 0x40000},
        {"component points", [](D& d) { d.componentReferencePoints = true; }, 0x80000},
        {"top-down", [](D& d) { d.topDownDraw = true; }, 0x40000000},
        {"readout", [](D& d) { d.angleDistanceReadout = true; }, 0x80000000},
    };
    for (const Case& c : cases) {
        D v;
        // Starting from a word of 0 clears the other controls, so the comparison also fails when a
        // control sets a bit that is not its own.
        SetDrawModeControls(0, &v);
        c.choose(v);
        EXPECT_EQ(ReadDrawModeControls(v), c.bits) << c.name;
        D back;
        // The way back: the word alone must set controls that read as the same word again.
        SetDrawModeControls(c.bits, &back);
        EXPECT_EQ(ReadDrawModeControls(back), c.bits) << c.name;
    }
    // Bits no control has are written as 0.
    D v;
    SetDrawModeControls(0xFFFFFFFF, &v);
    // The mask is the union of all control bits: 0x1F for lines and tracks, 0xF00 for pads,
    // 0xF0000 for text and components, 0x3000000 for fills and 0xC0000000 for the last two
    // switches.
    EXPECT_EQ(ReadDrawModeControls(v), 0xC30F0F1Fu);
    v.lines = 4;   // a group with no button checked
    // Masked to the two bits of the lines group, because the other controls are still on from the
    // word of all ones.
    EXPECT_EQ(ReadDrawModeControls(v) & 3, 0u);
}

TEST_F(FileParameters, TheInchPresetIsRecognisedAndItsTextsShown) {
    InchUnits();
    EXPECT_EQ(UnitsPresetOf(window), kUnitsPresetInches);
    FileParamFields v = Opened();
    EXPECT_EQ(v.units.preset, kUnitsPresetInches);
    EXPECT_FALSE(v.units.unitFieldsEnabled);
    EXPECT_EQ(v.units.basicUnit, "1.00000\"");
    // The table text leaves out the basic unit, which has its own field, and ends each entry with
    // CR LF, the last one included. Every factor is printed with the decimals of its entry.
    EXPECT_EQ(v.units.unitsTable, "25400\xB5m\r\n25.4mm\r\n2.54cm\r\n0.0254m\r\n");
    // Choosing the custom preset keeps the texts and opens the fields;
    // millimetres writes its own.
    EXPECT_EQ(ChooseUnitsPreset(kUnitsPresetCustom, &v.units), 0);
    EXPECT_TRUE(v.units.unitFieldsEnabled);
    EXPECT_EQ(v.units.basicUnit, "1.00000\"");
    EXPECT_EQ(ChooseUnitsPreset(kUnitsPresetMillimeters, &v.units), 1);
    EXPECT_FALSE(v.units.unitFieldsEnabled);
    EXPECT_EQ(v.units.preset, kUnitsPresetMillimeters);
    EXPECT_EQ(v.units.basicUnit, "1.0000mm");
    std::vector<std::string> tabs;
    for (const FileParamTab& t : FileParameterTabs(true)) tabs.push_back(t.name);
    EXPECT_EQ(tabs, (std::vector<std::string>{"Draw Modes", "Clearances", "Defaults", "Units", "General"}));
    // With false one tab ahead of Defaults falls away, so Defaults sits at index 1 while its t is
    // 2, its place in the full list. Code that picks the controls to show must go by t and not by
    // the index.
    EXPECT_EQ(FileParameterTabs(false).size(), 4u);
    EXPECT_EQ(FileParameterTabs(false)[1].t, 2) << "Defaults shows the controls 4864 on";
}

TEST_F(FileParameters, InchesToMillimetresConvertsTheWholeDocument) {
    InchUnits();
    Cell* line = AddItem(head, MakeItemTagWord(kItemLine, 0, 1), {{4, 1.0}, {8, 2.0}});
    // The value is stored in the basic unit, here 0.01 inch; the 2 in the subtype only selects the
    // unit it is shown in. A conversion therefore has two jobs, scaling the number and renumbering
    // the unit.
    Cell* width = ChainAppendValue(line, 3, ValueSubType(3, 2), WordOf(0.01), WordOfInt(0));   // shown in mm
    // The pad lies inside the component, so the conversion must go down into the component's own
    // items and not stop at the document's top level.
    Component c = AddComponent(head, "U1", 0.5, 0.25);
    Cell* inner = AddItem(c.head, MakeItemTagWord(kItemPad, 0, 1), {{4, 0.1}, {8, 0.2}});
    Cell* pad = ChainAppendValue(inner, 5, ValueSubType(2, 0), WordOf(0.06), WordOfInt(0));
    Cell* clearance = GetHeaderSubCell(head, kHeaderKeyNetScan, 1);
    // 0.008 inch is 0.2032 mm, which 4 decimals hold in full, so the trip through the field's text
    // does not round the clearance.
    clearance->subType = ValueSubType(4, 2);   // shown in mm
    SetCellDouble(clearance, 0.008);

    // Read only now, after the clearance is set, because the fields carry its text into Confirm.
    FileParamFields v = Opened();
    std::string basic, table;
    UnitsPresetTexts(kUnitsPresetMillimeters, &basic, &table);
    v.units.basicUnit = basic;
    v.units.unitsTable = table;
    // Confirm refuses a board whose via pad or hole is 0, so both need a size before the units can
    // be tested.
    v.defaults.viaPadSize = "0.05";
    v.defaults.viaHoleSize = "0.03";
    ParsedUnits units;
    int bad = 0;
    ASSERT_EQ(ParseUnitsFields(basic, table, &units, &bad), 1);
    // Indexed by the old unit number and giving the new one. Sixteen places are enough for the
    // basic unit and the fifteen table entries that the parser accepts.
    int map[16];
    // Has to run before Confirm, while the window still holds the inch table that is being mapped
    // from.
    MapUnits(window, units, map);
    EXPECT_EQ(map[0], 4) << "the inch mark";
    EXPECT_EQ(map[1], 1) << "\xB5m";
    EXPECT_EQ(map[2], 0) << "mm, the new basic unit";
    EXPECT_EQ(map[3], 2) << "cm";
    EXPECT_EQ(map[4], 3) << "m";

    FileParamsOutcome outcome;
    ASSERT_EQ(ConfirmFileParameters(window, v, &outcome, &bad), 1);
    EXPECT_TRUE(outcome.converted);
    EXPECT_EQ(UnitsPresetOf(window), kUnitsPresetMillimeters);
    // One over the inches in a millimetre, about 25.4: the coordinate 1.0 becomes about 25.4 and
    // the width 0.01 about 0.254.
    double f = 1.0 / 0.03937007874;
    Cell* x = FindSubCell(line, 4);
    EXPECT_NEAR(CellDouble(x), 1.0 * f, 1e-9);
    EXPECT_EQ(x->subType, 4) << "coordinates carry the new 4 decimals";
    EXPECT_NEAR(CellDouble(width), 0.01 * f, 1e-12);
    EXPECT_EQ(ValueUnit(width), 0) << "mm became the basic unit";
    EXPECT_NEAR(CellDouble(FindSubCell(inner, 4)), 0.1 * f, 1e-9);
    EXPECT_NEAR(CellDouble(pad), 0.06 * f, 1e-12);
    // The pad was shown in unit 0, the old inch. Its number is now in millimetres, but it is still
    // shown in inches, which are entry 4 of the new table.
    EXPECT_EQ(ValueUnit(pad), 4) << "the inch";
    EXPECT_NEAR(CellDouble(FindSubCell(c.header, 4)), 0.5 * f, 1e-9) << "component headers are coordinates";
    // The clearance, read back from its field after the conversion, is the same length.
    EXPECT_EQ(ValueUnit(clearance), 0);
    EXPECT_NEAR(CellDouble(clearance), 0.008 * f, 1e-9);
}

TEST_F(FileParameters, ATableWithoutTheOldBasicUnitScalesNothing) {
    InchUnits();
    Cell* line = AddItem(head, MakeItemTagWord(kItemLine, 0, 1), {{4, 1.5}});
    Cell* width = ChainAppendValue(line, 3, ValueSubType(3, 3), WordOf(0.02), WordOfInt(0));   // in cm
    FileParamFields v = Opened();
    v.units.basicUnit = "1.000mil";
    // Neither the new basic unit nor this table has the inch, so there is no factor to scale by
    // and the numbers stay as they are. The last line has no CR LF and is still accepted.
    v.units.unitsTable = "2.54cm\r\n0.0254m";
    v.defaults.viaPadSize = "0.05";
    v.defaults.viaHoleSize = "0.03";
    ASSERT_EQ(Confirm(v), 1);
    EXPECT_DOUBLE_EQ(CellDouble(FindSubCell(line, 4)), 1.5);
    EXPECT_DOUBLE_EQ(CellDouble(width), 0.02);
    // Units are matched even when nothing is scaled: cm was entry 3 of the inch table and follows
    // its name to entry 1.
    EXPECT_EQ(ValueUnit(width), 1) << "cm is entry 1 now";
}

TEST_F(FileParameters, TheBasicUnitKeepsItsDecimalsAndName) {
    // From the typed number only the count of decimals is kept: 2.50in gives 2 decimals and a
    // value of 1.0, since the other factors are counted against the basic unit. The word inch
    // becomes the inch mark, and a long name is cut to 7 characters.
    struct Case {
        const char* typed;
        int precision;
        const char* name;
    } cases[] = {
        {"2.50in", 2, "in"},
        {"1.000 inch", 3, "\""},
        {"1.0millimetre", 1, "millime"},
    };
    for (const Case& c : cases) {
        ParsedUnits units;
        int bad = 0;
        // An empty table is valid; a document may have a basic unit alone.
        ASSERT_EQ(ParseUnitsFields(c.typed, "", &units, &bad), 1) << c.typed;
        EXPECT_EQ(units.basic.precision, c.precision) << c.typed;
        EXPECT_EQ(units.basic.value, 1.0) << c.typed;
        EXPECT_EQ(units.basic.name, c.name) << c.typed;
    }
}

TEST_F(FileParameters, UnusableUnitsGridValuesAndLengthsAreRefusedAndNothingStored) {
    InchUnits();
    std::string many;
    for (int i = 1; i <= 16; i++) many += std::to_string(i) + "u" + std::to_string(i) + "\r\n";
    using Field = std::string& (*)(FileParamFields&);
    // The return type is written out because a lambda would otherwise return a copy of the string,
    // and it could not be converted to Field.
    Field unitsTable = [](FileParamFields& f) -> std::string& { return f.units.unitsTable; };
    Field snapTable = [](FileParamFields& f) -> std::string& { return f.units.snapTable; };
    Field lineToLine = [](FileParamFields& f) -> std::string& { return f.clearances.lineToLineClearance; };
    Field viaPadSize = [](FileParamFields& f) -> std::string& { return f.defaults.viaPadSize; };
    struct Case {
        const char* name;
        Field field;
        std::string text;
        int bad;
    } cases[] = {
        {"factor zero", unitsTable, "0mm", FILEPARAM_UNITS_TABLE},
        {"factor below zero", unitsTable, "25.4mm\r\n-2cm", FILEPARAM_UNITS_TABLE},
        {"divided by zero", unitsTable, "1/0x", FILEPARAM_UNITS_TABLE},
        {"sixteen entries", unitsTable, many, FILEPARAM_UNITS_TABLE},
        {"grid zero", snapTable, "0.05\"\r\n0\"", FILEPARAM_SNAP_TABLE},
        {"clearance below zero", lineToLine, "-0.001", 4629},
        {"via size zero", viaPadSize, "0", FILEPARAM_VIA_PAD_SIZE},
    };
    std::string before;
    UnitsRecordTexts(head, &before, &before);
    for (const Case& c : cases) {
        FileParamFields v = Opened();
        v.defaults.viaPadSize = "0.05";
        v.defaults.viaHoleSize = "0.03";
        // Comes after the via sizes, since the last case overwrites one of them. In the other
        // cases the sizes are good, so the field under test is the one refused.
        c.field(v) = c.text;
        int bad = 0;
        EXPECT_EQ(Confirm(v, &bad), 0) << c.name;
        EXPECT_EQ(bad, c.bad) << c.name;
        std::string basic, table;
        UnitsRecordTexts(head, &basic, &table);
        EXPECT_EQ(basic, "1.00000\"") << c.name;
        // An empty default via record shows that Confirm checks before it stores: good via sizes
        // were typed in most cases, and they must not be left behind when another field fails.
        EXPECT_EQ(FindHeaderRecord(head, kHeaderKeyDefaultVia)->link, nullptr) << c.name << ": nothing stored";
    }
    std::string fifteen;
    for (int i = 1; i <= 15; i++) fifteen += std::to_string(i) + "u" + std::to_string(i) + "\r\n";
    ParsedUnits units;
    int bad = 0;
    // The limit from the accepted side: fifteen entries pass, while sixteen were refused above.
    EXPECT_EQ(ParseUnitsFields("1in", fifteen, &units, &bad), 1);
    EXPECT_EQ(units.table.size(), 15u);
}

// A schematic's default via is the signal dot: Place Signal Dot leaves it a
// hole of 0, and the dialog opened on such a sheet must still confirm. A
// hole below zero, or a board's via without a hole, is refused as before.
TEST(FileParametersOfASheet, TheSignalDotsHoleOfZeroStands) {
    struct Case {
        const char* name;
        bool sheet;
        const char* hole;
        int answer;
    } cases[] = {
        {"sheet, no hole", true, "0", 1},
        {"sheet, hole below zero", true, "-0.01", 0},
        {"board, no hole", false, "0", 0},
        {"board, a hole", false, "0.02", 1},
    };
    for (const Case& c : cases) {
        testfiles::TestDocument doc{c.sheet ? kEditorSchematic : kEditorPcb, c.sheet ? "C:\\sheet.sch" : "C:\\b.pcb", 0x4336};
        testfiles::AddLayer(doc.head, 0, kLayerDrawing, "Border");
        testfiles::AddLayer(doc.head, 1, c.sheet ? kLayerSymbols : kLayerCopper, c.sheet ? "Symbols" : "Top");
        testfiles::AddLayer(doc.head, 2, c.sheet ? kLayerSchematic : kLayerCopper, c.sheet ? "Signals" : "Bottom");
        FileParamFields v;
        ReadFileParameters(doc.window, &v);
        // Held at a usable size, so that the hole alone decides the answer.
        v.defaults.viaPadSize = "0.04";
        v.defaults.viaHoleSize = c.hole;
        FileParamsOutcome outcome;
        int bad = 0;
        EXPECT_EQ(ConfirmFileParameters(doc.window, v, &outcome, &bad), c.answer) << c.name;
        Cell* via = FindHeaderRecord(doc.head, kHeaderKeyDefaultVia);
        if (c.answer) {
            ASSERT_NE(via, nullptr) << c.name;
            EXPECT_NEAR(GetCellValue(FindSubCell(via, kPadHole)), std::atof(c.hole), 1e-12) << c.name;
        } else {
            // The refusal must name the hole's own control, not the pad size beside it.
            EXPECT_EQ(bad, FILEPARAM_VIA_HOLE_SIZE) << c.name;
        }
    }
}

TEST_F(FileParameters, TheOtherFieldsReachTheirRecords) {
    InchUnits();
    FileParamFields v = Opened();
    v.defaults.viaPadSize = "0.06";
    v.defaults.viaHoleSize = "0.035";
    v.units.snapTable = "0.05\"\r\n1/16\"\r\n";
    v.general.filterCode = "G6";
    v.general.fileType.selection = 2;   // Drawing
    window->Zoom = 3.5;
    window->ViewOrigin = {1.25, -2.0};
    // The fake's counter is shared and may not start at 0, so the test compares with the count
    // before Confirm.
    int remade = TheDocumentFrameFake().viewsRemade;
    FileParamsOutcome outcome;
    int bad = 0;
    ASSERT_EQ(ConfirmFileParameters(window, v, &outcome, &bad), 1);
    // The document is shown again in a new view of its new kind, where it was.
    EXPECT_EQ(TheDocumentFrameFake().viewsRemade, remade + 1);
    EXPECT_EQ(EditorKindOf(window), kEditorDrawing);
    EXPECT_EQ(window->ActiveDataFile, head);
    EXPECT_EQ(window->Zoom, 3.5);
    EXPECT_EQ(window->ViewOrigin.x, 1.25);
    Cell* via = FindHeaderRecord(head, kHeaderKeyDefaultVia);
    EXPECT_EQ(FindSubCell(via, kPadType)->subType, kPadVia);
    EXPECT_DOUBLE_EQ(CellDouble(FindSubCell(via, kPadSizeX)), 0.06);
    // The dialog has one pad size, and it is stored as both the X and the Y size.
    EXPECT_DOUBLE_EQ(CellDouble(FindSubCell(via, kPadSizeY)), 0.06);
    Cell* grid = FindHeaderRecord(head, kHeaderKeyGridsnaps);
    ASSERT_TRUE(grid->link);
    // The chain starts with the current grid, followed by the typed entries in order, so the third
    // cell comes from the second line, 1/16".
    EXPECT_DOUBLE_EQ(CellDouble(grid->link), 0.025) << "a new Current";
    ASSERT_TRUE(grid->link->link && grid->link->link->link);
    EXPECT_EQ(grid->link->link->link->tag, 8);
    EXPECT_EQ(grid->link->link->link->value, 2);
    // The two characters are packed with the first in the high byte, 0x4736 for G6. The top bit is
    // masked off and not compared.
    EXPECT_EQ(head->value & 0x7FFF, ('G' << 8) | '6');
    EXPECT_TRUE(outcome.kindChanged);
    EXPECT_EQ(DataFileKind(head), kEditorDrawing);

    // A filter code of one character leaves the FileTypeCode.
    v = Opened();
    v.general.filterCode = "X";
    v.defaults.viaPadSize = "0.06";
    v.defaults.viaHoleSize = "0.035";
    ASSERT_EQ(ConfirmFileParameters(window, v, &outcome, &bad), 1);
    EXPECT_EQ(head->value & 0x7FFF, ('G' << 8) | '6');
    // The same outcome is passed in again with kindChanged still true from the first call, so
    // Confirm itself must set it back.
    EXPECT_FALSE(outcome.kindChanged);
    EXPECT_EQ(TheDocumentFrameFake().viewsRemade, remade + 1) << "the same kind keeps its view";
}
