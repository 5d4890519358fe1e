// Dialog field texts: typed lengths and angles read into ValueCells in the
// window's units (a table of cases), lengths and angles shown again, the
// real-number forms, spin steps, escapes and clamped integers.
#include "dialogs/fieldtext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/items.h"
#include "core/editwindow.h"
#include "core/options.h"

namespace {

// A window whose units table holds the inch, mm, cm, the micrometre (its
// name starts with a byte above 0x7F) and the mil behind it.
class FieldTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = NewEditingWindowRecord(2, 0);
        ASSERT_NE(window, nullptr);
        // With this flag set, lengths would come out in the grid unit instead of the unit stored
        // in their cell. The display test sets it again for its second half.
        window->OptionFlags &= ~kOptionAlwaysGridUnits;
        // A factor is the number of units in one inch, so a typed length is divided by it: 2.54 cm
        // gives 1 inch. Entries 0 and 1, the inch and the mm, come with the new window record.
        std::strcpy(window->UnitsTable[2].name, "cm");
        window->UnitsTable[2].factor = 2.54;
        std::strcpy(window->UnitsTable[3].name, "\xb5m");
        window->UnitsTable[3].factor = 25400;
        std::strcpy(window->UnitsTable[4].name, "mil");
        window->UnitsTable[4].factor = 1000;
    }
    void TearDown() override { FreeEditingWindowRecord(window); }
    // Formats one cell into a local buffer. A withName of 0 leaves the unit's name out, as a field
    // with its own unit combo needs it.
    std::string Length(const Cell& cell, int withName) {
        char buffer[kFieldBufferSize];
        OutCursor out = OutCursorOf(buffer, sizeof buffer);
        FormatLengthText(window, out, &cell, withName, nullptr);
        return buffer;
    }
    EditingWindow* window = nullptr;
};

// One typed text with the inches it must give and what the cell must hold. The two floats count
// only in rows of precision 15, which marks a ratio.
struct LengthCase {
    const char* name;
    const char* text;
    int combo;            // kNoUnitCombo or the combo's unit
    double inches;        // the answer
    int precision;        // stored
    int unit;             // stored
    float numerator, denominator;   // a ratio's floats (precision 15)
};

TEST_F(FieldTextTest, LengthsAreReadInTheTypedUnitWithTheirDecimals) {
    // For "12.5mm" the answer is 12.5 / 25.4 inches, with one decimal and unit 1. A ratio keeps
    // its two numbers, the numerator already in inches: "1/2mm" holds 1 / 25.4 over 2. A
    // denominator of 0 counts as 1, giving 5 over 1 without a combo and a plain 5 with six
    // decimals when the combo supplies the unit. A unit word that matches no name exactly, such as
    // "MM" or "mm" with a blank behind it, leaves the number in inches.
    const LengthCase cases[] = {
        {"mm in an inch document", "12.5mm", kNoUnitCombo, 12.5 / 25.4, 1, 1, 0, 0},
        {"inch fraction is a ratio", "1/64", kNoUnitCombo, 0.015625, 15, 0, 1, 64},
        {"zero denominator, no combo", "5/0", kNoUnitCombo, 5.0, 15, 0, 5, 1},
        {"zero denominator, combo", "5/0", 0, 5.0, 6, 0, 0, 0},
        {"name must match exactly", "10mm ", kNoUnitCombo, 10.0, 0, 0, 0, 0},
        {"name in another case", "10MM", kNoUnitCombo, 10.0, 0, 0, 0, 0},
        {"combo unit when none typed", "2.54", 2, 1.0, 2, 2, 0, 0},
        {"typed unit beats the combo", "25.4mm", 2, 1.0, 1, 1, 0, 0},
        {"negative, blanks", "  -3.250 cm", kNoUnitCombo, -3.25 / 2.54, 3, 2, 0, 0},
        {"fraction in a unit", "1/2mm", kNoUnitCombo, 0.5 / 25.4, 15, 1, float(1 / 25.4), 2},
        {"decimals stop at 14", "1.12345678901234567", kNoUnitCombo, 1.12345678901234567, 14, 0, 0, 0},
        {"garbage reads 0", "abc", kNoUnitCombo, 0.0, 0, 0, 0, 0},
        {"an unknown unit word is the inch", "1e", kNoUnitCombo, 1.0, 0, 0, 0, 0},
        {"a unit name above 0x7F", "5\xb5m", kNoUnitCombo, 5 / 25400.0, 0, 3, 0, 0},
        {"a unit behind it", "2mil", kNoUnitCombo, 0.002, 0, 4, 0, 0},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A zeroed cell for each row keeps the precision and unit of the row before from passing
        // for this one's.
        Cell cell{};
        double v = ReadLengthText(window, c.text, c.combo, &cell);
        EXPECT_NEAR(v, c.inches, 1e-12);
        EXPECT_EQ(ValuePrecision(&cell), c.precision);
        EXPECT_EQ(ValueUnit(&cell), c.unit);
        // Precision 15 decides how the cell is read: a ratio through its two floats, another
        // length as the double in a.d.
        if (c.precision == 15) {
            EXPECT_FLOAT_EQ(RatioNumerator(&cell), c.numerator);
            EXPECT_FLOAT_EQ(RatioDenominator(&cell), c.denominator);
        } else {
            EXPECT_NEAR(cell.a.d, c.inches, 1e-12);
        }
    }
}

