// The value encoding of the native text format: every kind of value read
// from its text and written back in its unit and precision, coordinates in
// both unit contexts, and layer references written and read in their forms.
#include "format/values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "core/units.h"
#include "tests/testfiles.h"

namespace {

using testfiles::AddUnit;
using testfiles::AddLayer;

// Gives each test a board document with four units and two ways to reach them: through the
// window's ring and through `node`, a cell of the document itself. The two ways write coordinates
// differently, which several tests rely on.
class ValuesTest : public ::testing::Test {
protected:
    void SetUp() override {
        node = head->link;
        Cell* units = GetHeaderRecord(head, kHeaderKeyUnits);
        // Index, units per inch, decimals and name: a number in inches times 25.4 is in mm. Index
        // 0 is the unit used when a text names none.
        AddUnit(units, 0, 1.0, 6, "\"");
        AddUnit(units, 1, 25.4, 4, "mm");
        AddUnit(units, 2, 1000.0, 0, "mil");
        AddUnit(units, 3, 0.0, 0, "zero");   // a damaged factor
        // The table is loaded after the units were added, so that the window's writers find them.
        LoadUnitsTable(window);
        // Set apart from the 6 decimals of the default unit on purpose of telling the contexts
        // apart: 1.234567 is written 1.2346 through the window and 1.234567" through the node.
        window->UnitDecimals = 4;
    }
    std::string Write(int (*writer)(Cell*, OutCursor&, const Cell*, const char*), const Cell* cell) {
        char buffer[128];
        OutCursor out = OutCursorOf(buffer, sizeof buffer);
        writer(WindowRing(window), out, cell, nullptr);
        return buffer;
    }
    // Declared before the pointers below, which are initialized from it; members are initialized
    // in the order of their declaration.
    testfiles::TestDocument document{kEditorPcb, "C:\\board.pcb", 0x4336};
    EditingWindow* window = document.window;
    Cell* head = document.head;
    Cell* node = nullptr;
};

// Chooses which reader and which writer a case goes through.
enum ValueKind { kLength, kScaled, kAngle, kPlain, kGrid };

struct ValueCase {
    const char* name;
    ValueKind kind;
    const char* input;
    double value;        // as the reader answers it: inches, turns, the number
    // The low four bits hold the decimals, the high four the unit or angle class: 0x13 is three
    // decimals in unit 1. Decimals stop at 14, because 15 in the low bits marks a ratio, as in
    // 0x1F for 1/3mm.
    int subType;
    const char* written;
};

// The value column is computed apart from the readers: 1.500mm is 1.5 / 25.4 inches, 90 degrees
// are 0.25 turns. Some texts change on the way: a length 3/0 becomes a plain 3 with five decimals,
// while an angle 3/0 stays a ratio with denominator 1. "2x" is 2 turns and is written as 720
// degrees.
const ValueCase kValueCases[] = {
    // Lengths keep their unit and decimals; the value is held in inches.
    {"millimetres", kLength, "1.500mm", 1.5 / 25.4, 0x13, "1.500mm"},
    {"inches by the inch mark", kLength, ".05\"", 0.05, 0x02, ".05\""},
    {"no unit is the default unit", kLength, "2.5", 2.5, 0x01, "2.5\""},
    {"negative without leading zero", kLength, "-.5mm", -0.5 / 25.4, 0x11, "-.5mm"},
    {"a unit from the record", kLength, "25mil", 0.025, 0x20, "25mil"},
    {"a fraction stays a ratio", kLength, "1/3", 1.0 / 3.0, 0x0F, "1/3\""},
    {"a fraction in millimetres", kLength, "1/3mm", 1.0 / 3.0 / 25.4, 0x1F, "1/3mm"},
    {"a zero denominator is a plain value", kLength, "3/0", 3.0, 0x05, "3.00000\""},
    {"a plus sign is not a number", kLength, "+5", 0.0, 0x00, "0\""},
    {"an unknown unit is the default", kLength, "5zz", 5.0, 0x00, "5\""},
    {"unit names compare exactly", kLength, "5MM", 5.0, 0x00, "5\""},
    {"more than 14 decimals", kLength, "1.12345678901234567", 1.12345678901234567, 0x0E, "1.12345678901235\""},
    {"a zero factor counts as one", kLength, "5zero", 5.0, 0x30, "5zero"},
    {"a minus sign alone is zero", kLength, "-", 0.0, 0x00, "0\""},
    {"a point alone is zero", kLength, ".", 0.0, 0x00, "0\""},
    {"blanks before the number", kLength, "  2.25mm", 2.25 / 25.4, 0x12, "2.25mm"},
    {"a ratio without its denominator", kLength, "1/mm", 1.0 / 25.4, 0x15, "1.00000mm"},
    // Scaled values come back as reciprocals where they can.
    {"a resolution", kScaled, ".01", 0.01, 0x02, "1/100\""},
    {"a plain resolution", kScaled, ".3", 0.3, 0x01, "0.3\""},
    // Angles are held in turns and keep their unit class.
    {"degrees without a unit", kAngle, "90", 0.25, 0x10, "90\xB0"},
    {"one is a whole turn", kAngle, "1", 1.0, 0x00, "1"},
    {"negative values are turns", kAngle, "-90", -90.0, 0x00, "-90"},
    {"turns", kAngle, ".25", 0.25, 0x02, ".25"},
    {"the degree sign", kAngle, "45\xB0", 0.125, 0x10, "45\xB0"},
    {"radians", kAngle, "1.5708r", 1.5708 / 6.283185307179586, 0x24, "1.5708R"},
    {"grads", kAngle, "100G", 0.25, 0x30, "100G"},
    {"an unknown word gives turns (written in degrees: a bare 2 would read back as degrees)", kAngle, "2x", 2.0, 0x00, "720\xB0"},
    {"a ratio of a turn", kAngle, "1/8", 0.125, 0x0F, "1/8"},
    {"a ratio in degrees", kAngle, "90/7d", 0.25 / 7.0, 0x1F, "90/7\xB0"},
    {"a negative denominator", kAngle, "-1/-8", 0.125, 0x0F, "1/8"},
    {"a zero denominator counts as one", kAngle, "3/0", 3.0, 0x0F, "3/1"},
    // Plain numbers keep all their decimals.
    {"plain decimals", kPlain, ".500", 0.5, 0x03, ".500"},
    {"plain negative", kPlain, "-1.25", -1.25, 0x02, "-1.25"},
    {"plain whole", kPlain, "7", 7.0, 0x00, "7"},
    // Grid values keep their own unit and are not converted.
    {"grid ratio", kGrid, "1/40", 1.0 / 40.0, 0x02, "1/40\""},
    {"grid fine ratio", kGrid, "1/2000", 1.0 / 2000.0, 0x04, "1/2000\""},
    {"grid decimal", kGrid, ".001", 0.001, 0x03, ".001\""},
    {"grid unit unconverted", kGrid, ".5mm", 0.5, 0x11, ".5mm"},
    {"grid ratio with unit", kGrid, "1/4MM", 0.25, 0x12, "1/4mm"},
};

}  // namespace

