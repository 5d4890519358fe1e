// The text writers: what each piece looks like, how the number forms round
// and trim, and that no writer ever passes the end of its buffer, cuts a
// number, or leaves the text without its NUL.
#include "core/textbuild.h"

#include "core/textscan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <random>
#include <string>

namespace {

using Writer = std::function<int(OutCursor&)>;

// One table row: a writer run on a fresh cursor, the text it must leave and the count it must
// answer. The count is kept apart from the text because the two can differ: AppendIntDigits leaves
// out the sign, so -7 in 3 digits leaves the three characters "-07" and answers 2.
struct WriteCase {
    const char* name;
    Writer write;
    const char* expected;
    int returned;
};

// Runs the writer on a roomy buffer and checks the text, the answer and that
// the cursor stands on the NUL behind the text.
void CheckCases(const WriteCase* cases, size_t count) {
    for (size_t i = 0; i < count; i++) {
        const WriteCase& c = cases[i];
        // The checks below are EXPECTs, so one failing row does not end the loop; the trace puts
        // the row's name on its failures.
        SCOPED_TRACE(c.name);
        char buffer[512];
        OutCursor out = OutCursorOf(buffer, sizeof buffer);
        int returned = c.write(out);
        EXPECT_EQ(std::string(buffer), c.expected);
        EXPECT_EQ(returned, c.returned);
        // strlen finds the first NUL, so this holds only when the writer moved the cursor by the
        // characters it really wrote. The answered count cannot show that, since for some rows it
        // differs from the text's length.
        EXPECT_EQ(out.at, buffer + std::strlen(buffer));
        EXPECT_FALSE(out.truncated);
    }
}

// The rows fix the meaning of the limits. In AppendUntilChar the limit counts the NUL, so "abcdef"
// with limit 4 gives the three characters "abc", and a limit below 2 gives nothing. AppendPadded
// and AppendRightAligned count characters alone, and when the text is too long the first keeps its
// start and the second its end. The \xB0 row matters where char is signed: that character is then
// negative and must not be taken for a blank.
TEST(TextBuild, TextPieces) {
    const WriteCase cases[] = {
        {"text", [](OutCursor& o) { return AppendText(o, "abc"); }, "abc", 3},
        {"empty text", [](OutCursor& o) { return AppendText(o, ""); }, "", 0},
        {"escaped", [](OutCursor& o) { return AppendEscaped(o, "a\\b\"c"); }, "a\\\\b\\\"c", 7},
        {"until stop, trailing blanks dropped",
         [](OutCursor& o) { return AppendUntilChar(o, "key \t=value", '=', 80); }, "key", 3},
        {"until limit", [](OutCursor& o) { return AppendUntilChar(o, "abcdef", ',', 4); }, "abc", 3},
        {"until limit below 2", [](OutCursor& o) { return AppendUntilChar(o, "abc", ',', -5); }, "", 0},
        {"until high characters kept",
         [](OutCursor& o) { return AppendUntilChar(o, "ab\xB0 ", 0, 80); }, "ab\xB0", 3},
        {"capitalised", [](OutCursor& o) { return AppendCapitalised(o, "hELLO wORLD"); }, "Hello world", 11},
        {"padded", [](OutCursor& o) { return AppendPadded(o, "ab", 4); }, "ab  ", 4},
        {"padded cut", [](OutCursor& o) { return AppendPadded(o, "abcdef", 3); }, "abc", 3},
        {"padded width 0", [](OutCursor& o) { return AppendPadded(o, "ab", 0); }, "", 0},
        {"name chars", [](OutCursor& o) { return AppendNameChars(o, "R1 (a_b)@$&-+.x9"); }, "R1ab@$&-+x9", 11},
        {"right aligned", [](OutCursor& o) { return AppendRightAligned(o, "ab", 5); }, "   ab", 5},
        {"right aligned keeps the end",
         [](OutCursor& o) { return AppendRightAligned(o, "0123456789", 4); }, "6789", 4},
        {"repeated", [](OutCursor& o) { return AppendRepeated(o, '-', 5); }, "-----", 5},
        {"repeated none", [](OutCursor& o) { return AppendRepeated(o, '-', -3); }, "", 0},
    };
    CheckCases(cases, std::size(cases));
}

// AppendIntDigits keeps the lowest digits and stops at 9 of them: INT32_MIN has ten, so asking for
// 14 drops the leading 2 and leaves -147483648, answered as 9 because the sign is not counted.
// AppendIntRight cuts from the left and the sign goes like any other character: -12345 in 5
// columns reads 12345. The hex bytes stand lowest first: 1.0 is 3FF0000000000000 as a 64-bit
// number and is written 000000000000F03F.
TEST(TextBuild, Integers) {
    const WriteCase cases[] = {
        {"int zero", [](OutCursor& o) { return AppendInt(o, 0); }, "0", 1},
        {"int negative", [](OutCursor& o) { return AppendInt(o, -305); }, "-305", 4},
        {"int max", [](OutCursor& o) { return AppendInt(o, INT32_MAX); }, "2147483647", 10},
        {"int min", [](OutCursor& o) { return AppendInt(o, INT32_MIN); }, "-2147483648", 11},
        {"digits zero-filled", [](OutCursor& o) { return AppendIntDigits(o, 7, 3); }, "007", 3},
        {"digits negative", [](OutCursor& o) { return AppendIntDigits(o, -7, 3); }, "-07", 2},
        {"digits lowest kept", [](OutCursor& o) { return AppendIntDigits(o, 12345, 3); }, "345", 3},
        {"digits over 10", [](OutCursor& o) { return AppendIntDigits(o, INT32_MIN, 14); }, "-147483648", 9},
        {"digits none", [](OutCursor& o) { return AppendIntDigits(o, 5, 0); }, "", 0},
        {"min digits", [](OutCursor& o) { return AppendIntMinDigits(o, -42, 4); }, "-0042", 5},
        {"min digits exceeded", [](OutCursor& o) { return AppendIntMinDigits(o, 123456, 2); }, "123456", 6},
        {"min digits below 1", [](OutCursor& o) { return AppendIntMinDigits(o, 0, -1); }, "0", 1},
        {"right", [](OutCursor& o) { return AppendIntRight(o, -42, 5); }, "  -42", 5},
        {"right cut", [](OutCursor& o) { return AppendIntRight(o, 123456, 4); }, "3456", 4},
        {"right sign lost", [](OutCursor& o) { return AppendIntRight(o, -12345, 5); }, "12345", 5},
        {"hex", [](OutCursor& o) { return AppendHex(o, 255, 4); }, "00FF", 4},
        {"hex low bits", [](OutCursor& o) { return AppendHex(o, 0xABCDEF12, 3); }, "F12", 3},
        {"hex over 8", [](OutCursor& o) { return AppendHex(o, 0xABCDEF12, 12); }, "ABCDEF12", 8},
        {"hex none", [](OutCursor& o) { return AppendHex(o, 1, 0); }, "", 0},
        {"hex bytes", [](OutCursor& o) { return AppendHexBytes(o, 1.0); }, "000000000000F03F", 16},
        {"hex bytes negative", [](OutCursor& o) { return AppendHexBytes(o, -2.5); }, "00000000000004C0", 16},
    };
    CheckCases(cases, std::size(cases));
}

// The rows at the edges show where words give way to numerals: a digit word for 10 or -1 is a
// plain numeral, and ordinals are still spelled at 98 but written 99th one later. The third
// argument 1 capitalises the first letter of the whole word and changes nothing in a numeral.
TEST(TextBuild, Words) {
    const WriteCase cases[] = {
        {"digit", [](OutCursor& o) { return AppendDigitWord(o, 0, 0); }, "zero", 4},
        {"digit capitalised", [](OutCursor& o) { return AppendDigitWord(o, 3, 1); }, "Three", 5},
        {"digit out of range", [](OutCursor& o) { return AppendDigitWord(o, 10, 1); }, "10", 2},
        {"digit negative", [](OutCursor& o) { return AppendDigitWord(o, -1, 0); }, "-1", 2},
        {"ordinal 0", [](OutCursor& o) { return AppendOrdinalWord(o, 0, 0); }, "next", 4},
        {"ordinal 3", [](OutCursor& o) { return AppendOrdinalWord(o, 3, 0); }, "third", 5},
        {"ordinal 9", [](OutCursor& o) { return AppendOrdinalWord(o, 9, 0); }, "nineth", 6},
        {"ordinal 12", [](OutCursor& o) { return AppendOrdinalWord(o, 12, 0); }, "twelveth", 8},
        {"ordinal 18", [](OutCursor& o) { return AppendOrdinalWord(o, 18, 0); }, "eightteenth", 11},
        {"ordinal 21", [](OutCursor& o) { return AppendOrdinalWord(o, 21, 0); }, "twentyfirst", 11},
        {"ordinal 30", [](OutCursor& o) { return AppendOrdinalWord(o, 30, 0); }, "thirtyth", 8},
        {"ordinal 98", [](OutCursor& o) { return AppendOrdinalWord(o, 98, 1); }, "Ninetyeighth", 12},
        {"ordinal 99", [](OutCursor& o) { return AppendOrdinalWord(o, 99, 1); }, "99th", 4},
        {"ordinal 101", [](OutCursor& o) { return AppendOrdinalWord(o, 101, 0); }, "101st", 5},
        {"ordinal 111", [](OutCursor& o) { return AppendOrdinalWord(o, 111, 0); }, "111st", 5},
        {"ordinal 112", [](OutCursor& o) { return AppendOrdinalWord(o, 112, 0); }, "112nd", 5},
        {"ordinal 113", [](OutCursor& o) { return AppendOrdinalWord(o, 113, 0); }, "113rd", 5},
        {"ordinal -1", [](OutCursor& o) { return AppendOrdinalWord(o, -1, 0); }, "-1th", 4},
        {"ordinal capitalised", [](OutCursor& o) { return AppendOrdinalWord(o, 1, 1); }, "First", 5},
    };
    CheckCases(cases, std::size(cases));
}

// Rounding goes half away from zero, and decimals are held to 0 through 15: asking for 17 gives
// 15, asking for -3 gives none. A value that rounds to zero loses its sign, so -0.004 with 2
// decimals is "0.00". The trimming forms drop only decimals, so 100 keeps its zeros even with 0
// decimals, where there is no point to stop at.
TEST(TextBuild, Reals) {
    // The reciprocal rows depend on the decimals asked for: 0.333333 equals 1/3 written with 6
    // decimals, but with 8 it differs from 0.33333333 and stays a decimal. Floats between 2^26 and
    // 2^27 lie 8 apart, so 76543208, a multiple of 8, is a float's whole number and 76543210 is
    // not. The rounded decimals count too: 0.00149 with 3 decimals is 0.001, hence 1/1000.
    const WriteCase cases[] = {
        {"half up", [](OutCursor& o) { return AppendReal(o, 1.5, 0); }, "2", 1},
        {"half away from zero", [](OutCursor& o) { return AppendReal(o, -2.5, 0); }, "-3", 2},
        {"double sum rounds 0.25 up", [](OutCursor& o) { return AppendReal(o, 0.25, 1); }, "0.3", 3},
        {"rounds to zero without sign", [](OutCursor& o) { return AppendReal(o, -0.004, 2); }, "0.00", 4},
        {"negative zero", [](OutCursor& o) { return AppendReal(o, -0.0, 1); }, "0.0", 3},
        {"zero", [](OutCursor& o) { return AppendReal(o, 0.0, 0); }, "0", 1},
        {"decimals kept", [](OutCursor& o) { return AppendReal(o, 3, 3); }, "3.000", 5},
        {"negative decimals", [](OutCursor& o) { return AppendReal(o, -12.345, 2); }, "-12.35", 6},
        {"decimals over 15", [](OutCursor& o) { return AppendReal(o, 0.1, 17); }, "0.100000000000000", 17},
        {"decimals below 0", [](OutCursor& o) { return AppendReal(o, 2.7, -3); }, "3", 1},
        {"whole part over 2^30", [](OutCursor& o) { return AppendReal(o, 3e9, 1); }, "3000000000.0", 12},
        {"whole part over 2^64", [](OutCursor& o) { return AppendReal(o, 1e20, 2); },
         "100000000000000000000.00", 24},
        {"nan", [](OutCursor& o) { return AppendReal(o, NAN, 3); }, "nan", 3},
        {"minus infinity", [](OutCursor& o) { return AppendReal(o, -INFINITY, 3); }, "-inf", 4},
        {"right", [](OutCursor& o) { return AppendRealRight(o, -1.5, 2, 8); }, "   -1.50", 8},
        {"right cut", [](OutCursor& o) { return AppendRealRight(o, -123.25, 2, 5); }, "23.25", 5},

        {"trimmed", [](OutCursor& o) { return AppendRealTrimmed(o, 2.5, 4); }, "2.5", 3},
        {"trimmed keeps whole zeros", [](OutCursor& o) { return AppendRealTrimmed(o, 100, 2); }, "100", 3},
        {"trimmed 0 decimals", [](OutCursor& o) { return AppendRealTrimmed(o, 100, 0); }, "100", 3},
        {"trimmed zero", [](OutCursor& o) { return AppendRealTrimmed(o, 0.0001, 3); }, "0", 1},
        {"compact", [](OutCursor& o) { return AppendRealCompact(o, -0.5, 3); }, "-.5", 3},
        {"compact whole", [](OutCursor& o) { return AppendRealCompact(o, 3, 3); }, "3", 1},
        {"compact zero", [](OutCursor& o) { return AppendRealCompact(o, 0, 3); }, "0", 1},
        {"compact 0 decimals", [](OutCursor& o) { return AppendRealCompact(o, 0.4, 0); }, "0", 1},
        {"compact decimal zero", [](OutCursor& o) { return AppendRealCompactDecimal(o, 0, 3); }, ".0", 2},
        {"compact decimal whole", [](OutCursor& o) { return AppendRealCompactDecimal(o, 3, 3); }, "3.0", 3},
        {"compact decimal", [](OutCursor& o) { return AppendRealCompactDecimal(o, -0.25, 4); }, "-.25", 4},
        {"trimmed past eight zeros", [](OutCursor& o) { return AppendRealTrimmed(o, 2.5, 12); }, "2.5", 3},
        {"trimmed in one word", [](OutCursor& o) { return AppendRealTrimmed(o, 1234.5, 8); }, "1234.5", 6},
        {"trimmed to the whole", [](OutCursor& o) { return AppendRealTrimmed(o, 10000000, 9); }, "10000000", 8},
        {"compact decimal of long zeros", [](OutCursor& o) { return AppendRealCompactDecimal(o, 100, 12); }, "100.0", 5},
        {"no leading zero", [](OutCursor& o) { return AppendRealNoLeadingZero(o, -0.25, 3); }, "-.250", 5},
        {"no leading zero whole", [](OutCursor& o) { return AppendRealNoLeadingZero(o, 10.5, 2); }, "10.50", 5},
        {"one decimal", [](OutCursor& o) { return AppendRealOneDecimal(o, 7, 2); }, "7.0", 3},
        {"one decimal keeps more", [](OutCursor& o) { return AppendRealOneDecimal(o, 0.25, 3); }, "0.25", 4},
        {"one decimal 0 decimals", [](OutCursor& o) { return AppendRealOneDecimal(o, 7, 0); }, "7", 1},
        {"trimmed nan", [](OutCursor& o) { return AppendRealCompact(o, NAN, 3); }, "nan", 3},

        {"reciprocal quarter", [](OutCursor& o) { return AppendRealOrReciprocal(o, 0.25, 3); }, "1/4", 3},
        {"reciprocal half", [](OutCursor& o) { return AppendRealOrReciprocal(o, 0.5, 3); }, "1/2", 3},
        {"reciprocal of 1 is plain", [](OutCursor& o) { return AppendRealOrReciprocal(o, 1, 3); }, "1", 1},
        {"reciprocal not close", [](OutCursor& o) { return AppendRealOrReciprocal(o, 0.3, 4); }, "0.3", 3},
        {"reciprocal third 6 decimals",
         [](OutCursor& o) { return AppendRealOrReciprocal(o, 0.333333, 6); }, "1/3", 3},
        {"reciprocal third 8 decimals",
         [](OutCursor& o) { return AppendRealOrReciprocal(o, 0.333333, 8); }, "0.333333", 8},
        {"reciprocal negative", [](OutCursor& o) { return AppendRealOrReciprocal(o, -0.25, 3); }, "-0.25", 5},
        {"reciprocal zero", [](OutCursor& o) { return AppendRealOrReciprocal(o, 0, 3); }, "0", 1},
        {"reciprocal 0 decimals", [](OutCursor& o) { return AppendRealOrReciprocal(o, 0.25, 0); }, "0", 1},
        {"reciprocal of a float's whole number", [](OutCursor& o) { return AppendRealOrReciprocal(o, 1.0 / 76543208, 14); },
         "1/76543208", 10},
        {"reciprocal beyond a float's whole numbers",
         [](OutCursor& o) { return AppendRealOrReciprocal(o, 1.0 / 76543210, 14); }, "0.00000001306452", 16},
        {"reciprocal whose decimals read back as a float's whole number",
         [](OutCursor& o) { return AppendRealOrReciprocal(o, 1.0 / 99999990, 14); }, "1/100000000", 11},
        {"reciprocal whose decimals read back as a float's whole number, in fewer decimals",
         [](OutCursor& o) { return AppendRealOrReciprocal(o, 0.00149, 3); }, "1/1000", 6},
        {"reciprocal beyond 32 bits", [](OutCursor& o) { return AppendRealOrReciprocal(o, 1e-12, 15); },
         "0.000000000001", 14},
    };
    CheckCases(cases, std::size(cases));
}

// The values are in units of 1/65536, so 98304 is 1.5. Up to 4 decimals are rounded and further
// ones are cut: 65535 is 0.9999847 and gives 0.999984 with 6. Unlike AppendReal, AppendFixed16
// keeps the sign of a value that shows as zero. AppendFraction16 takes its digit count modulo 8,
// so 10 means 2; a count of 8 still gives one digit, while 0 gives none.
TEST(TextBuild, FixedPoint) {
    const WriteCase cases[] = {
        {"one decimal", [](OutCursor& o) { return AppendFixed16(o, 98304, 1); }, "1.5", 3},
        {"rounded away", [](OutCursor& o) { return AppendFixed16(o, -98304, 0); }, "-2", 2},
        {"rounded", [](OutCursor& o) { return AppendFixed16(o, 6553, 2); }, "0.10", 4},
        {"cut beyond 4", [](OutCursor& o) { return AppendFixed16(o, 65535, 6); }, "0.999984", 8},
        {"sign kept at zero", [](OutCursor& o) { return AppendFixed16(o, -1, 1); }, "-0.0", 4},
        {"most negative", [](OutCursor& o) { return AppendFixed16(o, INT32_MIN, 0); }, "-32768", 6},
        {"decimals below 0", [](OutCursor& o) { return AppendFixed16(o, 98304, -2); }, "2", 1},
        {"fraction", [](OutCursor& o) { return AppendFraction16(o, 0x8000, 3); }, ".500", 4},
        {"fraction modulo 8", [](OutCursor& o) { return AppendFraction16(o, 0xC000, 10); }, ".75", 3},
        {"fraction 8 gives one digit", [](OutCursor& o) { return AppendFraction16(o, 0xC000, 8); }, ".7", 2},
        {"fraction none", [](OutCursor& o) { return AppendFraction16(o, 0xC000, 0); }, "", 0},
    };
    CheckCases(cases, std::size(cases));
}

// Texts as a user types them must come back unchanged through the reader
// and the writer with the same number of decimals.
TEST(TextBuild, RealsWrittenAsRead) {
    // A fixed seed makes the run repeatable: the standard prescribes the generator's sequence, so
    // a failure comes back with the same values.
    std::mt19937 random(7);
    for (int i = 0; i < 20000; i++) {
        int decimals = int(random() % 7);
        // The number is held as an integer count of its last decimal, from -1000000000 to
        // 999999999. That is at most ten digits, few enough for a double to carry the typed text
        // without loss.
        long long scaled = (long long)(random() % 2000000000) - 1000000000;
        char typed[40], written[40];
        long long unit = 1;
        for (int k = 0; k < decimals; k++) unit *= 10;
        // The magnitude is split and the sign is written on its own, since the whole part can be
        // zero and then has no sign to show: -5 with 2 decimals is whole 0 and fraction 5, typed
        // as -0.05. The fraction is zero-filled to the number of decimals for the same reason, or
        // 0.05 would be typed as 0.5.
        long long whole = llabs(scaled) / unit, fraction = llabs(scaled) % unit;
        if (decimals)
            snprintf(typed, sizeof typed, "%s%lld.%0*lld", scaled < 0 ? "-" : "", whole, decimals, fraction);
        else
            snprintf(typed, sizeof typed, "%lld", scaled);
        if (scaled == 0 || (whole == 0 && fraction == 0)) continue;
        FormatReal(written, sizeof written, ParseReal(typed), decimals);
        ASSERT_STREQ(written, typed);
    }
}

// Whole parts beyond 64 bits carry every exact digit of the double.
TEST(TextBuild, HugeWholePartsExact) {
    // The first value is 2^64, one more than an unsigned 64-bit integer can hold. DBL_MAX has 309
    // digits, so 400 characters hold it with sign, point, 15 decimals and NUL.
    const double values[] = {18446744073709551616.0, 1e23, 123456789e200, 1e308, DBL_MAX, -DBL_MAX};
    for (double value : values) {
        char expected[400], written[400];
        snprintf(expected, sizeof expected, "%.0f", value);
        FormatReal(written, sizeof written, value, 0);
        EXPECT_STREQ(written, expected);
        // Doubles of this size have no fractional bits left, so the decimals must be all zeros and
        // the whole part must not change when they are asked for.
        FormatReal(written, sizeof written, value, 15);
        EXPECT_EQ(std::string(written), std::string(expected) + ".000000000000000");
    }
}

// A text of more than 15 digits shows a double's own last places: they are
// its exact digits, rounded half away from zero, and ReadReal takes them back
// to the same double, so a number read and written again keeps its text.
TEST(TextBuild, LongRealsExactAndSettled) {
    // 4503599627370497 is 2^52 + 1, where doubles lie 1 apart: adding a half unit of 0.5 would be
    // a tie, round to the even neighbour and print ...498, so a long text cannot be made by that
    // sum. The fraction .125 is exact in binary, which makes -12345678901234.125 a true half that
    // must go to .13. The last row has just fifteen digits and stands on the other side of the
    // limit.
    const WriteCase cases[] = {
        {"odd whole below 2^53", [](OutCursor& o) { return AppendReal(o, 4503599627370497.0, 0); },
         "4503599627370497", 16},
        {"last places of a fraction", [](OutCursor& o) { return AppendReal(o, 1007.3978077798261, 13); },
         "1007.3978077798261", 18},
        {"an exact half goes away from zero", [](OutCursor& o) { return AppendReal(o, -12345678901234.125, 2); },
         "-12345678901234.13", 18},
        {"fifteen digits keep their steps", [](OutCursor& o) { return AppendReal(o, 0.25, 14); },
         "0.25000000000000", 16},
    };
    CheckCases(cases, std::size(cases));

    std::mt19937_64 random(11);
    for (int i = 0; i < 20000; i++) {
        int decimals = int(random() % 16);
        // One draw a statement: the order of a call's arguments is the
        // compiler's choice, and every compiler must test the same values.
        int exponent = int(random() % 60) - 53;
        // The shift leaves 53 bits, which a double holds exactly, and ldexp by -53 to 6 changes
        // only the exponent. The values therefore run from below 1 to just under 2^59 with no
        // rounding on the way.
        double value = std::ldexp(double(random() >> 11), exponent);
        if (random() & 1) value = -value;
        char written[400], again[400], reference[400];
        FormatReal(written, sizeof written, value, decimals);
        size_t digits = 0;
        for (const char* c = written; *c; c++) digits += *c >= '0' && *c <= '9';
        // Only digits are counted, not sign or point. Texts of up to 15 digits follow the step
        // digits instead, which need not agree with the C library's.
        if (digits <= 15) continue;
        // The C library's digits are exact too, but it breaks a tie to even;
        // a tie needs a value with at most decimals + 1 binary places.
        double scaled = std::ldexp(value, decimals + 1);
        snprintf(reference, sizeof reference, "%.*f", decimals, value);
        // At a tie, value * 10^decimals is a whole number and a half, so value * 2^(decimals + 1)
        // must be whole, the powers of five being odd. Such values are left out of the comparison:
        // for .125 with 2 decimals the scaled value is 1, the C library gives .12 and the writer
        // .13. The test also passes over some values that are no tie, which costs only a
        // comparison.
        if (scaled != std::floor(scaled)) {
            ASSERT_STREQ(written, reference);
        }
        // This runs for ties as well. It compares texts, not doubles: a number read and written
        // again with the same decimals must not drift by a digit.
        FormatReal(again, sizeof again, ParseReal(written), decimals);
        ASSERT_STREQ(again, written);
    }
}

// The decimals of a text of up to 15 digits are those of the old steps
// f = (f - g) * 10 in doubles, which round on the way for small numbers:
// documents hold numbers written by them, so not one digit may move.
std::string StepText(double value, int decimals) {
    // The half unit is parsed from text, "5e-3" for 2 decimals, so that it is the double nearest
    // to the true value. A product of powers could be a bit off and move a digit at the edge.
    char half[16];
    snprintf(half, sizeof half, "5e-%d", decimals + 1);
    double halfUnit = std::strtod(half, nullptr);
    bool negative = value < 0;
    double m = std::fabs(value);
    // Below the half unit the value rounds to zero, so the sign goes and nothing is added: -0.004
    // with 2 decimals is under 0.005 and gives 0.00. At or above it the half unit is added once,
    // and the digits are then simply cut.
    if (m < halfUnit) negative = false;
    else m += halfUnit;
    // The whole part is taken after the half unit is added, so a carry is already in it: 1.5 with
    // 0 decimals becomes 2.0 and prints 2.
    double whole = std::floor(m);
    double f = m - whole;
    char text[400];
    snprintf(text, sizeof text, "%s%.0f%s", negative ? "-" : "", whole, decimals ? "." : "");
    std::string result = text;
    int g = 0;
    for (int i = 0; i < decimals; i++) {
        // Each pass takes off the digit already written and shifts the next one up; g starts at 0
        // because the first pass has none to take off. The order of the operations is part of the
        // result, as each one rounds. For 0.25 with 1 decimal, f is the double just under 0.3, yet
        // f * 10 rounds to exactly 3, so the digit is 3 and not 2. Rewriting the line would change
        // what the tests compare with.
        f = (f - g) * 10;
        g = int(f);
        result += char('0' + g);
    }
    return result;
}

// Three kinds of values take turns, since each reaches different rounding: arbitrary bits, numbers
// as a user types them, and halves of the last decimal.
TEST(TextBuild, ShortRealsKeepTheirStepDigits) {
    std::mt19937_64 random(5);
    int compared = 0;
    for (int i = 0; i < 300000; i++) {
        int decimals = int(random() % 16);
        double value;
        // One draw a statement, so that every compiler tests the same values.
        switch (i % 3) {
        case 0: {   // any bits
            // The exponent runs from 0 down to -119, so the values go from whole numbers near 2^53
            // to fractions far too small to show in 15 decimals.
            int exponent = -int(random() % 120);
            value = std::ldexp(double(random() >> 11), exponent);
            break;
        }
        case 1: {   // typed
            // At most eight digits, divided by up to 10^8. The quotient is the double nearest to a
            // short decimal, give or take the rounding of the division.
            double typed = double(int64_t(random() % 100000000));
            value = typed / std::pow(10.0, double(random() % 9));
            break;
        }
        // A whole number and a half in units of the last decimal: 12.5 with 2 decimals becomes
        // 0.125, which has to round on its third place.
        default: value = (double(random() % 2000000) + 0.5) / std::pow(10.0, double(decimals)); break;   // halves
        }
        if (random() & 1) value = -value;
        // The limit keeps the digits before the point and the decimals together within fifteen.
        // With 2 decimals it is 10^13, which leaves thirteen digits before the point.
        if (std::fabs(value) >= std::pow(10.0, 15 - decimals)) continue;   // a long text: exact digits
        char written[400];
        FormatReal(written, sizeof written, value, decimals);
        ASSERT_EQ(std::string(written), StepText(value, decimals)) << value << " with " << decimals;
        compared++;
    }
    // The skip above could quietly empty the test if the draws changed, so at least two thirds of
    // the rounds must have been compared.
    EXPECT_GT(compared, 200000);
}

// The trimming forms as edits of AppendReal's text: no trailing zeros (one
// decimal kept by the compact decimal and one decimal forms, all by the no
// leading zero form), no bare point, no zero before the point in the compact
// forms. 0 decimals leave the text as it is.
enum TrimForm { kTrimmed, kCompact, kCompactDecimal, kNoLeadingZero, kOneDecimal };

// A plain model of the trimming forms, working on finished text, so that it shares no arithmetic
// with the writers it checks. It trims zeros first, then settles the point, then removes the
// leading zero. That order matters: with the leading zero gone first, "0.000" in the compact form
// would shrink to nothing instead of "0".
std::string TrimmedText(std::string text, int decimals, TrimForm form) {
    // Without a point the zeros belong to the whole part, and trimming would turn 100 into 1. Past
    // this line the text has a point, so the count of zeros below ends there at the latest.
    if (decimals <= 0) return text;
    size_t zeros = 0;
    while (text[text.size() - zeros - 1] == '0') zeros++;
    if (form == kTrimmed || form == kCompact || form == kOneDecimal) text.resize(text.size() - zeros);
    // At least one decimal survives: "3.000" has 3 zeros but only decimals - 1 = 2 may go, which
    // leaves "3.0". The decimals are 1 or more here, so the unsigned subtraction cannot wrap.
    if (form == kCompactDecimal) text.resize(text.size() - std::min(zeros, size_t(decimals) - 1));
    // The text ends in a point only when every decimal was a zero that went. "7.00" has become
    // "7.", which the one decimal form fills up to "7.0" and the others cut to "7".
    if (text.back() == '.') {
        if (form == kOneDecimal) text += '0';
        else text.pop_back();
    }
    // rfind from position 0 tests for a prefix, so the zero in "10.50" stays. A compact zero is by
    // now just "0", has no point to match and stays too, while the compact decimal form still has
    // "0.0" and gives ".0".
    if (form == kCompact || form == kCompactDecimal || form == kNoLeadingZero) {
        if (text.rfind("0.", 0) == 0) text.erase(0, 1);
        else if (text.rfind("-0.", 0) == 0) text.erase(1, 1);
    }
    return text;
}

// Every short real in every trimming form is the step text so trimmed.
// Answers the failing form's name, or null.
const char* FirstFormUnlikeSteps(double value, int decimals, std::string* written, std::string* expected) {
    // The five writers share one signature, so a table of function pointers runs them all on one
    // value. The first form that differs ends the search and leaves both texts in the caller's
    // strings for the failure message.
    const struct {
        const char* name;
        int (*write)(OutCursor&, double, int);
        TrimForm form;
    } forms[] = {
        {"trimmed", AppendRealTrimmed, kTrimmed},
        {"compact", AppendRealCompact, kCompact},
        {"compact decimal", AppendRealCompactDecimal, kCompactDecimal},
        {"no leading zero", AppendRealNoLeadingZero, kNoLeadingZero},
        {"one decimal", AppendRealOneDecimal, kOneDecimal},
    };
    // The step text is worked out once, as the forms differ only in how it is trimmed.
    const std::string steps = StepText(value, decimals);
    for (const auto& f : forms) {
        char buffer[400];
        OutCursor out = OutCursorOf(buffer, sizeof buffer);
        int count = f.write(out, value, decimals);
        *written = buffer;
        *expected = TrimmedText(steps, decimals, f.form);
        // The answered count must match as well, since callers add up these counts to get a line's
        // length.
        if (*written != *expected || count != int(written->size())) return f.name;
    }
    *written = *expected = "";
    return nullptr;
}

// The values whose digits the steps round: halves of the last decimal (the
// sum with the half unit lands on a digit's edge), carries through every
// decimal, fractions below 4 whose last bits the steps lose, and the ends
// of the short range.
TEST(TextBuild, ShortFormsHaveTheStepDigits) {
    // The pairs stand on both sides of an edge. With 15 decimals the half unit is 5e-16, so 5e-16
    // still gets the sum and 4.9e-16 is plain zero; with 4 decimals -0.00004 likewise loses its
    // sign and -0.00005 is the first not to. 999999999999999 is the largest whole number of
    // fifteen digits, and the products at the end carry the rounding error of a multiplication.
    const struct {
        double value;
        int decimals;
    } cases[] = {
        {0.99995, 4}, {0.999949999999, 4}, {-0.99995, 4}, {9.99995, 4}, {19.99995, 4}, {0.9999999, 6},
        {0.5, 0}, {1.5, 0}, {2.5, 0}, {-2.5, 0}, {0.25, 1}, {0.05, 1}, {0.15, 1}, {0.35, 1}, {1.005, 2},
        {2.675, 2}, {1.0005, 3}, {0.00015, 4}, {0.12345, 4}, {-0.12345, 4}, {3.14159265358979, 14},
        {0.1, 15}, {1.0 / 3, 15}, {2.0 / 3, 14}, {0.7, 15}, {1e-15, 15}, {5e-16, 15}, {4.9e-16, 15},
        {0.0, 4}, {-0.0, 4}, {0.0, 0}, {-0.00004, 4}, {-0.00005, 4}, {0.00005, 4}, {1e-300, 4},
        {5e-324, 15}, {-5e-324, 3}, {999999999999999.0, 0}, {999999999999999.4, 0}, {99999999999999.95, 1},
        {9.999999999999995, 14}, {0.999999999999999, 15}, {4503599627370495.5 / 8, 0}, {3.99995, 4},
        {4.00005, 4}, {7.99999999, 4}, {1234.56785, 4}, {25.4 * 0.0625, 4}, {0.3 * 25.4, 3},
        {0.05 * 1000, 0}, {0.125 * 360, 6}, {1.0 / 7 * 6.283185307179586, 6}, {1.0 / 3 * 400, 6},
    };
    for (const auto& c : cases) {
        std::string written, expected;
        const char* form = FirstFormUnlikeSteps(c.value, c.decimals, &written, &expected);
        EXPECT_EQ(form, nullptr) << c.value << " with " << c.decimals << ": " << written << " for " << expected;
    }
}

// Coordinates and lengths in the units and decimals a save writes them
// with, and values within a few bits of a digit's edge, where the integer
// digits and the steps could part.
TEST(TextBuild, ShortFormsHaveTheStepDigitsOnASweep) {
    const double factors[] = {1.0, 25.4, 1000.0, 1.0 / 25.4, 360.0, 6.283185307179586, 400.0, 39.37007874015748};
    std::mt19937_64 random(41);
    std::uniform_real_distribution<double> coordinate(-30.0, 30.0);
    // Odd rounds take a coordinate times a factor, even rounds a value next to a rounding edge.
    // Both then pass the same limit on short texts as in the test above.
    for (int i = 0; i < 400000; i++) {
        int decimals = int(random() % 16);
        double value;
        if (i % 2) {   // a coordinate or length in a unit
            double x = coordinate(random);
            value = x * factors[random() % std::size(factors)];
        } else {   // a half of the last decimal, a few bits off
            double unit = std::pow(10.0, -double(decimals));
            // The half is moved by -3 to 3 neighbouring doubles, and at most one of the two loops
            // below runs. With 2 decimals a draw of 37 gives about 0.375, and the doubles just
            // under and over it must fall to the side the steps choose.
            double half = (double(random() % 100000) + 0.5) * unit;
            int steps = int(random() % 7) - 3;
            value = half;
            for (; steps > 0; steps--) value = std::nextafter(value, INFINITY);
            for (; steps < 0; steps++) value = std::nextafter(value, -INFINITY);
        }
        if (random() & 1) value = -value;
        if (std::fabs(value) >= std::pow(10.0, 15 - decimals)) continue;   // a long text: exact digits
        std::string written, expected;
        const char* form = FirstFormUnlikeSteps(value, decimals, &written, &expected);
        ASSERT_EQ(form, nullptr) << value << " with " << decimals << ": " << written << " for " << expected;
    }
}

// A trimmed form is built where the cursor stands when the buffer has room
// for the longest number, else in a scratch buffer first: the text is the
// same either way.
TEST(TextBuild, TrimmedFormsAlikeInAnyRoom) {
    using Form = int (*)(OutCursor&, double, int);
    const struct {
        const char* name;
        Form form;
    } forms[] = {
        {"trimmed", AppendRealTrimmed},
        {"compact", AppendRealCompact},
        {"compact decimal", AppendRealCompactDecimal},
        {"no leading zero", AppendRealNoLeadingZero},
        {"one decimal", AppendRealOneDecimal},
    };
    std::mt19937_64 random(11);
    for (int i = 0; i < 20000; i++) {
        // From -1 to 15, so that the writers also meet a negative number of decimals, which the
        // step comparison leaves out.
        int decimals = int(random() % 17) - 1;
        double value;
        if (i % 2) {   // typed, with zeros to trim
            double typed = double(int64_t(random() % 100000000));
            value = typed / std::pow(10.0, double(random() % 10));
        } else {   // any bits, from far below 1 up to 2^53
            int exponent = -int(random() % 80);
            value = std::ldexp(double(random() >> 11), exponent);
        }
        if (random() & 1) value = -value;
        for (const auto& f : forms) {
            char roomy[1024];
            OutCursor wide = OutCursorOf(roomy, sizeof roomy);
            int wideCount = f.form(wide, value, decimals);
            // Exactly the text and its NUL: one byte less and the number would not fit. The
            // filling is not zero, so a missing NUL shows up as an extra character when c_str is
            // read.
            std::string tight(size_t(wideCount) + 1, '\x7F');
            OutCursor narrow = OutCursorOf(tight.data(), tight.size());
            int narrowCount = f.form(narrow, value, decimals);
            ASSERT_EQ(narrowCount, wideCount) << f.name << " " << value << " with " << decimals;
            ASSERT_EQ(std::string(tight.c_str()), std::string(roomy)) << f.name << " " << value;
            // A writer that asked for more room than the text needs would refuse this buffer, so
            // the flag proves that an exact fit is enough.
            ASSERT_FALSE(narrow.truncated) << f.name << " " << value;
        }
    }
}

TEST(TextBuild, HexBytesReadBack) {
    // Chosen for their bits: both zeros, a denormal (1e-310), the largest double and a fraction
    // that uses the whole mantissa.
    const double values[] = {0.0, -0.0, 1.0, -2.5, 1e-310, DBL_MAX, 3.141592653589793};
    for (double value : values) {
        char text[17];
        ASSERT_EQ(FormatHexBytes(text, sizeof text, value), 16);
        double back = ParseHexReal(text);
        // The bytes are compared, not the values, because -0.0 == 0.0 would hide a lost sign.
        EXPECT_EQ(std::memcmp(&back, &value, 8), 0) << text;
    }
}

// A real whose text is longer than 255 characters is trimmed and written
// whole like any other, and goes whole or not at all: a save that met such a
// value would otherwise find no room large enough for its record.
TEST(TextBuild, TrimmedRealsLongerThan255Characters) {
    char whole[512], trimmed[512];
    OutCursor out = OutCursorOf(whole, sizeof whole);
    EXPECT_EQ(AppendReal(out, 1e300, 0), 301);
    // Each of these is whole, so asking for 15 decimals and trimming them must give the text of 0
    // decimals again. The cursor is made anew before each write, which takes it back to the
    // buffer's start.
    for (double value : {1e300, -1e300, 1e240, -1.7976931348623157e308}) {
        out = OutCursorOf(whole, sizeof whole);
        int length = AppendReal(out, value, 0);
        out = OutCursorOf(trimmed, sizeof trimmed);
        EXPECT_EQ(AppendRealTrimmed(out, value, 15), length);
        EXPECT_FALSE(out.truncated);
        EXPECT_STREQ(trimmed, whole);
        out = OutCursorOf(trimmed, sizeof trimmed);
        // The compact decimal form keeps one zero decimal, so its text is longer by the two
        // characters ".0".
        EXPECT_EQ(AppendRealCompactDecimal(out, value, 3), length + 2);
        EXPECT_EQ(std::string(trimmed), std::string(whole) + ".0");
        const char* cursor = trimmed;
        EXPECT_EQ(ReadReal(cursor), value);
    }
    // 1e300 has 301 digits and needs 302 bytes with its NUL. In 300 the number must be absent
    // altogether, as a cut one would read back as another value.
    char small[300];
    out = OutCursorOf(small, sizeof small);
    EXPECT_EQ(AppendRealTrimmed(out, 1e300, 15), 0);
    EXPECT_TRUE(out.truncated);
    EXPECT_STREQ(small, "");
}

// A line built piece by piece, closed with and without blanks to drop.
TEST(TextBuild, BuildLineAndEnd) {
    // The pieces are 6 + 4 + 1 + 4 + 3 = 18 characters. EndTextLine drops the three trailing
    // blanks, adds CR LF and answers the net change, -1, so the sum is the true length of 17.
    // Adding up the answers therefore works even when the ending makes the line shorter.
    char line[64];
    OutCursor out = OutCursorOf(line, sizeof line);
    int length = AppendPadded(out, "R12", 6);
    length += AppendIntRight(out, 47, 4);
    length += AppendText(out, " ");
    length += AppendRealTrimmed(out, 2.540, 3);
    length += AppendRepeated(out, ' ', 3);
    length += EndTextLine(out, line);
    EXPECT_STREQ(line, "R12     47 2.54\r\n");
    EXPECT_EQ(length, int(std::strlen(line)));
    EXPECT_EQ(out.at, line + length);

    out = OutCursorOf(line, sizeof line);
    AppendText(out, "abc \t ");
    // One character is added for LF and three blanks are dropped, hence 1 - 3.
    EXPECT_EQ(EndTextLineLf(out, line), 1 - 3);
    EXPECT_STREQ(line, "abc\n");

    // Blanks before the line's start stay.
    std::strcpy(line, "  ");
    // The cursor is set by hand on the NUL behind two blanks, and the line is said to start at the
    // second. Only that blank may go, since the first belongs to whatever stands before the line:
    // two characters added less one dropped.
    out = OutCursor{line + 2, line + sizeof line, false};
    EXPECT_EQ(EndTextLine(out, line + 1), 2 - 1);
    EXPECT_STREQ(line, " \r\n");
}

// Room is judged after the blanks are gone. "ab  " leaves one free byte of six, too few for CR LF,
// but without its blanks the line needs just five bytes in all, and the answer is 2 - 2.
TEST(TextBuild, EndTextLineFitsAfterDroppingBlanks) {
    char line[6];
    OutCursor out = OutCursorOf(line, sizeof line);
    AppendText(out, "ab  ");
    EXPECT_EQ(EndTextLine(out, line), 0);
    EXPECT_STREQ(line, "ab\r\n");
    EXPECT_FALSE(out.truncated);

    out = OutCursorOf(line, sizeof line);
    AppendText(out, "abcd ");
    // "abcd" with CR LF and NUL would need seven bytes. The blank stays dropped although the line
    // end is refused, which is why the answer is -1 and not 0.
    EXPECT_EQ(EndTextLine(out, line), -1);  // one blank gone, no room for CR LF
    EXPECT_STREQ(line, "abcd");
    EXPECT_TRUE(out.truncated);
}

// The buffer starts as "xyz" to show that a null source stores nothing at all, not even a NUL at
// the cursor. Nor does a null argument count as truncation: the flag stays clear on both cursors.
TEST(TextBuild, NullArgumentsWriteNothing) {
    char buffer[8] = "xyz";
    OutCursor nowhere{nullptr, nullptr, false};
    OutCursor out{buffer, buffer + sizeof buffer, false};
    EXPECT_EQ(AppendText(nowhere, "a"), 0);
    EXPECT_EQ(AppendInt(nowhere, 5), 0);
    EXPECT_EQ(AppendReal(nowhere, 5, 2), 0);
    EXPECT_EQ(AppendRealCompact(nowhere, 5, 2), 0);
    EXPECT_EQ(EndTextLine(nowhere, nullptr), 0);
    EXPECT_EQ(AppendText(out, nullptr), 0);
    EXPECT_EQ(AppendEscaped(out, nullptr), 0);
    EXPECT_EQ(AppendPadded(out, nullptr, 4), 0);
    EXPECT_EQ(AppendRightAligned(out, nullptr, 4), 0);
    EXPECT_EQ(AppendNameChars(out, nullptr), 0);
    EXPECT_EQ(AppendUntilChar(out, nullptr, ',', 5), 0);
    EXPECT_EQ(CopyText(buffer, sizeof buffer, nullptr), 0);
    EXPECT_EQ(FormatInt(nullptr, 8, 5), 0);
    EXPECT_EQ(FormatInt(buffer, 0, 5), 0);
    EXPECT_STREQ(buffer, "xyz");
    EXPECT_EQ(out.at, buffer);
    EXPECT_FALSE(out.truncated || nowhere.truncated);
}

// Every writer, given every buffer size from 1 byte up: nothing lands past
// the buffer, the text stays terminated under the cursor, a number is whole
// or absent, a text is a prefix of its whole form.
TEST(TextBuild, NeverPastTheBuffer) {
    // isNumber marks the writers that must put down everything or nothing, words for numbers
    // included; the others may stop anywhere. A row also needs a writer whose answer equals its
    // text's length, which is why AppendIntDigits gets a positive 42: with a negative value its
    // answer would leave out the sign.
    struct BoundCase {
        const char* name;
        Writer write;
        bool isNumber;
    };
    const BoundCase cases[] = {
        {"text", [](OutCursor& o) { return AppendText(o, "hello world"); }, false},
        {"escaped", [](OutCursor& o) { return AppendEscaped(o, "a\\\\\"b\"\\"); }, false},
        {"until", [](OutCursor& o) { return AppendUntilChar(o, "abc def ,x", ',', 40); }, false},
        {"capitalised", [](OutCursor& o) { return AppendCapitalised(o, "hello"); }, false},
        {"padded", [](OutCursor& o) { return AppendPadded(o, "ab", 7); }, false},
        {"name chars", [](OutCursor& o) { return AppendNameChars(o, "a b-c+d"); }, false},
        {"right aligned", [](OutCursor& o) { return AppendRightAligned(o, "ab", 6); }, false},
        {"repeated", [](OutCursor& o) { return AppendRepeated(o, '=', 9); }, false},
        {"int", [](OutCursor& o) { return AppendInt(o, INT32_MIN); }, true},
        {"int digits", [](OutCursor& o) { return AppendIntDigits(o, 42, 6); }, true},
        {"int min digits", [](OutCursor& o) { return AppendIntMinDigits(o, -42, 6); }, true},
        {"int right", [](OutCursor& o) { return AppendIntRight(o, -42, 8); }, true},
        {"digit word", [](OutCursor& o) { return AppendDigitWord(o, 7, 1); }, true},
        {"ordinal", [](OutCursor& o) { return AppendOrdinalWord(o, 77, 0); }, true},
        {"real", [](OutCursor& o) { return AppendReal(o, -1234.5678, 6); }, true},
        {"real right", [](OutCursor& o) { return AppendRealRight(o, 2.5, 3, 9); }, true},
        {"real trimmed", [](OutCursor& o) { return AppendRealTrimmed(o, -1234.5, 6); }, true},
        {"real compact", [](OutCursor& o) { return AppendRealCompact(o, -0.125, 6); }, true},
        {"real compact decimal", [](OutCursor& o) { return AppendRealCompactDecimal(o, 0, 6); }, true},
        {"real no leading zero", [](OutCursor& o) { return AppendRealNoLeadingZero(o, 0.5, 4); }, true},
        {"real one decimal", [](OutCursor& o) { return AppendRealOneDecimal(o, 12, 4); }, true},
        {"reciprocal", [](OutCursor& o) { return AppendRealOrReciprocal(o, 0.125, 3); }, true},
        {"fixed", [](OutCursor& o) { return AppendFixed16(o, -98304, 3); }, true},
        {"fraction", [](OutCursor& o) { return AppendFraction16(o, 0x4000, 4); }, true},
        {"hex", [](OutCursor& o) { return AppendHex(o, 0xBEEF, 6); }, true},
        {"hex bytes", [](OutCursor& o) { return AppendHexBytes(o, 1.0); }, true},
    };
    // A character that none of the rows writes, so a byte changed past the end cannot go unseen.
    const char kGuard = '\x7F';
    for (const BoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        char whole[128];
        OutCursor full = OutCursorOf(whole, sizeof whole);
        int wholeCount = c.write(full);
        size_t length = std::strlen(whole);
        // With the "#" in front, the whole text needs length + 2 bytes including the NUL, so the
        // last size is the first that holds it and every smaller one must report truncation.
        for (size_t size = 1; size <= length + 2; size++) {
            SCOPED_TRACE(size);
            char buffer[160];
            std::memset(buffer, kGuard, sizeof buffer);
            // Writing behind a piece already there, as a line is built.
            OutCursor out = OutCursorOf(buffer, size);
            // At size 1 there is room for the NUL alone: the "#" is refused, before is 0 and the
            // flag is set already. From size 2 on, before is 1.
            int before = AppendText(out, "#");
            int count = c.write(out);
            for (size_t k = size; k < sizeof buffer; k++) ASSERT_EQ(buffer[k], kGuard) << "byte " << k;
            ASSERT_EQ(*out.at, 0);
            std::string written(buffer + before);
            EXPECT_EQ(int(written.size()), count);
            // Strictly less, because the NUL takes one of the bytes.
            if (size_t(before) + length < size) {
                EXPECT_FALSE(out.truncated);
                EXPECT_EQ(written, whole);
                EXPECT_EQ(count, wholeCount);
            } else {
                EXPECT_TRUE(out.truncated);
                // A cut number would still read as a number, only a wrong one, so it must be
                // absent; a cut text has merely to be the start of the whole.
                if (c.isNumber) EXPECT_EQ(written, "");
                else EXPECT_EQ(written, std::string(whole).substr(0, written.size()));
            }
        }
    }
}

// "ab" with the escaped quote and a NUL needs five bytes. The pair is left out whole, as a lone
// backslash would escape whatever follows. The writer also stops there: the "c" behind it would
// have fitted, but the result would no longer be a prefix.
TEST(TextBuild, EscapedNeverEndsInHalfAPair) {
    char buffer[4];
    OutCursor out = OutCursorOf(buffer, sizeof buffer);
    EXPECT_EQ(AppendEscaped(out, "ab\"c"), 2);
    EXPECT_STREQ(buffer, "ab");
    EXPECT_TRUE(out.truncated);
}

// These forms take a buffer and its size and have no flag to report truncation, so the answer and
// the buffer must tell. A text is cut to fit, seven characters and the NUL in 8 bytes; a number
// that does not fit answers 0 and leaves the buffer empty rather than holding the earlier text.
TEST(TextBuild, PlainBufferTwins) {
    char buffer[8];
    EXPECT_EQ(CopyText(buffer, sizeof buffer, "abcdefghij"), 7);
    EXPECT_STREQ(buffer, "abcdefg");
    EXPECT_EQ(FormatInt(buffer, sizeof buffer, -1234567), 8 - 8);  // 8 characters do not fit in 8 bytes
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(FormatInt(buffer, sizeof buffer, -123456), 7);
    EXPECT_STREQ(buffer, "-123456");
    EXPECT_EQ(FormatIntMinDigits(buffer, sizeof buffer, 5, 3), 3);
    EXPECT_STREQ(buffer, "005");
    EXPECT_EQ(FormatReal(buffer, sizeof buffer, 2.5, 2), 4);
    EXPECT_STREQ(buffer, "2.50");
    EXPECT_EQ(FormatRealCompact(buffer, sizeof buffer, 0.5, 2), 2);
    EXPECT_STREQ(buffer, ".5");
    EXPECT_EQ(FormatHex(buffer, sizeof buffer, 0x1F, 2), 2);
    EXPECT_STREQ(buffer, "1F");
    EXPECT_EQ(CopyPadded(buffer, sizeof buffer, "ab", 3), 3);
    EXPECT_STREQ(buffer, "ab ");
    EXPECT_EQ(CopyNameChars(buffer, sizeof buffer, "a.b"), 2);
    EXPECT_STREQ(buffer, "ab");
    char bytes[17];
    EXPECT_EQ(FormatHexBytes(bytes, sizeof bytes, 1.0), 16);
    // Sixteen digits fill the 16 bytes and leave none for the NUL, so nothing is written.
    EXPECT_EQ(FormatHexBytes(bytes, 16, 1.0), 0);
}

}  // namespace