TEST_F(FieldTextTest, ARatioTooLargeForAFloatIsHeldAtTheLimit) {
    // Sixty nines are about 1e60, far beyond the largest float of about 3.4e38. The numerator must
    // stop at that limit, because an infinity could not be shown or calculated with afterwards.
    std::string text(60, '9');
    text += "/3";
    Cell cell{};
    ReadLengthText(window, text.c_str(), kNoUnitCombo, &cell);
    ASSERT_EQ(ValuePrecision(&cell), 15);
    EXPECT_TRUE(std::isfinite(RatioNumerator(&cell)));
    EXPECT_FLOAT_EQ(RatioNumerator(&cell), 3.40282347e38f);
}

// One typed angle with the turns it must give. A withCell of 0 passes a null cell, and then the
// stored precision and unit are not compared.
struct AngleCase {
    const char* name;
    const char* text;
    int combo;
    int withCell;
    int signedRange;
    double turns;
    int precision;
    int unit;
};

TEST(FieldAngleTest, AnglesAreReadIntoTurnsAndWrapped) {
    // Angles are stored in turns: "-90d" is -0.25, which wraps to 0.75 unless the signed range is
    // asked for. "450" in degrees is 1.25 turns and wraps to 0.25 with a cell, but comes back as
    // 1.25 without one. A ratio wraps in its numerator, so 5/4 becomes 1/4, and a full turn
    // becomes 0. A letter or degree sign behind the number beats the combo's unit.
    const AngleCase cases[] = {
        {"degree letter", "90d", kNoUnitCombo, 1, 0, 0.25, 0, 1},
        {"minus 90 degrees wraps", "-90d", kNoUnitCombo, 1, 0, 0.75, 0, 1},
        {"minus 90 signed", "-90d", kNoUnitCombo, 1, 1, -0.25, 0, 1},
        {"450 in a degree combo", "450", kAngleUnitDegrees, 1, 0, 0.25, 0, 1},
        {"450 without a cell is not wrapped", "450", kAngleUnitDegrees, 0, 0, 1.25, 0, 0},
        {"no combo means degrees", "90", kNoUnitCombo, 1, 0, 0.25, 0, 1},
        {"combo outside the four means turns", "0.5", 9, 1, 0, 0.5, 1, 0},
        {"turn letter C", "0.125c", kAngleUnitDegrees, 1, 0, 0.125, 3, 0},
        {"grads", "100g", kNoUnitCombo, 1, 0, 0.25, 0, 3},
        {"radians", "3.14159265358979R", kNoUnitCombo, 1, 0, 0.5, 14, 2},
        {"ratio of turns wraps its numerator", "5/4t", kNoUnitCombo, 1, 0, 0.25, 15, 0},
        {"degree sign", "180\xB0", kAngleUnitTurns, 1, 0, 0.5, 0, 1},
        {"a million turns in one step", "1000000.25t", kNoUnitCombo, 1, 0, 0.25, 2, 0},
        {"a full turn stores 0", "360", kAngleUnitDegrees, 1, 0, 0.0, 0, 1},
    };
    for (const AngleCase& c : cases) {
        SCOPED_TRACE(c.name);
        Cell cell{};
        double v = ReadAngleText(c.text, c.combo, c.withCell ? &cell : nullptr, c.signedRange);
        EXPECT_NEAR(v, c.turns, 1e-9);
        // Without a cell the returned value is the whole result.
        if (!c.withCell) continue;
        EXPECT_EQ(ValuePrecision(&cell), c.precision);
        EXPECT_EQ(ValueUnit(&cell), c.unit);
        EXPECT_NEAR(GetCellValue(&cell), c.turns, 1e-6);
    }
}