TEST_F(ValuesTest, ReadAndWriteEveryKindOfValue) {
    for (const ValueCase& c : kValueCases) {
        SCOPED_TRACE(c.name);
        // A cell cleared for each case, so that unit and decimals can't be left over from the case
        // before.
        Cell cell = {};
        const char* cursor = c.input;
        double value = 0;
        char buffer[128];
        OutCursor out = OutCursorOf(buffer, sizeof buffer);
        switch (c.kind) {
        case kLength:
        case kScaled:
            // Length and scaled value share one reader and differ in the writer: .01 is written
            // .01" as a length would be, but as 1/100" by the scaled writer.
            value = ReadUnitValue(head, &cell, cursor);
            if (c.kind == kLength) FormatLength(WindowRing(window), out, &cell, nullptr);
            else FormatScaledValue(WindowRing(window), out, &cell, nullptr, nullptr);
            break;
        case kAngle:
            value = ReadAngleValue(&cell, cursor);
            FormatAngleValue(out, &cell, nullptr);
            break;
        case kPlain:
            value = ReadDecimalField(&cell, cursor);
            FormatPlainValue(out, &cell, nullptr);
            break;
        case kGrid:
            // This reader answers the character that ended the value, not the value, so the number
            // has to be taken from the cell.
            ReadGridSnapValue(head, &cell, cursor);
            // A grid ratio keeps a display precision, not the ratio mark.
            value = cell.tag == 8 ? RatioNumerator(&cell) / double(RatioDenominator(&cell)) : CellDouble(&cell);
            FormatGridSnapValue(window, out, &cell);
            break;
        }
        // The allowed difference grows with the value; the fixed 1e-12 keeps it above nothing when
        // the expected value is 0.
        EXPECT_NEAR(value, c.value, 1e-7 * std::fabs(c.value) + 1e-12);
        // For a grid the number was already taken from the cell itself. The other readers answer a
        // value and store one, and both must agree.
        if (c.kind != kGrid) {
            EXPECT_NEAR(GetCellValue(&cell), c.value, 1e-7 * std::fabs(c.value) + 1e-12);
        }
        EXPECT_EQ(cell.subType, c.subType);
        EXPECT_STREQ(buffer, c.written);
        EXPECT_EQ(*cursor, 0) << "the whole text is consumed";
        EXPECT_FALSE(out.truncated);
    }
}