TEST(FieldRealTest, RealsAndFractionsAndTheNegativeDecimalForms) {
    EXPECT_DOUBLE_EQ(ReadRealText("90"), 90.0);
    EXPECT_DOUBLE_EQ(ReadRealText("45/2"), 22.5);
    // As with lengths, a denominator of 0 leaves the numerator as the value.
    EXPECT_DOUBLE_EQ(ReadRealText("45/0"), 45.0);
    // A rotation typed as 90 is stored as a quarter turn.
    EXPECT_DOUBLE_EQ(ReadRealText("90") / 360.0, 0.25);
    // A negative count of -n asks for n + 1 significant digits without trailing zeros: with -3,
    // 12.3456 becomes 12.35 and 500.25 becomes 500.3, the half rounded up. With -4, 5 stays "5". A
    // positive count fixes the decimals, and 18 gives the same two decimals as 2.
    struct { double value; int decimals; const char* shown; } cases[] = {
        {500.25, -3, "500.3"}, {12.3456, -3, "12.35"}, {5, -4, "5"}, {5.123456, -4, "5.1235"},
        {5000.25, -4, "5000.3"}, {1.5, 2, "1.50"}, {1.5, 18, "1.50"}, {-7.0, -2, "-7"},
    };
    for (const auto& c : cases) {
        char buffer[64];
        OutCursor out = OutCursorOf(buffer, sizeof buffer);
        FormatRealFieldText(out, c.value, c.decimals);
        EXPECT_STREQ(buffer, c.shown) << c.value << " with " << c.decimals;
    }
}

TEST_F(FieldTextTest, LengthsAreShownInTheirUnitOrTheGridUnit) {
    Cell mm{};
    ReadLengthText(window, "12.5mm", kNoUnitCombo, &mm);
    EXPECT_EQ(Length(mm, 1), "12.5mm");
    EXPECT_EQ(Length(mm, 0), "12.5");
    Cell ratio{};
    ReadLengthText(window, "1/2", kNoUnitCombo, &ratio);
    // A ratio is shown as the two numbers typed, not as 0.5, with the inch mark as its unit name.
    EXPECT_EQ(Length(ratio, 1), "1/2\"");
    Cell ratioOne{};
    ReadLengthText(window, "3/1", kNoUnitCombo, &ratioOne);
    EXPECT_EQ(Length(ratioOne, 0), "3");   // the combo form writes a denominator of 1 alone
    EXPECT_EQ(Length(ratioOne, 1), "3/1\"");
    // With grid units a ratio stays a ratio, its numerator scaled to the grid unit.
    window->OptionFlags |= kOptionAlwaysGridUnits;
    // The grid format holds the unit above its low four bits and the decimals in them, here mm
    // with two decimals. One inch therefore shows as 25.40mm, while 1/2 inch scales only its
    // numerator and reads 25.4/2mm.
    window->GridFormat = (1 << 4) | 2;
    EXPECT_EQ(Length(ratio, 1), "25.4/2mm");
    Cell inch{};
    ReadLengthText(window, "1", kNoUnitCombo, &inch);
    EXPECT_EQ(Length(inch, 1), "25.40mm");
}

TEST_F(FieldTextTest, FractionsAnglesAndScaleFactorsAreShownAsTyped) {
    Cell resolution{};
    // 0.015625 is 1/64 and is shown as that fraction. The 0.3 set below is not one over a whole
    // number and comes out with the six decimals given in the sub type.
    resolution.a.d = 0.015625;
    resolution.subType = ValueSubType(6, 0);
    char buffer[kFieldBufferSize];
    OutCursor out = OutCursorOf(buffer, sizeof buffer);
    FormatFractionLengthText(window, out, &resolution);
    EXPECT_STREQ(buffer, "1/64\"");
    resolution.a.d = 0.3;
    // A cursor made anew writes from the start of the buffer, so the comparison sees this text
    // alone.
    out = OutCursorOf(buffer, sizeof buffer);
    FormatFractionLengthText(window, out, &resolution);
    EXPECT_STREQ(buffer, "0.300000\"");

    Cell quarter{};
    // The cell holds turns: 0.25 * 360 is 90, and 0.0001 * 360 is .036, written without a zero
    // before the point.
    quarter.a.d = 0.25;
    out = OutCursorOf(buffer, sizeof buffer);
    FormatTurnsAsDegreesText(out, &quarter);
    EXPECT_STREQ(buffer, "90\xB0");
    quarter.a.d = 0.0001;
    out = OutCursorOf(buffer, sizeof buffer);
    FormatTurnsAsDegreesText(out, &quarter);
    EXPECT_STREQ(buffer, ".036\xB0");

    Cell degrees{};
    // The text is read without the signed range, so -90 degrees is stored as 0.75 turns and comes
    // back as 270.
    ReadAngleText("-90d", kNoUnitCombo, &degrees, 0);
    out = OutCursorOf(buffer, sizeof buffer);
    FormatAngleText(out, &degrees, 0);
    EXPECT_STREQ(buffer, "270");
    Cell zeroSweep{};
    zeroSweep.subType = ValueSubType(0, kAngleUnitDegrees);
    out = OutCursorOf(buffer, sizeof buffer);
    FormatAngleText(out, &zeroSweep, 1);
    EXPECT_STREQ(buffer, "360");   // a sweep of 0 is a full turn

    // A scale factor of 0 stands for no scaling and is shown as 1. The last argument decides the
    // decimals: 3 gives two, 1 gives none.
    Cell none{};
    out = OutCursorOf(buffer, sizeof buffer);
    FormatScaleFactorText(out, &none, 3);
    EXPECT_STREQ(buffer, "1.00");
    out = OutCursorOf(buffer, sizeof buffer);
    FormatScaleFactorText(out, &none, 1);
    EXPECT_STREQ(buffer, "1");
}

TEST(FieldUnitNamesTest, LongNamesForTheUnitCombo) {
    // The second argument chooses between length and angle names, because the marks are shared:
    // the double quote is inches in one and seconds in the other. Letter case is ignored, and a
    // name without a long form comes back unchanged.
    EXPECT_STREQ(UnitLongName("\"", 0), "Inches");
    EXPECT_STREQ(UnitLongName("MM", 0), "Millimeters");
    EXPECT_STREQ(UnitLongName("\xB5m", 0), "Microns");
    EXPECT_STREQ(UnitLongName("furlong", 0), "furlong");
    EXPECT_STREQ(UnitLongName("\"", 1), "Seconds");
    EXPECT_STREQ(UnitLongName("'", 1), "Minutes");
}