// Values at the edges of their last decimal (halves, carries through every
// decimal, signs that round away), very large and very small ones, through
// each writer a save uses and in each kind of unit: inches, millimetres,
// mils, a damaged factor, the four angle classes. The texts are those the
// writers made before numbers were written in one pass.
TEST_F(ValuesTest, HardValuesKeepTheirTextsInEveryUnit) {
    // Hides the enum of the same letters outside this test, since coordinates are a kind here and
    // grids are not.
    enum WriterKind { kLength, kScaled, kAngle, kPlain, kCoordinate };
    const struct {
        WriterKind kind;
        int unit;        // unit index, or angle class
        int precision;   // the cell's decimals, or the window's for a coordinate
        double value;    // inches, turns or the plain number
        // The texts are fixed, and a rule guessed from one line may not fit another. 0.125 with
        // two decimals is .13, yet 123456789.125 is 123456789.12; 2.675 gives 2.67 because the
        // nearest double lies below the half. Lengths keep their zeros (1.000000"), coordinates
        // drop them (1). A result that rounds to zero can lose its sign, as -0.4 does with no
        // decimals.
        const char* written;
    } cases[] = {
        {kLength, 0, 6, 0.9999995, "1.000000\""},
        {kLength, 0, 6, -0.0000005, "-.000001\""},
        {kLength, 0, 6, 12.3456785, "12.345679\""},
        {kLength, 0, 6, 0.0, ".000000\""},
        {kLength, 0, 6, -0.0, ".000000\""},
        {kLength, 0, 6, 1e-300, ".000000\""},
        {kLength, 0, 14, 1.0/3, ".33333333333333\""},
        {kLength, 0, 2, 123456789.125, "123456789.12\""},
        {kLength, 0, 3, 1e13, "10000000000000.000\""},
        {kLength, 1, 4, 1.00005/25.4, "1.0001mm"},
        {kLength, 1, 4, 0.99995/25.4, ".9999mm"},
        {kLength, 1, 4, -0.5/25.4, "-.5000mm"},
        {kLength, 1, 4, 0.0625, "1.5875mm"},
        {kLength, 1, 4, 0.03937007874015748, "1.0000mm"},
        {kLength, 1, 2, 0.0098425, ".25mm"},
        {kLength, 2, 0, 0.0005, "1mil"},
        {kLength, 2, 0, 0.0015, "2mil"},
        {kLength, 2, 0, -0.0025, "-3mil"},
        {kLength, 2, 0, 0.0104999, "10mil"},
        {kLength, 2, 3, 0.0123455, "12.346mil"},
        {kLength, 3, 2, 2.675, "2.67zero"},
        {kLength, 3, 0, -2.5, "-3zero"},
        {kScaled, 0, 0, 0.01, "1/100\""},
        {kScaled, 0, 0, 1.0/3, "1/3\""},
        {kScaled, 0, 0, 0.3, "0.3\""},
        {kScaled, 1, 0, 0.03937007874015748, "1mm"},
        {kScaled, 1, 0, 0.001/25.4, "1/1000mm"},
        {kScaled, 2, 0, 0.00125, "1.25mil"},
        {kScaled, 2, 0, -0.05, "-50mil"},
        {kAngle, 0, 6, 0.25, ".25"},
        {kAngle, 0, 6, 1.0/3, ".333333"},
        {kAngle, 0, 8, 1.0/7, ".14285714"},
        {kAngle, 0, 6, 0.999999999, "1"},
        {kAngle, 0, 6, -0.125, "-.125"},
        {kAngle, 0, 6, 1.5, "540\xB0" ""},
        {kAngle, 0, 6, 2.0000000001, "720\xB0" ""},
        {kAngle, 0, 6, 1e-12, "0"},
        {kAngle, 1, 6, 0.0005/360, ".0005\xB0" ""},
        {kAngle, 1, 6, 1.0/3, "120\xB0" ""},
        {kAngle, 1, 8, 0.123456785/360, ".12345679\xB0" ""},
        {kAngle, 1, 4, -0.75, "-270\xB0" ""},
        {kAngle, 1, 6, 0.99999999999, "360\xB0" ""},
        {kAngle, 2, 6, 0.25, "1.570796R"},
        {kAngle, 2, 8, 1.0/7, ".8975979R"},
        {kAngle, 2, 6, -1.0/6, "-1.047198R"},
        {kAngle, 3, 6, 1.0/3, "133.333333G"},
        {kAngle, 3, 6, 0.0000012500, ".0005G"},
        {kAngle, 3, 7, 0.999999995/400, "1G"},
        {kPlain, 0, 3, 0.5, ".500"},
        {kPlain, 0, 2, -1.25, "-1.25"},
        {kPlain, 0, 4, 0.99995, "1.0000"},
        {kPlain, 0, 2, 0.125, ".13"},
        {kPlain, 0, 0, 2.5, "3"},
        {kPlain, 0, 0, -0.4, "0"},
        {kPlain, 0, 14, 0.1, ".10000000000000"},
        {kPlain, 0, 5, -0.000005, "-.00001"},
        {kCoordinate, 0, 4, 0.99995, "1"},
        {kCoordinate, 0, 4, 3.99995, "4"},
        {kCoordinate, 0, 4, 19.99995, "20"},
        {kCoordinate, 0, 4, -0.00005, "-.0001"},
        {kCoordinate, 0, 4, 0.00004999, "0"},
        {kCoordinate, 0, 4, 7.123450000001, "7.1235"},
        {kCoordinate, 0, 4, -13.70005, "-13.7"},
        {kCoordinate, 0, 4, 1e15, "1000000000000000"},
        {kCoordinate, 0, 4, 4503599627370497.0, "4503599627370497"},
        {kCoordinate, 0, 4, 1e20, "100000000000000000000"},
        {kCoordinate, 0, 0, 2.5, "3"},
        {kCoordinate, 0, 8, 0.123456785, ".12345679"},
        {kCoordinate, 0, 6, 12.3456785, "12.345679"},
        {kCoordinate, 0, 15, 0.1, ".1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.unit << " " << c.precision << " " << c.value);
        Cell cell = {};
        SetCellDouble(&cell, c.value);
        // Packs decimals and unit into the form the readers store. The coordinate cases don't use
        // the cell: their value is passed directly.
        cell.subType = ValueSubType(c.precision, c.unit);
        char buffer[128];
        OutCursor out = OutCursorOf(buffer, sizeof buffer);
        switch (c.kind) {
        case kLength: FormatLength(WindowRing(window), out, &cell, nullptr); break;
        case kScaled: FormatScaledValue(WindowRing(window), out, &cell, nullptr, nullptr); break;
        case kAngle: FormatAngleValue(out, &cell, nullptr); break;
        case kPlain: FormatPlainValue(out, &cell, nullptr); break;
        case kCoordinate:
            // A coordinate takes its decimals from the window and not from a cell. Each of these
            // cases sets its own, so none depends on the one before it.
            window->UnitDecimals = c.precision;
            FormatCoordinate(WindowRing(window), out, c.value, nullptr);
            break;
        }
        EXPECT_STREQ(buffer, c.written);
    }
}

TEST_F(ValuesTest, AnglesInTurnsComeBackTheSameAfterWritingAndReading) {
    // A bare number above 1 reads back as degrees, so more than one turn has to be written in
    // degrees: 1.171875 * 360 is 421.875. Exactly 1 is read as a whole turn and negative numbers
    // as turns, so 1 and -1.5 can stay bare.
    const struct { double turns; const char* written; } cases[] = {
        {0.75, ".75"}, {1.0, "1"}, {-1.5, "-1.5"}, {1.171875, "421.875\xB0"}, {3.1, "1116\xB0"},
    };
    for (const auto& c : cases) {
        Cell cell = {};
        const char* turns = ".171875";
        // This read is there for the class and the decimals it leaves in the cell; the value is
        // replaced in the next step.
        ReadAngleValue(&cell, turns);   // a value held in turns
        SetCellDouble(&cell, c.turns);
        char buffer[64];
        OutCursor out = OutCursorOf(buffer, sizeof buffer);
        FormatAngleValue(out, &cell, nullptr);
        EXPECT_STREQ(buffer, c.written) << c.turns;
        const char* cursor = buffer;
        // A second, empty cell, so the class found on reading back comes from the text alone.
        Cell back = {};
        EXPECT_DOUBLE_EQ(ReadAngleValue(&back, cursor), c.turns) << buffer;
    }
}

TEST_F(ValuesTest, ValueReadersStopAtTheirDelimiter) {
    struct Case {
        const char* name;
        const char* input;
        // One shape for readers with different parameters: lambdas without captures turn into this
        // pointer type. Most cases pass no cell, which the readers accept when just the cursor
        // matters.
        double (*read)(Cell* head, const char*& cursor);
        const char* rest;
    };
    // A blank, comma or semicolon that ends a value is passed over too, so the cursor stands on
    // the next value. ReadDecimalValue is the exception and stays on the character that ended it.
    // In the last case the unit word stops after eight characters, inchesxy; the z behind it is
    // passed like a delimiter and w is left.
    const Case cases[] = {
        {"a point's first coordinate", "1.5,2.5;3", [](Cell* h, const char*& c) { return ReadUnitValue(h, nullptr, c); }, "2.5;3"},
        {"a point's last coordinate", "2.5;3", [](Cell* h, const char*& c) { return ReadUnitValue(h, nullptr, c); }, "3"},
        {"a long unit word is passed over", "5millimetres X", [](Cell* h, const char*& c) { return ReadUnitValue(h, nullptr, c); }, "X"},
        {"a length before a field", "1.5 W:2", [](Cell* h, const char*& c) { return ReadUnitValue(h, nullptr, c); }, "W:2"},
        {"a unit mark before a comma", ".5\",1", [](Cell* h, const char*& c) { return ReadUnitValue(h, nullptr, c); }, "1"},
        {"a ratio before a point's next value", "1/3mm;4", [](Cell* h, const char*& c) { return ReadUnitValue(h, nullptr, c); }, "4"},
        {"a length at the end of the text", "-2", [](Cell* h, const char*& c) { return ReadUnitValue(h, nullptr, c); }, ""},
        {"an angle before a field", "90 Sweep:1", [](Cell*, const char*& c) { return ReadAngleValue(nullptr, c); }, "Sweep:1"},
        {"a decimal stays on its end", "1.25x", [](Cell*, const char*& c) { return ReadDecimalValue(nullptr, c); }, "x"},
        {"a decimal field passes it", "1.25,x", [](Cell*, const char*& c) { return ReadDecimalField(nullptr, c); }, "x"},
        {"a grid value in a list", "1/40,.5mm", [](Cell* h, const char*& c) { Cell g = {}; return double(ReadGridSnapValue(h, &g, c)); }, ".5mm"},
        {"a grid unit cut after 8", "1inchesxyzw", [](Cell* h, const char*& c) { Cell g = {}; return double(ReadGridSnapValue(h, &g, c)); }, "w"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* cursor = c.input;
        c.read(head, cursor);
        EXPECT_STREQ(cursor, c.rest);
    }
    Cell grid = {};
    const char* cursor = "1/40,x";
    // The answer is the delimiter itself, which tells a caller whether the list goes on; 0 means
    // that the text ended.
    EXPECT_EQ(ReadGridSnapValue(head, &grid, cursor), ',');
    cursor = ".5";
    EXPECT_EQ(ReadGridSnapValue(head, &grid, cursor), 0);
}

// A unit word is read with the first unit whose name it is; a later name or
// factor of a unit replaces its earlier one.
TEST_F(ValuesTest, AUnitWordNamesTheFirstUnitThatHasIt) {
    // The units are added to the record and the window's table is not loaded again: the reader is
    // given the document and finds them there.
    Cell* units = FindHeaderRecord(head, kHeaderKeyUnits);
    AddUnit(units, 4, 2.0, 0, "cm");
    AddUnit(units, 4, 3.0, 0, "dm");   // unit 4 is now "dm" at 3
    AddUnit(units, 5, 10.0, 0, "cm");
    AddUnit(units, 6, 7.0, 0, "mil");
    // Unit 4 was renamed, so cm is found at unit 5 with factor 10 and 6cm is 0.6 inches, while dm
    // has the later factor 3 and gives 2. Units 2 and 6 are both called mil; the first wins, so
    // 7mil is 0.007 and not 1.
    const struct { const char* text; int unit; double value; } cases[] = {
        {"6cm", 5, 0.6}, {"6dm", 4, 2.0}, {"7mil", 2, 0.007}, {"6mm", 1, 6 / 25.4}, {"6\"", 0, 6.0},
    };
    for (const auto& c : cases) {
        Cell cell = {};
        const char* cursor = c.text;
        EXPECT_DOUBLE_EQ(ReadUnitValue(head, &cell, cursor), c.value) << c.text;
        EXPECT_EQ(ValueUnit(&cell), c.unit) << c.text;
    }
}

TEST_F(ValuesTest, LengthsWithoutAUnitsRecordUseTheDefaults) {
    // A document created without a window and without units, unlike the fixture's.
    Cell* other = CreateDataFile(nullptr, nullptr, (kEditorDrawing << 16) | 0x4336);
    Cell cell = {};
    const char* cursor = "2.54mm";
    EXPECT_NEAR(ReadUnitValue(other, &cell, cursor), 0.1, 1e-12);
    EXPECT_EQ(ValueUnit(&cell), 1);
    cursor = "25mil";   // not a unit there
    // With no document the default units apply as well. They have no mil, so the word is passed
    // over and the number counts as inches in unit 0.
    EXPECT_DOUBLE_EQ(ReadUnitValue(nullptr, &cell, cursor), 25.0);
    EXPECT_EQ(ValueUnit(&cell), 0);
    // The node of a document without Units: inches with 4 decimals, no name.
    char buffer[64];
    OutCursor out = OutCursorOf(buffer, sizeof buffer);
    FormatCoordinate(other->link, out, 1.23456, nullptr);
    EXPECT_STREQ(buffer, "1.2346");
    // Released through its link, the way the fixture's helpers can't do it, because this document
    // belongs to no window.
    ReleaseCellTree(other->link);
}

TEST_F(ValuesTest, CoordinatesInBothUnitContexts) {
    // The text expected through the window, with its 4 decimals and no unit mark, and the one
    // expected through the node, with the decimals and the mark of unit 0.
    struct Case { double value; const char* window; const char* node; };
    const Case cases[] = {
        {0.5, ".5", ".5\""}, {-0.5, "-.5", "-.5\""}, {0.0, "0", "0\""}, {2.5, "2.5", "2.5\""},
        {1.234567, "1.2346", "1.234567\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        char buffer[64];
        OutCursor out = OutCursorOf(buffer, sizeof buffer);
        FormatCoordinate(WindowRing(window), out, c.value, nullptr);
        EXPECT_STREQ(buffer, c.window);
        // A new cursor starts again at the front of the buffer, so the second text replaces the
        // first and does not follow it.
        out = OutCursorOf(buffer, sizeof buffer);
        FormatCoordinate(node, out, c.value, " X:");
        EXPECT_EQ(std::string(buffer), std::string(" X:") + c.node);
    }
}

// Whether two coordinates are written as one text decides which lines a
// load drops as points; the answer must be the written texts' own, also
// for pairs a rounding step apart and for values where a double's last
// places are coarser than the last decimal. The fixture's default unit
// writes 6 decimals, a document without Units the default unit's.
TEST_F(ValuesTest, SameCoordinateTextAnswersAsTheWrittenTexts) {
    Cell* other = CreateDataFile(nullptr, nullptr, (kEditorDrawing << 16) | 0x4336);
    // `decimals` is what the document writes with; it has to match the document, as the comparison
    // texts below are made from it.
    struct Case { const char* name; Cell* document; int decimals; double from; };
    const Case cases[] = {
        {"zero", head, 6, 0.0},
        {"a half unit below the first decimal", head, 6, 0.0000005},
        {"a typical coordinate", head, 6, 13.60661},
        {"a negative coordinate", head, 6, -2.2500015},
        {"a million", head, 6, 1e6 + 0.1234565},
        {"doubles coarser than a decimal", head, 6, 123456789012.0000005},
        {"beyond the digits a double holds", head, 6, 3e17},
        {"the default decimals without Units", other, kDefaultUnitDecimals, 7.00005},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double unit = std::pow(10.0, -c.decimals);
        // The first three steps move b by parts of the last decimal, up to about 24 of them to
        // each side. The fourth is a few of a double's last places at the size of `from`; the
        // added 1e-300 keeps it from being 0 when `from` is 0.
        for (double step : {unit / 8, unit / 3, unit * 0.999, std::fabs(c.from) * 1e-15 + 1e-300})
            for (int k = -24; k <= 24; k++) {
                double a = c.from, b = c.from + k * step;
                char textA[64], textB[64];
                FormatRealCompact(textA, sizeof textA, a, c.decimals);
                FormatRealCompact(textB, sizeof textB, b, c.decimals);
                // The written texts are the measure. With k = 0 both values are the same and must
                // compare equal; near a half, two values almost alike may still round apart.
                ASSERT_EQ(SameCoordinateText(c.document, a, b), std::strcmp(textA, textB) == 0)
                    << textA << " and " << textB;
            }
    }
    const double inf = INFINITY;
    // Compared as numbers, NAN would not equal itself; as texts the two are the same, and the text
    // is what counts here.
    EXPECT_TRUE(SameCoordinateText(head, NAN, NAN)) << "both written nan";
    EXPECT_TRUE(SameCoordinateText(head, inf, inf));
    EXPECT_FALSE(SameCoordinateText(head, inf, -inf));
    EXPECT_FALSE(SameCoordinateText(head, inf, 1e300));
    EXPECT_FALSE(SameCoordinateText(head, NAN, 1.0));
    ReleaseCellTree(other->link);
}

TEST_F(ValuesTest, LengthsThroughTheNodeUseTheUnitsRecord) {
    Cell cell = {};
    const char* cursor = "1.27mm";
    ReadUnitValue(head, &cell, cursor);
    char buffer[64];
    OutCursor out = OutCursorOf(buffer, sizeof buffer);
    // The answer counts the characters written, prefix and suffix included: 3 for " W:", 4 for
    // 1.27, 2 for mm and 1 for the semicolon.
    EXPECT_EQ(FormatLengthValue(node, out, &cell, " W:", ";"), 10);
    EXPECT_STREQ(buffer, " W:1.27mm;");
    // An index the record does not have is written in the default unit,
    // as a number without a unit word would read back.
    cell.subType = ValueSubType(2, 9);
    out = OutCursorOf(buffer, sizeof buffer);
    FormatLength(node, out, &cell, nullptr);
    EXPECT_STREQ(buffer, ".05\"");
    out = OutCursorOf(buffer, sizeof buffer);
    // Without a cell nothing is written, not even the prefix, so a field that is absent leaves no
    // trace in a line.
    EXPECT_EQ(FormatLength(node, out, nullptr, "x"), 0);
    EXPECT_EQ(FormatPlainValue(out, nullptr, "x"), 0);
    EXPECT_STREQ(buffer, "");
}

TEST_F(ValuesTest, WritersNeverCutANumber) {
    Cell cell = {};
    const char* cursor = "1.500mm";
    ReadUnitValue(head, &cell, cursor);
    // Six places with the closing NUL: "W:" alone would fit, W:1.500mm does not. The prefix must
    // not be left behind without its number.
    char buffer[6];
    OutCursor out = OutCursorOf(buffer, sizeof buffer);
    FormatLength(WindowRing(window), out, &cell, "W:");
    EXPECT_TRUE(out.truncated);
    EXPECT_STREQ(buffer, "");   // the value did not fit: none of it is written
}

TEST_F(ValuesTest, LayerReferencesAreWrittenAsNamesOrNumbers) {
    AddLayer(head, 1, kLayerCopper, "Top");
    // The name holds both characters that need a backslash inside quotes, so it is written with
    // three of them added.
    AddLayer(head, 2, kLayerCopper, "Say \"hi\"\\");
    AddLayer(head, 3, kLayerCopper, nullptr);
    // A header record is no item on a layer. Its value 1 is written as a number although layer 1
    // has the name Top.
    Cell* display = GetHeaderRecord(head, kHeaderKeyDisplay);
    display->value = 1;
    Cell* onTop = NewLineItem(head, 1, 0, 0, 0.01, 0, 0, 1, 1, nullptr);
    Cell* onQuoted = NewLineItem(head, 2, 0, 0, 0.01, 0, 0, 1, 1, nullptr);
    Cell* unnamed = NewLineItem(head, 3, 0, 0, 0.01, 0, 0, 1, 1, nullptr);
    // No layer 7 was added, so there is no name to write and the number stands in for it.
    Cell* noRecord = NewLineItem(head, 7, 0, 0, 0.01, 0, 0, 1, 1, nullptr);
    struct Case { const char* name; const Cell* cell; int quote; const char* text; };
    const Case cases[] = {
        {"named, quoted", onTop, 1, "\"Top\""},
        {"named, bare", onTop, 0, "Top"},
        {"a name with quotes is escaped", onQuoted, 1, "\"Say \\\"hi\\\"\\\\\""},
        {"a record without a name", unnamed, 1, "3"},
        {"no record", noRecord, 1, "7"},
        {"a header before the layers", display, 1, "1"},
    };
    LayerRefCache cache = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs without a cache and then with one shared by all cases, so an entry left
        // by an earlier case must not change a later text.
        for (LayerRefCache* cached : {static_cast<LayerRefCache*>(nullptr), &cache}) {
            char buffer[64];
            OutCursor out = OutCursorOf(buffer, sizeof buffer);
            EXPECT_EQ(FormatLayerRef(&out, c.cell, c.quote, cached), 1);
            EXPECT_STREQ(buffer, c.text);
        }
    }
    // An escaped name reads back to its own layer.
    char buffer[64];
    OutCursor out = OutCursorOf(buffer, sizeof buffer);
    FormatLayerRef(&out, onQuoted, 1, nullptr);
    const char* cursor = buffer;
    // The reader undoes the escapes and finds layer 2; 9 is the default it would answer for an
    // empty reference.
    EXPECT_EQ(ReadLayerRef(head, cursor, kLayerRefShort, 9), 2);
    EXPECT_EQ(*cursor, 0);
    // Too little room: nothing is written, not a part of the name.
    char small[5];
    out = OutCursorOf(small, sizeof small);
    EXPECT_EQ(FormatLayerRef(&out, onTop, 1, nullptr), 0);
    EXPECT_TRUE(out.truncated);
    EXPECT_STREQ(small, "");
    // No cursor or no cell: the cache is forgotten.
    EXPECT_EQ(FormatLayerRef(nullptr, onTop, 1, &cache), 0);
    EXPECT_EQ(cache.count, 0);
}

// A save keeps the layers of recent items: whatever the order of the items
// and however many layers they use, each is written as a look-up of its own
// would write it, also with more layers than the cache keeps.
TEST_F(ValuesTest, LayerReferencesThroughTheCacheMatchLookUpsOfTheirOwn) {
    // Names escaped, longer than the cache keeps as text, and of the
    // longest length it keeps.
    const char* const names[] = {"Top", "Bottom \"B\"\\", nullptr, "Silk screen of the upper side, left half", "Mask",
                                 "Paste layer named by 31 letters"};
    // Layer numbers start at 1, so names[0] belongs to layer 1. The third name is null: layer 3
    // has a record but is written as its number.
    for (int i = 0; i < 6; i++) AddLayer(head, uint16_t(i + 1), kLayerCopper, names[i]);
    // Layer 9 has no record and is written as a number. Coming between named layers, it must
    // neither take over a kept name nor spoil the entries around it.
    const int orders[][12] = {
        {1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2},   // two layers in turn
        {1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6},   // more than the cache keeps
        {6, 5, 9, 6, 1, 9, 2, 3, 9, 4, 5, 6},   // a layer without a record among them
        {3, 3, 4, 4, 1, 5, 6, 2, 1, 3, 5, 4},
    };
    for (const auto& order : orders) {
        // A new cache for each order, tied to this document, so each order starts with nothing
        // kept.
        LayerRefCache cache = {head, 0, 0, {}, {}};
        for (int layer : order) {
            SCOPED_TRACE(layer);
            // A new item for each step: a name found again has to come from the layer and not from
            // having seen the same cell.
            Cell* item = NewLineItem(head, uint16_t(layer), 0, 0, 0.01, 0, 0, 1, 1, nullptr);
            char cached[64], alone[64];
            OutCursor out = OutCursorOf(cached, sizeof cached);
            FormatLayerRef(&out, item, 1, &cache);
            out = OutCursorOf(alone, sizeof alone);
            FormatLayerRef(&out, item, 1, nullptr);
            EXPECT_STREQ(cached, alone);
        }
    }
    // A name that did not fit is not kept cut: the next item of its layer
    // writes it whole.
    LayerRefCache cache = {head, 0, 0, {}, {}};
    Cell* first = NewLineItem(head, 6, 0, 0, 0.01, 0, 0, 1, 1, nullptr);
    Cell* second = NewLineItem(head, 6, 0, 0, 0.01, 0, 0, 1, 1, nullptr);
    // The name needs 33 characters with its quotes and one for the NUL, far more than the 12
    // places of the first buffer.
    char small[12], roomy[64];
    OutCursor out = OutCursorOf(small, sizeof small);
    EXPECT_EQ(FormatLayerRef(&out, first, 1, &cache), 0);
    EXPECT_STREQ(small, "");
    out = OutCursorOf(roomy, sizeof roomy);
    // The same cache as in the failed call, now with room: the whole name must appear, though the
    // first attempt could not write it.
    EXPECT_EQ(FormatLayerRef(&out, second, 1, &cache), 1);
    EXPECT_STREQ(roomy, "\"Paste layer named by 31 letters\"");
}

TEST_F(ValuesTest, LayerReferencesOfComponentItemsLeaveTheirComponents) {
    AddLayer(head, 4, kLayerSilk, "Silk");
    // A Component whose inner list holds a header and one item on layer 4.
    Cell* component = ListAppendTagged(head, kItemComponent);
    // The inner list is a ring around a head of its own. The component links down to that head and
    // the head links back to the component, which is the way out to the document's layers.
    Cell* inner = AllocTaggedCell(0);
    MakeRingOfOne(inner);
    component->link = inner;
    inner->link = component;
    ListAppendTagged(inner, kTagHeaderRecord);
    // The layer record named Silk stands in the document's list and not in this inner one, so the
    // look-up has to leave the component to find it.
    Cell* item = NewLineItem(inner, 4, 0, 0, 0.01, 0, 0, 1, 1, nullptr);
    char buffer[32];
    OutCursor out = OutCursorOf(buffer, sizeof buffer);
    FormatLayerRef(&out, item, 1, nullptr);
    EXPECT_STREQ(buffer, "\"Silk\"");
    // A detached item (a ring of one) has nowhere to look: its number.
    Cell* loose = AllocTaggedCell(MakeItemTagWord(kItemLine, 0, 4));
    MakeRingOfOne(loose);
    out = OutCursorOf(buffer, sizeof buffer);
    FormatLayerRef(&out, loose, 1, nullptr);
    EXPECT_STREQ(buffer, "4");
    // The loose cell is in no list that the fixture would release.
    FreeCell(loose);
}

TEST_F(ValuesTest, LayerReferencesAreReadInTheirForms) {
    AddLayer(head, 0, kLayerSilk, "Silk");
    AddLayer(head, 1, kLayerCopper, "Bottom");
    AddLayer(head, 2, kLayerCopper, "Top");
    AddLayer(head, 5, kLayerDrawing, "Drawing");
    struct Case { const char* name; const char* input; int form; int layer; const char* rest; };
    // Two copper layers tell the letter codes apart: C alone takes the first, 1, and CT takes 2.
    // The short form passes the blank behind a number, the named form leaves it, so " A:1" remains
    // after 12. 9 is the default given to each call, and a number is answered as it stands,
    // without a record being needed.
    const Case cases[] = {
        {"quoted existing", "\"Top\" W:1", kLayerRefShort, 2, "W:1"},
        {"quoted, letters folded", "\"top\"", kLayerRefShort, 2, ""},
        {"quoted, a comma behind", "\"Top\",x", kLayerRefShort, 2, "x"},
        {"quoted, blanks at its end", "\"Top  \" W:1", kLayerRefShort, 2, "W:1"},
        {"quoted, a backslash takes the next character", "\"T\\op\" W:1", kLayerRefShort, 2, "W:1"},
        {"quoted and empty gives the default", "\"\" W:1", kLayerRefShort, 9, "W:1"},
        {"a quote left open runs to the end", "\"Bottom", kLayerRefShort, 1, ""},
        {"quoted in the named form", "\"Silk\" A:1", kLayerRefNamed, 0, "A:1"},
        {"a number", "5 W:1", kLayerRefShort, 5, "W:1"},
        {"above 254 is the ratsnest", "300", kLayerRefShort, 0xFFFF, ""},
        {"negative gives the default", "-1", kLayerRefShort, 9, ""},
        {"a letter code", "CT", kLayerRefShort, 2, ""},
        {"one letter: the first of the type", "C", kLayerRefShort, 1, ""},
        {"no layer of the code", "MX", kLayerRefShort, 0, ""},
        {"empty gives the default", " ", kLayerRefShort, 9, " "},
        {"named form, digits", "12 A:1", kLayerRefNamed, 12, " A:1"},
        {"named form, a name", "Drawing", kLayerRefNamed, 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* cursor = c.input;
        EXPECT_EQ(ReadLayerRef(head, cursor, c.form, 9), c.layer);
        EXPECT_STREQ(cursor, c.rest);
    }
    // A quoted name that is missing is made as a Drawing layer.
    const char* cursor = "\"New Layer\"";
    // The new layer gets the number after the highest one in use: 0, 1, 2 and 5 exist, so it is 6,
    // and the gap at 3 is not filled.
    int made = ReadLayerRef(head, cursor, kLayerRefShort, 9);
    EXPECT_EQ(made, 6);
    Cell* record = FindLayer(head, 6);
    ASSERT_NE(record, nullptr);
    // The low three bits hold the type of the layer; the other bits are masked off as they are not
    // part of it.
    EXPECT_EQ(FindSubCell(record, kLayerCodeScreen)->subType & 7, kLayerDrawing);
    EXPECT_EQ(FindSubCell(record, kLayerCodeScreen)->a.u & 0xFFFFFFFFu, 0xFFFFFFFFu);
    // In the named form an unquoted word makes a layer as well, and the count goes on from the one
    // just made.
    cursor = "Fresh";
    EXPECT_EQ(ReadLayerRef(head, cursor, kLayerRefNamed, 9), 7);
}

TEST_F(ValuesTest, ShortLayerReferencesNeverCreate) {
    AddLayer(head, 1, kLayerCopper, "Top");
    struct Case { const char* input; int layer; };
    // This reader differs from ReadLayerRef: letters are not folded, so "top" finds nothing and
    // gives 0, "Top Copper" is matched by the layer name it begins with, and -7 comes through
    // unchanged. 254 is still a layer number, 255 already gives FFFF, and an empty text gives -1.
    const Case cases[] = {
        {"\"Top", 1}, {"\"Top\"", 1}, {"\"top\"", 0}, {"\"Top Copper\"", 1}, {"\"Nowhere\"", 0},
        {"-7", -7}, {"254", 254}, {"255", 0xFFFF}, {"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const char* cursor = c.input;
        EXPECT_EQ(ParseLayerRef(head, cursor), c.layer);
    }
    // A layer made for "Nowhere" would have got the next number, 2, so its absence shows that
    // nothing was created.
    EXPECT_EQ(FindLayer(head, 2), nullptr);
    const char* cursor = "CT";
    // Without a document a letter code has no layers to be looked up in and gives 0.
    EXPECT_EQ(ParseLayerRef(nullptr, cursor), 0);
}

TEST(ReadWordText, ReadsQuotedAndBareWordsWhole) {
    struct Case { const char* input; const char* word; const char* rest; };
    // Inside quotes a backslash takes the next character as it is, except that \n becomes the byte
    // FF. The expected literal is split there because the b of break would count as a hex digit.
    // An open quote runs to the end of the text, and a backslash with nothing behind it is
    // dropped.
    const Case cases[] = {
        {"\"a b\" x", "a b", "x"},
        {"\"q\\\"uote\\\\\"", "q\"uote\\", ""},
        {"\"line\\nbreak\"", "line\xFF" "break", ""},
        {"bare,next", "bare", "next"},
        {"\"open", "open", ""},
        {"\"trailing\\", "trailing", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        std::string word;
        const char* cursor = c.input;
        // The cursor passes the closing quote and the blank or comma behind the word, so `rest`
        // begins with the next word.
        ReadWordText(word, cursor);
        EXPECT_EQ(word, c.word);
        EXPECT_STREQ(cursor, c.rest);
    }
    std::string longWord(5000, 'x');
    std::string quoted = "\"" + longWord + "\" y";
    const char* cursor = quoted.c_str();
    std::string word;
    // The answer is the length of the word without its quotes; 5000 characters must arrive uncut
    // in the string, with the cursor on the word that follows.
    EXPECT_EQ(ReadWordText(word, cursor), 5000);
    EXPECT_STREQ(cursor, "y");
}