TEST(FieldSpinTest, StepsAtTheLastDigitShown) {
    // Without a unit, a step counts in the last decimal shown: "9.9" by 1 is 9.9 + 0.1 = "10.0".
    // Results stop at 0, and a unit word behind the number stays. Turns written as a ratio step
    // the numerator and wrap, so 3/4 goes to 0/4, and an empty turns field counts in quarters. A
    // denominator of 0 leaves the text alone. Degrees stop at 0 and 360, grads at 400.
    struct { const char* before; int step; const char* unit; const char* after; } cases[] = {
        {"9.9", 1, nullptr, "10.0"},
        {"0.3", -5, nullptr, "0.0"},
        {"12 mm", 3, nullptr, "15 mm"},
        {"1.25", 1, nullptr, "1.26"},
        {"007", 1, nullptr, "8"},
        {"0.5", 1, nullptr, "0.6"},
        {"", 2, nullptr, "2"},
        {"5", 123, nullptr, "128"},
        {"9", 19, nullptr, "28"},
        {"1.0000", 2, nullptr, "1.0002"},
        {"3/4", 1, "Turns", "0/4"},
        {"", -1, "Turns", "3/4"},
        {"1/0", 1, "Turns", "1/0"},
        {"359", 5, "Degrees", "360"},
        {"2.5", -5, "Degrees", "0"},
        {"399", 3, "Grads", "400"},
        {"1.5", 1, "Radians", "1.6"},
    };
    for (const auto& c : cases) {
        std::string text = c.before;
        SpinFieldText(text, c.unit, c.step);
        EXPECT_EQ(text, c.after) << "'" << c.before << "' by " << c.step;
    }
    // Ten thousand steps of the fourth decimal add exactly 1, and the four decimals must survive
    // the carry.
    std::string field = "1.0000";
    EXPECT_EQ(StepNumericText(field, 10000), 2);
    EXPECT_EQ(field, "2.0000");
}

TEST(FieldEscapeTest, EscapesRoundTripAndOemSignsMap) {
    // The literal is split before the e because a hex escape takes in every hex digit that
    // follows, so "\x80e" would be read as a single character.
    std::string text = "a\tb\nc\rd\x80" "e";
    EscapeFieldText(text);
    EXPECT_EQ(text, "a\\tb\\nc\\rdohmse");
    // Unescaping works in place and shortens the characters, but the string keeps its old size. It
    // has to be cut at the terminating null before the two texts can be compared.
    UnescapeFieldText(text.data());
    text.resize(std::strlen(text.c_str()));
    EXPECT_EQ(text, "a\tb\nc\rd\x80" "e");
    // The word for the ohm sign and the letter of an escape are accepted in capitals too.
    char typed[] = "10 OHMS \\N";
    UnescapeFieldText(typed);
    EXPECT_STREQ(typed, "10 \x80 \n");
    // The mapping replaces byte for byte, so the length stays the same and the plain x at the end
    // is kept.
    char oem[] = "\xAB\xAC\xAD\xE6\xEA\xF1\xF8x";
    MapOemSignsToAnsi(oem);
    EXPECT_STREQ(oem, "\xBD\xBC\xBE\xB5\x80\xB1\xB0x");
}

TEST(FieldClampTest, TypedIntegersAreHeldAtTheRecordsLimits) {
    // Clamping also covers numbers too long for a machine integer, which land on the limit instead
    // of wrapping. Reading stops at the first character that is no digit, so " +12x" is 12, and
    // "junk" counts as 0 and is raised to the minimum of 1.
    EXPECT_EQ(ReadClampedInt("70000", 0, 65535), 65535);
    EXPECT_EQ(ReadClampedInt("-5", 0, 65535), 0);
    EXPECT_EQ(ReadClampedInt("99999999999999999999999", INT32_MIN, INT32_MAX), INT32_MAX);
    EXPECT_EQ(ReadClampedInt(" +12x", 0, 100), 12);
    EXPECT_EQ(ReadClampedInt("junk", 1, 9), 1);
}

}  // namespace
